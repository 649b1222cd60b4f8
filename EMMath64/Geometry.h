#pragma once
// Small pure helpers used everywhere: complex shortcuts, plane and spherical
// angles, rotation about an axis, quadratic roots, tables, and the packing of
// two single-precision values into the bits of one double.
#include <cmath>

#include "platform/Complex.h"
#include "platform/Types.h"

template <class T>
inline T SQR(T x) {
    return x * x;
}
// A tie or a NaN yields a.
template <class T>
inline T MAX(const T& a, const T& b) {
    return b > a ? b : a;
}
template <class T>
inline T MIN(const T& a, const T& b) {
    return b < a ? b : a;
}

// Unit phasor e^(ja).
inline dComplex Cexpj(double a) { return dComplex{std::cos(a), std::sin(a)}; }
// +j z and -j z; the sign flips turn a zero part into a negative zero.
inline dComplex Cj(const dComplex& z) { return dComplex{-z.Im, z.Re}; }
inline dComplex C_j(const dComplex& z) { return dComplex{z.Im, -z.Re}; }
// Exact equality of both parts (a NaN part makes it false).
inline bool Ceq(const dComplex& a, const dComplex& b) { return a.Re == b.Re && a.Im == b.Im; }
inline dComplex Csinh(const dComplex& z) {
    const double e = std::exp(z.Re);
    const double ie = 1.0 / e;
    return dComplex{0.5 * (e - ie) * std::cos(z.Im), 0.5 * (e + ie) * std::sin(z.Im)};
}
inline dComplex Ccosh(const dComplex& z) {
    const double e = std::exp(z.Re);
    const double ie = 1.0 / e;
    return dComplex{0.5 * (e + ie) * std::cos(z.Im), 0.5 * (e - ie) * std::sin(z.Im)};
}

// Polar angle of (x, y) in [0, 2 pi); 0 for the origin.
double AngleXY(const double& x, const double& y);
// Direction angles of (x, y, z): theta from +z, phi from +x towards +y. Along
// the z axis (and for the zero vector) phi is pi/2 (3 pi/2 for y < 0).
void SphericalCoord(const double& x, const double& y, const double& z, double& phi, double& theta);
// Unit vectors theta-hat (I), phi-hat (J) and r-hat (K) at (phi, theta).
void SphericalVectors(const double& phi, const double& theta, double& Ix, double& Iy, double& Iz, double& Jx,
                      double& Jy, double& Jz, double& Kx, double& Ky, double& Kz);
// Unit vector along U x V (the zero vector when U and V are parallel).
void dNormCrossProd(const double& Ux, const double& Uy, const double& Uz, const double& Vx, const double& Vy,
                    const double& Vz, double& nx, double& ny, double& nz);
void NormCrossProd(const float& Ux, const float& Uy, const float& Uz, const float& Vx, const float& Vy,
                   const float& Vz, float& nx, float& ny, float& nz);
// P rotated by Alpha (right-handed) about the axis through C with direction
// (Theta, Phi). Q must not share storage with P.
void RotatePoint(const double& Px, const double& Py, const double& Pz, const double& Cx, const double& Cy,
                 const double& Cz, const double& Theta, const double& Phi, const double& Alpha, double& Qx,
                 double& Qy, double& Qz);
// 1.0 for x >= 0 (negative zero included), else -1.0 (also for NaN).
double Sign(const double& x);
// Real roots of a x^2 + b x + c by the cancellation-free form; a discriminant
// within eps (relative to a) counts as a double root.
void QuadraticRoots(const double& a, const double& b, const double& c, const double& eps, double& x1,
                    double& x2, bool& bfound);
float LinearInterpolation(const float& x0, const float& f0, const float& x1, const float& f1, const float& x);
// Bisection in xx[1..n] (ascending or descending): xx[j] <= x < xx[j+1].
void locate(const float* xx, const WORD& n, const float& x, WORD& j);
// a and b agree within the relative tolerance error (of the smaller magnitude).
bool dEquals(const double& a, const double& b, const double& error);
// Two floats in the bits of one double: f1 in the low 32 bits, f2 in the high.
// Such a double is only ever copied, never used in arithmetic.
double packFloats(float f1, float f2);
void unpackFloats(double d, float& f1, float& f2);
// d rounded to seven significant digits.
double Rounded7(const double& d);
