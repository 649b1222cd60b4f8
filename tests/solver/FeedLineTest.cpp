// Feed-line and tuner input impedance against line and circuit theory: the
// lossless line transformation (half-wave repeat, quarter-wave inversion, the
// matched line), the line attenuation measured from the open- and short-circuit
// impedances against the cable's dB figures, the balun, and the tuner networks
// against designs made independently by the matching-network functions and
// against their inductors and capacitors at another frequency.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "EMMath64/MatchingNetworks.h"
#include "model/TransLine.h"
#include "records/Configuration.h"
#include "solver/FeedLine.h"
#include "support/CaseNames.h"

namespace {

constexpr double kPi = 3.141592653589793;
constexpr dComplex kJ{0.0, 1.0};
// Speed of light as the stored product eps0 mu0 gives it.
const double kC = 1.0 / std::sqrt(1.1126500560535692e-17);

Configuration& Cfg() { return EMSetup::Config; }

void Reset(double f) {
    SetConfigDefaults();
    Cfg().Frequency = f;
}

double RelErr(dComplex a, dComplex b) { return cabs(a - b) / cabs(b); }

dComplex Parallel(dComplex a, dComplex b) { return a * b / (a + b); }

// Lossless line of impedance Z0 and electrical length bl: the transmission-line
// equation in its tangent form.
dComplex LosslessLine(dComplex ZL, double Z0, double bl) {
    const double t = std::tan(bl);
    return Z0 * (ZL + kJ * (Z0 * t)) / (Z0 + kJ * ZL * t);
}

// Characteristic impedance and e^(-2 gamma l) of the configured line from two
// measurements at its input, the classic bench method: Zsc = Z0 tanh(gl),
// Zoc = Z0 coth(gl), so Z0 = sqrt(Zsc Zoc) and tanh(gl) = sqrt(Zsc / Zoc).
struct Measured {
    dComplex Z0;
    dComplex e2gl;  // e^(-2 gamma l): its modulus is the matched line's power ratio
};

Measured MeasureLine() {
    const dComplex Zsc = Zin_FeedLine({0.0, 0.0});
    const dComplex Zoc = Zin_FeedLine({1e13, 0.0});
    const dComplex t = csqrt(Zsc / Zoc);
    return Measured{csqrt(Zsc * Zoc), (1.0 - t) / (1.0 + t)};
}

// Loss in dB of the matched line as its power ratio.
double PowerRatio(double dB) { return std::pow(10.0, -dB / 10.0); }

// --- Feed line --------------------------------------------------------------

struct LosslessCase {
    int cableType;  // 0: two-point model, 2: three-coefficient model, both without loss
    double VF;
    double wavelengths;  // line length in wavelengths on the line
    dComplex ZL;
};

class LosslessFeedLine : public ::testing::TestWithParam<LosslessCase> {};

// A half-wave line repeats the load, a quarter-wave line inverts it about Z0
// (Z0^2 / ZL), and every length follows the tangent form of the line equation.
TEST_P(LosslessFeedLine, TransformsTheLoadLikeLineTheory) {
    const LosslessCase& p = GetParam();
    const double f = 14.2e6, Z0 = 75.0;
    Reset(f);
    Cfg().CableType = p.cableType;
    Cfg().NominalZ0 = Z0;
    Cfg().VelocityFactor = p.VF;
    Cfg().LineLength = p.wavelengths * p.VF * kC / f;
    const dComplex Zin = Zin_FeedLine(p.ZL);
    const double frac = std::fmod(p.wavelengths, 0.5);
    if (frac == 0.0) {
        EXPECT_LT(RelErr(Zin, p.ZL), 1e-9) << Zin.Re << " " << Zin.Im;
    } else if (frac == 0.25) {
        EXPECT_LT(RelErr(Zin, Z0 * Z0 / p.ZL), 1e-9) << Zin.Re << " " << Zin.Im;
    }
    EXPECT_LT(RelErr(Zin, LosslessLine(p.ZL, Z0, 2.0 * kPi * p.wavelengths)), 1e-8)
        << Zin.Re << " " << Zin.Im;
}

const LosslessCase losslessCases[] = {
    {0, 1.0, 0.5, {100.0, 50.0}},   {2, 1.0, 0.5, {100.0, 50.0}},      {0, 0.66, 1.5, {12.5, -30.0}},
    {2, 0.66, 1.0, {12.5, -30.0}},  {0, 1.0, 0.25, {100.0, 50.0}},     {2, 1.0, 0.25, {100.0, 50.0}},
    {0, 0.66, 0.75, {12.5, -30.0}}, {12, 0.8, 0.25, {300.0, 0.0}},     {0, 0.66, 0.125, {20.0, 5.0}},
    {2, 0.66, 0.375, {20.0, 5.0}},  {0, 0.9, 0.3127, {600.0, -900.0}},
};
INSTANTIATE_TEST_SUITE_P(Cases, LosslessFeedLine, ::testing::ValuesIn(losslessCases),
                         [](const ::testing::TestParamInfo<LosslessCase>& info) {
                             const LosslessCase& c = info.param;
                             return "Cable" + std::to_string(c.cableType) + "_VF" + zt::NumberName(c.VF) +
                                    "_Wavelengths" + zt::NumberName(c.wavelengths) + "_ZL_" +
                                    zt::ImpedanceName(c.ZL);
                         });

// A load equal to the line impedance is seen as that impedance at every length,
// for a lossless and a lossy line of either loss model. For the lossy lines the
// line impedance is measured at the input from the open and shorted line.
TEST(Zin_FeedLine, MatchedLoadIsSeenAtEveryLength) {
    struct Case {
        WORD cable;  // catalogue cable whose line values are used
        double f;
    };
    for (const Case k : {Case{0, 7e6}, Case{3, 7e6}, Case{6, 30e6}, Case{10, 50e6}, Case{15, 3.6e6}}) {
        Reset(k.f);
        double Z0, VF, K0, K1, K2, K3;
        ASSERT_TRUE(TLParameters(k.cable, Z0, VF, K0, K1, K2, K3));
        Cfg().CableType = k.cable;
        Cfg().NominalZ0 = Z0;
        Cfg().VelocityFactor = VF;
        if (k.cable == 2 || k.cable > 8) {
            Cfg().LineK0 = K0, Cfg().LineK1 = K1, Cfg().LineK2 = K2;
        } else {
            Cfg().Att1 = K0, Cfg().AttFreq1 = K1, Cfg().Att2 = K2, Cfg().AttFreq2 = K3;
        }
        Cfg().LineLength = 23.0;
        const dComplex Zc = MeasureLine().Z0;
        EXPECT_LT(std::fabs(Zc.Re - Z0), 0.02 * Z0) << k.cable;
        for (const double len : {0.0, 0.37, 11.1, 123.4}) {
            Cfg().LineLength = len;
            EXPECT_LT(RelErr(Zin_FeedLine(Zc), Zc), 1e-6) << k.cable << " " << len;
        }
    }
}

// Two-point model: the loss in dB per 100 m at the two given frequencies, and
// between and beyond them along the straight line through both on a log-log
// scale, turns into the power ratio 10^(-dB/10) of the matched line.
TEST(Zin_FeedLine, TwoPointAttenuationGivesTheMatchedLineLoss) {
    double Z0, VF, att1, f1, att2, f2;
    ASSERT_TRUE(TLParameters(6, Z0, VF, att1, f1, att2, f2));  // 0.52 dB at 1 MHz, 6.2 dB at 100 MHz
    const double slope = std::log10(att2 / att1) / std::log10(f2 / f1);
    struct Case {
        double f, dBper100m;
    };
    const Case cases[] = {
        {f1, att1},
        {f2, att2},
        {std::sqrt(f1 * f2), std::sqrt(att1 * att2)},
        {10.0 * f2, att2 * std::pow(10.0, slope)},
        {0.1 * f1, att1 * std::pow(10.0, -slope)},
    };
    for (const Case& k : cases) {
        for (const double len : {10.0, 87.5}) {
            Reset(k.f);
            Cfg().CableType = 6;
            Cfg().NominalZ0 = Z0;
            Cfg().VelocityFactor = VF;
            Cfg().Att1 = att1, Cfg().AttFreq1 = f1, Cfg().Att2 = att2, Cfg().AttFreq2 = f2;
            Cfg().LineLength = len;
            const Measured m = MeasureLine();
            EXPECT_NEAR(cabs(m.e2gl) / PowerRatio(k.dBper100m * len / 100.0), 1.0, 1e-6) << k.f << " " << len;
            // The loss sits in the conductors: Z0 sqrt(1 + R / (j w L)) = Z0 (1 - j alpha / beta).
            const double alpha = k.dBper100m / 100.0 * std::log(10.0) / 20.0;
            const double beta = 2.0 * kPi * k.f / (VF * kC);
            EXPECT_NEAR(m.Z0.Im, -Z0 * alpha / beta, 1e-6 * Z0 * alpha / beta) << k.f;
        }
    }
}

// Three-coefficient model: a matched line loses K0 dB/m, K1 sqrt(f) dB/m
// (skin-effect conductor loss) or K2 f dB/m (dielectric loss), and the sum of
// a conductor and a dielectric term, to the first order in the loss: the
// low-loss line, whose relative error is of the order of R / (w L), here at
// most 2 per cent. The catalogue's RG-58 comes within 3 per cent of its
// published attenuation.
TEST(Zin_FeedLine, ThreeCoefficientLossGivesTheMatchedLineLoss) {
    struct Case {
        int cable;
        double K0, K1, K2, f, len;
    };
    double Z0, VF, K0, K1, K2, K3;
    ASSERT_TRUE(TLParameters(10, Z0, VF, K0, K1, K2, K3));
    const Case cases[] = {
        {2, 0.01, 0.0, 0.0, 14e6, 40.0},     {9, 0.0, 1e-5, 0.0, 50e6, 40.0},
        {2, 0.0, 0.0, 2e-10, 144e6, 25.0},   {10, K0, K1, K2, 10e6, 100.0},
        {10, K0, K1, K2, 100e6, 30.0},       {10, K0, K1, K2, 1e9, 5.0},
        {150, 0.0, 1e-5, 5e-11, 50e6, 60.0},
    };
    for (const Case& k : cases) {
        Reset(k.f);
        Cfg().CableType = k.cable;
        Cfg().NominalZ0 = 50.0;
        Cfg().VelocityFactor = 0.66;
        Cfg().LineK0 = k.K0, Cfg().LineK1 = k.K1, Cfg().LineK2 = k.K2;
        Cfg().LineLength = k.len;
        const double dB = (k.K0 + k.K1 * std::sqrt(k.f) + k.K2 * k.f) * k.len;
        const Measured m = MeasureLine();
        const double measured = -10.0 * std::log10(cabs(m.e2gl));
        EXPECT_NEAR(measured / dB, 1.0, 0.02) << k.cable << " " << k.f;
        // Conductor loss makes the line impedance capacitive, dielectric loss
        // inductive: Z0 (1 + j (alpha_d - alpha_c) / beta) for a low-loss line.
        const double toNeper = std::log(10.0) / 20.0;
        const double alphaC = (k.K0 + k.K1 * std::sqrt(k.f)) * toNeper, alphaD = k.K2 * k.f * toNeper;
        const double beta = 2.0 * kPi * k.f / (0.66 * kC);
        EXPECT_NEAR(m.Z0.Im, 50.0 * (alphaD - alphaC) / beta, 0.05 * 50.0 * (alphaD + alphaC) / beta)
            << k.cable;
    }
    // RG-58: 4.59, 16.1 and 65.6 dB per 100 m at 10, 100 and 1000 MHz.
    for (const auto& [f, dB] : {std::pair{10e6, 4.59}, std::pair{100e6, 16.1}, std::pair{1e9, 65.6}}) {
        Reset(f);
        Cfg().CableType = 10;
        Cfg().NominalZ0 = Z0, Cfg().VelocityFactor = VF;
        Cfg().LineK0 = K0, Cfg().LineK1 = K1, Cfg().LineK2 = K2;
        Cfg().LineLength = 100.0;
        const double measured = -10.0 * std::log10(cabs(MeasureLine().e2gl));
        EXPECT_NEAR(measured, dB, 0.03 * dB) << f;
    }
}

// Incomplete two-point settings leave the line lossless: a shorted line shows a
// pure reactance, j Z0 tan(bl).
TEST(Zin_FeedLine, IncompleteAttenuationSettingsGiveALosslessLine) {
    struct Case {
        double att1, att2, f1, f2;
    };
    const Case cases[] = {
        {1.0, 5.0, 1e7, 1e7}, {0.0, 5.0, 1e6, 1e8},  {1.0, 0.0, 1e6, 1e8},
        {1.0, 5.0, 0.0, 1e8}, {1.0, 5.0, 1e6, -1e8}, {-1.0, 5.0, 1e6, 1e8},
    };
    for (const Case& k : cases) {
        Reset(21e6);
        Cfg().Att1 = k.att1, Cfg().Att2 = k.att2, Cfg().AttFreq1 = k.f1, Cfg().AttFreq2 = k.f2;
        Cfg().LineLength = 3.3;
        const double bl = 2.0 * kPi * 21e6 / kC * 3.3;
        const dComplex Zin = Zin_FeedLine({0.0, 0.0});
        EXPECT_LT(RelErr(Zin, kJ * (50.0 * std::tan(bl))), 1e-9) << k.att1 << " " << k.f1;
        EXPECT_EQ(Cfg().AttFreq1, k.f1);
        EXPECT_EQ(Cfg().Att1, k.att1);
    }
}

// A velocity factor that is not positive stands for the free-space line: a
// half wavelength in free space repeats the load.
TEST(Zin_FeedLine, VelocityFactorNotPositiveIsFreeSpace) {
    for (const double VF : {0.0, -0.66, 1.0}) {
        for (const int cable : {0, 2}) {
            Reset(7.1e6);
            Cfg().CableType = cable;
            Cfg().VelocityFactor = VF;
            Cfg().LineLength = 0.5 * kC / 7.1e6;
            const dComplex ZL{20.0, -70.0};
            EXPECT_LT(RelErr(Zin_FeedLine(ZL), ZL), 1e-9) << VF << " " << cable;
        }
    }
}

struct BalunCase {
    double factor, IL, length;  // length in wavelengths
    dComplex ZL;
    dComplex expected;
};

class FeedLineBalun : public ::testing::TestWithParam<BalunCase> {};

// A balun of ratio n shows the load divided by n to the line (a 4:1 balun
// matches 200 ohms to a 50-ohm line at any length); ratio 1 and no loss change
// nothing; a ratio that is not positive is ignored; an insertion loss of 3 dB
// takes half the power of a matched load as a series resistance.
TEST_P(FeedLineBalun, LoadSeenThroughTheBalun) {
    const BalunCase& p = GetParam();
    Reset(3.7e6);
    Cfg().LineBalunFactor = p.factor;
    Cfg().LineBalunIL = p.IL;
    Cfg().LineLength = p.length * kC / 3.7e6;
    const dComplex Zin = Zin_FeedLine(p.ZL);
    EXPECT_LT(RelErr(Zin, p.expected), 1e-9) << Zin.Re << " " << Zin.Im;
}

const BalunCase balunCases[] = {
    {1.0, 0.0, 0.0, {73.0, 42.5}, {73.0, 42.5}},
    {1.0, 0.0, 0.5, {73.0, 42.5}, {73.0, 42.5}},
    {1.0, 0.0, 0.25, {73.0, 42.5}, 2500.0 / dComplex{73.0, 42.5}},
    {0.0, 0.0, 0.0, {73.0, 42.5}, {73.0, 42.5}},
    {-4.0, 0.0, 0.25, {73.0, 42.5}, 2500.0 / dComplex{73.0, 42.5}},
    {4.0, 0.0, 0.0, {200.0, 100.0}, {50.0, 25.0}},
    {4.0, 0.0, 0.1371, {200.0, 0.0}, {50.0, 0.0}},
    {4.0, 0.0, 0.25, {400.0, 40.0}, 2500.0 / dComplex{100.0, 10.0}},
    {9.0, 0.0, 0.5, {450.0, -900.0}, {50.0, -100.0}},
    // 1 - 10^-0.3 of 50 ohms: the load's power share 50 / (50 + Rb).
    {1.0, 3.0, 0.0, {50.0, 0.0}, {50.0 + (1.0 - std::pow(10.0, -0.3)) * 50.0, 0.0}},
    {4.0, 3.0, 0.5, {200.0, 0.0}, {50.0 + (1.0 - std::pow(10.0, -0.3)) * 50.0, 0.0}},
};
INSTANTIATE_TEST_SUITE_P(Cases, FeedLineBalun, ::testing::ValuesIn(balunCases),
                         [](const ::testing::TestParamInfo<BalunCase>& info) {
                             const BalunCase& c = info.param;
                             return "Ratio" + zt::NumberName(c.factor) + "_Loss" + zt::NumberName(c.IL) +
                                    "dB_Wavelengths" + zt::NumberName(c.length) + "_ZL_" +
                                    zt::ImpedanceName(c.ZL);
                         });

// A shorted quarter-wave stub and an open half-wave line are open circuits at
// their input, never the line impedance; a zero-length line passes an open
// through as the open-circuit value.
TEST(Zin_FeedLine, OpenAtTheInputIsAnOpenCircuit) {
    for (const int cable : {0, 2}) {
        Reset(10e6);
        Cfg().CableType = cable;
        Cfg().LineLength = 0.25 * kC / 10e6;
        EXPECT_GT(cabs(Zin_FeedLine({0.0, 0.0})), 1e6 * 50.0) << cable;
        Cfg().LineLength = 0.5 * kC / 10e6;
        EXPECT_GT(cabs(Zin_FeedLine({1e300, 0.0})), 1e6 * 50.0) << cable;
        Cfg().LineLength = 0.0;
        const dComplex open = Zin_FeedLine({1e300, 0.0});
        EXPECT_EQ(open.Re, 1e308) << cable;
        EXPECT_EQ(open.Im, 0.0) << cable;
    }
    // The open-circuit value itself, stepped up by a balun beyond the range of
    // doubles, is still an open: a quarter-wave line turns it into a short.
    Reset(10e6);
    Cfg().LineBalunFactor = 0.25;
    Cfg().LineLength = 0.25 * kC / 10e6;
    const dComplex shorted = Zin_FeedLine({1e308, 0.0});
    EXPECT_TRUE(cfinite(shorted));
    EXPECT_LT(cabs(shorted), 1e-9);
    Cfg().LineLength = 0.0;
    EXPECT_EQ(Zin_FeedLine({1e308, 0.0}).Re, 1e308);
}

// A shorted lossless line an odd number of quarter waves long is an open at its
// input: the open-circuit value itself, for short and long lines, not a huge
// reactance with a negative resistance from a reflection rounded to 1 + j eps.
TEST(Zin_FeedLine, ShortedQuarterWaveLinesGiveTheOpenValue) {
    for (const int cable : {0, 2})
        for (const double f : {1e6, 10e6, 14.2e6, 1e9})
            for (const double quarters : {1.0, 3.0, 41.0, 401.0}) {
                Reset(f);
                Cfg().CableType = cable;
                Cfg().LineLength = 0.25 * quarters * kC / f;
                const dComplex Z = Zin_FeedLine({0.0, 0.0});
                EXPECT_EQ(Z.Re, 1e308) << cable << " " << f << " " << quarters;
                EXPECT_EQ(Z.Im, 0.0) << cable << " " << f << " " << quarters;
            }
}

// Near the open, a lossless line with a reactive load has no resistance at its
// input and the reactance of the tangent form; the resistance is never negative.
TEST(Zin_FeedLine, ReactiveLoadOnALosslessLineShowsNoNegativeResistance) {
    const double f = 14.2e6;
    const double lambda = kC / f;
    for (const int cable : {0, 2})
        for (const double X : {0.0, 1.0, -7.5, 50.0, -300.0})
            for (const double length : {0.25, 0.2500001, 0.7499999, 10.25000001, 0.5, 3.1}) {
                Reset(f);
                Cfg().CableType = cable;
                Cfg().LineLength = length * lambda;
                const dComplex Z = Zin_FeedLine({0.0, X});
                if (Z.Re == 1e308) continue;  // the open itself
                EXPECT_GE(Z.Re, 0.0) << cable << " X " << X << " length " << length;
                const dComplex expected = LosslessLine({0.0, X}, 50.0, 2.0 * kPi * length);
                EXPECT_LT(cabs(Z - expected), 1e-6 * cabs(expected) + 1e-9)
                    << cable << " X " << X << " length " << length;
            }
}

// Settings without a frequency or a line impedance give the load back instead
// of NaN: at zero frequency a lossless line has no electrical length, and a
// three-coefficient line of no nominal impedance has no propagation.
TEST(Zin_FeedLine, DegenerateSettingsPassTheLoadThrough) {
    const dComplex ZL{33.0, -12.0};
    for (const int cable : {0, 2}) {
        Reset(0.0);
        Cfg().CableType = cable;
        Cfg().LineLength = 12.0;
        EXPECT_LT(RelErr(Zin_FeedLine(ZL), ZL), 1e-12) << cable;
    }
    Reset(14e6);
    Cfg().CableType = 2;
    Cfg().NominalZ0 = 0.0;
    Cfg().LineK1 = 1e-5;
    Cfg().LineLength = 12.0;
    EXPECT_LT(RelErr(Zin_FeedLine(ZL), ZL), 1e-12);

    // A load of exactly -Z0 has no reflection coefficient: the line impedance.
    Reset(14e6);
    const dComplex Zin = Zin_FeedLine({-50.0, 0.0});
    EXPECT_EQ(Zin.Re, 50.0);
    EXPECT_EQ(Zin.Im, 0.0);
}

// --- Tuner ------------------------------------------------------------------

// The tuner settings that the defaults leave alone are cleared as well.
void ResetTuner(double f) {
    Reset(f);
    Cfg().TunerNetType = 0;
    Cfg().TunerX1 = Cfg().TunerX2 = Cfg().TunerX3 = 0.0;
    Cfg().TunerFreq0 = 0.0;
}

void SetLossless() {
    Cfg().InductorQ = 1e15;
    Cfg().CapacitorQ = 1e15;
}

// No network: the load after balun and stray capacitance; the stray capacitance
// is a capacitor across the load (50 ohms with a 50-ohm capacitive reactance:
// 25 - j25).
TEST(Zin_Tuner, NoNetworkPassesTheLoadThroughBalunAndStrayCapacitance) {
    const double f = 7e6, w = 2.0 * kPi * f;
    struct Case {
        double factor, IL, C;
        dComplex ZL, expected;
    };
    const Case cases[] = {
        {1.0, 0.0, 0.0, {12.0, -345.0}, {12.0, -345.0}},
        {4.0, 0.0, 0.0, {200.0, 80.0}, {50.0, 20.0}},
        {-1.0, 0.0, 0.0, {200.0, 80.0}, {200.0, 80.0}},
        {1.0, 3.0, 0.0, {50.0, 0.0}, {50.0 + (1.0 - std::pow(10.0, -0.3)) * 50.0, 0.0}},
        {1.0, 0.0, 1.0 / (50.0 * w), {50.0, 0.0}, {25.0, -25.0}},
        {4.0, 0.0, 1.0 / (50.0 * w), {200.0, 0.0}, {25.0, -25.0}},
        {1.0, 0.0, 100e-12, {0.0, 0.0}, {0.0, 0.0}},
        {1.0, 0.0, 100e-12, {80.0, 300.0}, Parallel({80.0, 300.0}, 1.0 / (kJ * (w * 100e-12)))},
    };
    for (const Case& k : cases) {
        ResetTuner(f);
        Cfg().TunerType = 0;
        Cfg().TunerBalunFactor = k.factor;
        Cfg().TunerBalunIL = k.IL;
        Cfg().Cstray = k.C;
        const dComplex Zin = Zin_Tuner(k.ZL);
        if (k.expected.Re == 0.0 && k.expected.Im == 0.0) {
            EXPECT_EQ(Zin.Re, 0.0);
            EXPECT_EQ(Zin.Im, 0.0);
        } else {
            EXPECT_LT(RelErr(Zin, k.expected), 1e-12) << Zin.Re << " " << Zin.Im;
        }
    }
}

struct DesignCase {
    dComplex ZL;   // the antenna's impedance
    double balun;  // tuner balun ratio
    BYTE lowPass;  // 0: series inductors, shunt capacitors; 1: the reverse
};

class TunerDesign : public ::testing::TestWithParam<DesignCase> {};

// A lossless network designed for the load by the matching-network design
// functions (an independent path) brings it to the 50-ohm source resistance,
// for every network kind and both numbers of each kind.
TEST_P(TunerDesign, DesignedNetworkMatchesTheLoad) {
    const DesignCase& p = GetParam();
    const dComplex ZG{50.0, 0.0};
    const dComplex Zload = p.ZL / p.balun;
    const double f = 14.1e6;

    double Xs, Bp;
    ASSERT_GT(L_network(p.lowPass, ZG, Zload, Xs, Bp), 0.0);
    for (const int type : {1, 2}) {
        ResetTuner(f);
        SetLossless();
        Cfg().TunerBalunFactor = p.balun;
        Cfg().TunerFreq0 = f;
        Cfg().TunerType = type;
        Cfg().TunerNetType = Zload.Re >= ZG.Re ? L_LEFT_NETWORK : L_RIGHT_NETWORK;
        Cfg().TunerX1 = Xs;
        Cfg().TunerX2 = Bp;
        Cfg().TunerX3 = 1234.0;  // not an element of the L network
        EXPECT_LT(RelErr(Zin_Tuner(p.ZL), ZG), 1e-9) << type;
    }

    double B1, X, B2;
    ASSERT_GT(PI_network(p.lowPass, ZG, Zload, 5.0, B1, X, B2), 0.0);
    for (const int type : {3, 4}) {
        ResetTuner(f);
        SetLossless();
        Cfg().TunerBalunFactor = p.balun;
        Cfg().TunerFreq0 = f;
        Cfg().TunerType = type;
        Cfg().TunerX1 = X;
        Cfg().TunerX2 = B2;
        Cfg().TunerX3 = B1;
        EXPECT_LT(RelErr(Zin_Tuner(p.ZL), ZG), 1e-9) << type;
    }

    double X1, B, X2;
    ASSERT_GT(T_network(p.lowPass, ZG, Zload, 5.0, X1, B, X2), 0.0);
    for (const int type : {5, 6}) {
        ResetTuner(f);
        SetLossless();
        Cfg().TunerBalunFactor = p.balun;
        Cfg().TunerFreq0 = f;
        Cfg().TunerType = type;
        Cfg().TunerX1 = X1;
        Cfg().TunerX2 = B;
        Cfg().TunerX3 = X2;
        EXPECT_LT(RelErr(Zin_Tuner(p.ZL), ZG), 1e-9) << type;
    }
}

const DesignCase designCases[] = {
    {{200.0, 0.0}, 1.0, 0},    {{12.0, -35.0}, 1.0, 0},   {{12.0, 35.0}, 1.0, 1},
    {{600.0, -450.0}, 4.0, 1}, {{1800.0, 900.0}, 9.0, 0},
};
INSTANTIATE_TEST_SUITE_P(Cases, TunerDesign, ::testing::ValuesIn(designCases),
                         [](const ::testing::TestParamInfo<DesignCase>& info) {
                             const DesignCase& c = info.param;
                             return "ZL_" + zt::ImpedanceName(c.ZL) + "_Balun" + zt::NumberName(c.balun) +
                                    (c.lowPass == 0 ? "_LowPass" : "_HighPass");
                         });

// Elements given at the design frequency act as the inductors and capacitors
// they are at another frequency: the T network's input impedance at 1.7 and
// at 0.4 times the design frequency, formed from L and C.
TEST(Zin_Tuner, ElementsScaleAsInductorsAndCapacitors) {
    const double f0 = 3.6e6, w0 = 2.0 * kPi * f0;
    // Series element of reactance X at w0, and shunt element of inverse
    // reactance B at w0, as impedances at w.
    const auto series = [&](double X, double w) {
        return X >= 0.0 ? kJ * (w * (X / w0)) : 1.0 / (kJ * (w * (-1.0 / (w0 * X))));
    };
    const auto shunt = [&](double B, double w) {
        return B > 0.0 ? kJ * (w * (1.0 / (B * w0))) : 1.0 / (kJ * (w * (-B / w0)));
    };
    const dComplex ZL{35.0, -60.0};
    for (const double X1 : {40.0, -40.0}) {
        for (const double B : {0.02, -0.02}) {
            for (const double X3 : {-90.0, 15.0}) {
                for (const double ratio : {1.7, 0.4}) {
                    const double w = w0 * ratio;
                    ResetTuner(f0 * ratio);
                    SetLossless();
                    Cfg().TunerFreq0 = f0;
                    Cfg().TunerType = 5;
                    Cfg().TunerX1 = X1, Cfg().TunerX2 = B, Cfg().TunerX3 = X3;
                    const dComplex T = series(X1, w) + Parallel(shunt(B, w), series(X3, w) + ZL);
                    EXPECT_LT(RelErr(Zin_Tuner(ZL), T), 1e-9) << X1 << " " << B << " " << X3 << " " << ratio;

                    Cfg().TunerType = 3;  // pi: X3 is now the input shunt
                    Cfg().TunerX3 = B / 2.0;
                    const dComplex P = Parallel(shunt(B / 2.0, w), series(X1, w) + Parallel(ZL, shunt(B, w)));
                    EXPECT_LT(RelErr(Zin_Tuner(ZL), P), 1e-9) << X1 << " " << B << " " << ratio;
                }
            }
        }
    }
}

// Inductors take InductorQ and capacitors CapacitorQ: a series element of
// reactance X adds |X| / Q, a shunt element of reactance X is |X| / Q + jX.
TEST(Zin_Tuner, LossesFollowTheQualityOfEachElementKind) {
    const dComplex Z{50.0, 10.0};
    const double Qind = 100.0, Qcap = 400.0;
    struct Case {
        BYTE side;
        double X1, B;
        dComplex expected;
    };
    const Case cases[] = {
        {L_LEFT_NETWORK, 100.0, 0.0, Z + dComplex{100.0 / Qind, 100.0}},
        {L_LEFT_NETWORK, -100.0, 0.0, Z + dComplex{100.0 / Qcap, -100.0}},
        {L_RIGHT_NETWORK, 0.0, 0.01, Parallel(Z, {100.0 / Qind, 100.0})},
        {L_RIGHT_NETWORK, 0.0, -0.01, Parallel(Z, {100.0 / Qcap, -100.0})},
        {L_LEFT_NETWORK, 30.0, -0.01, dComplex{30.0 / Qind, 30.0} + Parallel(Z, {100.0 / Qcap, -100.0})},
        {L_RIGHT_NETWORK, -30.0, 0.01, Parallel({100.0 / Qind, 100.0}, Z + dComplex{30.0 / Qcap, -30.0})},
    };
    for (const Case& k : cases) {
        ResetTuner(1.9e6);
        Cfg().InductorQ = Qind;
        Cfg().CapacitorQ = Qcap;
        Cfg().TunerFreq0 = 1.9e6;
        Cfg().TunerType = 1;
        Cfg().TunerNetType = k.side;
        Cfg().TunerX1 = k.X1;
        Cfg().TunerX2 = k.B;
        const dComplex Zin = Zin_Tuner(Z);
        EXPECT_LT(RelErr(Zin, k.expected), 1e-12) << int(k.side) << " " << k.X1 << " " << k.B;
    }
}

// Settings that name no network pass the load through; the default settings
// (an L network of zero elements, no design frequency) give the load back,
// not NaN; elements without a design frequency are taken at the working
// frequency; a quality factor that is not positive means loss-free elements.
TEST(Zin_Tuner, SettingsWithoutANetworkOrDesignFrequency) {
    const dComplex ZL{27.0, 81.0};
    struct Case {
        int type;
        BYTE side;
    };
    for (const Case k : {Case{1, 0}, Case{2, 3}, Case{7, 1}, Case{-1, 1}, Case{100, 0}}) {
        ResetTuner(5e6);
        Cfg().TunerType = k.type;
        Cfg().TunerNetType = k.side;
        Cfg().TunerFreq0 = 5e6;
        Cfg().TunerX1 = 40.0, Cfg().TunerX2 = 0.01, Cfg().TunerX3 = -20.0;
        const dComplex Zin = Zin_Tuner(ZL);
        EXPECT_EQ(Zin.Re, ZL.Re) << k.type;
        EXPECT_EQ(Zin.Im, ZL.Im) << k.type;
    }

    ResetTuner(5e6);
    for (const int side : {1, 2}) {
        Cfg().TunerNetType = static_cast<BYTE>(side);
        const dComplex Zin = Zin_Tuner(ZL);
        EXPECT_EQ(Zin.Re, ZL.Re) << side;
        EXPECT_EQ(Zin.Im, ZL.Im) << side;
    }

    ResetTuner(5e6);
    SetLossless();
    Cfg().TunerNetType = L_LEFT_NETWORK;
    Cfg().TunerX1 = -40.0;
    EXPECT_LT(RelErr(Zin_Tuner(ZL), ZL + dComplex{0.0, -40.0}), 1e-12);
    Cfg().TunerFreq0 = 2.5e6;  // designed at half the frequency: half the capacitive reactance now
    EXPECT_LT(RelErr(Zin_Tuner(ZL), ZL + dComplex{0.0, -20.0}), 1e-12);

    ResetTuner(5e6);
    Cfg().InductorQ = 0.0;
    Cfg().CapacitorQ = -5.0;
    Cfg().TunerType = 5;
    Cfg().TunerFreq0 = 5e6;
    Cfg().TunerX1 = 0.0, Cfg().TunerX2 = -0.01, Cfg().TunerX3 = 25.0;
    const dComplex T = Parallel({0.0, -100.0}, ZL + dComplex{0.0, 25.0});
    EXPECT_LT(RelErr(Zin_Tuner(ZL), T), 1e-12);
}

// A load in exact parallel resonance with the stray capacitance is an open:
// without a network it is seen as a very large resistance, and a series
// element in front of it changes nothing, while a shunt element across it is
// all that is left.
TEST(Zin_Tuner, LoadResonantWithTheStrayCapacitanceIsAnOpen) {
    const double f = 1e6, w = 2.0 * kPi * f;
    const double C = 200e-12;
    // An inductive load whose admittance -j/X cancels j w C exactly.
    const dComplex ZL{0.0, 1.0 / (w * C)};
    const dComplex Y = 1.0 / ZL + kJ * (w * C);
    ASSERT_TRUE(Y.Re == 0.0 && Y.Im == 0.0) << "choose a load that cancels exactly";
    ResetTuner(f);
    SetLossless();
    Cfg().Cstray = C;
    Cfg().TunerFreq0 = f;
    Cfg().TunerType = 0;
    const dComplex open = Zin_Tuner(ZL);
    EXPECT_TRUE(cfinite(open));
    EXPECT_GT(open.Re, 1e100);
    Cfg().TunerType = 1;
    Cfg().TunerNetType = L_LEFT_NETWORK;
    Cfg().TunerX1 = 10.0;
    Cfg().TunerX2 = -0.01;
    EXPECT_LT(RelErr(Zin_Tuner(ZL), {0.0, 10.0 - 100.0}), 1e-9);

    // So is the open-circuit value, even when the balun steps it up beyond the
    // range of doubles.
    Cfg().Cstray = 0.0;
    Cfg().TunerBalunFactor = 0.5;
    EXPECT_LT(RelErr(Zin_Tuner({1e308, 0.0}), {0.0, 10.0 - 100.0}), 1e-9);
    Cfg().TunerType = 5;  // T network: the series element at the load leads into the open
    Cfg().TunerX3 = 30.0;
    EXPECT_LT(RelErr(Zin_Tuner({1e308, 0.0}), {0.0, 10.0 - 100.0}), 1e-9);
}

}  // namespace
