#pragma once
// Complex double as two plain doubles. Plain aggregate so that it has the
// layout of the 16-byte record value (real part first) and of LAPACK's
// double complex; arithmetic is inline because the matrix fill lives on it.
#include <cmath>

struct dComplex {
    double Re;
    double Im;

    constexpr dComplex& operator+=(const dComplex& b) {
        Re += b.Re;
        Im += b.Im;
        return *this;
    }
    constexpr dComplex& operator-=(const dComplex& b) {
        Re -= b.Re;
        Im -= b.Im;
        return *this;
    }
    constexpr dComplex& operator*=(double s) {
        Re *= s;
        Im *= s;
        return *this;
    }
    constexpr dComplex& operator*=(const dComplex& b) {
        const double r = Re * b.Re - Im * b.Im;
        Im = Re * b.Im + Im * b.Re;
        Re = r;
        return *this;
    }
};

// Complex value as the model records and record files store it: the same
// 16 bytes, real part first, under other field names.
struct COMPLEXD {
    double r;
    double i;
};
using complexd = COMPLEXD;

static_assert(sizeof(dComplex) == 16 && sizeof(COMPLEXD) == 16, "complex values are two packed doubles");

constexpr complexd Complex(double re, double im) { return complexd{re, im}; }
constexpr complexd dctocd(const dComplex& z) { return complexd{z.Re, z.Im}; }
constexpr dComplex cdtodc(const COMPLEXD& z) { return dComplex{z.r, z.i}; }

constexpr dComplex operator+(const dComplex& a, const dComplex& b) { return {a.Re + b.Re, a.Im + b.Im}; }
constexpr dComplex operator-(const dComplex& a, const dComplex& b) { return {a.Re - b.Re, a.Im - b.Im}; }
constexpr dComplex operator-(const dComplex& a) { return {-a.Re, -a.Im}; }
constexpr dComplex operator*(const dComplex& a, const dComplex& b) {
    return {a.Re * b.Re - a.Im * b.Im, a.Re * b.Im + a.Im * b.Re};
}
constexpr dComplex operator*(const dComplex& a, double s) { return {a.Re * s, a.Im * s}; }
constexpr dComplex operator*(double s, const dComplex& a) { return {a.Re * s, a.Im * s}; }
constexpr dComplex operator/(const dComplex& a, double s) { return {a.Re / s, a.Im / s}; }
constexpr dComplex operator+(const dComplex& a, double s) { return {a.Re + s, a.Im}; }
constexpr dComplex operator+(double s, const dComplex& a) { return {a.Re + s, a.Im}; }
constexpr dComplex operator-(const dComplex& a, double s) { return {a.Re - s, a.Im}; }
constexpr dComplex operator-(double s, const dComplex& a) { return {s - a.Re, -a.Im}; }
constexpr bool operator==(const dComplex& a, const dComplex& b) { return a.Re == b.Re && a.Im == b.Im; }

// Squared magnitude |a|^2.
constexpr double cnorm(const dComplex& a) { return a.Re * a.Re + a.Im * a.Im; }
inline double cabs(const dComplex& a) { return std::hypot(a.Re, a.Im); }
inline double carg(const dComplex& a) { return std::atan2(a.Im, a.Re); }
constexpr dComplex conj(const dComplex& a) { return {a.Re, -a.Im}; }

// Smith's algorithm: no overflow for large operands and no NaN checks on the hot path.
inline dComplex operator/(const dComplex& a, const dComplex& b) {
    if (std::fabs(b.Re) >= std::fabs(b.Im)) {
        const double r = b.Im / b.Re;
        const double d = b.Re + b.Im * r;
        return {(a.Re + a.Im * r) / d, (a.Im - a.Re * r) / d};
    }
    const double r = b.Re / b.Im;
    const double d = b.Re * r + b.Im;
    return {(a.Re * r + a.Im) / d, (a.Im * r - a.Re) / d};
}
inline dComplex operator/(double s, const dComplex& b) { return dComplex{s, 0.0} / b; }
inline dComplex& operator/=(dComplex& a, const dComplex& b) { return a = a / b; }
inline dComplex& operator/=(dComplex& a, double s) {
    a.Re /= s;
    a.Im /= s;
    return a;
}

inline dComplex cinv(const dComplex& a) { return 1.0 / a; }

// e^(a) = e^Re (cos Im + j sin Im).
inline dComplex cexp(const dComplex& a) {
    const double m = std::exp(a.Re);
    return {m * std::cos(a.Im), m * std::sin(a.Im)};
}

// Principal square root (branch cut on the negative real axis, Re >= 0).
inline dComplex csqrt(const dComplex& a) {
    if (a.Re == 0.0 && a.Im == 0.0) return {0.0, a.Im};
    const double m = std::sqrt(0.5 * (std::fabs(a.Re) + cabs(a)));
    if (a.Re >= 0.0) return {m, a.Im / (2.0 * m)};
    return {std::fabs(a.Im) / (2.0 * m), std::copysign(m, a.Im)};
}

inline bool cfinite(const dComplex& a) { return std::isfinite(a.Re) && std::isfinite(a.Im); }
