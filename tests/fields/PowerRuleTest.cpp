// The radiated power on the rule sized to the model: the same power as fine
// grids and converged rules of the far-field value for models from a short
// dipole to arrays of several wavelengths and wires high over the ground, over
// free space, a perfect ground and lossy grounds; the closed forms of a short
// dipole alone and over a perfect ground at any height; and the figure a run
// stores whatever its pattern grid.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <vector>

#include "EMMath64/Arrays.h"
#include "EMMath64/GaussLegendre.h"
#include "EMMath64/Geometry.h"
#include "EMMath64/Quadrature.h"
#include "fields/FarField.h"
#include "fields/IntegrandFarField.h"
#include "model/CurvedWires.h"
#include "platform/FileIO.h"
#include "platform/Parallel.h"
#include "records/Configuration.h"
#include "records/RecordFiles.h"
#include "support/CaseNames.h"
#include "support/TestSupport.h"
#include "tests/fields/FieldModels.h"

namespace {

using ft::PI;
constexpr double DEG = 0.017453292519943295;
constexpr double ETA0 = 376.73031346177066;

// A lossy ground of relative permittivity eps and conductivity sigma (S/m).
void UseLossyGround(double eps, double sigma) {
    Configuration& C = EMSetup::Config;
    C.tground = REALGND;
    C.trealground = REF_COEFF;
    C.GDielr = eps;
    C.GConduct = sigma;
    C.GMagr = 1.0;
}

// Integral of |E|^2 over the sphere (or the upper half-space) by the
// trapezoid rule on a grid of `stepDeg` degrees in azimuth and `thetaStepDeg`
// in polar angle, the directions shared among threads.
double GridIntegral(ft::Model& m, std::vector<dComplex>& I, bool overGround, double stepDeg,
                    double thetaStepDeg) {
    const WORD nphi = static_cast<WORD>(std::lround(360.0 / stepDeg) + 1);
    const WORD ntheta = static_cast<WORD>(std::lround((overGround ? 90.0 : 180.0) / thetaStepDeg) + 1);
    dComplex** Ep = Cmatrix(0, nphi - 1, 0, ntheta - 1);
    dComplex** Et = Cmatrix(0, nphi - 1, 0, ntheta - 1);
    ParallelFor(static_cast<std::size_t>(nphi) * ntheta, [&](std::size_t d) {
        const std::size_t i = d / ntheta, j = d % ntheta;
        FarFieldValue(&m.wires, &m.connects, &m.grounds, I.data(), static_cast<double>(i) * (stepDeg * DEG),
                      static_cast<double>(j) * (thetaStepDeg * DEG), Ep[i][j], Et[i][j]);
    });
    const double q = QuadFarField(Ep, Et, nphi, ntheta, stepDeg * DEG, 0.0, thetaStepDeg * DEG);
    free_Cmatrix(Ep, 0, nphi - 1, 0, ntheta - 1);
    free_Cmatrix(Et, 0, nphi - 1, 0, ntheta - 1);
    return q;
}

// The same integral by a product rule of the far-field value itself: nu
// Gauss-Legendre nodes in cos(theta) (on [0, 1] over a ground) times nphi
// equally spaced azimuths.
double ValueRule(ft::Model& m, std::vector<dComplex>& I, bool overGround, unsigned nu, unsigned nphi) {
    std::vector<double> u, w;
    GaussLegendre(nu, u, w);
    std::vector<double> e2(static_cast<std::size_t>(nu) * nphi, 0.0);
    ParallelFor(e2.size(), [&](std::size_t d) {
        const unsigned j = static_cast<unsigned>(d / nphi), i = static_cast<unsigned>(d % nphi);
        const double uj = overGround ? 0.5 * (u[j] + 1.0) : u[j];
        dComplex Ep, Et;
        FarFieldValue(&m.wires, &m.connects, &m.grounds, I.data(), i * 2.0 * PI / nphi, std::acos(uj), Ep,
                      Et);
        e2[d] = (overGround ? 0.5 : 1.0) * w[j] * (cnorm(Ep) + cnorm(Et)) * 2.0 * PI / nphi;
    });
    double sum = 0.0;
    for (double v : e2) sum += v;
    return sum;
}

double RuleIntegral(ft::Model& m, std::vector<dComplex>& I, PowerRuleSize* size = nullptr) {
    double integral = 0.0;
    PowerRuleSize rule;
    EXPECT_TRUE(PatternPowerIntegral(&m.wires, &m.connects, &m.grounds, I.data(), integral, rule));
    if (size != nullptr) *size = rule;
    return integral;
}

// Standing-wave currents sin(beta (L/2 - |t|)) on a centre-fed straight
// wire of length L with n nodes, times a complex amplitude.
void AddDipole(ft::Model& m, std::vector<dComplex>& I, double x, double y, double z, double dx, double dy,
               double dz, WORD n, dComplex amplitude) {
    ASSERT_NE(m.AddLine({x - 0.5 * dx, y - 0.5 * dy, z - 0.5 * dz},
                        {x + 0.5 * dx, y + 0.5 * dy, z + 0.5 * dz}, n, 1e-3),
              nullptr);
    const double L = std::sqrt(dx * dx + dy * dy + dz * dz), beta = EMSetup::Config.Beta;
    for (WORD k = 0; k < n; ++k) {
        const double t = -0.5 * L + (k + 1) * L / (n + 1);
        I.push_back(amplitude * std::sin(beta * (0.5 * L - std::fabs(t))));
    }
}

struct RuleCase {
    const char* name;
    TGround ground;
    double eps, sigma;  // of a lossy ground
    void (*build)(ft::Model&, std::vector<dComplex>&);
    double thetaStepDeg;  // of the fine grid
};

void PrintTo(const RuleCase& c, std::ostream* os) { *os << c.name; }

void HalfWaveDipole(ft::Model& m, std::vector<dComplex>& I) {
    AddDipole(m, I, 0.1, -0.2, 0.3, 0.0, 0.0, 0.5, 21, {1.0, 0.0});
}

// Four by three dipoles 0.7 wavelength apart with progressive phases: a
// beam off the axes, the model 2.1 by 1.4 wavelengths.
void Array(ft::Model& m, std::vector<dComplex>& I) {
    for (int a = 0; a < 4; ++a)
        for (int b = 0; b < 3; ++b)
            AddDipole(m, I, 0.7 * a, 0.7 * b, 0.0, 0.0, 0.0, 0.48, 9,
                      Cexpj(-1.1 * a - 0.6 * b) * (1.0 + 0.2 * a * b));
}

// A horizontal half-wave dipole 0.3 wavelength over the ground.
void HorizontalOverGround(ft::Model& m, std::vector<dComplex>& I) {
    AddDipole(m, I, 0.2, 0.1, 0.3, 0.5, 0.1, 0.0, 15, {1.0, 0.0});
}

// A vertical half-wave dipole whose lower end is 0.1 wavelength up.
void VerticalOverGround(ft::Model& m, std::vector<dComplex>& I) {
    AddDipole(m, I, -0.1, 0.3, 0.35, 0.0, 0.0, 0.5, 15, {1.0, 0.0});
}

// A horizontal half-wave dipole 12.3 wavelengths up: lobes in elevation
// about 2.3 degrees apart, narrower than a 5-degree grid can integrate.
void HorizontalHigh(ft::Model& m, std::vector<dComplex>& I) {
    AddDipole(m, I, 0.3, -0.2, 12.3, 0.48, 0.0, 0.0, 15, {1.0, 0.0});
}

// A line of eight dipoles side by side, 1.6 wavelengths apart, 11 long.
void LongArray(ft::Model& m, std::vector<dComplex>& I) {
    for (int a = 0; a < 8; ++a) AddDipole(m, I, 1.6 * a, 0.0, 0.0, 0.0, 0.0, 0.48, 9, Cexpj(-0.4 * a));
}

// Axial-mode helix, circumference about a wavelength, five turns, with a
// travelling-wave current.
void Helix5(ft::Model& m, std::vector<dComplex>& I) {
    auto* h = new Helix();
    const WORD n = 49;
    h->Put(n, CIRCULAR, 0.005, 0.005, 0.0, 1.0, 1.0, 0.0);
    ASSERT_TRUE(h->Put_0(0.0, 0.0, 0.1, 0.16, 0.24, 5.0, 0.0, 0.0, 0.0, true));
    ASSERT_TRUE(m.wires.AddWire(h));
    for (WORD k = 0; k < n; ++k)
        I.push_back(Cexpj(-0.9 * 2.0 * PI * 5.0 * (k + 1) / (n + 1)) * (1.0 - 0.01 * k));
}

class PowerRule : public ::testing::TestWithParam<RuleCase> {
protected:
    ft::ConfigGuard guard;
};

// The rule and a fine grid of the far-field value give the same integral
// within 1e-4 (the grid's own error is of that order): 1 degree in azimuth,
// and in polar angle 1 degree or, for the lobes of a wire high over the
// ground, 0.05 degree.
TEST_P(PowerRule, AgreesWithAFineGrid) {
    const RuleCase& c = GetParam();
    Configuration& C = EMSetup::Config;
    C.tground = c.ground;
    if (c.ground == REALGND) UseLossyGround(c.eps, c.sigma);
    C.Zheight = 0.0;
    ft::SetFrequency(1.0);
    ft::UseIntegrandOfGround();
    ft::Model m;
    std::vector<dComplex> I;
    c.build(m, I);
    ASSERT_EQ(I.size(), m.Unknowns());
    const bool overGround = c.ground != NONEGND;
    const double rule = RuleIntegral(m, I);
    const double grid = GridIntegral(m, I, overGround, 1.0, c.thetaStepDeg);
    EXPECT_NEAR(rule, grid, 1e-4 * grid);
}

INSTANTIATE_TEST_SUITE_P(
    Models, PowerRule,
    ::testing::Values(
        RuleCase{"half-wave dipole", NONEGND, 0, 0, HalfWaveDipole, 1.0},
        RuleCase{"array of twelve dipoles", NONEGND, 0, 0, Array, 1.0},
        RuleCase{"line of eight dipoles", NONEGND, 0, 0, LongArray, 0.25},
        RuleCase{"horizontal dipole over a perfect ground", PECGND, 0, 0, HorizontalOverGround, 1.0},
        RuleCase{"vertical dipole over a perfect ground", PECGND, 0, 0, VerticalOverGround, 1.0},
        RuleCase{"dipole high over a perfect ground", PECGND, 0, 0, HorizontalHigh, 0.05},
        RuleCase{"helix", NONEGND, 0, 0, Helix5, 1.0},
        RuleCase{"helix over a perfect ground", PECGND, 0, 0, Helix5, 1.0},
        RuleCase{"horizontal dipole over soil", REALGND, 13.0, 0.005, HorizontalOverGround, 1.0},
        RuleCase{"vertical dipole over poor ground", REALGND, 5.0, 0.001, VerticalOverGround, 1.0},
        RuleCase{"vertical dipole over sea water", REALGND, 80.0, 5.0, VerticalOverGround, 0.25},
        RuleCase{"dipole high over soil", REALGND, 13.0, 0.005, HorizontalHigh, 0.05},
        RuleCase{"dipole high over sea water", REALGND, 80.0, 5.0, HorizontalHigh, 0.05},
        RuleCase{"helix over soil", REALGND, 13.0, 0.005, Helix5, 1.0}),
    [](const auto& info) { return zt::CaseName(info.param.name); });

// A short horizontal dipole at height h over a perfect ground radiates, with
// its image, R / R0 = 1 - (3/2) (sin x / x + cos x / x^2 - sin x / x^3) times
// its power in free space, x = 2 beta h. The rule must follow it at every
// height, where a grid of fixed step cannot once the lobes are narrower
// than its step.
TEST(PowerRuleOverPerfectGround, FollowsTheImageTheoryOfAShortDipoleAtEveryHeight) {
    ft::ConfigGuard guard;
    ft::SetFrequency(1.0);
    const double L = 0.002;
    const auto power = [&](double h) {
        ft::Model m;
        std::vector<dComplex> I(9, dComplex{1.0, 0.0});
        EXPECT_NE(m.AddLine({-0.5 * L, 0.2, h}, {0.5 * L, 0.2, h}, 9, 1e-5), nullptr);
        return RuleIntegral(m, I);
    };
    const double free = power(0.0);
    EMSetup::Config.tground = PECGND;
    for (double h : {0.1, 0.37, 1.3, 4.6, 13.2, 27.9, 60.0}) {
        const double x = 2.0 * 2.0 * PI * h;
        const double expected =
            1.0 - 1.5 * (std::sin(x) / x + std::cos(x) / (x * x) - std::sin(x) / (x * x * x));
        EXPECT_NEAR(power(h) / free, expected, 1e-5) << "h = " << h;
    }
}

// Over a ground of the medium's own permittivity nothing is reflected: the
// upper half-space receives exactly the direct wave, half the free-space
// power of a vertical dipole. Over a nearly perfect conductor the rule
// approaches that of the perfect ground.
TEST(PowerRuleOverLossyGround, MeetsItsLimits) {
    ft::ConfigGuard guard;
    ft::SetFrequency(1.0);
    Configuration& C = EMSetup::Config;
    const auto integral = [&](TGround ground, double eps, double sigma) {
        C.tground = ground;
        if (ground == REALGND) UseLossyGround(eps, sigma);
        ft::Model m;
        std::vector<dComplex> I;
        AddDipole(m, I, 0.1, 0.2, 3.4, 0.0, 0.1, 0.48, 15, {0.3, 1.0});
        return RuleIntegral(m, I);
    };
    const double free = integral(NONEGND, 0, 0);
    EXPECT_NEAR(integral(REALGND, 1.0, 0.0), 0.5 * free, 1e-9 * free);
    const double pec = integral(PECGND, 0, 0);
    EXPECT_NEAR(integral(REALGND, 10.0, 1e13), pec, 1e-5 * pec);
}

// Over a lossy ground the reflection coefficients are not polynomials in
// cos(theta): the rule refines its polar nodes until two rules agree, and
// the result is that of a rule of the far-field value many times finer.
TEST(PowerRuleOverLossyGround, RefinesUntilConverged) {
    ft::ConfigGuard guard;
    ft::SetFrequency(1.0);
    for (const auto& ground : {std::pair{80.0, 5.0}, std::pair{4.0, 1e-4}, std::pair{1.05, 0.0}}) {
        UseLossyGround(ground.first, ground.second);
        ft::UseIntegrandOfGround();
        ft::Model m;
        std::vector<dComplex> I;
        AddDipole(m, I, 0.0, 0.0, 0.26, 0.0, 0.0, 0.48, 15, {1.0, 0.0});
        AddDipole(m, I, 0.3, 0.1, 0.05, 0.48, 0.0, 0.0, 15, {0.2, 0.5});
        PowerRuleSize rule;
        const double value = RuleIntegral(m, I, &rule);
        const double fine = ValueRule(m, I, true, 8 * rule.polar, rule.azimuths);
        EXPECT_NEAR(value, fine, 1e-6 * fine) << ground.first << " " << ground.second;
    }
}

// A short dipole along z with uniform node currents I0 radiates
// eta0 (beta M)^2 / (6 pi) with M its current moment; the integral of |E|^2 is
// 4 pi eta0 times that over 4 pi, i.e. eta0 times the power (RMS).
TEST(PowerRuleShortDipole, RadiatesTheClosedFormPower) {
    ft::ConfigGuard guard;
    ft::SetFrequency(1.0);
    ft::Model m;
    const double L = 0.01;
    const WORD n = 9;
    ASSERT_NE(m.AddLine({0.3, -0.1, 0.2 - 0.5 * L}, {0.3, -0.1, 0.2 + 0.5 * L}, n, 1e-3), nullptr);
    std::vector<dComplex> I(n, dComplex{0.3, 0.4});
    PowerRuleSize rule;
    const double integral = RuleIntegral(m, I, &rule);
    const double M = 0.5 * n * L / (n + 1), beta = EMSetup::Config.Beta;
    const double P = ETA0 * SQR(beta * M) / (6.0 * PI);
    // Wave impedance of the medium as the far field takes it.
    const double Z0 = std::sqrt(MU0 / EPS0);
    EXPECT_NEAR(integral / (4.0 * PI * Z0) * 4.0 * PI, P, 1e-3 * P);  // the moment of the discretised wire
    EXPECT_LE(rule.Directions(), 30u);
}

// The sphere of the rule is about the model, not the origin: the same model
// far from the origin needs the same directions and gives the same power.
TEST(PowerRuleSphere, FollowsTheModelAwayFromTheOrigin) {
    ft::ConfigGuard guard;
    ft::SetFrequency(1.0);
    double value[2];
    PowerRuleSize rule[2];
    for (int far = 0; far < 2; ++far) {
        ft::Model m;
        std::vector<dComplex> I;
        const double dx = far ? 40.0 : 0.0, dy = far ? -25.0 : 0.0, dz = far ? 12.0 : 0.0;
        AddDipole(m, I, dx, dy, dz, 0.0, 0.0, 0.48, 9, {1.0, 0.0});
        AddDipole(m, I, dx + 1.3, dy + 0.4, dz + 0.2, 0.1, 0.0, 0.48, 9, {0.2, 0.7});
        value[far] = RuleIntegral(m, I, &rule[far]);
    }
    EXPECT_EQ(rule[0].polar, rule[1].polar);
    EXPECT_EQ(rule[0].azimuths, rule[1].azimuths);
    EXPECT_NEAR(value[1], value[0], 1e-9 * value[0]);
}

// A model that would need more directions than a rule may take gets no
// power rather than an unconverged one.
TEST(PowerRuleSphere, RefusesAModelOfTooManyWavelengths) {
    ft::ConfigGuard guard;
    ft::SetFrequency(1.0);
    ft::Model m;
    std::vector<dComplex> I;
    AddDipole(m, I, 0.0, 0.0, 0.0, 0.0, 0.0, 0.48, 9, {1.0, 0.0});
    AddDipole(m, I, 20000.0, 0.0, 0.0, 0.0, 0.0, 0.48, 9, {1.0, 0.0});
    double integral = -1.0;
    PowerRuleSize rule;
    EXPECT_FALSE(PatternPowerIntegral(&m.wires, &m.connects, &m.grounds, I.data(), integral, rule));
    EXPECT_EQ(integral, 0.0);
}

// The rule sums the field of the currents' sample points, gathered once per
// frequency, instead of integrating every triangle in every direction: on
// the same nodes it must give what the far-field value gives, for straight
// and curved wires, junctions, ground junctions and the images of a perfect
// ground above or below z = 0 and of a lossy ground.
TEST(PowerRuleSamplePoints, SumTheFieldThatTheFarFieldValueGives) {
    for (TGround ground : {NONEGND, PECGND, REALGND})
        for (double zh : {0.0, -0.15}) {
            if (ground != PECGND && zh != 0.0) continue;
            ft::ConfigGuard guard;
            Configuration& C = EMSetup::Config;
            C.tground = ground;
            if (ground == REALGND) UseLossyGround(7.0, 0.02);
            C.Zheight = zh;
            ft::SetFrequency(1.0);
            ft::UseIntegrandOfGround();
            ft::Model m;
            m.AddLine({0.0, 0.0, zh + 0.2}, {0.2, 0.1, zh + 0.45}, 5, 1e-3);
            m.AddLine({0.2, 0.1, zh + 0.45}, {0.1, 0.4, zh + 0.55}, 4, 1e-3);
            if (ground != NONEGND) m.AddLine({-0.2, 0.1, zh}, {-0.25, 0.1, zh + 0.3}, 6, 1e-3);
            ASSERT_NO_FATAL_FAILURE(ft::AddCurvedWires(m, zh, true));
            ASSERT_TRUE(ground == NONEGND || m.wires.AddAllGNDConnect(&m.grounds));
            ASSERT_EQ(m.connects.AllConnects, 1);
            ASSERT_EQ(m.grounds.AllGND, ground != NONEGND ? 1 : 0);
            std::vector<dComplex> I;
            for (WORD k = 0; k < m.Unknowns(); ++k)
                I.push_back(dComplex{std::cos(0.7 * k) * (1.0 + 0.1 * k), std::sin(1.3 * k)});

            PowerRuleSize rule;
            const double value = RuleIntegral(m, I, &rule);
            const double sum = ValueRule(m, I, ground != NONEGND, rule.polar, rule.azimuths);
            EXPECT_NEAR(value, sum, 1e-12 * sum) << ground << " " << zh;
        }
}

// The mean power density that a far-field run stores, as it reads back.
double StoredPav(ft::Model& m, const std::vector<dComplex>& currents) {
    double Pmax = 0, Pav = -1, PhiMax = 0, ThetaMax = 0, Win = 0, Wloss = 0;
    ft::RunFarFieldRecords(m, {currents}, [&](const std::filesystem::path& dir) {
        const int iPwr = FileOpen((dir / "Poynting.tmp").string(), fmOpenRead);
        EXPECT_TRUE(ReadPoynting(iPwr, 0, Pmax, Pav, PhiMax, ThetaMax, Win, Wloss));
        FileClose(iPwr);
    });
    return Pav;
}

struct RunCase {
    const char* name;
    TGround ground;
    bool lossyLines;
    bool fullSky;  // the pattern grid: the whole sky in 5 degree steps, or one direction
};

void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }

