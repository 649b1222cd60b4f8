// The pattern on a grid from the currents gathered once per frequency (point
// sources, phases of straight wires stepped by recurrence) against the
// per-direction far-field value that integrates every triangle on its own:
// the same pattern for straight and curved wires, long straight wires of many
// pieces, junctions and ground junctions, over free space, a perfect ground
// above or below z = 0, a lossy ground and a grounded substrate, with a
// shifted pattern centre; the same bytes on any thread count; and the maximum
// of a pattern in the first of the directions that tie with it to rounding.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <ostream>
#include <vector>

#include "EMMath64/Arrays.h"
#include "fields/FarField.h"
#include "fields/IntegrandFarField.h"
#include "model/CurvedWires.h"
#include "platform/FileIO.h"
#include "records/Configuration.h"
#include "records/RecordFiles.h"
#include "tests/fields/FieldModels.h"

namespace {

constexpr double DEG = 0.017453292519943295;

// How closely the gathered pattern must follow the per-direction value,
// relative to the largest |E| of the pattern (the rounding of either way of
// summing is some 1e-15 of it).
constexpr double PATTERN_AGREEMENT = 1e-12;

struct Matrices {
    WORD nphi, ntheta;
    dComplex **Ephi, **Etheta;
    Matrices(WORD np, WORD nt)
        : nphi(np), ntheta(nt), Ephi(Cmatrix(0, np - 1, 0, nt - 1)), Etheta(Cmatrix(0, np - 1, 0, nt - 1)) {}
    ~Matrices() {
        free_Cmatrix(Ephi, 0, nphi - 1, 0, ntheta - 1);
        free_Cmatrix(Etheta, 0, nphi - 1, 0, ntheta - 1);
    }
    Matrices(const Matrices&) = delete;
    Matrices& operator=(const Matrices&) = delete;
};

struct GridSpec {
    double phiStart, phiStep;
    WORD nphi;
    double thetaStart, thetaStep;
    WORD ntheta;
};

// A grid over the whole sphere whose steps fall on no symmetry of the models.
constexpr GridSpec SPHERE{3.0 * DEG, 7.3 * DEG, 50, 0.0, 4.5 * DEG, 41};

bool Pattern(ft::Model& m, std::vector<dComplex>& I, const GridSpec& g, Matrices& out, unsigned threads) {
    return FarFieldPattern(&m.wires, &m.connects, &m.grounds, I.data(), g.phiStart, g.phiStep, g.nphi,
                           g.thetaStart, g.thetaStep, g.ntheta, out.Ephi, out.Etheta, threads);
}

struct PatternCase {
    const char* name;
    TGround ground;
    double zh;     // height of the perfect ground plane (or of the substrate's)
    bool shifted;  // pattern centre away from the origin
};

void PrintTo(const PatternCase& c, std::ostream* os) { *os << c.name; }

class GatheredPattern : public ::testing::TestWithParam<PatternCase> {
protected:
    ft::ConfigGuard guard;
};

// A model with every kind of piece: straight wires joined at an angle (a
// junction), a long straight wire of many pieces over several wavelengths, a
// helix, an arc and a loop (curved: no recurrence), a wire rising from the
// ground (a ground junction) over a ground, and a horizontal wire at height
// flatZ (lying in z = 0 on a substrate, its charge adds to E_theta).
void BuildModel(ft::Model& m, bool overGround, double zh, double flatZ) {
    m.AddLine({0.0, 0.0, zh + 0.2}, {0.2, 0.1, zh + 0.45}, 5, 1e-3);
    m.AddLine({0.2, 0.1, zh + 0.45}, {0.1, 0.4, zh + 0.55}, 4, 1e-3);
    m.AddLine({-1.5, -0.7, zh + 0.9}, {2.1, 0.6, zh + 1.3}, 61, 1e-3);
    if (overGround) m.AddLine({-0.2, 0.1, zh}, {-0.25, 0.1, zh + 0.3}, 6, 1e-3);
    m.AddLine({0.5, -0.6, flatZ}, {0.9, -0.3, flatZ}, 3, 1e-3);
    ASSERT_NO_FATAL_FAILURE(ft::AddCurvedWires(m, zh, true));
    ASSERT_TRUE(!overGround || m.wires.AddAllGNDConnect(&m.grounds));
    ASSERT_EQ(m.connects.AllConnects, 1);
    ASSERT_EQ(m.grounds.AllGND, overGround ? 1 : 0);
}

std::vector<dComplex> SomeCurrents(const ft::Model& m) {
    std::vector<dComplex> I;
    for (std::size_t k = 0; k < m.Unknowns(); ++k)
        I.push_back(dComplex{std::cos(0.7 * k) * (1.0 + 0.1 * k), std::sin(1.3 * k)});
    return I;
}

TEST_P(GatheredPattern, IsTheFarFieldValueOfEveryDirection) {
    const PatternCase& c = GetParam();
    Configuration& C = EMSetup::Config;
    C.tground = c.ground;
    C.Zheight = c.zh;
    if (c.ground == REALGND) {
        C.trealground = REF_COEFF;
        C.GDielr = 7.0;
        C.GConduct = 0.02;
        C.GMagr = 1.0;
    }
    if (c.ground == SUBSTRATE) {
        C.SlabType = 0;
        C.Dielr = 4.0;
    }
    if (c.shifted) C.X0 = 0.3, C.Y0 = -0.45, C.Z0 = 0.7;
    ft::SetFrequency(1.0);
    ft::UseIntegrandOfGround();
    ft::Model m;
    // On the substrate the flat wire lies on its surface, z = 0, above the
    // ground plane; elsewhere it is one more wire above the ground.
    BuildModel(m, c.ground != NONEGND, c.zh, c.ground == SUBSTRATE ? 0.0 : c.zh + 0.05);
    std::vector<dComplex> I = SomeCurrents(m);

    Matrices got(SPHERE.nphi, SPHERE.ntheta);
    ASSERT_TRUE(Pattern(m, I, SPHERE, got, 2));
    std::vector<dComplex> wantPhi, wantTheta;
    double largest = 0.0;
    for (WORD i = 0; i < SPHERE.nphi; ++i)
        for (WORD j = 0; j < SPHERE.ntheta; ++j) {
            dComplex Ephi, Etheta;
            ASSERT_TRUE(FarFieldValue(&m.wires, &m.connects, &m.grounds, I.data(),
                                      SPHERE.phiStart + i * SPHERE.phiStep,
                                      SPHERE.thetaStart + j * SPHERE.thetaStep, Ephi, Etheta));
            wantPhi.push_back(Ephi);
            wantTheta.push_back(Etheta);
            largest = std::max(largest, std::sqrt(cnorm(Ephi) + cnorm(Etheta)));
        }
    ASSERT_GT(largest, 0.0);
    double worst = 0.0;
    std::size_t q = 0, zeros = 0;
    for (WORD i = 0; i < SPHERE.nphi; ++i)
        for (WORD j = 0; j < SPHERE.ntheta; ++j, ++q) {
            worst = std::max(worst, std::sqrt(cnorm(got.Ephi[i][j] - wantPhi[q])) / largest);
            worst = std::max(worst, std::sqrt(cnorm(got.Etheta[i][j] - wantTheta[q])) / largest);
            if (cnorm(wantPhi[q]) + cnorm(wantTheta[q]) == 0.0) {
                // Below a ground plane: exactly nothing, as the value gives.
                EXPECT_EQ(cnorm(got.Ephi[i][j]) + cnorm(got.Etheta[i][j]), 0.0) << i << " " << j;
                ++zeros;
            }
        }
    EXPECT_LE(worst, PATTERN_AGREEMENT) << c.name;
    // Over a ground the lower half of the grid is dark; in free space nowhere.
    EXPECT_EQ(zeros > 0, c.ground != NONEGND) << zeros;
}

const PatternCase kCases[] = {
    {"FreeSpace", NONEGND, 0.0, false},
    {"FreeSpaceShiftedCentre", NONEGND, 0.0, true},
    {"PerfectGround", PECGND, 0.0, false},
    {"PerfectGroundBelowOrigin", PECGND, -0.15, true},
    {"LossyGround", REALGND, 0.0, false},
    {"LossyGroundShiftedCentre", REALGND, 0.0, true},
    {"GroundedSubstrate", SUBSTRATE, -0.0016, false},
};

INSTANTIATE_TEST_SUITE_P(Grounds, GatheredPattern, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<PatternCase>& info) { return info.param.name; });

