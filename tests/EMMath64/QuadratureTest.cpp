#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include "EMMath64/Arrays.h"
#include "EMMath64/Quadrature.h"

namespace {

const double Pi = 3.141592653589793;

// Every integrand below records its abscissae so that the tests can count and
// order the calls.
std::vector<double> calls;

dComplex Sine(double x) {
    calls.push_back(x);
    return {std::sin(x), 0.0};
}

// e^(j k x): oscillating, integral (e^(j k b) - e^(j k a)) / (j k).
const double OscK = 40.0;
dComplex Oscillating(double x) {
    calls.push_back(x);
    return {std::cos(OscK * x), std::sin(OscK * x)};
}

// Lorentzian of half-width eps centred at c, times (1 + j): a sharp peak that
// a 9-point rule over the whole interval cannot resolve.
const double LorEps = 1e-3;
const double LorC = 0.1234;
dComplex Lorentzian(double x) {
    calls.push_back(x);
    const double v = LorEps / ((x - LorC) * (x - LorC) + LorEps * LorEps);
    return {v, v};
}
double LorentzianIntegral(double a, double b) {
    return std::atan((b - LorC) / LorEps) - std::atan((a - LorC) / LorEps);
}

dComplex Cubic(double x) {
    calls.push_back(x);
    return {x * x * x - 2.0 * x + 1.0, 3.0 * x * x};
}

dComplex Power8(double x) {
    calls.push_back(x);
    return {std::pow(x, 8), 0.0};
}

// Samples without any smoothness at the scale of the finest panels, so that no
// two estimates agree exactly and a zero tolerance refines every panel.
dComplex Rough(double x) {
    calls.push_back(x);
    return {std::sin(1e5 * x), std::cos(3e4 * x)};
}

dComplex NotANumber(double x) {
    calls.push_back(x);
    return {std::nan(""), 0.0};
}

double RealSine(double x) {
    calls.push_back(x);
    return std::sin(x);
}

double RealLorentzian(double x) {
    calls.push_back(x);
    return LorEps / ((x - LorC) * (x - LorC) + LorEps * LorEps);
}

double Distance(const dComplex& a, const dComplex& b) { return cabs(a - b); }

TEST(EMQuad, SineOverHalfPeriod) {
    calls.clear();
    const dComplex q = EMQuad(Sine, 0.0, Pi, 1e-10);
    EXPECT_NEAR(q.Re, 2.0, 1e-9);
    EXPECT_EQ(q.Im, 0.0);
}

TEST(EMQuad, OscillatingExponential) {
    calls.clear();
    const double a = 0.0, b = 1.0;
    const dComplex q = EMQuad(Oscillating, a, b, 1e-9);
    // (e^(j k b) - e^(j k a)) / (j k) = (sin kb - sin ka, cos ka - cos kb) / k
    const dComplex exact{(std::sin(OscK * b) - std::sin(OscK * a)) / OscK,
                         (std::cos(OscK * a) - std::cos(OscK * b)) / OscK};
    EXPECT_LT(Distance(q, exact), 1e-9 * cabs(exact) + 1e-12);
    EXPECT_GT(calls.size(), 9u);  // forty radians do not fit one 9-point panel
}

TEST(EMQuad, SharpLorentzianForcesRefinement) {
    calls.clear();
    const double a = -1.0, b = 1.0;
    const dComplex q = EMQuad(Lorentzian, a, b, 1e-8);
    const double exact = LorentzianIntegral(a, b);
    EXPECT_NEAR(q.Re, exact, 1e-6 * exact);
    EXPECT_NEAR(q.Im, exact, 1e-6 * exact);
    EXPECT_GT(calls.size(), 100u);
    EXPECT_LE(calls.size(), 16385u);
}

TEST(EMQuad, SamplingOrder) {
    // Nine samples from a upwards, then the eight midpoints of level 1 in
    // increasing order, then those of the left half of level 2.
    calls.clear();
    const double a = -1.0, b = 1.0;
    EMQuad(Lorentzian, a, b, 1e-8);
    ASSERT_GT(calls.size(), 25u);
    const double h = 0.125 * (b - a);
    for (int i = 0; i < 9; i++) EXPECT_EQ(calls[i], a + i * h) << i;
    for (int i = 0; i < 8; i++) EXPECT_DOUBLE_EQ(calls[9 + i], a + (i + 0.5) * h) << i;
    for (int i = 0; i < 8; i++) EXPECT_DOUBLE_EQ(calls[17 + i], a + (i + 0.5) * 0.5 * h) << i;
}

TEST(EMQuad, CubicTakesNineCalls) {
    calls.clear();
    const dComplex q = EMQuad(Cubic, -0.5, 2.0, 1e-12);
    EXPECT_EQ(calls.size(), 9u);
    // integral of x^3 - 2x + 1 and 3x^2 over [-0.5, 2]
    auto F = [](double x) { return x * x * x * x / 4.0 - x * x + x; };
    EXPECT_NEAR(q.Re, F(2.0) - F(-0.5), 1e-13);
    EXPECT_NEAR(q.Im, 8.0 + 0.125, 1e-13);
}

TEST(EMQuad, DegreeEightRefinesOnce) {
    // Boole's check fails on x^8, but the two half-panel sums are exact as
    // well, so level 1 returns after its eight new samples.
    calls.clear();
    const dComplex q = EMQuad(Power8, 0.0, 1.0, 1e-10);
    EXPECT_EQ(calls.size(), 17u);
    EXPECT_NEAR(q.Re, 1.0 / 9.0, 1e-15);
}

TEST(EMQuad, LevelLimitWithZeroTolerance) {
    calls.clear();
    const double a = 0.0, b = 1.0;
    EMQuad(Rough, a, b, 0.0);
    // 9 + 8 x (2^11 - 1): every panel down to width (b - a)/1024.
    ASSERT_EQ(calls.size(), 16385u);
    // Each abscissa of the finest grid (step (b - a)/16384) is sampled once.
    std::set<long> index;
    for (double x : calls) {
        const double k = (x - a) * 16384.0 / (b - a);
        EXPECT_NEAR(k, std::round(k), 1e-6);
        index.insert(std::lround(k));
    }
    EXPECT_EQ(index.size(), 16385u);
    EXPECT_EQ(*index.begin(), 0);
    EXPECT_EQ(*index.rbegin(), 16384);
}

TEST(EMQuad, EmptyIntervalIsZeroAfterNineCalls) {
    calls.clear();
    const dComplex q = EMQuad(Sine, 0.7, 0.7, 1e-6);
    EXPECT_EQ(q.Re, 0.0);
    EXPECT_EQ(q.Im, 0.0);
    EXPECT_EQ(calls.size(), 9u);
    for (double x : calls) EXPECT_EQ(x, 0.7);
}

TEST(EMQuad, ReversedLimitsNegate) {
    calls.clear();
    const dComplex f = EMQuad(Lorentzian, -1.0, 1.0, 1e-8);
    const dComplex r = EMQuad(Lorentzian, 1.0, -1.0, 1e-8);
    EXPECT_NEAR(r.Re, -f.Re, 1e-9 * std::fabs(f.Re));
    EXPECT_NEAR(r.Im, -f.Im, 1e-9 * std::fabs(f.Im));
}

TEST(EMQuad, NaNIsReturnedWithoutRefinement) {
    calls.clear();
    const dComplex q = EMQuad(NotANumber, 0.0, 1.0, 1e-6);
    EXPECT_TRUE(std::isnan(q.Re));
    EXPECT_EQ(calls.size(), 9u);
}

TEST(dEMQuad, ClosedForms) {
    calls.clear();
    EXPECT_NEAR(dEMQuad(RealSine, 0.0, Pi), 2.0, 1e-7);
    calls.clear();
    const double exact = LorentzianIntegral(-1.0, 1.0);
    EXPECT_NEAR(dEMQuad(RealLorentzian, -1.0, 1.0), exact, 1e-5 * exact);
    EXPECT_GT(calls.size(), 100u);
    EXPECT_NEAR(dEMQuad(RealSine, Pi, 0.0), -2.0, 1e-7);
}

// ---- Fixed rules: call counts and degree of exactness -------------------

// Monomial ((x - Mid) / Half)^Power on [Mid - Half, Mid + Half], and x^Power.
int Power = 0;
const double Mid = 1.5, Half = 1.0;
dComplex Centred(double x) {
    calls.push_back(x);
    const double t = std::pow((x - Mid) / Half, Power);
    return {t, -2.0 * t};
}
dComplex Plain(double x) {
    calls.push_back(x);
    const double t = std::pow(x, Power);
    return {t, -2.0 * t};
}

using Rule = dComplex (*)(ComplexIntegrand, double, double);
struct FixedRule {
    const char* name;
    Rule rule;
    int degree;      // highest degree integrated exactly
    size_t samples;  // integrand calls
    double tol;      // relative error allowed up to that degree
};

// The 9-point Newton-Cotes rule of EMQuad, with the check switched off.
dComplex NewtonCotes9(ComplexIntegrand f, double a, double b) { return EMQuad(f, a, b, 1e300); }

const FixedRule rules[] = {
    {"GaussQuad1", GaussQuad1, 1, 1, 1e-14},       {"GaussQuad2", GaussQuad2, 3, 2, 1e-14},
    {"TestQuad", TestQuad, 5, 3, 1e-14},           {"SimpQuad", SimpQuad, 3, 3, 1e-14},
    {"NewtonQuad5", NewtonQuad5, 5, 5, 1e-14},     {"GaussQuad10", GaussQuad10, 19, 10, 1e-7},
    {"EMQuad 9-point", NewtonCotes9, 9, 9, 1e-13},
};

class FixedRules : public ::testing::TestWithParam<FixedRule> {};

TEST_P(FixedRules, ExactUpToTheirDegree) {
    const FixedRule& r = GetParam();
    const double a = Mid - Half, b = Mid + Half;
    for (Power = 0; Power <= r.degree; Power++) {
        calls.clear();
        const dComplex q = r.rule(Plain, a, b);
        const double exact = (std::pow(b, Power + 1) - std::pow(a, Power + 1)) / (Power + 1);
        EXPECT_NEAR(q.Re, exact, r.tol * exact) << "degree " << Power;
        EXPECT_NEAR(q.Im, -2.0 * exact, 2.0 * r.tol * exact) << "degree " << Power;
        EXPECT_EQ(calls.size(), r.samples);
    }
    // One degree higher the error is far above the rounding of the rule.
    Power = r.degree + 1;
    const dComplex q = r.rule(Centred, a, b);
    const double exact = 2.0 * Half / (Power + 1);
    EXPECT_GT(std::fabs(q.Re - exact), 100.0 * r.tol * exact) << "degree " << Power;
}

TEST_P(FixedRules, ReversedLimitsNegate) {
    const FixedRule& r = GetParam();
    calls.clear();
    const dComplex f = r.rule(Oscillating, 0.1, 0.4);
    const dComplex b = r.rule(Oscillating, 0.4, 0.1);
    EXPECT_NEAR(b.Re, -f.Re, 1e-15);
    EXPECT_NEAR(b.Im, -f.Im, 1e-15);
}

INSTANTIATE_TEST_SUITE_P(Rules, FixedRules, ::testing::ValuesIn(rules), [](const auto& info) {
    std::string s = info.param.name;
    for (char& c : s)
        if (c == ' ' || c == '-') c = '_';
    return s;
});

TEST(FixedRules, SampleOrder) {
    const double a = 1.0, b = 3.0;  // middle 2, half-width 1
    calls.clear();
    TestQuad(Sine, a, b);
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0], 2.0);
    EXPECT_GT(calls[1], 2.0);
    EXPECT_LT(calls[2], 2.0);
    calls.clear();
    GaussQuad2(Sine, a, b);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_GT(calls[0], 2.0);
    EXPECT_LT(calls[1], 2.0);
    calls.clear();
    GaussQuad1(Sine, a, b);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], 2.0);
}

