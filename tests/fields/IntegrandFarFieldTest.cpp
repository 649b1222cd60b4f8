// Per-direction constants of the far-field integrand: the radiation factor,
// and the Fresnel reflection coefficients of a real ground against their
// closed forms in the refractive index and their physical limits.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>

#include "EMMath64/Geometry.h"
#include "fields/IntegrandFarField.h"
#include "records/Configuration.h"
#include "support/CaseNames.h"
#include "tests/fields/FieldModels.h"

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
                             return "Epsr" + zt::NumberName(info.param.epsr) + "_Sigma" +
                                    zt::NumberName(info.param.sigma);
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

// The substrate charge integrand is the charge density of the triangle basis,
// the derivative of its current, with the phase of the direction. By
// continuity its integral over the basis is -j a times the integral of the
// triangle itself, a the phase rate along the parameter, which for a
// triangle of half-width Ds peaking at s0 is Ds sinc^2(a Ds / 2) e^(j a s0);
// as the phase rate vanishes each half carries the unit charge, + on the
// rising half and - on the falling one.
TEST_F(IntegrandFarFieldTest, SubstrateChargeIsTheDerivativeOfTheCurrent) {
    EMSetup::Config.tground = SUBSTRATE;
    EMSetup::Config.Dielr = 4.0;
    EMSetup::Config.Zheight = 0.01;
    ft::Model m;
    Wire* w = m.AddLine({0.0, 0.0, 0.0}, {0.5, 0.0, 0.0}, 4, 1e-3);  // x = 0.5 s
    IntegrandFarField::wire = w;
    const double Ds = w->Ds;
    // Midpoint sums fine enough to stand for the integrals.
    auto integral = [](double a, double b) {
        const int n = 4000;
        cd sum = 0.0;
        for (int i = 0; i < n; ++i) sum += ToStd(IntegrandFarField::PCBFarField(a + (i + 0.5) * (b - a) / n));
        return sum * ((b - a) / n);
    };
    for (unsigned p : {1u, 2u, 4u}) {
        IntegrandFarField::p = p;
        const double s0 = p * Ds;
        for (double theta : {0.5, 1.3}) {
            IntegrandFarField ctx;
            ctx.Constants(0.0, theta);
            const double a = EMSetup::Config.Beta * 0.5 * std::sin(theta);
            const double u = 0.5 * a * Ds;
            const cd triangle = Ds * SQR(std::sin(u) / u) * std::exp(cd(0.0, a * s0));
            const cd want = cd(0.0, -a) * triangle;
            const cd got = integral(s0 - Ds, s0) + integral(s0, s0 + Ds);
            EXPECT_LT(std::abs(got - want), 1e-6 * std::abs(want)) << p << " " << theta;
        }
        // Broadside to the wire (theta = 0 here) no phase varies along it.
        IntegrandFarField ctx;
        ctx.Constants(0.0, 0.0);
        EXPECT_LT(std::abs(integral(s0 - Ds, s0) - 1.0), 1e-12);
        EXPECT_LT(std::abs(integral(s0, s0 + Ds) + 1.0), 1e-12);
    }
}

}  // namespace
