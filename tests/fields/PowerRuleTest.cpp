// The power check's integral on the rule sized to the model: the same power
// as a 1-degree grid for models from a short dipole to arrays of several
// wavelengths, over free space and a perfect ground, the closed form of a
// short dipole, and fewer directions than the fixed grid where it is used.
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

// Integral of |E|^2 over the sphere (or the upper half-space) by the
// trapezoid rule on a grid of `step` degrees (`thetaStep` in polar angle when
// given), the directions shared among threads.
double GridIntegral(ft::Model& m, std::vector<dComplex>& I, bool overGround, double stepDeg,
                    double thetaStepDeg = 0.0) {
    const double tstep = thetaStepDeg > 0.0 ? thetaStepDeg : stepDeg;
    const WORD nphi = static_cast<WORD>(std::lround(360.0 / stepDeg) + 1);
    const WORD ntheta = static_cast<WORD>(std::lround((overGround ? 90.0 : 180.0) / tstep) + 1);
    dComplex** Ep = Cmatrix(0, nphi - 1, 0, ntheta - 1);
    dComplex** Et = Cmatrix(0, nphi - 1, 0, ntheta - 1);
    ParallelFor(static_cast<std::size_t>(nphi) * ntheta, [&](std::size_t d) {
        const std::size_t i = d / ntheta, j = d % ntheta;
        FarFieldValue(&m.wires, &m.connects, &m.grounds, I.data(), static_cast<double>(i) * (stepDeg * DEG),
                      static_cast<double>(j) * (tstep * DEG), Ep[i][j], Et[i][j]);
    });
    const double q = QuadFarField(Ep, Et, nphi, ntheta, stepDeg * DEG, 0.0, tstep * DEG);
    free_Cmatrix(Ep, 0, nphi - 1, 0, ntheta - 1);
    free_Cmatrix(Et, 0, nphi - 1, 0, ntheta - 1);
    return q;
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
    void (*build)(ft::Model&, std::vector<dComplex>&);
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

// The rule and a 1-degree grid give the same integral within 1e-4 (the
// grid's own error is of that order), and the rule uses fewer directions
// than the fixed grid of 5 by 2.5 degrees for these models.
TEST_P(PowerRule, AgreesWithAOneDegreeGrid) {
    const RuleCase& c = GetParam();
    Configuration& C = EMSetup::Config;
    C.tground = c.ground;
    C.Zheight = 0.0;
    ft::SetFrequency(1.0);
    IntegrandFarField::FuncPtr =
        c.ground == PECGND ? IntegrandFarField::PECGNDFarField : IntegrandFarField::FarField;
    ft::Model m;
    std::vector<dComplex> I;
    c.build(m, I);
    ASSERT_EQ(I.size(), m.Unknowns());
    const bool overGround = c.ground != NONEGND;
    double rule = 0.0;
    unsigned directions = 0;
    ASSERT_TRUE(BandLimitedPatternIntegral(&m.wires, &m.connects, &m.grounds, I.data(), overGround, ~0u, rule,
                                           directions));
    const double grid = GridIntegral(m, I, overGround, 1.0);
    EXPECT_NEAR(rule, grid, 1e-4 * grid);
    EXPECT_LT(directions, overGround ? 73u * 37u : 73u * 73u);
}

INSTANTIATE_TEST_SUITE_P(
    Models, PowerRule,
    ::testing::Values(RuleCase{"half-wave dipole", NONEGND, HalfWaveDipole},
                      RuleCase{"array of twelve dipoles", NONEGND, Array},
                      RuleCase{"horizontal dipole over a perfect ground", PECGND, HorizontalOverGround},
                      RuleCase{"vertical dipole over a perfect ground", PECGND, VerticalOverGround},
                      RuleCase{"helix", NONEGND, Helix5},
                      RuleCase{"helix over a perfect ground", PECGND, Helix5}),
    [](const auto& info) { return zt::CaseName(info.param.name); });

// A short dipole along z with uniform node currents I0 radiates
// eta0 (beta M)^2 / (6 pi) with M its current moment; the integral of |E|^2 is
// 4 pi eta0 times that over 4 pi, i.e. eta0 times the power (RMS).
TEST(PowerRuleShortDipole, RadiatesTheClosedFormPower) {
    ft::ConfigGuard guard;
    ft::SetFrequency(1.0);
    IntegrandFarField::FuncPtr = IntegrandFarField::FarField;
    ft::Model m;
    const double L = 0.01;
    const WORD n = 9;
    ASSERT_NE(m.AddLine({0.3, -0.1, 0.2 - 0.5 * L}, {0.3, -0.1, 0.2 + 0.5 * L}, n, 1e-3), nullptr);
    std::vector<dComplex> I(n, dComplex{0.3, 0.4});
    double rule = 0.0;
    unsigned directions = 0;
    ASSERT_TRUE(BandLimitedPatternIntegral(&m.wires, &m.connects, &m.grounds, I.data(), false, ~0u, rule,
                                           directions));
    const double M = 0.5 * n * L / (n + 1), beta = EMSetup::Config.Beta;
    const double P = ETA0 * SQR(beta * M) / (6.0 * PI);
    // Wave impedance of the medium as the far field takes it.
    const double Z0 = std::sqrt(MU0 / EPS0);
    EXPECT_NEAR(rule / (4.0 * PI * Z0) * 4.0 * PI, P, 1e-3 * P);  // the moment of the discretised wire
    EXPECT_LE(directions, 30u);
}

// The sphere of the rule is about the model, not the origin: the same model
// far from the origin needs the same directions and gives the same power.
TEST(PowerRuleSphere, FollowsTheModelAwayFromTheOrigin) {
    ft::ConfigGuard guard;
    ft::SetFrequency(1.0);
    IntegrandFarField::FuncPtr = IntegrandFarField::FarField;
    double value[2];
    unsigned directions[2];
    for (int far = 0; far < 2; ++far) {
        ft::Model m;
        std::vector<dComplex> I;
        const double dx = far ? 40.0 : 0.0, dy = far ? -25.0 : 0.0, dz = far ? 12.0 : 0.0;
        AddDipole(m, I, dx, dy, dz, 0.0, 0.0, 0.48, 9, {1.0, 0.0});
        AddDipole(m, I, dx + 1.3, dy + 0.4, dz + 0.2, 0.1, 0.0, 0.48, 9, {0.2, 0.7});
        ASSERT_TRUE(BandLimitedPatternIntegral(&m.wires, &m.connects, &m.grounds, I.data(), false, 5328u,
                                               value[far], directions[far]));
    }
    EXPECT_EQ(directions[0], directions[1]);
    EXPECT_NEAR(value[1], value[0], 1e-9 * value[0]);
}

// The rule sums the field of the currents' sample points, gathered once per
// frequency, instead of integrating every triangle in every direction: on
// the same nodes it must give what the far-field value gives, for straight
// and curved wires, junctions, ground junctions and the images of a perfect
// ground above or below z = 0.
TEST(PowerRuleSamplePoints, SumTheFieldThatTheFarFieldValueGives) {
    for (TGround ground : {NONEGND, PECGND})
        for (double zh : {0.0, -0.15}) {
            if (ground == NONEGND && zh != 0.0) continue;
            ft::ConfigGuard guard;
            Configuration& C = EMSetup::Config;
            C.tground = ground;
            C.Zheight = zh;
            ft::SetFrequency(1.0);
            IntegrandFarField::FuncPtr =
                ground == PECGND ? IntegrandFarField::PECGNDFarField : IntegrandFarField::FarField;
            ft::Model m;
            m.AddLine({0.0, 0.0, zh + 0.2}, {0.2, 0.1, zh + 0.45}, 5, 1e-3);
            m.AddLine({0.2, 0.1, zh + 0.45}, {0.1, 0.4, zh + 0.55}, 4, 1e-3);
            if (ground == PECGND) m.AddLine({-0.2, 0.1, zh}, {-0.25, 0.1, zh + 0.3}, 6, 1e-3);
            auto* h = new Helix();
            h->Put(16, CIRCULAR, 0.001, 0.001, 0.0, 1.0, 1.0, 0.0);
            ASSERT_TRUE(h->Put_0(0.5, 0.5, zh + 0.4, 0.08, 0.12, 2.5, 0.3, 0.2, 0.0, true));
            ASSERT_TRUE(m.wires.AddWire(h));
            auto* arc = new ArcCurve();
            arc->Put(9, CIRCULAR, 0.001, 0.001, 0.0, 1.0, 1.0, 0.0);
            ASSERT_TRUE(arc->Put_0(-0.3, 0.0, zh + 0.5, 0.0, -0.3, zh + 0.5, -0.6, 0.0, zh + 0.5, true));
            ASSERT_TRUE(m.wires.AddWire(arc));
            auto* loop = new Circle();
            loop->Put(7, CIRCULAR, 0.001, 0.001, 0.0, 1.0, 1.0, 0.0);
            ASSERT_TRUE(loop->Put_0(0.1, -0.2, zh + 0.3, 0.16, 0.4, 0.9, 0.3, true));
            ASSERT_TRUE(m.wires.AddWire(loop));
            ASSERT_TRUE(ground == NONEGND || m.wires.AddAllGNDConnect(&m.grounds));
            ASSERT_EQ(m.connects.AllConnects, 1);
            ASSERT_EQ(m.grounds.AllGND, ground == PECGND ? 1 : 0);
            std::vector<dComplex> I;
            for (WORD k = 0; k < m.Unknowns(); ++k)
                I.push_back(dComplex{std::cos(0.7 * k) * (1.0 + 0.1 * k), std::sin(1.3 * k)});

            const bool overGround = ground != NONEGND;
            double rule = 0.0;
            unsigned directions = 0;
            ASSERT_TRUE(BandLimitedPatternIntegral(&m.wires, &m.connects, &m.grounds, I.data(), overGround,
                                                   ~0u, rule, directions));
            unsigned L = 0;
            while ((L + 1) * (2 * L + 1) < directions) ++L;
            ASSERT_EQ((L + 1) * (2 * L + 1), directions);
            std::vector<double> u, w;
            GaussLegendre(L + 1, u, w);
            double sum = 0.0;
            for (unsigned j = 0; j <= L; ++j) {
                const double uj = overGround ? 0.5 * (u[j] + 1.0) : u[j];
                for (unsigned i = 0; i <= 2 * L; ++i) {
                    dComplex Ep, Et;
                    FarFieldValue(&m.wires, &m.connects, &m.grounds, I.data(), i * 2.0 * PI / (2 * L + 1),
                                  std::acos(uj), Ep, Et);
                    sum += (overGround ? 0.5 : 1.0) * w[j] * (cnorm(Ep) + cnorm(Et)) * 2.0 * PI / (2 * L + 1);
                }
            }
            EXPECT_NEAR(rule, sum, 1e-12 * sum) << ground << " " << zh;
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
    double spacing;  // of the two dipoles, wavelengths
    bool byRule;     // whether the run's power comes from the rule
};

void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }

class RunPowerRule : public ::testing::TestWithParam<RunCase> {
protected:
    ft::ConfigGuard guard;
};

// A run whose pattern does not cover the sky (one direction here) stores the
// rule's power where the radiated power is the input less the losses and
// the rule is the smaller, otherwise the fixed grid's (5 by 2.5 degrees by
// the trapezoid rule); the two differ in their last digits, so the stored
// figure tells which one gave it.
TEST_P(RunPowerRule, StoresThePowerOfTheRuleOrOfTheFixedGrid) {
    const RunCase& c = GetParam();
    Configuration& C = EMSetup::Config;
    C.tground = c.ground;
    C.IncWave = true;  // the figures only
    ReplaceFreqList(1)[0] = ft::C0;
    ft::SetFrequency(1.0);
    C.PhiStart = C.PhiStop = 0.0, C.PhiStep = 0.0;
    C.ThetaStart = C.ThetaStop = 90.0 * DEG, C.ThetaStep = 0.0;
    ft::Model m;
    m.lines.LossyTLs = c.lossyLines;
    std::vector<dComplex> I;
    AddDipole(m, I, 0.0, 0.0, 0.3, 0.0, 0.0, 0.48, 9, {1.0, 0.0});
    AddDipole(m, I, c.spacing, 0.2, 0.4, 0.1, 0.0, 0.48, 9, {0.2, 0.7});
    const double Pav = StoredPav(m, I);

    IntegrandFarField::FuncPtr =
        c.ground == PECGND ? IntegrandFarField::PECGNDFarField : IntegrandFarField::FarField;
    const bool overGround = c.ground != NONEGND;
    const double Z0 = std::sqrt(MU0 / EPS0);
    double rule = 0.0;
    unsigned directions = 0;
    const bool smaller =
        BandLimitedPatternIntegral(&m.wires, &m.connects, &m.grounds, I.data(), overGround,
                                   overGround ? 73u * 37u - 1u : 73u * 73u - 1u, rule, directions);
    // The fixed grid: 5 degrees in azimuth, 2.5 in polar angle, trapezoid rule.
    const double fixedGrid = GridIntegral(m, I, overGround, 5.0, 2.5);
    ASSERT_EQ(smaller, c.spacing < 10.0);
    const double stored = Pav * 4.0 * PI * Z0;
    if (c.byRule) {
        EXPECT_EQ(Pav, rule / (4.0 * PI * Z0));
        EXPECT_NE(stored, fixedGrid);
        EXPECT_NEAR(stored, fixedGrid, 0.01 * fixedGrid);
    } else {
        EXPECT_NEAR(stored, fixedGrid, 1e-12 * fixedGrid);
        if (smaller) {
            EXPECT_NE(Pav, rule / (4.0 * PI * Z0));
            EXPECT_NEAR(stored, rule, 0.01 * rule);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Runs, RunPowerRule,
    ::testing::Values(RunCase{"free space", NONEGND, false, 1.1, true},
                      RunCase{"perfect ground", PECGND, false, 1.1, true},
                      RunCase{"free space with lossy lines", NONEGND, true, 1.1, false},
                      RunCase{"perfect ground with lossy lines", PECGND, true, 1.1, false},
                      RunCase{"free space, model larger than the grid", NONEGND, false, 30.0, false},
                      RunCase{"perfect ground, model larger than the grid", PECGND, false, 30.0, false}),
    [](const auto& info) { return zt::CaseName(info.param.name); });

}  // namespace
