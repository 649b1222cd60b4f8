// Loss impedance of a real ground: the soil's surface impedance, the loss of a
// current element over bare soil and over a radial screen, and where the
// diagonal loading puts these terms.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "EMMath64/Geometry.h"
#include "records/Configuration.h"
#include "solver/DiagonalLoading.h"
#include "solver/GroundLoss.h"
#include "solver/SolverModel.h"

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kZ0 = 376.730313462;
constexpr double kMu0 = 1.256637061435917e-06;
// Wavelength 10 m: half a wavelength is 5 m.
constexpr double kBeta = 2.0 * kPi / 10.0;
constexpr double kFreq = st::kC0 / 10.0;

void ExpectNearRel(const dComplex& got, const dComplex& want, double rel) {
    const double tol = rel * cabs(want);
    EXPECT_NEAR(got.Re, want.Re, tol) << "imag " << got.Im << " vs " << want.Im;
    EXPECT_NEAR(got.Im, want.Im, tol) << "real " << got.Re << " vs " << want.Re;
}

// The loss integral of a short vertical current element Dz (current 1) at
// height z over the ground annulus r1 < r < r2 of surface impedance Zsurf,
// with the element's image: on the ground the tangential magnetic fields of
// element and image add in phase, |H| = 2 Dz/(4 pi) sqrt(beta^2 + 1/R^2) (r/R) / R,
// and the ground takes Zsurf |H|^2 per unit area. Simpson's rule in ln r.
dComplex DipoleLossIntegral(const dComplex& Zsurf, double beta, double z, double Dz, double r1, double r2) {
    const int n = 40000;
    const double t0 = std::log(r1);
    const double h = (std::log(r2) - t0) / n;
    double sum = 0.0;
    for (int i = 0; i <= n; ++i) {
        const double r = std::exp(t0 + i * h);
        const double R2 = z * z + r * r;
        const double H2 = SQR(2.0 * Dz / (4.0 * kPi)) * (beta * beta + 1.0 / R2) / R2 * (r * r / R2);
        const double w = (i == 0 || i == n) ? 1.0 : (i % 2 ? 4.0 : 2.0);
        sum += w * H2 * 2.0 * kPi * r * r;  // dr = r d(ln r)
    }
    return Zsurf * (sum * h / 3.0);
}

// Ground radius at which the distance to an element at height z is half a wavelength.
double HalfWaveRadius(double beta, double z) { return std::sqrt(SQR(kPi / beta) - z * z); }

// Surface impedance of a screen of radials spaced x apart (wire radius a0) in
// parallel with the soil.
dComplex ScreenedSoil(const dComplex& Zs, double x, double a0) {
    const dComplex Zr{0.0, (4.0 * kPi / 3.0) * kMu0 * kFreq * x * (std::log(x / a0) - 1.0 / 3.0)};
    return Zs * Zr / (Zs + Zr);
}

class GroundLossFormulas : public testing::Test {
protected:
    void SetUp() override {
        SetConfigDefaults();
        EMSetup::Config.Frequency = kFreq;
        Zs = SoilImpedance(kBeta, 0.005, 13.0);
    }
    dComplex Zs{};
};

TEST_F(GroundLossFormulas, SoilImpedanceOfLosslessAndOfGoodConductor) {
    // Lossless dielectric: the wave impedance of the medium.
    for (double epsr : {1.0, 4.0, 81.0}) {
        const dComplex z = SoilImpedance(kBeta, 0.0, epsr);
        EXPECT_NEAR(z.Re, kZ0 / std::sqrt(epsr), 1e-12 * kZ0);
        EXPECT_EQ(z.Im, 0.0);
    }
    // Good conductor (sigma >> w eps): (1 + j) sqrt(w mu0 / (2 sigma)).
    const double f = 1e6;
    const double beta = 2.0 * kPi * f / st::kC0;
    for (double sigma : {10.0, 1e3, 5.8e7}) {
        const double skin = std::sqrt(2.0 * kPi * f * kMu0 / (2.0 * sigma));
        ExpectNearRel(SoilImpedance(beta, sigma, 15.0), dComplex{skin, skin}, 1e-3);
    }
    // The inductive sign of a lossy soil under e^(j w t).
    EXPECT_GT(Zs.Im, 0.0);
    EXPECT_GT(Zs.Re, 0.0);
}