class RunPowerRule : public ::testing::TestWithParam<RunCase> {
protected:
    ft::ConfigGuard guard;
};

// A run stores the rule's power whatever its ground and its pattern grid:
// one direction or a grid that spans the sky.
TEST_P(RunPowerRule, StoresThePowerOfTheRule) {
    const RunCase& c = GetParam();
    Configuration& C = EMSetup::Config;
    C.tground = c.ground;
    if (c.ground == REALGND) UseLossyGround(13.0, 0.005);
    C.IncWave = true;  // the figures only
    ReplaceFreqList(1)[0] = ft::C0;
    ft::SetFrequency(1.0);
    if (c.fullSky) {
        C.PhiStart = 0.0, C.PhiStep = 5.0 * DEG, C.PhiStop = 360.0 * DEG;
        C.ThetaStart = 0.0, C.ThetaStep = 5.0 * DEG, C.ThetaStop = 180.0 * DEG;
    } else {
        C.PhiStart = C.PhiStop = 0.0, C.PhiStep = 0.0;
        C.ThetaStart = C.ThetaStop = 90.0 * DEG, C.ThetaStep = 0.0;
    }
    ft::Model m;
    m.lines.LossyTLs = c.lossyLines;
    std::vector<dComplex> I;
    AddDipole(m, I, 0.0, 0.0, 4.3, 0.0, 0.0, 0.48, 9, {1.0, 0.0});
    AddDipole(m, I, 1.1, 0.2, 4.4, 0.1, 0.0, 0.48, 9, {0.2, 0.7});
    const double Pav = StoredPav(m, I);

    ft::UseIntegrandOfGround();
    const double Z0 = std::sqrt(MU0 / EPS0);
    EXPECT_EQ(Pav, RuleIntegral(m, I) / (4.0 * PI * Z0));
}

