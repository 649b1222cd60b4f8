/*
 * Far-zone form of the slab-edge diffraction: the observation point becomes a unit direction s, so
 * the edge point, the ray frame and the coefficients depend on s, and the phase is carried by the
 * edge point's projection Se on s. The edge point comes from FindDiffPointXe_ff or
 * FindDiffPointYe_ff and the frame from UTDBases_ff. CornerDiff_ff returns Dr, Fm, Fp and kLa,
 * which are the inputs of EdgeDiff_ff. DiffField_ff then maps the incident field to theta and phi
 * parts. Every kernel reads the wave number from Config.Beta, so it must hold the current
 * frequency's value first.
 */
#include "fields/SlabDiffractionFarZone.h"

#include <cmath>

#include "EMMath64/Geometry.h"
#include "EMMath64/PiConstants.h"
#include "fields/SlabDiffraction.h"
#include "fields/UTD.h"
#include "records/Configuration.h"

namespace {

// Added to beta0c when its cosine equals Cbetac exactly, so that the divisor Cbeta0c - Cbetac in
// the corner term is not zero.
constexpr double CORNER_NUDGE = 1e-8;

// Far-zone corner term; sgn = -1 measures the corner's angles from -e.
void CornerTermFF(double k, double sgn, double Dr, const dComplex& Fm, const dComplex& Fp, double kLam,
                  double kLap, double X0, double Y0, double Z0, double sx, double sy, double sz, double Cx,
                  double Cy, double Cz, double ex, double ey, double ez, dComplex& DCs, dComplex& DCh) {
    const double ix = Cx - X0, iy = Cy - Y0, iz = Cz - Z0;
    const double sc = std::sqrt(ix * ix + iy * iy + iz * iz);
    // Cosine of the angle between the ray from the radiating point to the corner and sgn e; sc is
    // that ray's length.
    const double Cbetac = sgn * ((ix * ex + iy * ey + iz * ez) / sc);
    const double betac = std::acos(Cbetac);
    double Cbeta0c = sgn * (sx * ex + sy * ey + sz * ez);
    double beta0c = std::acos(Cbeta0c);
    if (Cbeta0c == Cbetac) {
        beta0c = beta0c + CORNER_NUDGE;
        Cbeta0c = std::cos(beta0c);
    }
    // Corner distance parameter, 2 k sc cos^2((pi + beta0c - betac) / 2).
    double kLca = 2.0 * k * sc * SQR(std::cos(0.5 * (PI + beta0c - betac)));
    const dComplex D = C_j(Cexpj(k * (Cx * sx + Cy * sy + Cz * sz))) * UTDTransFunc(kLca) *
                       (Dr * std::sqrt(std::sin(betac) * std::sin(beta0c) / sc) / (Cbeta0c - Cbetac));
    // Scaled by 2 pi before the ratios kLam / kLca and kLap / kLca. Cm and Cp keep the complex Fm
    // and Fp, weighted only by the magnitude of the transition function at those ratios.
    kLca = kLca * TWO_PI;
    const dComplex Cm = Fm * cabs(UTDTransFunc(kLam / kLca));
    const dComplex Cp = Fp * cabs(UTDTransFunc(kLap / kLca));
    // The soft coefficient takes the difference of the two terms and the hard one their sum, as in
    // the edge term.
    DCs = D * (Cm - Cp);
    DCh = D * (Cm + Cp);
}

}  // namespace

void DiffFieldH(const double& Xe, const double& Ye, const double& Ze, const double& X, const double& Y,
                const double& Z, const dComplex& Edx, const dComplex& Edy, const dComplex& Edz, dComplex& Hdx,
                dComplex& Hdy, dComplex& Hdz) {
    double rx = X - Xe, ry = Y - Ye, rz = Z - Ze;
    // s is Beta times the distance, so dividing leaves the unit ray direction over Beta. When the
    // point lies on the edge point, r stays the zero vector.
    const double s = EMSetup::Config.Beta * std::sqrt(rx * rx + ry * ry + rz * rz);
    if (s != 0.0) {
        rx /= s;
        ry /= s;
        rz /= s;
    }
    Hdx = Cj(ry * Edz - rz * Edy);
    Hdy = Cj(rz * Edx - rx * Edz);
    Hdz = Cj(rx * Edy - ry * Edx);
}

double FindDiffPointXe_ff(const double& X0, const double& Y0, const double& Z0, const double& sx,
                          const double& Ye, bool& bfound) {
    const Configuration& C = EMSetup::Config;
    // Equal angles with the edge: (Xe - X0) / sqrt((Xe - X0)^2 + A) = sx, with A the squared
    // distance from the edge line. For A = 1 and sx = 0.6 the root is 1.25, so Xe = X0 + 0.75, and
    // 0.75 / 1.25 = 0.6.
    const double Xe = X0 + sx * std::sqrt((SQR(Ye - Y0) + SQR(Z0 + C.SlabThickness)) / (1.0 - sx * sx));
    bfound = !(std::fabs(Xe) > 0.5 * C.SlabLx);
    return Xe;
}

double FindDiffPointYe_ff(const double& X0, const double& Y0, const double& Z0, const double& sy,
                          const double& Xe, bool& bfound) {
    const Configuration& C = EMSetup::Config;
    const double Ye = Y0 + sy * std::sqrt((SQR(Xe - X0) + SQR(Z0 + C.SlabThickness)) / (1.0 - sy * sy));
    bfound = !(std::fabs(Ye) > 0.5 * C.SlabLy);
    return Ye;
}

using namespace slabray;