TEST_F(GroundLossFormulas, BareSoilAboveGroundIsTheLossIntegralOfTheElementField) {
    struct Case {
        double z, Dz, a;
    };
    for (const Case& c : {Case{0.3, 0.5, 0.001}, Case{2.0, 0.4, 0.01}, Case{4.5, 0.25, 0.002}}) {
        const dComplex want = DipoleLossIntegral(Zs, kBeta, c.z, c.Dz, c.a, HalfWaveRadius(kBeta, c.z));
        ExpectNearRel(BareSoilZgp(Zs, kBeta, c.z, c.Dz, c.a), want, 1e-8);
    }
    // No vertical extent, no loss.
    const dComplex none = BareSoilZgp(Zs, kBeta, 1.0, 0.0, 0.001);
    EXPECT_EQ(none.Re, 0.0);
    EXPECT_EQ(none.Im, 0.0);
}

TEST_F(GroundLossFormulas, BareSoilAtTheGroundDependsOnTheRadiusOnly) {
    // Zs / (2 pi) ln(pi / (beta a)): with beta a = pi/1000, ln 1000 / (2 pi).
    const double a = 0.005;
    const dComplex want = Zs * (std::log(1000.0) / (2.0 * kPi));
    for (double z : {0.0, -1.0, std::nan("")})
        for (double Dz : {0.0, 0.7}) ExpectNearRel(BareSoilZgp(Zs, kBeta, z, Dz, a), want, 1e-14);
}

TEST_F(GroundLossFormulas, RadialScreenAboveGroundIsTheLossIntegralOverScreenAndSoil) {
    const double N = 16.0;
    const double a0 = 0.001;
    const double z = 1.2;
    const double Dz = 0.3;
    const double a = 0.004;
    const double Rc = HalfWaveRadius(kBeta, z);
    // A screen inside the disc: screened soil out to R, bare soil beyond.
    for (double R : {0.5, 2.5, 4.0}) {
        const dComplex inner = ScreenedSoil(Zs, R / N, a0);
        const dComplex want =
            DipoleLossIntegral(inner, kBeta, z, Dz, a, R) + DipoleLossIntegral(Zs, kBeta, z, Dz, R, Rc);
        ExpectNearRel(RadialsZgp(Zs, kBeta, z, Dz, a, N, R, a0), want, 1e-8);
    }
    // A screen covering the whole disc (also one cut at half a wavelength)
    // takes the spacing at the disc's rim.
    const dComplex whole = ScreenedSoil(Zs, Rc / N, a0);
    const dComplex want = DipoleLossIntegral(whole, kBeta, z, Dz, a, Rc);
    for (double R : {Rc, 4.9, 8.0, 1e3}) ExpectNearRel(RadialsZgp(Zs, kBeta, z, Dz, a, N, R, a0), want, 1e-8);
    // The screen lowers the loss of a vertical element close above it.
    EXPECT_LT(RadialsZgp(Zs, kBeta, z, Dz, a, N, 2.5, a0).Re, BareSoilZgp(Zs, kBeta, z, Dz, a).Re);
}

TEST_F(GroundLossFormulas, RadialScreenAtTheGroundAtAHandComputedPoint) {
    // N = 16 radials of 2.5 m, radius 1 mm, under a wire of radius 5 mm.
    const dComplex z = RadialsZgp(Zs, kBeta, 0.0, 0.0, 0.005, 16.0, 2.5, 0.001);
    ExpectNearRel(z, dComplex{20.00458463793047, 11.71320123713178}, 1e-12);
    // Cut at half a wavelength: radials of 5 m and of 50 m are the same screen.
    ExpectNearRel(RadialsZgp(Zs, kBeta, 0.0, 0.0, 0.005, 16.0, 50.0, 0.001),
                  RadialsZgp(Zs, kBeta, 0.0, 0.0, 0.005, 16.0, kPi / kBeta, 0.001), 1e-14);
    // A screen reduces the loss of a grounded end well below bare soil's.
    EXPECT_LT(z.Re, 0.5 * BareSoilZgp(Zs, kBeta, 0.0, 0.0, 0.005).Re);
}

TEST_F(GroundLossFormulas, ScreenNoLongerThanTheWireIsBareSoil) {
    const double a = 0.004;
    for (double R : {0.0, 0.001, a}) {
        ExpectNearRel(RadialsZgp(Zs, kBeta, 1.2, 0.3, a, 16.0, R, 0.001), BareSoilZgp(Zs, kBeta, 1.2, 0.3, a),
                      1e-12);
    }
}

TEST_F(GroundLossFormulas, VanishingRadialsTendToBareSoilAboveGround) {
    const dComplex bare = BareSoilZgp(Zs, kBeta, 1.2, 0.3, 0.004);
    double previous = INFINITY;
    for (double N : {16.0, 1.0, 1e-2, 1e-4}) {
        const double gap = cabs(RadialsZgp(Zs, kBeta, 1.2, 0.3, 0.004, N, 2.5, 0.001) - bare);
        EXPECT_LT(gap, previous) << N;
        previous = gap;
    }
    EXPECT_LT(previous, 1e-3 * cabs(bare));
}