INSTANTIATE_TEST_SUITE_P(Runs, RunPowerRule,
                         ::testing::Values(RunCase{"free space", NONEGND, false, false},
                                           RunCase{"free space, whole sky", NONEGND, false, true},
                                           RunCase{"free space with lossy lines", NONEGND, true, false},
                                           RunCase{"perfect ground", PECGND, false, false},
                                           RunCase{"perfect ground, whole sky", PECGND, false, true},
                                           RunCase{"perfect ground with lossy lines", PECGND, true, true},
                                           RunCase{"lossy ground", REALGND, false, false},
                                           RunCase{"lossy ground, whole sky", REALGND, false, true}),
                         [](const auto& info) { return zt::CaseName(info.param.name); });

// The smallest work limit (to one unit, by bisection) under which the rule
// of the currents I gives its figure.
unsigned long long SmallestLimit(ft::Model& m, std::vector<dComplex>& I) {
    const auto within = [&](unsigned long long limit) {
        double integral = 0.0;
        PowerRuleSize rule;
        return PatternPowerIntegral(&m.wires, &m.connects, &m.grounds, I.data(), integral, rule, 1, limit);
    };
    unsigned long long lo = 1, hi = 1ull << 50;
    EXPECT_FALSE(within(lo));
    EXPECT_TRUE(within(hi));
    while (hi - lo > 1) {
        const unsigned long long mid = lo + (hi - lo) / 2;
        (within(mid) ? hi : lo) = mid;
    }
    return hi;
}