class GatheredPatternRun : public ::testing::Test {
protected:
    ft::ConfigGuard guard;
};

// The directions may be shared among threads: every value is the same bit
// for bit whatever their number.
TEST_F(GatheredPatternRun, SameBytesOnAnyThreadCount) {
    ft::SetFrequency(1.0);
    ft::UseIntegrandOfGround();
    ft::Model m;
    BuildModel(m, false, 0.0, 0.05);
    std::vector<dComplex> I = SomeCurrents(m);
    Matrices one(SPHERE.nphi, SPHERE.ntheta);
    ASSERT_TRUE(Pattern(m, I, SPHERE, one, 1));
    for (unsigned threads : {2u, 3u, 8u}) {
        Matrices many(SPHERE.nphi, SPHERE.ntheta);
        ASSERT_TRUE(Pattern(m, I, SPHERE, many, threads));
        for (WORD i = 0; i < SPHERE.nphi; ++i) {
            EXPECT_EQ(std::memcmp(one.Ephi[i], many.Ephi[i], sizeof(dComplex) * SPHERE.ntheta), 0) << threads;
            EXPECT_EQ(std::memcmp(one.Etheta[i], many.Etheta[i], sizeof(dComplex) * SPHERE.ntheta), 0)
                << threads;
        }
    }
}

