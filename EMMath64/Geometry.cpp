/*
 * Small stateless geometric and numeric helpers: polar and spherical angles, spherical unit
 * vectors, normalised cross products, rotation of a point about an axis, stable real quadratic
 * roots, linear interpolation, bisection in a monotone table, relative-tolerance comparison,
 * bit-packing of two floats into a double, and rounding to seven significant digits. None of them
 * keep state between calls. SphericalCoord builds on AngleXY, QuadraticRoots picks its sign
 * through Sign, and dEquals uses MIN from the header.
 */
#include "EMMath64/Geometry.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "EMMath64/PiConstants.h"

double AngleXY(const double& x, const double& y) {
    if (x != 0.0) {
        // atan gives (-pi/2, pi/2). Adding pi covers x < 0, and adding 2 pi moves the fourth
        // quadrant into range. Example: (-1, -1) gives pi/4 + pi = 5 pi/4.
        double alfa = std::atan(y / x);
        if (x < 0.0)
            alfa += PI;
        else if (y < 0.0)
            alfa += 2.0 * PI;
        return alfa;
    }
    // On the y axis the division is skipped, and the sign of y alone picks pi/2 or 3 pi/2.
    if (y > 0.0) return PI / 2.0;
    if (y < 0.0) return 3.0 * PI / 2.0;
    return 0.0;
}

void SphericalCoord(const double& x, const double& y, const double& z, double& phi, double& theta) {
    const double phiOnAxis = y >= 0.0 ? PI / 2.0 : 3.0 * PI / 2.0;
    // The second argument is the non-negative radius in the xy plane, so theta stays in [0, pi].
    // Example: z = -1 on the axis gives atan(0) + pi = pi.
    theta = (z != 0.0) ? AngleXY(z, std::sqrt(x * x + y * y)) : PI / 2.0;
    phi = (x != 0.0) ? AngleXY(x, y) : phiOnAxis;
}

void SphericalVectors(const double& phi, const double& theta, double& Ix, double& Iy, double& Iz, double& Jx,
                      double& Jy, double& Jz, double& Kx, double& Ky, double& Kz) {
    const double cp = std::cos(phi), sp = std::sin(phi);
    const double ct = std::cos(theta), st = std::sin(theta);
    Ix = cp * ct;
    Iy = sp * ct;
    Iz = -st;
    Jx = -sp;
    Jy = cp;
    Jz = 0.0;
    Kx = cp * st;
    Ky = sp * st;
    Kz = ct;
}

void dNormCrossProd(const double& Ux, const double& Uy, const double& Uz, const double& Vx, const double& Vy,
                    const double& Vz, double& nx, double& ny, double& nz) {
    const double cx = Uy * Vz - Uz * Vy;
    const double cy = Uz * Vx - Ux * Vz;
    const double cz = Ux * Vy - Uy * Vx;
    const double norm = std::sqrt(cx * cx + cy * cy + cz * cz);
    nx = cx;
    ny = cy;
    nz = cz;
    // A zero norm leaves the zero vector as it is, so parallel inputs never divide by zero.
    if (norm != 0.0) {
        nx /= norm;
        ny /= norm;
        nz /= norm;
    }
}

void NormCrossProd(const float& Ux, const float& Uy, const float& Uz, const float& Vx, const float& Vy,
                   const float& Vz, float& nx, float& ny, float& nz) {
    const float cx = Uy * Vz - Uz * Vy;
    const float cy = Uz * Vx - Ux * Vz;
    const float cz = Ux * Vy - Uy * Vx;
    // The square root is taken in double and narrowed back to float.
    const float norm = static_cast<float>(std::sqrt(static_cast<double>(cx * cx + cy * cy + cz * cz)));
    nx = cx;
    ny = cy;
    nz = cz;
    if (norm != 0.0f) {
        nx /= norm;
        ny /= norm;
        nz /= norm;
    }
}

// Rodrigues' rotation with the component along the axis split off: Q = V +
// cos(Alpha) R + sin(Alpha) (U x R), V the foot of P on the axis, R = P - V.
void RotatePoint(const double& Px, const double& Py, const double& Pz, const double& Cx, const double& Cy,
                 const double& Cz, const double& Theta, const double& Phi, const double& Alpha, double& Qx,
                 double& Qy, double& Qz) {
    const double Ux = std::sin(Theta) * std::cos(Phi);
    const double Uy = std::sin(Theta) * std::sin(Phi);
    const double Uz = std::cos(Theta);
    // aux is the length of the projection of P - C on the unit axis U, so V is the foot of P on
    // the axis.
    const double aux = (Px - Cx) * Ux + (Py - Cy) * Uy + (Pz - Cz) * Uz;
    const double Vx = Cx + aux * Ux, Vy = Cy + aux * Uy, Vz = Cz + aux * Uz;
    const double ca = std::cos(Alpha), sa = std::sin(Alpha);
    // Qx is written before Qy and Qz read Px; this is why the header forbids Q from sharing
    // storage with P.
    Qx = ca * (Px - Vx) + sa * (Uy * (Pz - Vz) - Uz * (Py - Vy)) + Vx;
    Qy = ca * (Py - Vy) + sa * (Uz * (Px - Vx) - Ux * (Pz - Vz)) + Vy;
    Qz = ca * (Pz - Vz) + sa * (Ux * (Py - Vy) - Uy * (Px - Vx)) + Vz;
}