// A wire of three wavelengths, 0.02 wavelength over the ground, with
// standing-wave currents; `pieces` nodes.
void LowWire(ft::Model& m, std::vector<dComplex>& I, WORD pieces) {
    const double lambda = 2.0 * PI / EMSetup::Config.Beta;
    AddDipole(m, I, 0.0, 0.0, 0.02 * lambda, 3.0 * lambda, 0.0, 0.0, pieces, {1.0, 0.2});
}

struct LimitCase {
    const char* name;
    TGround ground;
    double eps, sigma;  // of a lossy ground
};

void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.name; }

void UseGround(const LimitCase& c) {
    Configuration& C = EMSetup::Config;
    C.tground = c.ground;
    C.Zheight = 0.0;
    if (c.ground == REALGND) UseLossyGround(c.eps, c.sigma);
}

class PowerRuleLimit : public ::testing::TestWithParam<LimitCase> {
protected:
    ft::ConfigGuard guard;
};

// A work limit gives the figure of the rule it would give without one, or
// none at all: never that of a rule stopped short of its refinements.
TEST_P(PowerRuleLimit, GivesTheUnlimitedFigureOrNone) {
    UseGround(GetParam());
    ft::SetFrequency(42.83);
    ft::UseIntegrandOfGround();
    ft::Model m;
    std::vector<dComplex> I;
    LowWire(m, I, 61);
    PowerRuleSize unlimitedRule;
    const double unlimited = RuleIntegral(m, I, &unlimitedRule);
    const unsigned long long least = SmallestLimit(m, I);
    for (unsigned long long limit : {least, least + 1, 2 * least}) {
        double integral = 0.0;
        PowerRuleSize rule;
        ASSERT_TRUE(
            PatternPowerIntegral(&m.wires, &m.connects, &m.grounds, I.data(), integral, rule, 1, limit));
        EXPECT_EQ(integral, unlimited) << limit;
        EXPECT_EQ(rule.polar, unlimitedRule.polar);
        EXPECT_EQ(rule.azimuths, unlimitedRule.azimuths);
    }
    for (unsigned long long limit : {least - 1, least / 2, least / 4}) {
        double integral = -1.0;
        PowerRuleSize rule;
        EXPECT_FALSE(
            PatternPowerIntegral(&m.wires, &m.connects, &m.grounds, I.data(), integral, rule, 1, limit));
        EXPECT_EQ(integral, 0.0);
        // Refused for its work: a rule was sized.
        EXPECT_GT(rule.Directions(), 0u);
    }
}