// A ground the far field does not cover (a finite slab) gives no pattern:
// false and zeros, as the per-direction value.
TEST_F(GatheredPatternRun, FiniteSlabGivesNoPattern) {
    ft::SetFrequency(1.0);
    EMSetup::Config.tground = SUBSTRATE;
    EMSetup::Config.SlabType = 1;
    ft::UseIntegrandOfGround();
    ft::Model m;
    m.AddLine({0.0, 0.0, 0.1}, {0.2, 0.1, 0.3}, 5, 1e-3);
    std::vector<dComplex> I = SomeCurrents(m);
    Matrices got(3, 4);
    for (WORD i = 0; i < 3; ++i)
        for (WORD j = 0; j < 4; ++j) got.Ephi[i][j] = got.Etheta[i][j] = dComplex{1.0, 1.0};
    EXPECT_FALSE(Pattern(m, I, GridSpec{0.0, 0.5, 3, 0.1, 0.3, 4}, got, 1));
    for (WORD i = 0; i < 3; ++i)
        for (WORD j = 0; j < 4; ++j) EXPECT_EQ(cnorm(got.Ephi[i][j]) + cnorm(got.Etheta[i][j]), 0.0);
}

// A vertical dipole radiates the same in every azimuth. A weak horizontal
// element along x beside it adds to |E|^2 at the horizon the more the nearer
// the azimuth is to 90 (or 270) degrees: by a relative 1e-15 with the weak
// current, which is as much as rounding could make, so all azimuths tie and
// the first in grid order (azimuth index outer) names the maximum; by 1e-9
// with a current a thousand times stronger, which is a true maximum at 90.
TEST_F(GatheredPatternRun, MaximumOfTiedDirectionsIsTheFirstInGridOrder) {
    Configuration& C = EMSetup::Config;
    ReplaceFreqList(1)[0] = ft::C0;
    ft::SetFrequency(1.0);
    C.IncWave = true;  // the records only
    C.PhiStart = 0.0, C.PhiStep = 5.0 * DEG, C.PhiStop = 355.0 * DEG;
    C.ThetaStart = 30.0 * DEG, C.ThetaStep = 5.0 * DEG, C.ThetaStop = 150.0 * DEG;
    for (const double weak : {1e-7, 1e-4}) {
        ft::Model m;
        m.AddLine({0, 0, -0.24}, {0, 0, 0.24}, 15, 1e-3);
        m.AddLine({-0.05, 0, 1.0}, {0.05, 0, 1.0}, 1, 1e-3);
        ASSERT_EQ(m.connects.AllConnects, 0);
        std::vector<dComplex> I;
        for (int k = 0; k < 15; ++k) I.push_back(dComplex{std::sin(0.5 * ft::PI * (k + 1) / 8.0), 0.1});
        I.push_back(dComplex{weak, 0.0});
        double Pmax = 0, Pav = 0, PhiMax = -1, ThetaMax = -1, Win = 0, Wloss = 0;
        ft::RunFarFieldRecords(m, {I}, [&](const std::filesystem::path& dir) {
            const int h = FileOpen((dir / "Poynting.tmp").string(), fmOpenRead);
            EXPECT_TRUE(ReadPoynting(h, 0, Pmax, Pav, PhiMax, ThetaMax, Win, Wloss));
            FileClose(h);
        });
        EXPECT_GT(Pmax, 0.0);
        EXPECT_NEAR(PhiMax, (weak < 1e-6 ? 0.0 : 90.0) * DEG, 1e-12) << weak;
        EXPECT_NEAR(ThetaMax, 90.0 * DEG, 1e-12) << weak;
    }
}

}  // namespace