double Sign(const double& x) { return x >= 0.0 ? 1.0 : -1.0; }

void QuadraticRoots(const double& a, const double& b, const double& c, const double& eps, double& x1,
                    double& x2, bool& bfound) {
    x1 = x2 = 0.0;
    bfound = false;
    if (a == 0.0) return;
    // The discriminant is divided by a, compared with eps and then multiplied back, which makes
    // eps a tolerance relative to a.
    double d = b * b / a - 4.0 * c;
    if (std::fabs(d) <= eps) d = 0.0;
    d *= a;
    if (d < 0.0) return;
    if (b != 0.0) {
        // b and Sign(b) sqrt(d) have the same sign, so q has no cancellation, and the second root
        // follows from x1 x2 = c/a. Example: a = 1, b = -3, c = 2 gives d = 1, q = 2, x1 = 2 and
        // x2 = 1.
        const double q = -0.5 * (b + Sign(b) * std::sqrt(d));
        x1 = q / a;
        x2 = c / q;
    } else {
        // Here d is -4ac, so the roots are +-sqrt(d) / (2a). Example: a = 1, c = -4 gives +-2.
        x1 = 0.5 * std::sqrt(d) / a;
        x2 = -x1;
    }
    bfound = true;
}

float LinearInterpolation(const float& x0, const float& f0, const float& x1, const float& f1,
                          const float& x) {
    double p = x1 - x0;
    // p is the fraction of the way from x0 to x1. Equal abscissae give p = 1 and so return f1.
    // Example: x0 = 0, x1 = 2, x = 0.5 gives 0.75 f0 + 0.25 f1.
    p = (p != 0.0) ? (x - x0) / p : 1.0;
    const double first = (1.0 - p) * f0;
    const float second = static_cast<float>(p) * f1;
    return static_cast<float>(first + second);
}

void locate(const float* xx, const WORD& n, const float& x, WORD& j) {
    // The bounds start one outside the 1-based table at each end, so x below the range yields 0
    // and x above it yields n.
    long jl = 0, ju = static_cast<long>(n) + 1;
    const bool ascending = xx[n] >= xx[1];
    while (ju - jl > 1) {
        const long jm = (ju + jl) / 2;
        // Comparing against ascending flips the test for a descending table, so one loop serves
        // both orders.
        if ((x >= xx[jm]) == ascending)
            jl = jm;
        else
            ju = jm;
    }
    // x equal to xx[n] gives n - 1 so that xx[j + 1] stays inside the table. Example: xx = 1..5
    // and x = 3.5 ends with jl = 3.
    if (x == xx[1])
        j = 1;
    else if (x == xx[n])
        j = static_cast<WORD>(n - 1);
    else
        j = static_cast<WORD>(jl);
}

bool dEquals(const double& a, const double& b, const double& error) {
    // Tolerance scaled by the smaller magnitude. Example: 100 and 101 with error 0.01 gives 1 <=
    // 1, so they count as equal.
    if (a != 0.0 && b != 0.0) return std::fabs(a - b) <= error * MIN(std::fabs(a), std::fabs(b));
    // When either value is zero only an exact zero pair matches, so 0 and 1e-300 differ.
    return a == 0.0 && b == 0.0;
}

double packFloats(float f1, float f2) {
    std::uint32_t lo, hi;
    std::memcpy(&lo, &f1, 4);
    std::memcpy(&hi, &f2, 4);
    // memcpy moves raw bit patterns with no numeric conversion, so unpackFloats recovers both
    // floats bit for bit.
    const std::uint64_t bits = (static_cast<std::uint64_t>(hi) << 32) | lo;
    double d;
    std::memcpy(&d, &bits, 8);
    return d;
}

void unpackFloats(double d, float& f1, float& f2) {
    std::uint64_t bits;
    std::memcpy(&bits, &d, 8);
    const auto lo = static_cast<std::uint32_t>(bits & 0xFFFFFFFFu);
    const auto hi = static_cast<std::uint32_t>(bits >> 32);
    std::memcpy(&f1, &lo, 4);
    std::memcpy(&f2, &hi, 4);
}

double Rounded7(const double& d) {
    char buf[64];
    // %G with precision 7 prints seven significant digits, and strtod reads them back. Example:
    // 3.14159265 becomes 3.141593.
    std::snprintf(buf, sizeof buf, "%1.*G", 7, d);
    return std::strtod(buf, nullptr);
}
