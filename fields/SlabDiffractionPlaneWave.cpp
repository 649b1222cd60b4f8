/*
 * Computes the slab's edge and corner diffraction of a plane wave at a field point, and the
 * outputs chain from one routine to the next. FindDiffPointXe_in or FindDiffPointYe_in place the
 * edge point. UTDBases_in gives the ray length s, the angles and the unit vectors. CornerDiff_in
 * forms Dr, Fm, Fp and both corners' coefficients from them, EdgeDiff_in the edge point's
 * coefficients, and DiffField_in applies either pair to the incident field. All of them read k and
 * the slab size from EMSetup::Config.
 */
#include "fields/SlabDiffractionPlaneWave.h"

#include <cmath>

#include "EMMath64/Geometry.h"
#include "EMMath64/PiConstants.h"
#include "fields/SlabDiffraction.h"
#include "fields/UTD.h"
#include "records/Configuration.h"

namespace {

// Only an exact tie of the corner cosines is nudged: cosines of 0.5 turn the denominator Cbeta0c -
// Cbetac from 0 into about 8.7e-9.
constexpr double CORNER_NUDGE = 1e-8;

// Plane-wave corner term; sgn = -1 measures the corner's angles from -e.
void CornerTermIn(double k, double sgn, double Dr, const dComplex& Fm, const dComplex& Fp, double kLam,
                  double kLap, double X, double Y, double Z, double s1x, double s1y, double s1z, double Cx,
                  double Cy, double Cz, double ex, double ey, double ez, dComplex& DCs, dComplex& DCh) {
    // dx points from P towards the corner. The corner-to-P distance s is also the whole distance
    // parameter, because with the source at infinity s s'/(s + s') tends to s.
    const double dx = Cx - X, dy = Cy - Y, dz = Cz - Z;
    const double s = std::sqrt(dx * dx + dy * dy + dz * dz);
    const double Cbeta0c = sgn * ((dx * ex + dy * ey + dz * ez) / s);
    const double beta0c = std::acos(Cbeta0c);
    double Cbetac = sgn * (s1x * ex + s1y * ey + s1z * ez);
    double betac = std::acos(Cbetac);
    if (Cbetac == Cbeta0c) {
        betac = betac + CORNER_NUDGE;
        Cbetac = std::cos(betac);
    }
    // The spreading factor sqrt(sin betac sin beta0c / s) is the near-zone sqrt(sin betac sin
    // beta0c sC/sc)/sC with sc = s'/(s' + sC) taken as 1.
    double kLca = 2.0 * k * s * SQR(std::cos(0.5 * (PI + beta0c - betac)));
    const dComplex D = C_j(Cexpj(-k * s)) * UTDTransFunc(kLca) *
                       (Dr * std::sqrt(std::sin(betac) * std::sin(beta0c) / s) / (Cbeta0c - Cbetac));
    // Scaled by 2 pi only for the two ratios below, after D has already used the unscaled value.
    kLca = kLca * TWO_PI;
    const dComplex Cm = Fm * cabs(UTDTransFunc(kLam / kLca));
    const dComplex Cp = Fp * cabs(UTDTransFunc(kLap / kLca));
    DCs = D * (Cm - Cp);
    DCh = D * (Cm + Cp);
}

}  // namespace

double FindDiffPointXe_in(const double& X, const double& Y, const double& Z, const double& s1x,
                          const double& Ye, bool& bfound) {
    const Configuration& C = EMSetup::Config;
    // Keller cone: the ray from (Xe, Ye, -SlabThickness) to P has cosine (X - Xe)/sqrt((X - Xe)^2
    // + rho^2) with x, where rho is the root of the numerator here. Setting that cosine to s1x
    // gives X - Xe = s1x rho / sqrt(1 - s1x^2). For rho = 3 and s1x = 0.6 this gives 2.25, a ray
    // of length 3.75, and cosine 0.6. |s1x| must stay below 1.
    const double Xe = X - s1x * std::sqrt((SQR(Ye - Y) + SQR(Z + C.SlabThickness)) / (1.0 - s1x * s1x));
    // An edge point exactly at a corner, |Xe| = SlabLx/2, counts as found.
    bfound = !(std::fabs(Xe) > 0.5 * C.SlabLx);
    return Xe;
}

double FindDiffPointYe_in(const double& X, const double& Y, const double& Z, const double& s1y,
                          const double& Xe, bool& bfound) {
    const Configuration& C = EMSetup::Config;
    const double Ye = Y - s1y * std::sqrt((SQR(Xe - X) + SQR(Z + C.SlabThickness)) / (1.0 - s1y * s1y));
    bfound = !(std::fabs(Ye) > 0.5 * C.SlabLy);
    return Ye;
}

using namespace slabray;

