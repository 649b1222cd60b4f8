#include "fields/SlabDiffraction.h"

#include <cmath>

#include "EMMath64/Geometry.h"
#include "EMMath64/PiConstants.h"
#include "records/Configuration.h"

namespace {

// A discriminant this small (relative to the leading coefficient) is a double root.
constexpr double ROOT_TOL = 1e-8;

// Keller point on an edge line along one axis: u0, u are the radiating and
// observation points' coordinates along the edge, A and B their squared
// distances from the edge line, half the edge's half-length.
double KellerPoint(double u0, double u, double A, double B, double half, bool& bfound) {
    if (A == B) {
        const double x = 0.5 * (u0 + u);
        bfound = !(std::fabs(x) > half);
        return x;
    }
    // B (x - u0)^2 = A (u - x)^2: equal angles of both rays with the edge.
    const double C = B * u0;
    const double D = A * u;
    double x1, x2;
    QuadraticRoots(A - B, 2.0 * (C - D), D * u - C * u0, ROOT_TOL, x1, x2, bfound);
    if (!bfound) return 0.0;
    const double x = ((u0 <= x1 && x1 <= u) || (u <= x1 && x1 <= u0)) ? x1 : x2;
    if (std::fabs(x) > half) bfound = false;
    return x;
}

}  // namespace

double FindDiffPointXe(const double& X0, const double& Y0, const double& Z0, const double& X, const double& Y,
                       const double& Z, const double& Ye, bool& bfound) {
    const Configuration& C = EMSetup::Config;
    const double T = C.SlabThickness;
    const double A = SQR(Ye - Y0) + SQR(Z0 + T);
    const double B = SQR(Ye - Y) + SQR(Z + T);
    return KellerPoint(X0, X, A, B, 0.5 * C.SlabLx, bfound);
}

double FindDiffPointYe(const double& X0, const double& Y0, const double& Z0, const double& X, const double& Y,
                       const double& Z, const double& Xe, bool& bfound) {
    const Configuration& C = EMSetup::Config;
    const double T = C.SlabThickness;
    const double A = SQR(Xe - X0) + SQR(Z0 + T);
    const double B = SQR(Xe - X) + SQR(Z + T);
    return KellerPoint(Y0, Y, A, B, 0.5 * C.SlabLy, bfound);
}

using namespace slabray;

void UTDBases(const double& X0, const double& Y0, const double& Z0, const double& Xe, const double& Ye,
              const double& Ze, const double& X, const double& Y, const double& Z, const double& ex,
              const double& ey, const double& ez, double& beta0, double& phi1, double& phi, double& s1,
              double& s, double& beta01x, double& beta01y, double& beta01z, double& phi1x, double& phi1y,
              double& phi1z, double& beta0x, double& beta0y, double& beta0z, double& phix, double& phiy,
              double& phiz) {
    // Incident ray s' from the radiating point to the edge point.
    double ix = Xe - X0, iy = Ye - Y0, iz = Ze - Z0;
    s1 = Normalise(ix, iy, iz);
    dNormCrossProd(ix, iy, iz, ex, ey, ez, phi1x, phi1y, phi1z);
    dNormCrossProd(phi1x, phi1y, phi1z, ix, iy, iz, beta01x, beta01y, beta01z);
    // Diffracted ray s from the edge point to the observation point.
    double dx = X - Xe, dy = Y - Ye, dz = Z - Ze;
    s = Normalise(dx, dy, dz);
    dNormCrossProd(ex, ey, ez, dx, dy, dz, phix, phiy, phiz);
    dNormCrossProd(phix, phiy, phiz, dx, dy, dz, beta0x, beta0y, beta0z);
    const double c = Clamp1(dx * ex + dy * ey + dz * ez);
    beta0 = std::acos(c);
    // Both rays projected on the plane normal to the edge (with the diffracted
    // ray's cosine: on Keller's cone the two agree).
    ProjectNormalToEdge(ix, iy, iz, c, ex, ey, ez);
    ProjectNormalToEdge(dx, dy, dz, c, ex, ey, ez);
    double u, v, w;
    dNormCrossProd(0.0, 0.0, 1.0, ex, ey, ez, u, v, w);
    // The incident angle is that of the direction back to the source.
    phi1 = EdgeAngle(-ix, -iy, -iz, u, v, w);
    phi = EdgeAngle(dx, dy, dz, u, v, w);
}