// ---- The two-value rules ------------------------------------------------

// y1 = p(x), y2 = j q(x) for polynomials that vanish where the rule does not sample.
const double Fa = 0.5, Fb = 2.5;
int Extra = 0;  // extra power of (x - 1.2), raising the degree
double Bump(double x) { return std::pow(x - 1.2, Extra); }
void BothEnds(double x, dComplex& y1, dComplex& y2) {
    calls.push_back(x);
    const double p = (x - Fa) * (Fb - x) * (x - 0.9) * Bump(x);
    y1 = {p, 0.0};
    y2 = {0.0, 3.0 * p};
}
void ZeroAtEnd(double x, dComplex& y1, dComplex& y2) {
    calls.push_back(x);
    const double p = (Fb - x) * (x - 0.9) * (x + 0.4) * Bump(x);
    y1 = {p, 0.0};
    y2 = {0.0, 3.0 * p};
}
void ZeroAtStart(double x, dComplex& y1, dComplex& y2) {
    calls.push_back(x);
    const double p = (x - Fa) * (x - 0.9) * (x + 0.4) * Bump(x);
    y1 = {p, 0.0};
    y2 = {0.0, 3.0 * p};
}

// Integral over [Fa, Fb] of the first value of f by the 5-point Gauss-Legendre
// rule with full-precision constants: exact for these polynomials (degree <= 9).
double ExactIntegral(void (*f)(double, dComplex&, dComplex&)) {
    const double t[5] = {0.0, 0.5384693101056831, -0.5384693101056831, 0.9061798459386640,
                         -0.9061798459386640};
    const double w[5] = {0.5688888888888889, 0.4786286704993665, 0.4786286704993665, 0.2369268850561891,
                         0.2369268850561891};
    const double xm = 0.5 * (Fa + Fb), xr = 0.5 * (Fb - Fa);
    double s = 0.0;
    dComplex y1, y2;
    for (int i = 0; i < 5; i++) {
        f(xm + xr * t[i], y1, y2);
        s += w[i] * y1.Re;
    }
    return s * xr;
}

