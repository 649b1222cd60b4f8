#include "EMMath64/SpecialFunctions.h"

#include <cmath>

// ---- Horner evaluation ----------------------------------------------------

double dpolyval(const double* c, const int& n, const double& x) {
    double p = c[n];
    for (int j = n - 1; j >= 0; j--) p = p * x + c[j];
    return p;
}

dComplex Cpolyval(const dComplex* c, const int& n, const dComplex& x) {
    dComplex p = c[n];
    for (int j = n - 1; j >= 0; j--) p = p * x + c[j];
    return p;
}

dComplex CRpolyval(const dComplex* c, const int& n, const double& x) {
    dComplex p = c[n];
    for (int j = n - 1; j >= 0; j--) p = p * x + c[j];
    return p;
}

dComplex RCpolyval(const double* c, const int& n, const dComplex& x) {
    dComplex p{c[n], 0.0};
    for (int j = n - 1; j >= 0; j--) p = p * x + c[j];
    return p;
}

// ---- Kelvin functions -------------------------------------------------------
// Polynomial approximations and asymptotic forms of Abramowitz and Stegun,
// Handbook of Mathematical Functions, 9.11.1, 9.11.2, 9.11.5 to 9.11.11.

namespace {

// ber x = sum of these times (x/8)^(4k), |x| <= 8 (9.11.1).
const double BerTable[8] = {1.0,        -64.0,       113.77777774, -32.36345652,
                            2.64191397, -0.08349609, 0.00122552,   -0.00000901};
// bei x = (x/8)^2 times the sum in (x/8)^(4k) (9.11.2).
const double BeiTable[7] = {16.0,       -113.77777774, 72.81777742, -10.56765779,
                            0.52185615, -0.01103667,   0.00011346};
// ber' x = x (x/8)^2 times the sum in (x/8)^(4k) (9.11.5).
const double DBerTable[7] = {-4.0,        14.22222222, -6.06814810, 0.66047849,
                             -0.02609253, 0.00045957,  -0.00000394};
// bei' x = x times the sum in (x/8)^(4k) (9.11.6).
const double DBeiTable[7] = {0.5,        -10.66666666, 11.37777772, -2.31167514,
                             0.14677204, -0.00379386,  0.00004609};

// Phase series theta(x) in powers of 8/x for x > 8 (9.11.9).
const dComplex Theta[7] = {{0.0, -0.3926991},        {0.0110486, -0.0110485}, {0.0, -0.0009765},
                           {-0.0000906, -0.0000901}, {-0.0000252, 0.0},       {-0.0000034, 0.0000051},
                           {0.0000006, 0.0000019}};
// Derivative factor phi(x) in powers of 8/x (9.11.11); the constant term is
// (1 + j)/sqrt(2) to full precision.
const dComplex Phi[7] = {{0.7071067811865475, 0.7071067811865475},
                         {-0.0625001, -0.0000001},
                         {-0.0013813, 0.0013811},
                         {0.0000005, 0.0002452},
                         {0.0000346, 0.0000338},
                         {0.0000117, -0.0000024},
                         {0.0000016, -0.0000032}};

const double InvSqrt2 = 0.7071067811865475;
const double InvSqrt2Pi = 0.3989422804014327;
const double InvSixtyFour = 0.015625;  // (x/8)^2 = x^2/64

// The two exponential forms of the asymptotic region, without the common
// factor 1/sqrt(2 pi x): f = exp(theta(-x) - (1 + j) x/sqrt 2), which
// carries ker + j kei, and g = exp(theta(x) + (1 + j) x/sqrt 2).
inline void KelvinExponentials(double x, double t, dComplex& f, dComplex& g) {
    const dComplex a{InvSqrt2 * x, InvSqrt2 * x};
    f = cexp(CRpolyval(Theta, 6, -t) - a);
    g = cexp(CRpolyval(Theta, 6, t) + a);
}

inline dComplex TimesJ(const dComplex& z) { return {-z.Im, z.Re}; }

}  // namespace