// No radials, or radials without thickness, are no screen: the bare soil's
// loss, never a NaN, above the ground and at it.
TEST_F(GroundLossFormulas, ScreenWithoutRadialsOrRadiusIsBareSoil) {
    struct Case {
        double N, a0, R;
    };
    for (const Case& c :
         {Case{0.0, 0.001, 2.5}, Case{-3.0, 0.001, 2.5}, Case{16.0, 0.0, 2.5}, Case{16.0, -0.001, 2.5},
          Case{std::nan(""), 0.001, 2.5}, Case{16.0, std::nan(""), 2.5}, Case{INFINITY, 0.001, 2.5},
          Case{16.0, 0.001, std::nan("")}}) {
        for (double z : {0.0, 1.2}) {
            const dComplex got = RadialsZgp(Zs, kBeta, z, 0.3, 0.004, c.N, c.R, c.a0);
            const dComplex bare = BareSoilZgp(Zs, kBeta, z, 0.3, 0.004);
            EXPECT_EQ(got.Re, bare.Re) << c.N << " " << c.a0 << " " << c.R << " z " << z;
            EXPECT_EQ(got.Im, bare.Im) << c.N << " " << c.a0 << " " << c.R << " z " << z;
        }
    }
}

// Where the diagonal loading puts the ground losses. The model: a vertical
// wire from 1 m to 3 m at the origin (nodes at 1.5, 2, 2.5 m), a horizontal
// wire joined to its top, a vertical wire from 4 m to 6.4 m at x = 3 (nodes at
// 4.6, 5.2 and 5.8 m, the last two beyond half a wavelength), and a vertical
// wire standing on the ground at x = 1 (nodes at 0.5, 1, 1.5 m), and a second
// horizontal wire joined to the end of the first (a junction without vertical
// extent). Unknowns: 0-2, 3-5, 6-8, 9-11, 12-14 the wire nodes, 15 and 16 the
// junctions, 17 the ground junction.
struct LossModel : st::Model {
    LossModel() {
        AddLine({0, 0, 1}, {0, 0, 3}, 3, 0.002);
        AddLine({0, 0, 3}, {2, 0, 3}, 3, 0.004);
        AddLine({3, 0, 4}, {3, 0, 6.4}, 3, 0.002);
        AddLine({1, 0, 0}, {1, 0, 2}, 3, 0.003);
        AddLine({2, 0, 3}, {2, 1, 3}, 3, 0.004);
        wires.AddAllGNDConnect(&grounds);
    }
};

struct LossCase {
    const char* name;
    TGround ground;
    TRealGround method;
    bool zeroOhm;
    double screenRadius;  // RadialsLength
};

class GroundLossLoading : public testing::TestWithParam<LossCase> {};

TEST_P(GroundLossLoading, TermsLandOnTheirDiagonalEntries) {
    const LossCase& c = GetParam();
    SetConfigDefaults();
    Configuration& cfg = EMSetup::Config;
    cfg.Frequency = kFreq;
    cfg.Beta = kBeta;
    cfg.tground = c.ground;
    cfg.trealground = c.method;
    cfg.bZeroOhmGNDs = c.zeroOhm;
    cfg.GConduct = 0.005;
    cfg.GDielr = 13.0;
    cfg.RadialsNumber = 16.0;
    cfg.RadialsLength = c.screenRadius;
    cfg.RadialsRadius = 0.001;
    LossModel m;
    ASSERT_EQ(m.connects.AllConnects, 2);
    ASSERT_EQ(m.grounds.AllGND, 1);
    const std::size_t n = 18;
    std::vector<dComplex> block(n * n, dComplex{0.0, 0.0});
    std::vector<dComplex*> rows(n);
    for (std::size_t r = 0; r < n; ++r) rows[r] = block.data() + r * n;
    AddGroundLossImpedance(&m.wires, &m.connects, &m.grounds, rows.data(), static_cast<WORD>(n));

    std::vector<dComplex> want(n, dComplex{0.0, 0.0});
    // Without loss at the ground junctions the elements above keep theirs.
    const bool lossy = c.ground == REALGND && (c.method == SOM_WAIT || c.method == RAD_SCREEN);
    if (lossy) {
        const dComplex Zs = SoilImpedance(kBeta, 0.005, 13.0);
        const double R = c.screenRadius;
        auto loss = [&](double rho, double z, double Dz, double a) {
            if (c.method == RAD_SCREEN && rho <= R) return RadialsZgp(Zs, kBeta, z, Dz, a, 16.0, R, 0.001);
            return BareSoilZgp(Zs, kBeta, z, Dz, a);
        };
        // Each node of a 2 m wire with 3 nodes carries 0.5 m of vertical current.
        for (int k = 0; k < 3; ++k) want[k] = loss(0.0, 1.5 + 0.5 * k, 0.5, 0.002);
        want[6] = loss(3.0, 4.6, 0.6, 0.002);  // 2.4 m wire: 0.6 m per step
        for (int k = 0; k < 3; ++k) want[9 + k] = loss(1.0, 0.5 + 0.5 * k, 0.5, 0.003);
        // The junction: half the vertical step of the vertical wire, mean radius.
        want[15] = loss(0.0, 3.0, 0.25, 0.003);
        if (!c.zeroOhm) want[17] = loss(1.0, 0.0, 0.0, 0.003);
    }
    for (std::size_t r = 0; r < n; ++r)
        for (std::size_t col = 0; col < n; ++col) {
            const dComplex got = rows[r][col];
            const dComplex expected = r == col ? want[r] : dComplex{0.0, 0.0};
            EXPECT_NEAR(got.Re, expected.Re, 1e-12 * (1.0 + cabs(expected))) << r << "," << col;
            EXPECT_NEAR(got.Im, expected.Im, 1e-12 * (1.0 + cabs(expected))) << r << "," << col;
        }
    if (lossy) {
        EXPECT_GT(want[0].Re, 0.0);
        EXPECT_EQ(want[17].Re > 0.0, !c.zeroOhm);
        if (c.method == RAD_SCREEN && c.screenRadius >= 1.0) {
            // The screen's terms differ from the bare soil's.
            const dComplex Zs = SoilImpedance(kBeta, 0.005, 13.0);
            EXPECT_GT(cabs(want[17] - BareSoilZgp(Zs, kBeta, 0.0, 0.0, 0.003)), 1.0);
        }
    }
}