using TwoRule = void (*)(TwoValueIntegrand, double, double, dComplex&, dComplex&);
struct TwoCase {
    const char* name;
    TwoRule rule;
    TwoValueIntegrand f;
    size_t samples;
    bool sampleA, sampleB;
};
const TwoCase twoCases[] = {
    {"FastQuad", FastQuad, BothEnds, 3, false, false},
    {"FastQuadStart", FastQuadStart, ZeroAtEnd, 2, true, false},
    {"FastQuadEnd", FastQuadEnd, ZeroAtStart, 2, false, true},
};

class TwoValueRules : public ::testing::TestWithParam<TwoCase> {};

TEST_P(TwoValueRules, SimpsonWithTheMissingEndTakenAsZero) {
    const TwoCase& c = GetParam();
    Extra = 0;  // cubic: Simpson is exact
    calls.clear();
    dComplex Q1{99.0, 99.0}, Q2{-99.0, 7.0};  // must be overwritten, not accumulated
    c.rule(c.f, Fa, Fb, Q1, Q2);
    EXPECT_EQ(calls.size(), c.samples);
    for (double x : calls) {
        if (!c.sampleA) {
            EXPECT_NE(x, Fa);
        }
        if (!c.sampleB) {
            EXPECT_NE(x, Fb);
        }
    }
    calls.clear();
    const double exact = ExactIntegral(c.f);
    EXPECT_NEAR(Q1.Re, exact, 1e-13);
    EXPECT_EQ(Q1.Im, 0.0);
    EXPECT_EQ(Q2.Re, 0.0);
    EXPECT_NEAR(Q2.Im, 3.0 * exact, 3e-13);

    Extra = 1;  // quartic: no longer exact
    c.rule(c.f, Fa, Fb, Q1, Q2);
    EXPECT_GT(std::fabs(Q1.Re - ExactIntegral(c.f)), 1e-6);
    Extra = 0;
}

