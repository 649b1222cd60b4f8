// Surface-impedance and load-loss formulas against circuit theory and
// the classical limits of the skin effect.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>

#include "EMMath64/Geometry.h"
#include "model/Wire.h"
#include "solver/Loads.h"

namespace {

using cplx = std::complex<double>;
constexpr double kPi = 3.141592653589793;
constexpr double kMu0 = 1.256637061435917e-06;

struct RlcCase {
    TLoad kind;
    double R, L, C;
};

// At DC the current fills the cross-section: R = rho / (pi a^2), and the
// internal inductance of a round wire is mu0 / (8 pi) per metre.
TEST(InternalImpedance, LowFrequencyLimit) {
    const double rho = 1.72e-8;  // copper
    const double a = 1e-3;
    const double f = 200.0;  // skin depth about 4.7 mm, well beyond the radius (q about 0.3)
    const dComplex z = InternalImpedance(f, rho, a);
    EXPECT_NEAR(z.Re, rho / (kPi * a * a), 1e-4 * rho / (kPi * a * a));
    const double Xint = 2 * kPi * f * kMu0 / (8 * kPi);
    EXPECT_NEAR(z.Im, Xint, 1e-3 * Xint);
}

// Far above the skin frequency, R = X = Rs / (2 pi a) with Rs = sqrt(pi f mu0 rho),
// up to the curvature term of relative order 1/q.
TEST(InternalImpedance, HighFrequencyLimit) {
    const double rho = 1.72e-8;
    const double a = 1e-3;
    for (const double f : {1e8, 1e9, 1e11, 1e13}) {
        const double q = a * std::sqrt(2 * kPi * f * kMu0 / rho);
        const double Rhf = std::sqrt(kPi * f * kMu0 * rho) / (2 * kPi * a);
        const dComplex z = InternalImpedance(f, rho, a);
        SCOPED_TRACE(q);
        EXPECT_NEAR(z.Re, Rhf, 2.0 / q * Rhf);
        EXPECT_NEAR(z.Im, Rhf, 2.0 / q * Rhf);
        if (q <= 1000.0) {
            EXPECT_GT(z.Re, z.Im);  // the curvature term adds to R only
        }
    }
}

TEST(InternalImpedance, PerfectConductorAndNonFiniteResistivity) {
    EXPECT_EQ(InternalImpedance(1e6, 0.0, 1e-3), (dComplex{0.0, 0.0}));
    EXPECT_FALSE(cfinite(InternalImpedance(1e6, INFINITY, 1e-3)));
    EXPECT_FALSE(cfinite(InternalImpedance(1e6, NAN, 1e-3)));
}

// The coating's gap between the conductor (a) and the coating surface (b) as a
// coaxial line: the inductance mu mu0 ln(b/a) / (2 pi) per metre in series
// with the conductor's own impedance, for thin and thick coatings alike, and
// the elastance ln(b/a) / (2 pi eps0 eps) per metre, the reciprocal of the
// coaxial capacitance 2 pi eps eps0 / ln(b/a).
TEST(CoatedImpedance, GapInductanceInSeriesWithTheConductor) {
    const double f = 1e8, a = 1e-3;
    const dComplex Zw{0.3, 0.2};
    struct Case {
        double d, mu;
    };
    for (const Case c : {Case{1e-5, 1.0}, Case{5e-4, 1.0}, Case{4e-3, 1.0}, Case{1e-3, 3.0}}) {
        const double X = 2 * kPi * f * c.mu * kMu0 * std::log((a + c.d) / a) / (2 * kPi);
        const dComplex gap = CoatedImpedance(f, dComplex{0.0, 0.0}, c.mu, c.d, a);
        EXPECT_EQ(gap.Re, 0.0);
        EXPECT_NEAR(gap.Im, X, 1e-12 * X) << c.d;
        const dComplex z = CoatedImpedance(f, Zw, c.mu, c.d, a);
        EXPECT_NEAR(z.Re, Zw.Re, 1e-15) << c.d;  // a lossless coating adds no loss
        EXPECT_NEAR(z.Im, Zw.Im + X, 1e-12 * X) << c.d;
    }
    EXPECT_EQ(CoatedImpedance(1e7, Zw, 1.0, 0.0, 1e-3), Zw);
}

TEST(CoatingElastance, ReciprocalOfTheCoaxialCapacitance) {
    const double eps0 = 8.85418781762e-12, a = 1e-3;
    struct Case {
        double d, eps;
    };
    for (const Case c : {Case{1e-5, 1.0}, Case{5e-4, 3.0}, Case{4e-3, 10.0}}) {
        const double C = 2 * kPi * c.eps * eps0 / std::log((a + c.d) / a);
        EXPECT_NEAR(CoatingElastance(c.eps, c.d, a) * C, 1.0, 1e-12) << c.d;
    }
    EXPECT_EQ(CoatingElastance(3.0, 0.0, a), 0.0);
}

// Power balance: the power dissipated in a load is |I|^2 Re Z of the whole
// load, since its inductances and capacitances are lossless.
TEST(RLCloss, EqualsCurrentSquaredTimesResistivePart) {
    const double f = 3.5e6;
    const dComplex I{0.7, -0.4};
    const float L = 2.2e-6f;
    const float Cf = 82e-12f;
    const double packed = packFloats(L, Cf);
    const RlcCase cases[] = {
        {INDUCTIVE, 3.0, 2e-6, 0.0},  {CAPACITIVE, 1.5, 47e-12, 0.0},   {IMPEDANCE, 12.0, -35.0, 0.0},
        {RLC_SERIES, 5.0, packed, 0}, {RLC_PARALLEL, 800.0, packed, 0}, {RLC_TRAP, 4.0, packed, 0},
    };
    for (const RlcCase& c : cases) {
        SCOPED_TRACE(c.kind);
        dComplex Z;
        if (c.kind >= RLC_SERIES) {
            Z = RLCimpedance(static_cast<BYTE>(c.kind), f, c.R, static_cast<double>(L),
                             static_cast<double>(Cf));
        } else {
            Z = RLCimpedance(static_cast<BYTE>(c.kind), f, c.R, c.L, 0.0);
        }
        const double want = cnorm(I) * Z.Re;
        EXPECT_NEAR(RLCloss(static_cast<BYTE>(c.kind), I, f, c.R, c.L), want, 1e-9 * want);
    }
}

TEST(RLCloss, ParallelCircuitWithoutAnInductance) {
    // R and C alone: the voltage I Z across R, Z = 1 / (1/R + j w C).
    const dComplex I{1.0, 1.0};
    const double f = 1e6, R = 50.0, C = static_cast<double>(1e-9f);
    const cplx Z = 1.0 / (1.0 / R + cplx(0.0, 2 * kPi * f * C));
    const double want = 2.0 * std::norm(Z) / R;
    EXPECT_NEAR(RLCloss(RLC_PARALLEL, I, f, R, packFloats(0.0f, 1e-9f)), want, 1e-12 * want);
}

TEST(RLCloss, LosslessCases) {
    const dComplex I{1.0, 1.0};
    const double packed = packFloats(1e-6f, 1e-12f);
    EXPECT_EQ(RLCloss(RLC_PARALLEL, I, 1e6, 0.0, packed), 0.0);
    EXPECT_EQ(RLCloss(RLC_TRAP, I, 1e6, 0.0, packed), 0.0);
    EXPECT_EQ(RLCloss(IMPEDANCE, I, 1e6, 0.0, 300.0), 0.0);
}

}  // namespace
