// Per-direction constants of the far-field integrand: the radiation factor,
// and the Fresnel reflection coefficients of a real ground against their
// closed forms in the refractive index and their physical limits.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>

#include "EMMath64/Geometry.h"
#include "records/Configuration.h"
#include "fields/IntegrandFarField.h"
#include "tests/fields/FieldModels.h"
#include "support/CaseNames.h"

namespace {

using cd = std::complex<double>;
constexpr double PI = 3.141592653589793;

cd ToStd(const dComplex& z) { return {z.Re, z.Im}; }

// Textbook Fresnel coefficients for incidence from vacuum on a medium of
// complex relative permittivity er (non-magnetic), in the refractive index
// n = sqrt(er): TM (E in the plane of incidence) and TE (E parallel to the surface).
void TextbookFresnel(cd er, double theta, cd& gTM, cd& gTE) {
    const double c = std::cos(theta), s = std::sin(theta);
    const cd root = std::sqrt(er - s * s);
    gTM = (er * c - root) / (er * c + root);
    gTE = (c - root) / (c + root);
}

class IntegrandFarFieldTest : public ::testing::Test {
protected:
    void SetUp() override {
        ft::ConfigGuard g;
        ft::SetFrequency(10.0);  // 30 MHz
        EMSetup::Config.tground = REALGND;
        EMSetup::Config.GMagr = 1.0;
        IntegrandFarField::Rv = dComplex{1.0, 0.0};
        IntegrandFarField::Rh = dComplex{-1.0, 0.0};
    }
    void TearDown() override {
        IntegrandFarField::Rv = dComplex{1.0, 0.0};
        IntegrandFarField::Rh = dComplex{-1.0, 0.0};
    }
    // Rv, Rh of the configured ground at polar angle theta.
    static void Coefficients(double theta, cd& rv, cd& rh) {
        IntegrandFarField ctx;
        ctx.Constants(0.3, theta);
        rv = ToStd(IntegrandFarField::Rv);
        rh = ToStd(IntegrandFarField::Rh);
    }
};

struct GroundCase {
    double epsr, sigma;
};

class FresnelAgainstTextbook : public IntegrandFarFieldTest,
                               public ::testing::WithParamInterface<GroundCase> {};

TEST_P(FresnelAgainstTextbook, MatchesClosedFormAtEveryAngle) {
    const auto g = GetParam();
    EMSetup::Config.GDielr = g.epsr;
    EMSetup::Config.GConduct = g.sigma;
    const double omega = 2.0 * PI * EMSetup::Config.Frequency;
    const cd er(g.epsr, -g.sigma / (omega * EPS0));
    for (double deg = 0.0; deg <= 90.0; deg += 7.5) {
        const double t = deg * PI / 180.0;
        cd rv, rh, tm, te;
        Coefficients(t, rv, rh);
        TextbookFresnel(er, t, tm, te);
        EXPECT_NEAR(std::abs(rv - tm), 0.0, 1e-12) << deg;
        EXPECT_NEAR(std::abs(rh - te), 0.0, 1e-12) << deg;
        EXPECT_LE(std::abs(rv), 1.0 + 1e-12);
        EXPECT_LE(std::abs(rh), 1.0 + 1e-12);
    }
}

INSTANTIATE_TEST_SUITE_P(Grounds, FresnelAgainstTextbook,
                         ::testing::Values(GroundCase{4.0, 0.0}, GroundCase{13.0, 0.005},
                                           GroundCase{5.0, 0.001}, GroundCase{80.0, 5.0},
                                           GroundCase{1.5, 0.0}),
                         [](const ::testing::TestParamInfo<GroundCase>& info) {
                             return "Epsr" + zt::NumberName(info.param.epsr) + "_Sigma" + zt::NumberName(info.param.sigma);
                         });

TEST_F(IntegrandFarFieldTest, NormalIncidenceGivesPlusMinusNMinusOneOverNPlusOne) {
    for (double epsr : {2.25, 4.0, 16.0}) {
        EMSetup::Config.GDielr = epsr;
        EMSetup::Config.GConduct = 0.0;
        const double n = std::sqrt(epsr);
        cd rv, rh;
        Coefficients(0.0, rv, rh);
        EXPECT_NEAR(rv.real(), (n - 1) / (n + 1), 1e-14);
        EXPECT_NEAR(rh.real(), -(n - 1) / (n + 1), 1e-14);
        EXPECT_NEAR(rv.imag(), 0.0, 1e-14);
        EXPECT_NEAR(rh.imag(), 0.0, 1e-14);
    }
}

TEST_F(IntegrandFarFieldTest, BrewsterAngleCancelsVerticalReflection) {
    for (double epsr : {2.25, 4.0, 16.0}) {
        EMSetup::Config.GDielr = epsr;
        EMSetup::Config.GConduct = 0.0;
        cd rv, rh;
        Coefficients(std::atan(std::sqrt(epsr)), rv, rh);
        EXPECT_NEAR(std::abs(rv), 0.0, 1e-14);
        EXPECT_GT(std::abs(rh), 0.1);
    }
}

TEST_F(IntegrandFarFieldTest, GrazingIncidenceReflectsWithMinusOne) {
    EMSetup::Config.GDielr = 13.0;
    EMSetup::Config.GConduct = 0.005;
    dComplex rv, rh;
    const dComplex nr = GroundRelativeImpedance(EMSetup::Config.Frequency, 1.0, 1.0, 13.0, 1.0, 0.005);
    FresnelCoefficients(nr, 0.0, 1.0, rv, rh);
    EXPECT_EQ(rv.Re, -1.0);
    EXPECT_EQ(rh.Re, -1.0);
    EXPECT_NEAR(rv.Im, 0.0, 1e-15);
    EXPECT_NEAR(rh.Im, 0.0, 1e-15);
    cd v, h;
    Coefficients(PI / 2, v, h);
    EXPECT_NEAR(std::abs(v + 1.0), 0.0, 1e-14);
    EXPECT_NEAR(std::abs(h + 1.0), 0.0, 1e-14);
}

TEST_F(IntegrandFarFieldTest, LimitsOfTheGround) {
    // The same medium as above: no reflection at any angle.
    EMSetup::Config.GDielr = 1.0;
    EMSetup::Config.GConduct = 0.0;
    for (double t : {0.0, 0.5, 1.0, 1.5}) {
        cd rv, rh;
        Coefficients(t, rv, rh);
        EXPECT_NEAR(std::abs(rv), 0.0, 1e-12) << t;
        EXPECT_NEAR(std::abs(rh), 0.0, 1e-12) << t;
    }
    // Conductivity without bound: the perfect conductor's +1 and -1.
    EMSetup::Config.GDielr = 13.0;
    EMSetup::Config.GConduct = 1e14;
    for (double t : {0.0, 0.5, 1.0, 1.4}) {
        cd rv, rh;
        Coefficients(t, rv, rh);
        EXPECT_NEAR(std::abs(rv - 1.0), 0.0, 1e-5) << t;
        EXPECT_NEAR(std::abs(rh + 1.0), 0.0, 1e-5) << t;
    }
}

TEST_F(IntegrandFarFieldTest, OtherGroundsLeaveTheCoefficientsAlone) {
    for (TGround g : {NONEGND, PECGND}) {
        EMSetup::Config.tground = g;
        IntegrandFarField ctx;
        for (double t : {0.0, 0.7, 1.5}) ctx.Constants(0.2, t);
        EXPECT_EQ(IntegrandFarField::Rv.Re, 1.0);
        EXPECT_EQ(IntegrandFarField::Rv.Im, 0.0);
        EXPECT_EQ(IntegrandFarField::Rh.Re, -1.0);
        EXPECT_EQ(IntegrandFarField::Rh.Im, 0.0);
    }
}

// j omega mu / (4 pi r) e^(-j beta r) with the pattern centre at the origin,
// and the direction statics.
TEST_F(IntegrandFarFieldTest, RadiationFactorAndDirection) {
    EMSetup::Config.tground = NONEGND;
    EMSetup::Config.Distance = 7.0;
    EMSetup::Config.Zheight = 0.25;
    const double f = EMSetup::Config.Frequency;
    IntegrandFarField ctx;
    ctx.Constants(0.4, 1.1);
    const cd expected =
        cd(0.0, 2.0 * PI * f * MU0 / (4.0 * PI * 7.0)) * std::exp(cd(0.0, -EMSetup::Config.Beta * 7.0));
    EXPECT_NEAR(std::abs(ToStd(ctx.ConstantE) - expected), 0.0, 1e-12 * std::abs(expected));
    EXPECT_DOUBLE_EQ(IntegrandFarField::CosPhi_SinTheta, std::cos(0.4) * std::sin(1.1));
    EXPECT_DOUBLE_EQ(IntegrandFarField::SinPhi_CosTheta, std::sin(0.4) * std::cos(1.1));
    EXPECT_EQ(IntegrandFarField::Zh, 0.25);
    EXPECT_EQ(IntegrandFarField::beta, EMSetup::Config.Beta);
}

// The substrate charge integrand is the derivative of the triangle: +1/Ds on
// its rising half, -1/Ds on its falling half, times the phase of the direction.
TEST_F(IntegrandFarFieldTest, SubstrateChargeDensitySigns) {
    EMSetup::Config.tground = SUBSTRATE;
    EMSetup::Config.Dielr = 4.0;
    EMSetup::Config.Zheight = 0.01;
    ft::Model m;
    Wire* w = m.AddStraight(0.0, 0.0, 0.0, 0.5, 0.0, 0.0, 4);
    IntegrandFarField ctx;
    ctx.Constants(0.0, 0.5);
    const cd factor = ToStd(ctx.ConstantE) * ((1.0 / 4.0 - 1.0) * 0.01 * std::sin(0.5));
    EXPECT_NEAR(std::abs(ToStd(ctx.ConstantEtheta) - factor), 0.0, 1e-12 * std::abs(factor));
    IntegrandFarField::wire = w;
    IntegrandFarField::p = 2;
    const double Ds = w->Ds;
    for (double s : {1.5 * Ds, 2.0 * Ds, 2.5 * Ds}) {
        const cd v = ToStd(IntegrandFarField::PCBFarField(s));
        const double x = 0.5 * s;  // x along the wire
        const cd phase = std::exp(cd(0.0, EMSetup::Config.Beta * x * std::sin(0.5)));
        const double sign = s <= 2.0 * Ds ? 1.0 : -1.0;
        EXPECT_NEAR(std::abs(v - phase * (sign / Ds)), 0.0, 1e-12 / Ds) << s / Ds;
    }
}

}  // namespace