INSTANTIATE_TEST_SUITE_P(Rules, TwoValueRules, ::testing::ValuesIn(twoCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Trapezoidal rule over the sphere -----------------------------------

// |E| = 1 everywhere on a grid of Nphi x Ntheta points covering the sphere:
// the phi sum is exactly 2 pi and sum_j sin(j h) over the inner theta points
// is cot(h/2), so the result is 2 pi h cot(h/2) (-> 4 pi as h -> 0).
struct Grid {
    WORD Nphi, Ntheta;
};
class FarFieldGrid : public ::testing::TestWithParam<Grid> {};

TEST_P(FarFieldGrid, UnitFieldMatchesClosedForm) {
    const WORD Nphi = GetParam().Nphi, Ntheta = GetParam().Ntheta;
    dComplex** Ephi = Cmatrix(0, Nphi - 1, 0, Ntheta - 1);
    dComplex** Etheta = Cmatrix(0, Nphi - 1, 0, Ntheta - 1);
    double** PM = dmatrix(0, Nphi - 1, 0, Ntheta - 1);
    for (int i = 0; i < Nphi; i++)
        for (int j = 0; j < Ntheta; j++) {
            // |Ephi|^2 + |Etheta|^2 = 0.36 + 0.64 = 1, with phases.
            Ephi[i][j] = {0.6 * std::cos(i + j), 0.6 * std::sin(i + j)};
            Etheta[i][j] = {0.0, -0.8};
            PM[i][j] = 1.0;
        }
    const double PhiStep = 2.0 * Pi / (Nphi - 1);
    const double h = Pi / (Ntheta - 1);
    const double exact = 2.0 * Pi * h / std::tan(0.5 * h);
    EXPECT_NEAR(QuadFarField(Ephi, Etheta, Nphi, Ntheta, PhiStep, 0.0, h), exact, 1e-12 * exact);
    EXPECT_NEAR(QuadPoynting(PM, Nphi, Ntheta, PhiStep, 0.0, h), exact, 1e-12 * exact);
    free_Cmatrix(Ephi, 0, Nphi - 1, 0, Ntheta - 1);
    free_Cmatrix(Etheta, 0, Nphi - 1, 0, Ntheta - 1);
    free_dmatrix(PM, 0, Nphi - 1, 0, Ntheta - 1);
}

INSTANTIATE_TEST_SUITE_P(Grids, FarFieldGrid,
                         ::testing::Values(Grid{2, 2}, Grid{3, 3}, Grid{5, 19}, Grid{37, 19}, Grid{73, 181},
                                           Grid{361, 91}),
                         [](const ::testing::TestParamInfo<Grid>& info) {
                             return "Nphi" + std::to_string(info.param.Nphi) + "_Ntheta" +
                                    std::to_string(info.param.Ntheta);
                         });

TEST(QuadFarField, ShortDipolePatternVaryingInPhi) {
    // |E|^2 = sin^2(theta) (1 + 0.5 cos phi): the cos phi part sums to 0 over a
    // full period, and with sin^3 = (3 sin x - sin 3x)/4 the theta sum is
    // (3h cot(h/2) - h cot(3h/2))/4, so the rule gives 2 pi times that.
    for (const Grid g : {Grid{37, 19}, Grid{73, 91}, Grid{13, 181}}) {
        dComplex** Ephi = Cmatrix(0, g.Nphi - 1, 0, g.Ntheta - 1);
        dComplex** Etheta = Cmatrix(0, g.Nphi - 1, 0, g.Ntheta - 1);
        const double PhiStep = 2.0 * Pi / (g.Nphi - 1);
        const double h = Pi / (g.Ntheta - 1);
        for (int i = 0; i < g.Nphi; i++)
            for (int j = 0; j < g.Ntheta; j++) {
                const double a = std::sqrt(1.0 + 0.5 * std::cos(i * PhiStep)) * std::sin(j * h);
                Ephi[i][j] = {0.0, 0.0};
                Etheta[i][j] = {a * std::cos(0.3 * j), a * std::sin(0.3 * j)};
            }
        const double exact = 2.0 * Pi * (3.0 * h / std::tan(0.5 * h) - h / std::tan(1.5 * h)) / 4.0;
        EXPECT_NEAR(QuadFarField(Ephi, Etheta, g.Nphi, g.Ntheta, PhiStep, 0.0, h), exact, 1e-12 * exact);
        free_Cmatrix(Ephi, 0, g.Nphi - 1, 0, g.Ntheta - 1);
        free_Cmatrix(Etheta, 0, g.Nphi - 1, 0, g.Ntheta - 1);
    }
}

TEST(QuadFarField, SingleRowAndColumnCountFully) {
    // One phi row: weight 0.5 + 0.5, so the row is used once.
    const WORD Ntheta = 7;
    dComplex** Ephi = Cmatrix(0, 0, 0, Ntheta - 1);
    dComplex** Etheta = Cmatrix(0, 0, 0, Ntheta - 1);
    for (int j = 0; j < Ntheta; j++) {
        Ephi[0][j] = {2.0, 0.0};  // |E|^2 = 4 + 1 = 5
        Etheta[0][j] = {0.0, 1.0};
    }
    const double h = Pi / (Ntheta - 1);
    const WORD one = 1;
    EXPECT_NEAR(QuadFarField(Ephi, Etheta, one, Ntheta, 0.25, 0.0, h), 5.0 * 0.25 * h / std::tan(0.5 * h),
                1e-12);
    // One theta column: the phi sum times sin(ThetaStart) PhiStep ThetaStep.
    EXPECT_NEAR(QuadFarField(Ephi, Etheta, one, one, 0.25, 0.5, 0.1), 5.0 * std::sin(0.5) * 0.25 * 0.1,
                1e-15);
    free_Cmatrix(Ephi, 0, 0, 0, Ntheta - 1);
    free_Cmatrix(Etheta, 0, 0, 0, Ntheta - 1);
}

TEST(QuadFarField, EmptyGridIsZeroAndReadsNothing) {
    // With a zero count no element may be read: null matrices prove it.
    const WORD zero = 0, five = 5;
    EXPECT_EQ(QuadFarField(nullptr, nullptr, zero, five, 0.1, 0.0, 0.1), 0.0);
    EXPECT_EQ(QuadFarField(nullptr, nullptr, five, zero, 0.1, 0.0, 0.1), 0.0);
    EXPECT_EQ(QuadFarField(nullptr, nullptr, zero, zero, 0.1, 0.0, 0.1), 0.0);
    EXPECT_EQ(QuadPoynting(nullptr, zero, five, 0.1, 0.0, 0.1), 0.0);
    EXPECT_EQ(QuadPoynting(nullptr, five, zero, 0.1, 0.0, 0.1), 0.0);
}

}  // namespace

namespace {

struct FromCase {
    const char* name;
    ComplexIntegrand func;
    double a, b, tol;
};

// The adaptive rule started from nine samples that the caller took at the
// abscissae of its first level gives EMQuad's value bit for bit, and calls the
// integrand only at the abscissae where EMQuad refines, in the same order: none
// for a panel accepted at once, all but the first nine otherwise.
TEST(EMQuadFrom, EqualsEMQuadAndSamplesOnlyWhereItRefines) {
    const FromCase cases[] = {
        {"cubic, accepted at once", Cubic, -1.0, 2.0, 1e-6},
        {"oscillating, refined", Oscillating, 0.0, 1.0, 1e-6},
        {"sharp peak, refined deep", Lorentzian, 0.0, 1.0, 1e-3},
        {"reversed limits", Oscillating, 1.0, 0.0, 1e-6},
    };
    for (const FromCase& c : cases) {
        SCOPED_TRACE(c.name);
        calls.clear();
        const dComplex whole = EMQuad(c.func, c.a, c.b, c.tol);
        const std::vector<double> wholeCalls = calls;
        double x[9];
        EMQuadAbscissae(c.a, c.b, x);
        calls.clear();
        dComplex y[9];
        for (int i = 0; i < 9; i++) y[i] = c.func(x[i]);
        ASSERT_EQ(calls, std::vector<double>(wholeCalls.begin(), wholeCalls.begin() + 9));
        calls.clear();
        const dComplex from = EMQuadFrom(c.func, c.a, c.b, c.tol, y);
        EXPECT_EQ(from.Re, whole.Re);
        EXPECT_EQ(from.Im, whole.Im);
        EXPECT_EQ(calls, std::vector<double>(wholeCalls.begin() + 9, wholeCalls.end()));
    }
}

// The two-point Gauss rule from its two samples: GaussQuad2's value bit for
// bit, at the abscissae GaussQuad2 samples, in its order.
TEST(GaussQuad2From, EqualsGaussQuad2) {
    for (const auto& [a, b] : {std::pair{0.0, 1.0}, std::pair{2.5, -0.75}}) {
        calls.clear();
        const dComplex whole = GaussQuad2(Oscillating, a, b);
        const std::vector<double> wholeCalls = calls;
        double x[2];
        Gauss2Abscissae(a, b, x);
        calls.clear();
        const dComplex y[2] = {Oscillating(x[0]), Oscillating(x[1])};
        EXPECT_EQ(calls, wholeCalls);
        const dComplex from = GaussQuad2From(a, b, y);
        EXPECT_EQ(from.Re, whole.Re);
        EXPECT_EQ(from.Im, whole.Im);
    }
}

}  // namespace