void UTDBases_ff(const double& X0, const double& Y0, const double& Z0, const double& Xe, const double& Ye,
                 const double& Ze, const double& sx, const double& sy, const double& sz, const double& ex,
                 const double& ey, const double& ez, double& beta0, double& phi1, double& phi, double& s1,
                 double& Se, double& beta01x, double& beta01y, double& beta01z, double& phi1x, double& phi1y,
                 double& phi1z, double& beta0x, double& beta0y, double& beta0z, double& phix, double& phiy,
                 double& phiz) {
    // Projection of the edge point on s, the path difference that EdgeDiff_ff turns into phase.
    Se = Xe * sx + Ye * sy + Ze * sz;
    double ix = Xe - X0, iy = Ye - Y0, iz = Ze - Z0;
    s1 = Normalise(ix, iy, iz);
    dNormCrossProd(ix, iy, iz, ex, ey, ez, phi1x, phi1y, phi1z);
    dNormCrossProd(phi1x, phi1y, phi1z, ix, iy, iz, beta01x, beta01y, beta01z);
    // In the far zone the diffracted ray is s itself, so its frame does not depend on the edge
    // point.
    dNormCrossProd(ex, ey, ez, sx, sy, sz, phix, phiy, phiz);
    dNormCrossProd(phix, phiy, phiz, sx, sy, sz, beta0x, beta0y, beta0z);
    const double c = Clamp1(sx * ex + sy * ey + sz * ez);
    beta0 = std::acos(c);
    ProjectNormalToEdge(ix, iy, iz, c, ex, ey, ez);
    // A copy of s, because the projection works in place.
    double stx = sx, sty = sy, stz = sz;
    ProjectNormalToEdge(stx, sty, stz, c, ex, ey, ez);
    double u, v, w;
    dNormCrossProd(0.0, 0.0, 1.0, ex, ey, ez, u, v, w);
    phi1 = EdgeAngle(-ix, -iy, -iz, u, v, w);
    phi = EdgeAngle(stx, sty, stz, u, v, w);
}

void CornerDiff_ff(const double& Sinbeta0, const double& phi1, const double& phi, const double& s1,
                   const double& X0, const double& Y0, const double& Z0, const double& sx, const double& sy,
                   const double& sz, const double& Ax, const double& Ay, const double& Az, const double& Bx,
                   const double& By, const double& Bz, const double& ex, const double& ey, const double& ez,
                   double& Dr, dComplex& Fm, dComplex& Fp, double& kLa, dComplex& DAs, dComplex& DAh,
                   dComplex& DBs, dComplex& DBh) {
    const double k = EMSetup::Config.Beta;
    Dr = std::sqrt(s1) / (FOUR_PI_ONE_ULP_LOW * k * Sinbeta0);
    kLa = 2.0 * k * s1;
    // sc = kLa sin^2 beta0 is the common factor of kLam and kLap.
    const double sc = kLa * Sinbeta0 * Sinbeta0;
    double c = std::cos(0.5 * (phi - phi1));
    const double kLam = sc * SQR(c);
    Fm = UTDTransFunc(kLam) * (1.0 / c);
    c = std::cos(0.5 * (phi + phi1));
    const double kLap = sc * SQR(c);
    Fp = UTDTransFunc(kLap) * (1.0 / c);
    // Reduced to the edge distance parameter used by EdgeDiff_ff, only after both corner terms
    // have read the unscaled value through kLam and kLap.
    kLa = kLa * SQR(std::cos(0.5 * (PI - phi)));
    CornerTermFF(k, 1.0, Dr, Fm, Fp, kLam, kLap, X0, Y0, Z0, sx, sy, sz, Ax, Ay, Az, ex, ey, ez, DAs, DAh);
    CornerTermFF(k, -1.0, Dr, Fm, Fp, kLam, kLap, X0, Y0, Z0, sx, sy, sz, Bx, By, Bz, ex, ey, ez, DBs, DBh);
}

void EdgeDiff_ff(const double& Dr, const dComplex& Fm, const dComplex& Fp, const double& kLa,
                 const double& Se, dComplex& Ds, dComplex& Dh) {
    const double k = EMSetup::Config.Beta;
    Dh = Cexpj(k * Se - QUARTER_PI) * (std::sqrt(k) * SQRT_TWO_PI * Dr * cabs(UTDTransFunc(kLa)));
    // Ds is formed first, because the next line overwrites Dh, which both products use.
    Ds = (Fm - Fp) * Dh;
    Dh = (Fm + Fp) * Dh;
}

void DiffField_ff(const dComplex& Eix, const dComplex& Eiy, const dComplex& Eiz, const dComplex& Ds,
                  const dComplex& Dh, const double& beta01x, const double& beta01y, const double& beta01z,
                  const double& phi1x, const double& phi1y, const double& phi1z, const double& beta0x,
                  const double& beta0y, const double& beta0z, const double& phix, const double& phiy,
                  const double& phiz, const double& Thetax, const double& Thetay, const double& Thetaz,
                  const double& Phix, const double& Phiy, dComplex& Edtheta, dComplex& Edphi) {
    dComplex Edx, Edy, Edz;
    DiffField(Eix, Eiy, Eiz, Ds, Dh, beta01x, beta01y, beta01z, phi1x, phi1y, phi1z, beta0x, beta0y, beta0z,
              phix, phiy, phiz, Edx, Edy, Edz);
    Edtheta = Edx * Thetax + (Edy * Thetay + Edz * Thetaz);
    // Only the x and y parts of the phi unit vector enter.
    Edphi = Edx * Phix + Edy * Phiy;
}
