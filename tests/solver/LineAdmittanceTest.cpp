// Two-port admittances of a transmission line against line theory: the
// lossless closed forms, the chain rule of two line sections, the attenuation
// of a matched lossy line by its loss model, and the write-backs.
#include <gtest/gtest.h>

#include <cmath>

#include "model/TransLine.h"
#include "records/Configuration.h"
#include "solver/LineAdmittance.h"

namespace {

constexpr double kPi = 3.141592653589793;
constexpr dComplex kJ{0.0, 1.0};
// Vacuum phase constant per hertz, as the stored product eps0 mu0 gives it.
const double kBetaPerHz = 2.0 * kPi * std::sqrt(1.1126500560535692e-17);

struct Line {
    WORD type = 2;
    double Z0 = 50.0, VF = 1.0, length = 1.0;
    double K0 = 0.0, K1 = 0.0, K2 = 0.0, K3 = 0.0;
    complexd Y1{0.0, 0.0}, Y2{0.0, 0.0};
};

TransLine Make(const Line& l) {
    TransLine t;
    t.Put({0, 0, 0}, {1, 0, 0}, true, true, l.type, l.Z0, l.VF, l.length, l.K0, l.K1, l.K2, l.K3, l.Y1, l.Y2);
    return t;
}

struct Y2x2 {
    dComplex y11, y12, y22;
};

Y2x2 Admittances(TransLine& t, double f) {
    SetConfigDefaults();
    EMSetup::Config.Frequency = f;
    AdmittanceCoeff(&t);
    return Y2x2{cdtodc(t.Y11), cdtodc(t.Y12), cdtodc(t.Y22)};
}

Y2x2 Admittances(const Line& l, double f) {
    TransLine t = Make(l);
    return Admittances(t, f);
}

double Err(dComplex a, dComplex b) { return cabs(a - b); }

// Lossless line: Y11 = Y22 = -j Y0 cot(bl), Y12 = j Y0 / sin(bl), for both
// lossless forms of the two loss models; a crossed line flips Y12 only; the
// end shunts add to their own end.
TEST(AdmittanceCoeff, LosslessLineClosedForm) {
    const double f = 1e8;
    for (const WORD type : {WORD{2}, WORD{0}, WORD{12}}) {
        for (const double VF : {1.0, 0.66}) {
            Line l;
            l.type = type;
            l.Z0 = 75.0;
            l.VF = VF;
            l.length = 0.37;
            const double bl = kBetaPerHz * f / VF * l.length;
            const double Y0 = 1.0 / 75.0;
            const Y2x2 y = Admittances(l, f);
            EXPECT_LT(Err(y.y11, -kJ * (Y0 / std::tan(bl))), 1e-15) << type;
            EXPECT_LT(Err(y.y22, y.y11), 1e-18);
            EXPECT_LT(Err(y.y12, kJ * (Y0 / std::sin(bl))), 1e-15) << type;

            l.Z0 = -75.0;
            l.Y1 = complexd{0.01, 0.0};
            l.Y2 = complexd{0.0, -0.002};
            const Y2x2 c = Admittances(l, f);
            EXPECT_LT(Err(c.y12, -y.y12), 1e-15);
            EXPECT_LT(Err(c.y11, y.y11 + dComplex{0.01, 0.0}), 1e-15);
            EXPECT_LT(Err(c.y22, y.y22 + dComplex{0.0, -0.002}), 1e-15);
        }
    }
}

// A quarter-wave line: no self admittance, transfer admittance j / Z0.
TEST(AdmittanceCoeff, QuarterWaveIsAnInverter) {
    const double f = 3e8;
    Line l;
    l.length = 0.25 / (kBetaPerHz * f / (2.0 * kPi));
    const Y2x2 y = Admittances(l, f);
    EXPECT_LT(cabs(y.y11), 1e-14);
    EXPECT_LT(Err(y.y12, dComplex{0.0, 1.0 / 50.0}), 1e-14);
}

// The direct two-port (Z0 = 0) is its transfer admittance K1 + j K2 and its
// end shunts, at any frequency and length: the inverter of the current-source ports.
TEST(AdmittanceCoeff, DirectTwoPort) {
    for (const double f : {1e6, 3e8}) {
        Line l;
        l.Z0 = 0.0;
        l.length = 3.0;
        l.K1 = 0.0;
        l.K2 = 1.0;
        Y2x2 y = Admittances(l, f);
        EXPECT_EQ(y.y11, (dComplex{0.0, 0.0}));
        EXPECT_EQ(y.y12, (dComplex{0.0, 1.0}));
        EXPECT_EQ(y.y22, (dComplex{0.0, 0.0}));
        l.K1 = 0.5;
        l.Y1 = complexd{0.1, 0.2};
        l.Y2 = complexd{0.3, 0.4};
        y = Admittances(l, f);
        EXPECT_EQ(y.y11, (dComplex{0.1, 0.2}));
        EXPECT_EQ(y.y12, (dComplex{0.5, 1.0}));
        EXPECT_EQ(y.y22, (dComplex{0.3, 0.4}));
    }
}

// Chain rule: a line of length a + b is the cascade of lines a and b. With
// the middle node eliminated, Y11 = Ya11 - Ya12^2 / (Ya22 + Yb11) and
// Y12 = -Ya12 Yb12 / (Ya22 + Yb11). Holds for lossy lines of either model.
TEST(AdmittanceCoeff, SectionsCascadeIntoTheWholeLine) {
    const double f = 2.5e8;
    const Line models[] = {
        {2, 50.0, 0.66, 0.0, 0.02, 3e-6, 4e-11, 0.0, {0, 0}, {0, 0}},
        {0, 75.0, 0.8, 0.0, 3.0, 1e7, 20.0, 1e9, {0, 0}, {0, 0}},
        {2, 300.0, 1.0, 0.0, 0.0, 0.0, 0.0, 0.0, {0, 0}, {0, 0}},
    };
    for (const Line& base : models) {
        Line a = base, b = base, whole = base;
        a.length = 0.31;
        b.length = 0.55;
        whole.length = 0.86;
        const Y2x2 ya = Admittances(a, f), yb = Admittances(b, f), yw = Admittances(whole, f);
        const dComplex mid = ya.y22 + yb.y11;
        const dComplex y11 = ya.y11 - ya.y12 * ya.y12 / mid;
        const dComplex y12 = -(ya.y12 * yb.y12) / mid;
        EXPECT_LT(Err(yw.y11, y11), 1e-9 * cabs(yw.y11)) << base.type << " " << base.Z0;
        EXPECT_LT(Err(yw.y12, y12), 1e-9 * cabs(yw.y12)) << base.type << " " << base.Z0;
    }
}

// Voltage ratio of a line terminated in its own characteristic impedance
// Zc = 1/Y0: V2/V1 = -Y12 / (Y22 + Y0) = e^(-gamma l), and the input
// admittance is Y0 (here Y0 = Y11 + Y12 for a matched symmetric line).
double MatchedLossDb(const Y2x2& y) {
    // For a uniform line, Y0^2 = Y11^2 - Y12^2.
    dComplex Y0 = csqrt(y.y11 * y.y11 - y.y12 * y.y12);
    if (Y0.Re < 0.0) Y0 = -Y0;
    const dComplex ratio = -y.y12 / (y.y22 + Y0);
    return -20.0 * std::log10(cabs(ratio));
}

// Two-frequency model: K0 dB per 100 m at K1 Hz and K2 dB per 100 m at K3 Hz.
TEST(AdmittanceCoeff, TwoPointAttenuationAtItsFrequencies) {
    Line l;
    l.type = 4;
    l.Z0 = 75.0;
    l.VF = 0.66;
    l.length = 40.0;
    l.K0 = 2.2;
    l.K1 = 1e7;
    l.K2 = 15.0;
    l.K3 = 4e8;
    EXPECT_NEAR(MatchedLossDb(Admittances(l, 1e7)), 2.2 * 0.4, 1e-3);
    EXPECT_NEAR(MatchedLossDb(Admittances(l, 4e8)), 15.0 * 0.4, 1e-3);
    // In between the attenuation follows a power of the frequency.
    const double n = std::log(15.0 / 2.2) / std::log(40.0);
    EXPECT_NEAR(MatchedLossDb(Admittances(l, 1e8)), 2.2 * std::pow(10.0, n) * 0.4, 1e-3);
    // Without one of its four values the line is lossless.
    l.K2 = 0.0;
    EXPECT_NEAR(MatchedLossDb(Admittances(l, 1e8)), 0.0, 1e-9);
}

// Three-coefficient model: for a low-loss line the attenuation in dB per
// metre is K0 (constant), K1 sqrt(f) (skin effect) and K2 f (dielectric); the
// two conductor terms combine as the series resistance sqrt(R0^2 + j 2 R1^2),
// R1 the skin-effect resistance, which alone is R1 (1 + j).
TEST(AdmittanceCoeff, ThreeCoefficientAttenuation) {
    struct Case {
        double K0, K1, K2;
    };
    const Case cases[] = {{0.01, 0, 0}, {0, 1e-6, 0}, {0, 0, 1e-10}, {0.004, 2e-6, 5e-11}};
    const double f = 1e8, length = 10.0;
    for (const Case& c : cases) {
        Line l;
        l.type = 9;
        l.Z0 = 50.0;
        l.VF = 0.85;
        l.length = length;
        l.K0 = c.K0;
        l.K1 = c.K1;
        l.K2 = c.K2;
        const double conductor = csqrt(dComplex{c.K0 * c.K0, 2.0 * c.K1 * c.K1 * f}).Re;
        const double expected = (conductor + c.K2 * f) * length;
        EXPECT_NEAR(MatchedLossDb(Admittances(l, f)), expected, 1e-3 * expected) << c.K0 << " " << c.K1;
    }
}

// The guards and what they leave in the line.
TEST(AdmittanceCoeff, GuardsAndWriteBacks) {
    // Equal frequencies of the two-point model: K3 moves up by 1 Hz, and the
    // attenuation is that of K0 = K2 (exponent 0) at every frequency.
    Line l;
    l.type = 0;
    l.length = 100.0;
    l.K0 = 3.0;
    l.K1 = 1e6;
    l.K2 = 3.0;
    l.K3 = 1e6;
    TransLine t = Make(l);
    const Y2x2 y = Admittances(t, 5e7);
    EXPECT_EQ(t.K3, 1000001.0);
    EXPECT_NEAR(MatchedLossDb(y), 3.0, 1e-3);

    // A velocity factor of 0 becomes 1e-16: the phase constant 1e16 times the vacuum value.
    Line v;
    v.VF = 0.0;
    v.length = 1e-24;
    TransLine tv = Make(v);
    const Y2x2 yv = Admittances(tv, 1e6);
    EXPECT_EQ(tv.VF, 1e-16);
    const double bl = kBetaPerHz * 1e6 * 1e16 * 1e-24;
    EXPECT_LT(Err(yv.y12, kJ * (1.0 / 50.0 / std::sin(bl))), 1e-9 * cabs(yv.y12));

    // Zero length: sinh is exactly 0 and takes the guard 1e-16 (1 + j); the
    // admittances are huge but finite and the line stays symmetric.
    Line z;
    z.length = 0.0;
    const Y2x2 yz = Admittances(z, 1e8);
    const dComplex expected12 = -(1.0 / 50.0) / dComplex{1e-16, 1e-16};
    EXPECT_LT(Err(yz.y12, expected12), 1e-12 * cabs(expected12));
    EXPECT_EQ(yz.y11, -yz.y12);
    EXPECT_EQ(yz.y22, yz.y11);
}

}  // namespace
