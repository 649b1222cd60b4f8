// Front-to-rear and front-to-back figures of pattern cuts with known answers.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "EMMath64/Arrays.h"
#include "fields/FrontToBack.h"
#include "records/Configuration.h"
#include "support/CaseNames.h"

namespace {

constexpr double DEG = 0.017453292519943295;

// Pattern matrices [phi][theta] holding the power pattern P in E_theta
// (|E_theta|^2 = P) and a zero E_phi.
class Pattern {
public:
    Pattern(int nphi, int ntheta) : nphi_(nphi), ntheta_(ntheta) {
        phi_ = Cmatrix(0, nphi - 1, 0, ntheta - 1);
        theta_ = Cmatrix(0, nphi - 1, 0, ntheta - 1);
        for (int i = 0; i < nphi; ++i)
            for (int k = 0; k < ntheta; ++k) phi_[i][k] = theta_[i][k] = dComplex{0.0, 0.0};
    }
    ~Pattern() {
        free_Cmatrix(phi_, 0, nphi_ - 1, 0, ntheta_ - 1);
        free_Cmatrix(theta_, 0, nphi_ - 1, 0, ntheta_ - 1);
    }
    void Set(int i, int k, double power) {
        // Split the power over both components so both are read.
        phi_[i][k] = dComplex{std::sqrt(0.25 * power), 0.0};
        theta_[i][k] = dComplex{0.0, std::sqrt(0.75 * power)};
    }
    dComplex Cut(bool thetaConst, int index, double patternMax = 0.0) const {
        const WORD np = static_cast<WORD>(nphi_), nt = static_cast<WORD>(ntheta_),
                   ix = static_cast<WORD>(index);
        return FrontToBack(phi_, theta_, np, nt, thetaConst, ix, patternMax);
    }

private:
    int nphi_, ntheta_;
    dComplex** phi_;
    dComplex** theta_;
};

class FrontToBackTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetConfigDefaults();
        EMSetup::Config.tfarfield = FULL3D;
        EMSetup::Config.tground = NONEGND;
        EMSetup::Config.SlabType = 0;
        EMSetup::Config.PhiStart = 0.0;
        EMSetup::Config.PhiStep = 5.0 * DEG;
    }
};

// A cardioid-like field 1 + a cos(angle to the front): the front is (1 + a)^2,
// the back (1 - a)^2 and the largest rear value (a quarter turn off) 1.
double Cardioid(double a, double cosAngle) { return std::pow(1.0 + a * cosAngle, 2); }
double ExpectedFB(double a) { return 20.0 * std::log10((1.0 + a) / (1.0 - a)); }
double ExpectedFR(double a) { return 20.0 * std::log10(1.0 + a); }

struct HorizontalCase {
    int nphi;         // 73: 0..360 closed; 72: 0..355
    double frontDeg;  // azimuth of the maximum
};

void PrintTo(const HorizontalCase& c, std::ostream* os) {
    *os << c.nphi << " azimuths, front " << c.frontDeg;
}

class HorizontalCardioid : public FrontToBackTest, public ::testing::WithParamInterface<HorizontalCase> {};

