/*
 * Checks the dComplex arithmetic, csqrt and cexp against std::complex, and checks division of huge
 * values, the sign of the square root on the negative real axis, and the conversions between
 * dComplex, complexd and Complex.
 */
#include <gtest/gtest.h>

#include <complex>

#include "platform/Complex.h"

namespace {

// Each operation against the standard library's complex arithmetic.
TEST(Complex, AgreesWithStandardComplex) {
    const dComplex samples[] = {{1, 2}, {-3, 0.5}, {0, -1}, {-7, -7}, {0.0, 2.0}};
    for (const auto& a : samples)
        for (const auto& b : samples) {
            const std::complex<double> A(a.Re, a.Im), B(b.Re, b.Im);
            const auto check = [](dComplex got, std::complex<double> want) {
                // The tolerance scales with the expected magnitude but never drops below 1e-14
                // absolute: an expected |A*B| of 50 allows 5e-13.
                const double scale = std::max(1.0, std::abs(want));
                EXPECT_NEAR(got.Re, want.real(), 1e-14 * scale);
                EXPECT_NEAR(got.Im, want.imag(), 1e-14 * scale);
            };
            check(a * b, A * B);
            check(a / b, A / B);
            check(a + b, A + B);
            check(a - b, A - B);
        }
    for (const auto& a : samples) {
        const std::complex<double> A(a.Re, a.Im);
        // Every sample here passes this bound, the largest being |-7-7i|, about 9.9.
        if (std::abs(A) < 1e100) {
            const auto s = csqrt(a);
            // The 1e-300 floor keeps the tolerance above zero if a root were exactly zero.
            EXPECT_NEAR(s.Re, std::sqrt(A).real(), 1e-14 * std::abs(std::sqrt(A)) + 1e-300);
            EXPECT_NEAR(s.Im, std::sqrt(A).imag(), 1e-14 * std::abs(std::sqrt(A)) + 1e-300);
        }
    }
    const auto e = cexp(dComplex{0.5, 2.0});
    EXPECT_NEAR(e.Re, std::exp(std::complex<double>(0.5, 2.0)).real(), 1e-15);
    EXPECT_NEAR(e.Im, std::exp(std::complex<double>(0.5, 2.0)).imag(), 1e-15);
}

// Scaled division: the naive formula would overflow to inf/inf here.
TEST(Complex, DivisionOfHugeValuesDoesNotOverflow) {
    // A naive |b|^2 would be 8e600, past the double range.
    const dComplex q = dComplex{1e300, 1e300} / dComplex{2e300, 2e300};
    EXPECT_DOUBLE_EQ(q.Re, 0.5);
    EXPECT_DOUBLE_EQ(q.Im, 0.0);
}

TEST(Complex, SquareRootIsPrincipalOnTheCut) {
    const auto s = csqrt(dComplex{-4.0, 0.0});
    EXPECT_DOUBLE_EQ(s.Re, 0.0);
    EXPECT_DOUBLE_EQ(s.Im, 2.0);
    // The negative zero imaginary part puts the input just below the cut, so the root is -2i, not
    // 2i.
    const auto t = csqrt(dComplex{-4.0, -0.0});
    EXPECT_DOUBLE_EQ(t.Im, -2.0);
}

TEST(Complex, RecordTypeConversions) {
    const complexd c = dctocd(dComplex{1.5, -2.5});
    EXPECT_EQ(c.r, 1.5);
    EXPECT_EQ(c.i, -2.5);
    EXPECT_EQ(cdtodc(Complex(3, 4)), (dComplex{3, 4}));
}

}  // namespace