// A junction just above the soil, joining a vertical wire of radius 2 mm and
// a horizontal one of 4 mm: its element has half the vertical step of the
// vertical wire and stands on the ground disc outside the mean radius, 3 mm.
// So low, the disc's inner edge matters: the loss is the field integral from
// 3 mm out to half a wavelength.
TEST(GroundLossPlacement, LowJunctionTakesTheMeanRadiusOfItsWires) {
    SetConfigDefaults();
    Configuration& cfg = EMSetup::Config;
    cfg.Frequency = kFreq;
    cfg.Beta = kBeta;
    cfg.tground = REALGND;
    cfg.trealground = SOM_WAIT;
    cfg.bZeroOhmGNDs = false;
    cfg.GConduct = 0.005;
    cfg.GDielr = 13.0;
    const double z = 0.01;
    st::Model m;
    m.AddLine({0, 0, z}, {0, 0, 1.0 + z}, 3, 0.002);  // 0.25 m of vertical current per step
    m.AddLine({0, 0, z}, {1, 0, z}, 3, 0.004);
    ASSERT_EQ(m.connects.AllConnects, 1);
    const std::size_t n = 7;
    std::vector<dComplex> block(n * n, dComplex{0.0, 0.0});
    std::vector<dComplex*> rows(n);
    for (std::size_t r = 0; r < n; ++r) rows[r] = block.data() + r * n;
    AddGroundLossImpedance(&m.wires, &m.connects, &m.grounds, rows.data(), static_cast<WORD>(n));
    const dComplex Zs = SoilImpedance(kBeta, 0.005, 13.0);
    const dComplex want = DipoleLossIntegral(Zs, kBeta, z, 0.125, 0.003, HalfWaveRadius(kBeta, z));
    ExpectNearRel(rows[6][6], want, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Grounds, GroundLossLoading,
                         testing::Values(LossCase{"Perfect", PECGND, SOM_WAIT, false, 0.25},
                                         LossCase{"ReflectionCoefficients", REALGND, REF_COEFF, false, 0.25},
                                         LossCase{"Norton", REALGND, SOM_NORTON, false, 0.25},
                                         LossCase{"WaitZeroOhm", REALGND, SOM_WAIT, true, 0.25},
                                         LossCase{"ScreenZeroOhm", REALGND, RAD_SCREEN, true, 10.0},
                                         LossCase{"Wait", REALGND, SOM_WAIT, false, 0.25},
                                         // The ground wire's foot (1, 0) lies exactly on the rim: inside.
                                         LossCase{"ScreenToTheRim", REALGND, RAD_SCREEN, false, 1.0},
                                         LossCase{"ScreenCoveringAll", REALGND, RAD_SCREEN, false, 10.0},
                                         LossCase{"ScreenTooSmall", REALGND, RAD_SCREEN, false, 0.5}),
                         [](const testing::TestParamInfo<LossCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