dComplex BerBei(const double& z) {
    const double x = std::fabs(z);
    dComplex r;
    if (x <= 8.0) {
        double v = InvSixtyFour * x * x;
        r.Im = v;
        v = v * v;
        r.Re = dpolyval(BerTable, 7, v);
        r.Im = r.Im * dpolyval(BeiTable, 6, v);
    } else {
        // ber + j bei = g(x) + (j/pi)(ker + j kei)
        const double t = 8.0 / x;
        dComplex f, g;
        KelvinExponentials(x, t, f, g);
        f = TimesJ(f);
        r = (f + g) * (InvSqrt2Pi / std::sqrt(x));
    }
    return r;
}

dComplex DBerBei(const double& z) {
    const double x = std::fabs(z);
    dComplex r;
    if (x <= 8.0) {
        double v = InvSixtyFour * x * x;
        r.Re = x * v;
        v = v * v;
        r.Re = r.Re * dpolyval(DBerTable, 6, v);
        r.Im = x * dpolyval(DBeiTable, 6, v);
    } else {
        // ber' + j bei' = g(x) phi(x) + (j/pi)(ker' + j kei'), ker' + j kei' = -f(x) phi(-x)
        const double t = 8.0 / x;
        dComplex f, g;
        KelvinExponentials(x, t, f, g);
        f = TimesJ(f);
        f = f * CRpolyval(Phi, 6, -t);
        g = g * CRpolyval(Phi, 6, t);
        r = (g - f) * (InvSqrt2Pi / std::sqrt(x));
    }
    if (z < 0.0) r = -r;
    return r;
}

// ---- Faddeeva function ------------------------------------------------------
// W. Gautschi, Efficient computation of the complex error function,
// SIAM J. Numer. Anal. 7 (1970) 187-198.

dComplex Wofz(const dComplex& z) {
    const double TwoOverSqrtPi = 1.12837916709551;
    const double x = std::fabs(z.Re);
    const double y = std::fabs(z.Im);

    double h = 0.0, h2 = 0.0, lambda = 0.0;
    int capn = 0, nu = 8;
    if (y < 4.29 && x < 5.33) {
        const double s = (1.0 - y / 4.29) * std::sqrt(1.0 - x * x / 28.41);
        h = 1.6 * s;
        h2 = 2.0 * h;
        capn = static_cast<int>(std::ceil(6.0 + 23.0 * s));
        lambda = std::pow(h2, capn);
        nu = static_cast<int>(std::ceil(9.0 + 21.0 * s));
    }
    // Continued fraction alone, or the series in step h with the fraction.
    const bool fractionOnly = (h == 0.0) || (lambda == 0.0);

    double r1 = 0.0, r2 = 0.0, s1 = 0.0, s2 = 0.0;
    for (int n = nu; n >= 0; n--) {
        const double np1 = n + 1.0;
        double t1 = y + h + np1 * r1;
        const double t2 = x - np1 * r2;
        const double c = 0.5 / (t1 * t1 + t2 * t2);
        r1 = c * t1;
        r2 = c * t2;
        if (h > 0.0 && n <= capn) {
            t1 = lambda + s1;
            s1 = r1 * t1 - r2 * s2;
            s2 = r2 * t1 + r1 * s2;
            lambda = lambda / h2;
        }
    }

    dComplex W;
    W.Re = (y == 0.0) ? std::exp(-x * x) : TwoOverSqrtPi * (fractionOnly ? r1 : s1);
    W.Im = TwoOverSqrtPi * (fractionOnly ? r2 : s2);

    // Back from the first quadrant to the quadrant of z.
    if (z.Im >= 0.0) {
        if (z.Re >= 0.0) return W;  // first quadrant
        return conj(W);             // second: w(-conj z) = conj w(z)
    }
    // Lower half-plane: w(z) = 2 exp(-z^2) - w(-z).
    const dComplex twoExp = cexp(dComplex{z.Im * z.Im - z.Re * z.Re, -2.0 * z.Re * z.Im}) * 2.0;
    if (z.Re <= 0.0) return twoExp - W;  // third
    return twoExp - conj(W);             // fourth
}
