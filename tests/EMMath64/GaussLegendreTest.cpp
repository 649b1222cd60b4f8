// The Gauss-Legendre rule: known small rules, exactness up to degree 2n - 1
// and failure at degree 2n, for rules up to the sizes the far-field power
// integral uses.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "EMMath64/GaussLegendre.h"

namespace {

TEST(GaussLegendre, SmallRulesAreTheTextbookOnes) {
    std::vector<double> x, w;
    GaussLegendre(1, x, w);
    ASSERT_EQ(x.size(), 1u);
    EXPECT_EQ(x[0], 0.0);
    EXPECT_DOUBLE_EQ(w[0], 2.0);
    GaussLegendre(2, x, w);
    ASSERT_EQ(x.size(), 2u);
    EXPECT_NEAR(x[0], -1.0 / std::sqrt(3.0), 1e-15);
    EXPECT_NEAR(x[1], 1.0 / std::sqrt(3.0), 1e-15);
    EXPECT_NEAR(w[0], 1.0, 1e-15);
    EXPECT_NEAR(w[1], 1.0, 1e-15);
    GaussLegendre(3, x, w);
    ASSERT_EQ(x.size(), 3u);
    EXPECT_NEAR(x[0], -std::sqrt(0.6), 1e-15);
    EXPECT_EQ(x[1], 0.0);
    EXPECT_NEAR(x[2], std::sqrt(0.6), 1e-15);
    EXPECT_NEAR(w[0], 5.0 / 9.0, 1e-15);
    EXPECT_NEAR(w[1], 8.0 / 9.0, 1e-15);
    EXPECT_NEAR(w[2], 5.0 / 9.0, 1e-15);
    GaussLegendre(0, x, w);
    EXPECT_TRUE(x.empty());
    EXPECT_TRUE(w.empty());
}

// Integral of x^k over [-1, 1]: 2 / (k + 1) for even k, 0 for odd k.
double MonomialIntegral(unsigned k) { return k % 2 == 1 ? 0.0 : 2.0 / (k + 1.0); }

double RuleOnMonomial(const std::vector<double>& x, const std::vector<double>& w, unsigned k) {
    double s = 0.0;
    for (size_t i = 0; i < x.size(); ++i) s += w[i] * std::pow(x[i], static_cast<double>(k));
    return s;
}

TEST(GaussLegendre, ExactUpToDegreeTwoNMinusOneAndNotBeyond) {
    for (unsigned n : {4u, 7u, 12u, 25u, 40u, 80u, 150u}) {
        std::vector<double> x, w;
        GaussLegendre(n, x, w);
        ASSERT_EQ(x.size(), n);
        for (size_t i = 1; i < n; ++i) EXPECT_LT(x[i - 1], x[i]) << n;
        for (size_t i = 0; i < n; ++i) {
            EXPECT_GT(w[i], 0.0);
            EXPECT_EQ(x[i], -x[n - 1 - i]);
        }
        // Monomials of high degree lose digits to x^k's small weights: compare
        // with the integral of the even ones, whose size is 2 / (k + 1).
        for (unsigned k = 0; k <= 2 * n - 1; ++k)
            EXPECT_NEAR(RuleOnMonomial(x, w, k), MonomialIntegral(k), 2e-14) << n << " " << k;
        // Degree 2n: the rule misses by the square of P_n's leading factor.
        EXPECT_GT(std::fabs(RuleOnMonomial(x, w, 2 * n) - MonomialIntegral(2 * n)), 1e-14 * std::pow(0.5, n))
            << n;
    }
}

// The Legendre polynomials are orthogonal: the rule of n points gives
// integral P_l P_m = 2 / (2 l + 1) delta_lm for l + m <= 2n - 1, where the
// monomials of high degree would be ill-conditioned.
TEST(GaussLegendre, LegendrePolynomialsAreOrthogonalUnderTheRule) {
    const unsigned n = 60;
    std::vector<double> x, w;
    GaussLegendre(n, x, w);
    std::vector<std::vector<double>> P(n, std::vector<double>(n));
    for (unsigned i = 0; i < n; ++i) {
        P[0][i] = 1.0;
        P[1][i] = x[i];
        for (unsigned l = 2; l < n; ++l)
            P[l][i] = ((2.0 * l - 1.0) * x[i] * P[l - 1][i] - (l - 1.0) * P[l - 2][i]) / l;
    }
    for (unsigned l = 0; l < n; ++l)
        for (unsigned m = l; m < n; ++m) {
            double s = 0.0;
            for (unsigned i = 0; i < n; ++i) s += w[i] * P[l][i] * P[m][i];
            EXPECT_NEAR(s, l == m ? 2.0 / (2.0 * l + 1.0) : 0.0, 1e-13) << l << " " << m;
        }
}

}  // namespace