void UTDBases_in(const double& X, const double& Y, const double& Z, const double& Xe, const double& Ye,
                 const double& Ze, const double& s1x, const double& s1y, const double& s1z, const double& ex,
                 const double& ey, const double& ez, double& beta0, double& phi1, double& phi, double& s,
                 double& beta01x, double& beta01y, double& beta01z, double& phi1x, double& phi1y,
                 double& phi1z, double& beta0x, double& beta0y, double& beta0z, double& phix, double& phiy,
                 double& phiz) {
    double sx = X - Xe, sy = Y - Ye, sz = Z - Ze;
    s = Normalise(sx, sy, sz);
    // The unit vectors are built from the whole ray before ProjectNormalToEdge overwrites sx, sy,
    // sz below; phi1 comes from s1 x e, while phi comes from e x s.
    dNormCrossProd(s1x, s1y, s1z, ex, ey, ez, phi1x, phi1y, phi1z);
    dNormCrossProd(phi1x, phi1y, phi1z, s1x, s1y, s1z, beta01x, beta01y, beta01z);
    dNormCrossProd(ex, ey, ez, sx, sy, sz, phix, phiy, phiz);
    dNormCrossProd(phix, phiy, phiz, sx, sy, sz, beta0x, beta0y, beta0z);
    // Clamp1 keeps rounding in s1 . e inside the domain of acos. The same cosine serves the
    // diffracted ray, which lies on the incident ray's cone.
    const double c = Clamp1(s1x * ex + s1y * ey + s1z * ez);
    beta0 = std::acos(c);
    ProjectNormalToEdge(sx, sy, sz, c, ex, ey, ez);
    double stx = s1x, sty = s1y, stz = s1z;
    ProjectNormalToEdge(stx, sty, stz, c, ex, ey, ez);
    double u, v, w;
    dNormCrossProd(0.0, 0.0, 1.0, ex, ey, ez, u, v, w);
    phi = EdgeAngle(sx, sy, sz, u, v, w);
    // The incident direction is reversed, so both angles are taken of directions leaving the edge.
    phi1 = EdgeAngle(-stx, -sty, -stz, u, v, w);
}

void CornerDiff_in(const double& Sinbeta0, const double& phi1, const double& phi, const double& s11,
                   const double& X, const double& Y, const double& Z, const double& s1x, const double& s1y,
                   const double& s1z, const double& Ax, const double& Ay, const double& Az, const double& Bx,
                   const double& By, const double& Bz, const double& ex, const double& ey, const double& ez,
                   double& Dr, dComplex& Fm, dComplex& Fp, dComplex& DAs, dComplex& DAh, dComplex& DBs,
                   dComplex& DBh) {
    const double k = EMSetup::Config.Beta;
    // Dr is CornerCommon's sqrt(s1n/s11) form with s1n = 1, since a plane wave makes s'/(s + s')
    // tend to 1.
    Dr = 1.0 / (FOUR_PI_ONE_ULP_LOW * k * Sinbeta0 * std::sqrt(s11));
    const double sc = 2.0 * k * s11 * Sinbeta0 * Sinbeta0;
    double c = std::cos(0.5 * (phi - phi1));
    const double kLam = sc * SQR(c);
    // Dividing by cos((phi -+ phi1)/2) needs phi off the shadow boundaries phi = pi -+ phi1; no
    // face taper kLa is formed here.
    Fm = UTDTransFunc(kLam) * (1.0 / c);
    c = std::cos(0.5 * (phi + phi1));
    const double kLap = sc * SQR(c);
    Fp = UTDTransFunc(kLap) * (1.0 / c);
    CornerTermIn(k, 1.0, Dr, Fm, Fp, kLam, kLap, X, Y, Z, s1x, s1y, s1z, Ax, Ay, Az, ex, ey, ez, DAs, DAh);
    CornerTermIn(k, -1.0, Dr, Fm, Fp, kLam, kLap, X, Y, Z, s1x, s1y, s1z, Bx, By, Bz, ex, ey, ez, DBs, DBh);
}

void EdgeDiff_in(const double& Dr, const dComplex& Fm, const dComplex& Fp, const double& s, dComplex& Ds,
                 dComplex& Dh) {
    const double k = EMSetup::Config.Beta;
    // Dh first holds the common factor, so Ds must be formed before Dh is overwritten with the
    // hard coefficient.
    Dh = Cexpj(-QUARTER_PI - k * s) * (std::sqrt(k) * SQRT_TWO_PI * Dr);
    Ds = (Fm - Fp) * Dh;
    Dh = (Fm + Fp) * Dh;
}

void DiffField_in(const dComplex& Eix, const dComplex& Eiy, const dComplex& Eiz, const dComplex& Ds,
                  const dComplex& Dh, const double& beta01x, const double& beta01y, const double& beta01z,
                  const double& phi1x, const double& phi1y, const double& phi1z, const double& beta0x,
                  const double& beta0y, const double& beta0z, const double& phix, const double& phiy,
                  const double& phiz, dComplex& Edx, dComplex& Edy, dComplex& Edz) {
    DiffField(Eix, Eiy, Eiz, Ds, Dh, beta01x, beta01y, beta01z, phi1x, phi1y, phi1z, beta0x, beta0y, beta0z,
              phix, phiy, phiz, Edx, Edy, Edz);
}