// The work of a rule counts the sums along straight wires: the same wire in
// ten times the pieces takes the same rule and several times its work.
TEST_P(PowerRuleLimit, CountsThePointsOfStraightWires) {
    UseGround(GetParam());
    ft::SetFrequency(42.83);
    ft::UseIntegrandOfGround();
    unsigned long long least[2];
    PowerRuleSize rule[2];
    for (int fine = 0; fine < 2; ++fine) {
        ft::Model m;
        std::vector<dComplex> I;
        LowWire(m, I, fine ? 601 : 61);
        RuleIntegral(m, I, &rule[fine]);
        least[fine] = SmallestLimit(m, I);
    }
    ASSERT_EQ(rule[0].polar, rule[1].polar);
    ASSERT_EQ(rule[0].azimuths, rule[1].azimuths);
    EXPECT_GT(least[1], 3 * least[0]);
}

// Over a lossy ground the work counts every refinement the rule takes: at
// least the work of the first rule over a perfect ground times the polar
// nodes of all the rules it evaluates over those of the first.
TEST(PowerRuleLimitRefinement, CountsEveryRuleEvaluated) {
    ft::ConfigGuard guard;
    unsigned long long perfect = 0;
    for (const LimitCase& c :
         {LimitCase{"perfect", PECGND, 0.0, 0.0}, LimitCase{"sea", REALGND, 80.0, 5.0}}) {
        UseGround(c);
        ft::SetFrequency(42.83);  // 7 MHz, where sea water is a good conductor
        ft::UseIntegrandOfGround();
        ft::Model m;
        std::vector<dComplex> I;
        LowWire(m, I, 61);
        const unsigned long long least = SmallestLimit(m, I);
        if (c.ground == PECGND) {
            perfect = least;
            continue;
        }
        // The first rule, sized before the limit refuses it, and the last.
        double integral = 0.0;
        PowerRuleSize first, last;
        EXPECT_FALSE(
            PatternPowerIntegral(&m.wires, &m.connects, &m.grounds, I.data(), integral, first, 1, 1));
        RuleIntegral(m, I, &last);
        double polar = first.polar;
        int rounds = 0;
        for (PowerRuleSize r = first; r.polar < last.polar; ++rounds) {
            r = FinerPowerRule(r);
            polar += r.polar;
        }
        ASSERT_GE(rounds, 2);  // sea water takes more than one refinement
        EXPECT_GE(static_cast<double>(least), perfect * (polar / first.polar));
    }
}

INSTANTIATE_TEST_SUITE_P(Grounds, PowerRuleLimit,
                         ::testing::Values(LimitCase{"free space", NONEGND, 0.0, 0.0},
                                           LimitCase{"perfect ground", PECGND, 0.0, 0.0},
                                           LimitCase{"average soil", REALGND, 13.0, 0.005},
                                           LimitCase{"sea water", REALGND, 80.0, 5.0}),
                         [](const auto& info) { return zt::CaseName(info.param.name); });

}  // namespace