TEST_P(HorizontalCardioid, RatiosOfKnownCardioid) {
    const auto c = GetParam();
    const double a = 0.6;
    Pattern p(c.nphi, 3);
    for (int i = 0; i < c.nphi; ++i) p.Set(i, 1, Cardioid(a, std::cos(i * 5.0 * DEG - c.frontDeg * DEG)));
    const dComplex r = p.Cut(true, 1);
    EXPECT_NEAR(r.Im, ExpectedFB(a), 1e-9);
    EXPECT_NEAR(r.Re, ExpectedFR(a), 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Grids, HorizontalCardioid,
                         ::testing::Values(HorizontalCase{73, 0.0}, HorizontalCase{73, 50.0},
                                           HorizontalCase{73, 135.0}, HorizontalCase{73, 250.0},
                                           HorizontalCase{73, 315.0}, HorizontalCase{72, 0.0},
                                           HorizontalCase{72, 95.0}, HorizontalCase{72, 200.0},
                                           HorizontalCase{72, 355.0}),
                         [](const ::testing::TestParamInfo<HorizontalCase>& info) {
                             return "Azimuths" + std::to_string(info.param.nphi) + "_Front" +
                                    zt::NumberName(info.param.frontDeg) + "deg";
                         });

// Vertical cut of a full-sphere pattern: the back of the maximum lies in the
// opposite half-plane, which must be found from the azimuths of the grid.
struct VerticalCase {
    int nphi;
    double phiDeg, thetaDeg;  // direction of the maximum
};

void PrintTo(const VerticalCase& c, std::ostream* os) {
    *os << c.nphi << " azimuths, front (" << c.phiDeg << ", " << c.thetaDeg << ")";
}

class VerticalCardioid : public FrontToBackTest, public ::testing::WithParamInterface<VerticalCase> {};

TEST_P(VerticalCardioid, BackFoundInOppositeHalfPlane) {
    const auto c = GetParam();
    const double a = 0.5;
    const int nt = 37;  // 0..180 degrees
    Pattern p(c.nphi, nt);
    const double ux = std::sin(c.thetaDeg * DEG) * std::cos(c.phiDeg * DEG);
    const double uy = std::sin(c.thetaDeg * DEG) * std::sin(c.phiDeg * DEG);
    const double uz = std::cos(c.thetaDeg * DEG);
    for (int i = 0; i < c.nphi; ++i)
        for (int k = 0; k < nt; ++k) {
            const double ph = i * 5.0 * DEG, th = k * 5.0 * DEG;
            const double cosAngle =
                std::sin(th) * std::cos(ph) * ux + std::sin(th) * std::sin(ph) * uy + std::cos(th) * uz;
            p.Set(i, k, Cardioid(a, cosAngle));
        }
    const dComplex r = p.Cut(false, static_cast<int>(std::lround(c.phiDeg / 5.0)));
    EXPECT_NEAR(r.Im, ExpectedFB(a), 1e-9);
    EXPECT_NEAR(r.Re, ExpectedFR(a), 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Grids, VerticalCardioid,
                         ::testing::Values(VerticalCase{73, 30.0, 60.0}, VerticalCase{73, 200.0, 45.0},
                                           VerticalCase{72, 30.0, 60.0}, VerticalCase{72, 200.0, 45.0},
                                           VerticalCase{72, 185.0, 120.0}, VerticalCase{72, 355.0, 90.0}),
                         [](const ::testing::TestParamInfo<VerticalCase>& info) {
                             const VerticalCase& c = info.param;
                             return "Azimuths" + std::to_string(c.nphi) + "_Front" +
                                    zt::NumberName(c.phiDeg) + "deg_Theta" + zt::NumberName(c.thetaDeg) +
                                    "deg";
                         });

// The free-space edge case: 73 azimuths, the front at entry 10, the back at
// 46 and the rear sector 28..64 (both ends included).
TEST_F(FrontToBackTest, RearSectorAndBackOfSeventyThreePointCut) {
    Pattern p(73, 1);
    for (int i = 0; i < 73; ++i) p.Set(i, 0, 2.0);
    p.Set(10, 0, 1000.0);
    p.Set(46, 0, 1.0);   // back: 30 dB
    p.Set(28, 0, 10.0);  // sector ends: 20 dB
    p.Set(64, 0, 10.0);
    p.Set(27, 0, 500.0);  // just outside the sector
    p.Set(65, 0, 500.0);
    const dComplex r = p.Cut(true, 0);
    EXPECT_NEAR(r.Re, 20.0, 1e-12);
    EXPECT_NEAR(r.Im, 30.0, 1e-12);
}

TEST_F(FrontToBackTest, EqualMaximaTakeTheLaterAsFront) {
    Pattern p(73, 1);
    for (int i = 0; i < 73; ++i) p.Set(i, 0, 1.0);
    p.Set(5, 0, 100.0);
    p.Set(20, 0, 100.0);  // the front: back at 56
    p.Set(56, 0, 0.1);    // 30 dB; the back of entry 5 (41) stays 1
    const dComplex r = p.Cut(true, 0);
    EXPECT_NEAR(r.Im, 30.0, 1e-12);
}

// 36 azimuths (0..350 degrees): j = 9; the sector wraps to entry 0, and a
// front at 18 has its back at entry 0.
TEST_F(FrontToBackTest, WrapAroundOfThirtySixPointCut) {
    EMSetup::Config.PhiStep = 10.0 * DEG;
    {
        Pattern p(36, 1);
        for (int i = 0; i < 36; ++i) p.Set(i, 0, 1.0);
        p.Set(9, 0, 1000.0);
        p.Set(0, 0, 100.0);  // inside the sector (18..35, 0): 10 dB
        EXPECT_NEAR(p.Cut(true, 0).Re, 10.0, 1e-12);
    }
    {
        Pattern p(36, 1);
        for (int i = 0; i < 36; ++i) p.Set(i, 0, 1.0);
        p.Set(18, 0, 1000.0);
        p.Set(0, 0, 10.0);  // the back: 20 dB
        EXPECT_NEAR(p.Cut(true, 0).Im, 20.0, 1e-12);
    }
}

// A vertical cut over a ground is a half circle: no back direction, and the
// rear is the half away from the front (entry j belongs to it either way).
TEST_F(FrontToBackTest, HalfCircleCutOverGround) {
    EMSetup::Config.tground = PECGND;
    EMSetup::Config.tfarfield = VERTICAL;
    struct Case {
        int front;
        int inside, outside;
    } cases[] = {{3, 5, 4}, {3, 9, 4}, {7, 0, 6}, {7, 5, 6}};
    for (const auto& c : cases) {
        Pattern p(1, 10);
        for (int k = 0; k < 10; ++k) p.Set(0, k, 1.0);
        p.Set(0, c.front, 1000.0);
        p.Set(0, c.inside, 10.0);
        p.Set(0, c.outside, 500.0);
        const dComplex r = p.Cut(false, 0);
        EXPECT_NEAR(r.Re, 20.0, 1e-12) << "front " << c.front << " inside " << c.inside;
        EXPECT_EQ(r.Im, 0.0);
    }
}

TEST_F(FrontToBackTest, FullPatternOverPerfectGroundGivesOnlyFrontToRear) {
    EMSetup::Config.tground = PECGND;
    const int nt = 19;  // 0..90 degrees
    Pattern p(72, nt);
    for (int i = 0; i < 72; ++i)
        for (int k = 0; k < nt; ++k) p.Set(i, k, 1.0);
    p.Set(40, 10, 100.0);  // front in the half-plane of 200 degrees
    p.Set(4, 10, 10.0);    // mirror direction in the 20-degree half-plane: rear, 10 dB
    const dComplex r = p.Cut(false, 40);
    EXPECT_NEAR(r.Re, 10.0, 1e-12);
    EXPECT_EQ(r.Im, 0.0);
}

// A vertical cut is a full circle in free space and over a substrate whose
// slab kind is exactly 1; over any other ground it is a half circle.
TEST_F(FrontToBackTest, VerticalCutClassificationByGround) {
    EMSetup::Config.tfarfield = VERTICAL;
    struct Case {
        TGround ground;
        BYTE slab;
        bool fullCircle;
    } cases[] = {{NONEGND, 0, true},    {SUBSTRATE, 1, true}, {SUBSTRATE, 2, false},
                 {SUBSTRATE, 0, false}, {PECGND, 1, false},   {REALGND, 0, false}};
    for (const auto& c : cases) {
        EMSetup::Config.tground = c.ground;
        EMSetup::Config.SlabType = c.slab;
        Pattern p(1, 8);
        for (int k = 0; k < 8; ++k) p.Set(0, k, 1.0);
        p.Set(0, 1, 100.0);
        p.Set(0, 5, 0.1);  // the back of entry 1 on a full circle of 8 (j = 2)
        const dComplex r = p.Cut(false, 0);
        if (c.fullCircle)
            EXPECT_NEAR(r.Im, 30.0, 1e-12) << c.ground << " " << int(c.slab);
        else
            EXPECT_EQ(r.Im, 0.0) << c.ground << " " << int(c.slab);
    }
}

TEST_F(FrontToBackTest, DegenerateCutsGiveZero) {
    {
        Pattern p(73, 3);  // all zero
        const dComplex r = p.Cut(true, 1);
        EXPECT_EQ(r.Re, 0.0);
        EXPECT_EQ(r.Im, 0.0);
    }
    {
        Pattern p(73, 3);
        p.Set(4, 1, 1.0);
        // An index outside the pattern names no cut.
        EXPECT_EQ(p.Cut(true, 3).Re, 0.0);
        EXPECT_EQ(p.Cut(false, 73).Re, 0.0);
    }
    {
        // One to three points: the front is its own rear and back: 0 dB.
        Pattern p(3, 1);
        p.Set(0, 0, 2.0);
        p.Set(1, 0, 3.0);
        p.Set(2, 0, 1.0);
        const dComplex r = p.Cut(true, 0);
        EXPECT_EQ(r.Re, 0.0);
        EXPECT_EQ(r.Im, 0.0);
    }
    {
        // Azimuths 0..90 only: a full-pattern vertical cut has no opposite half-plane.
        Pattern p(19, 37);
        for (int i = 0; i < 19; ++i)
            for (int k = 0; k < 37; ++k) p.Set(i, k, 1.0 + k);
        const dComplex r = p.Cut(false, 2);
        EXPECT_EQ(r.Re, 0.0);
        EXPECT_EQ(r.Im, 0.0);
    }
}

// A rear or back value that is zero to rounding is a null, as an exact zero
// is: no figure. A deep but physical null (150 dB down) still gives its figure.
struct NullCase {
    const char* name;
    bool thetaConst;
    TGround ground;
    double rearRatio;  // rear and back power over the front power
    bool figures;
};

void PrintTo(const NullCase& c, std::ostream* os) { *os << c.name; }

class NullInTheRear : public FrontToBackTest, public ::testing::WithParamInterface<NullCase> {};

TEST_P(NullInTheRear, FiguresOnlyAboveRounding) {
    const NullCase& c = GetParam();
    EMSetup::Config.tground = c.ground;
    EMSetup::Config.tfarfield = c.thetaConst ? HORIZONTAL : VERTICAL;
    // Horizontal: 72 azimuths with the front at 0, half its power within a
    // quarter turn of it and a null over the rear half (the back included).
    // Vertical over a ground: the zenith and the horizon of one azimuth.
    const int nphi = c.thetaConst ? 72 : 1, ntheta = c.thetaConst ? 1 : 2;
    Pattern p(nphi, ntheta);
    if (c.thetaConst) {
        for (int i = 0; i < nphi; ++i) p.Set(i, 0, i == 0 ? 1.0 : (i >= 18 && i <= 54) ? c.rearRatio : 0.5);
    } else {
        p.Set(0, 0, 1.0);
        p.Set(0, 1, c.rearRatio);
    }
    const dComplex r = p.Cut(c.thetaConst, 0);
    const double want = c.figures ? -10.0 * std::log10(c.rearRatio) : 0.0;
    EXPECT_NEAR(r.Re, want, 1e-9);
    if (c.thetaConst) {
        EXPECT_NEAR(r.Im, want, 1e-9);
    } else {
        EXPECT_EQ(r.Im, 0.0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NullInTheRear,
    ::testing::Values(NullCase{"GrazingCancellationOverGround", false, REALGND, 1e-32, false},
                      NullCase{"DeepNullOverGround", false, REALGND, 1e-15, true},
                      NullCase{"RoundingNullInFreeSpace", true, NONEGND, 1e-30, false},
                      NullCase{"DeepNullInFreeSpace", true, NONEGND, 1e-15, true}),
    [](const ::testing::TestParamInfo<NullCase>& i) { return std::string(i.param.name); });

// A cut whose maximum is itself a null of the whole pattern (200 dB or more
// below its maximum) gives no figure, however its rounding noise varies; a
// cut well above that floor keeps its figures, however weak.
struct NullCutCase {
    const char* name;
    double cutMax;      // largest power of the cut
    double patternMax;  // largest power of the whole pattern (0: not given)
    bool figures;
};

void PrintTo(const NullCutCase& c, std::ostream* os) { *os << c.name; }

class NullCut : public FrontToBackTest, public ::testing::WithParamInterface<NullCutCase> {};

TEST_P(NullCut, FiguresOnlyAboveTheWholePatternsFloor) {
    const NullCutCase& c = GetParam();
    EMSetup::Config.tground = REALGND;
    EMSetup::Config.tfarfield = HORIZONTAL;
    // 72 azimuths: the front at 0, the rear half at a quarter of it, the rest at half.
    Pattern p(72, 1);
    for (int i = 0; i < 72; ++i) p.Set(i, 0, c.cutMax * (i == 0 ? 1.0 : (i >= 18 && i <= 54) ? 0.25 : 0.5));
    const dComplex r = p.Cut(true, 0, c.patternMax);
    const double want = c.figures ? 10.0 * std::log10(4.0) : 0.0;
    EXPECT_NEAR(r.Re, want, 1e-9);
    EXPECT_NEAR(r.Im, want, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Cases, NullCut,
                         ::testing::Values(NullCutCase{"CutOfRoundingNoise", 1e-39, 1.0, false},
                                           NullCutCase{"CutAtTheFloor", 1e-20, 1.0, false},
                                           NullCutCase{"CutJustAboveTheFloor", 1.0001e-20, 1.0, true},
                                           NullCutCase{"WeakCutOfAWeakPattern", 1e-39, 1e-30, true},
                                           NullCutCase{"WholePatternNotGiven", 1e-39, 0.0, true},
                                           NullCutCase{"CutHoldingTheMaximum", 1.0, 1.0, true}),
                         [](const ::testing::TestParamInfo<NullCutCase>& i) {
                             return std::string(i.param.name);
                         });

}  // namespace
