#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "EMMath64/SpecialFunctions.h"

namespace {

// ---- Horner evaluation ------------------------------------------------------

TEST(Polyval, AllFourVariantsAgreeWithDirectSums) {
    const double rc[4] = {1.5, -2.0, 0.25, 3.0};
    const dComplex cc[4] = {{1.5, 1.0}, {-2.0, 0.5}, {0.25, -1.0}, {3.0, 2.0}};
    const int n = 3;
    const double x = -1.75;
    const dComplex z{0.3, -1.2};
    double rs = 0.0, xp = 1.0;
    dComplex cs{0, 0}, rcs{0, 0}, crs{0, 0}, zp{1.0, 0.0};
    for (int k = 0; k <= n; k++) {
        rs += rc[k] * xp;
        crs += cc[k] * xp;
        rcs += zp * rc[k];
        cs += cc[k] * zp;
        xp *= x;
        zp = zp * z;
    }
    EXPECT_NEAR(dpolyval(rc, n, x), rs, 1e-13);
    EXPECT_LT(cabs(CRpolyval(cc, n, x) - crs), 1e-13);
    EXPECT_LT(cabs(RCpolyval(rc, n, z) - rcs), 1e-13);
    EXPECT_LT(cabs(Cpolyval(cc, n, z) - cs), 1e-13);
}

TEST(Polyval, DegreeZeroIsTheConstant) {
    const double c = 4.25;
    const dComplex cc{4.25, -1.0};
    const int zero = 0;
    EXPECT_EQ(dpolyval(&c, zero, 1e300), 4.25);
    EXPECT_EQ(RCpolyval(&c, zero, dComplex{7.0, 7.0}), (dComplex{4.25, 0.0}));
    EXPECT_EQ(CRpolyval(&cc, zero, 9.0), cc);
    EXPECT_EQ(Cpolyval(&cc, zero, dComplex{7.0, 7.0}), cc);
}

// ---- Kelvin functions ---------------------------------------------------------

// Independent oracle: ber x + j bei x = sum_m j^m (x^2/4)^m / (m!)^2 and its
// derivative sum_m j^m 2m (x^2/4)^m / (x (m!)^2), summed in long double.
// The terms peak near m = x/2, about 1e7 at x = 20, well inside the precision.
struct Kelvin {
    long double ber, bei, dber, dbei;
};
Kelvin KelvinSeries(double xd) {
    const long double x = xd;
    const long double q = x * x / 4.0L;
    long double re = 1.0L, im = 0.0L;  // term j^m q^m / (m!)^2
    Kelvin k{1.0L, 0.0L, 0.0L, 0.0L};
    for (int m = 1; m < 400; m++) {
        const long double f = q / (static_cast<long double>(m) * m);
        const long double nre = -im * f, nim = re * f;  // times j q / m^2
        re = nre;
        im = nim;
        k.ber += re;
        k.bei += im;
        if (x > 0) {
            k.dber += re * 2.0L * m / x;
            k.dbei += im * 2.0L * m / x;
        }
        if (std::fabs(re) + std::fabs(im) < 1e-30L && m > q) break;
    }
    return k;
}

TEST(BerBei, SeriesRegionWithinPublishedBounds) {
    // Absolute error bounds of the polynomial approximations for |x| <= 8.
    for (double x = 0.0; x <= 8.0; x += 0.125) {
        const Kelvin k = KelvinSeries(x);
        const dComplex b = BerBei(x), d = DBerBei(x);
        EXPECT_NEAR(b.Re, static_cast<double>(k.ber), 1.1e-9) << x;
        EXPECT_NEAR(b.Im, static_cast<double>(k.bei), 6.1e-9) << x;
        EXPECT_NEAR(d.Re, static_cast<double>(k.dber), 2.2e-8) << x;
        EXPECT_NEAR(d.Im, static_cast<double>(k.dbei), 7.1e-8) << x;
    }
}

TEST(BerBei, AsymptoticRegionRelativeError) {
    double worst = 0.0;
    for (double x = 8.0 + 1e-9; x <= 20.0; x += 0.25) {
        const Kelvin k = KelvinSeries(x);
        const double ref = std::hypot(static_cast<double>(k.ber), static_cast<double>(k.bei));
        const double dref = std::hypot(static_cast<double>(k.dber), static_cast<double>(k.dbei));
        const dComplex b = BerBei(x), d = DBerBei(x);
        const double eb = cabs(b - dComplex{static_cast<double>(k.ber), static_cast<double>(k.bei)}) / ref;
        const double ed = cabs(d - dComplex{static_cast<double>(k.dber), static_cast<double>(k.dbei)}) / dref;
        EXPECT_LT(eb, 4e-7) << x;
        EXPECT_LT(ed, 4e-7) << x;
        worst = std::fmax(worst, std::fmax(eb, ed));
    }
    std::printf("Kelvin functions above 8: largest relative error %.2e\n", worst);
}

TEST(BerBei, TableValues) {
    // Eight-decimal values of ber, bei, ber', bei' at x = 1 and x = 2.
    struct Row {
        double x, ber, bei, dber, dbei;
    };
    const Row rows[] = {
        {1.0, 0.98438178, 0.24956604, -0.06244575, 0.49739651},
        {2.0, 0.75173418, 0.97229163, -0.49306712, 0.91701361},
    };
    for (const Row& r : rows) {
        const dComplex b = BerBei(r.x), d = DBerBei(r.x);
        EXPECT_NEAR(b.Re, r.ber, 1.1e-8) << r.x;
        EXPECT_NEAR(b.Im, r.bei, 1.1e-8) << r.x;
        EXPECT_NEAR(d.Re, r.dber, 8e-8) << r.x;
        EXPECT_NEAR(d.Im, r.dbei, 8e-8) << r.x;
    }
}

TEST(BerBei, SwitchAtEightIsContinuous) {
    const double above = std::nextafter(8.0, 9.0);
    const dComplex b0 = BerBei(8.0), b1 = BerBei(above);
    const dComplex d0 = DBerBei(8.0), d1 = DBerBei(above);
    EXPECT_LT(cabs(b1 - b0), 4e-7 * cabs(b0));
    EXPECT_LT(cabs(d1 - d0), 4e-7 * cabs(d0));
    // At 8 itself the polynomial is used: it meets the series to 1e-9, which
    // the asymptotic form (relative error ~1e-7 of |ber + j bei| ~ 21) cannot.
    const Kelvin k = KelvinSeries(8.0);
    EXPECT_NEAR(b0.Re, static_cast<double>(k.ber), 1.1e-9);
    EXPECT_NEAR(b0.Im, static_cast<double>(k.bei), 6.1e-9);
}

TEST(BerBei, EvenAndOddSymmetry) {
    EXPECT_EQ(BerBei(0.0), (dComplex{1.0, 0.0}));
    EXPECT_EQ(DBerBei(0.0).Re, 0.0);
    EXPECT_EQ(DBerBei(0.0).Im, 0.0);
    for (double x : {0.3, 2.5, 8.0, 8.5, 15.0, 300.0}) {
        EXPECT_EQ(BerBei(-x), BerBei(x)) << x;
        EXPECT_EQ(DBerBei(-x), -DBerBei(x)) << x;
    }
}

TEST(BerBei, SkinEffectRatioAtLargeArgument) {
    // (ber + j bei)/(ber' + j bei') with ber + j bei = I0(x e^(j pi/4)):
    // from I1/I0 ~ 1 - 1/(2w) - 1/(8w^2) the ratio is
    // 1/(e^(j pi/4) - 1/(2x) - e^(-j pi/4)/(8x^2)) -> (1 - j)/sqrt(2).
    const double x = 1000.0;
    const dComplex r = BerBei(x) / DBerBei(x);
    const double s = std::sqrt(0.5);
    EXPECT_LT(cabs(r - dComplex{s, -s}), 1e-3);
    const dComplex expected = 1.0 / (dComplex{s, s} - 1.0 / (2.0 * x) - dComplex{s, -s} / (8.0 * x * x));
    EXPECT_LT(cabs(r - expected), 1e-7);
    EXPECT_TRUE(cfinite(BerBei(x)) && cfinite(DBerBei(x)));
}

TEST(BerBei, NaNGivesNaN) {
    EXPECT_TRUE(std::isnan(BerBei(std::nan("")).Re));
    EXPECT_TRUE(std::isnan(DBerBei(std::nan("")).Im));
}

// ---- Faddeeva function --------------------------------------------------------

TEST(Wofz, AtZeroIsOne) { EXPECT_EQ(Wofz(dComplex{0.0, 0.0}), (dComplex{1.0, 0.0})); }

TEST(Wofz, ImaginaryAxisIsScaledErfc) {
    // w(j y) = exp(y^2) erfc(y), real; below the axis w(-j y) = 2 exp(y^2) - w(j y).
    for (double y : {1e-3, 0.1, 0.5, 1.0, 2.0, 3.0, 4.0, 4.28, 4.3, 6.0, 10.0, 20.0}) {
        const double ref = std::exp(y * y) * std::erfc(y);
        const dComplex w = Wofz(dComplex{0.0, y});
        EXPECT_NEAR(w.Re, ref, 1e-9 * ref) << y;
        EXPECT_EQ(w.Im, 0.0) << y;
        if (y <= 6.0) {
            const dComplex wm = Wofz(dComplex{0.0, -y});
            const double refm = 2.0 * std::exp(y * y) - ref;
            EXPECT_NEAR(wm.Re, refm, 1e-9 * ref) << y;  // the error of w(j y) carried over
        }
    }
}

TEST(Wofz, RealAxisRealPartIsGaussian) {
    for (double x : {0.25, 1.0, 2.5, 5.0, 5.4, 9.0, -3.0})
        EXPECT_EQ(Wofz(dComplex{x, 0.0}).Re, std::exp(-x * x)) << x;
}

TEST(Wofz, PublishedValue) {
    // w(1 + j), a standard check value of the Faddeeva function.
    const dComplex w = Wofz(dComplex{1.0, 1.0});
    EXPECT_NEAR(w.Re, 0.3047442052569126, 1e-9);
    EXPECT_NEAR(w.Im, 0.2082189382028316, 1e-9);
}

TEST(Wofz, Symmetries) {
    for (double x : {0.0, 0.7, 3.0, 5.5, 12.0})
        for (double y : {0.0, 0.4, 2.0, 4.5, 9.0}) {
            const dComplex z{x, y};
            const dComplex w = Wofz(z);
            // w(-conj z) = conj w(z)
            EXPECT_EQ(Wofz(dComplex{-x, y}), conj(w)) << x << " " << y;
            // w(-z) = 2 exp(-z^2) - w(z)
            if (x * x - y * y > -30.0) {
                const dComplex e = cexp(dComplex{y * y - x * x, -2.0 * x * y}) * 2.0;
                const dComplex wm = Wofz(dComplex{-x, -y});
                EXPECT_LT(cabs(wm - (e - w)), 1e-12 * cabs(e - w) + 1e-15) << x << " " << y;
            }
        }
}

// Debian's libcerf as an independent implementation, loaded at run time so
// that the library build does not depend on it.
struct Cerf {
    double (*re)(double, double) = nullptr;
    double (*im)(double, double) = nullptr;
};
const Cerf* LoadCerf() {
    static Cerf cerf;
    static bool tried = false;
    if (!tried) {
        tried = true;
        void* h = dlopen("libcerf.so.1", RTLD_NOW);
        if (h == nullptr) h = dlopen("libcerf.so", RTLD_NOW);
        if (h != nullptr) {
            cerf.re = reinterpret_cast<double (*)(double, double)>(dlsym(h, "re_w_of_z"));
            cerf.im = reinterpret_cast<double (*)(double, double)>(dlsym(h, "im_w_of_z"));
        }
    }
    return (cerf.re != nullptr && cerf.im != nullptr) ? &cerf : nullptr;
}

TEST(Wofz, AgreesWithLibcerf) {
    const Cerf* cerf = LoadCerf();
    ASSERT_NE(cerf, nullptr) << "libcerf (Debian package libcerf1) is needed as the oracle";
    // Whole plane: both sides of the rectangle x < 5.33, y < 4.29, all four
    // quadrants, the lower half-plane as far as exp(-z^2) stays moderate.
    double worst = 0.0, worstX = 0.0, worstY = 0.0;
    for (double x = -12.0; x <= 12.0; x += 0.1)
        for (double y = -4.0; y <= 12.0; y += 0.1) {
            if (y < 0.0 && y * y - x * x > 10.0) continue;
            const dComplex w = Wofz(dComplex{x, y});
            const dComplex ref{cerf->re(x, y), cerf->im(x, y)};
            const double e = cabs(w - ref) / cabs(ref);
            if (e > worst) {
                worst = e;
                worstX = x;
                worstY = y;
            }
        }
    std::printf("Faddeeva function: largest relative error %.2e at %.2f%+.2fj\n", worst, worstX, worstY);
    EXPECT_LT(worst, 1e-9);
}

}  // namespace
