/*
 * Builds the UTD soft and hard coefficients of a slab edge point and of its two corners for a
 * source at finite distance. CornerDiff or CornerDiff_zm form sc and pass it to CornerCommon.
 * CornerCommon computes Dr, Fm, Fp once and hands them to CornerTerm for corner A (sgn +1) and
 * corner B (sgn -1). EdgeDiff or EdgeDiff_zm reuse Dr, Fm, Fp, and DiffField applies any
 * coefficient pair to the incident field. k is read from EMSetup::Config on every call.
 */
#include "fields/UTD.h"

#include <cmath>

#include "EMMath64/Geometry.h"
#include "EMMath64/PiConstants.h"
#include "fields/IntegrandEField.h"
#include "records/Configuration.h"

namespace {

// Nudge of the diffraction angle where the two corner angles coincide and the
// corner coefficient's 1/(cos beta0c - cos betac) would be infinite.
constexpr double CORNER_NUDGE = 1e-8;

// Soft and hard coefficients of one corner C (sgn = +1 for corner A, -1 for
// corner B, whose angles are measured from -e). The corner term is the edge
// term's (Fm, Fp) weighted by |F| of the ratio of the edge's and the corner's
// distance parameters, so that it fades out on the shadow boundaries where
// the edge term takes over.
void CornerTerm(double k, double sgn, double Dr, const dComplex& Fm, const dComplex& Fp, double kLam,
                double kLap, double X0, double Y0, double Z0, double X, double Y, double Z, double Cx,
                double Cy, double Cz, double ex, double ey, double ez, dComplex& DCs, dComplex& DCh) {
    const double ix = Cx - X0, iy = Cy - Y0, iz = Cz - Z0;
    double sc = std::sqrt(ix * ix + iy * iy + iz * iz);
    const double Cbetac = sgn * ((ix * ex + iy * ey + iz * ez) / sc);
    const double betac = std::acos(Cbetac);
    const double dx = X - Cx, dy = Y - Cy, dz = Z - Cz;
    const double sC = std::sqrt(dx * dx + dy * dy + dz * dz);
    double Cbeta0c = sgn * ((dx * ex + dy * ey + dz * ez) / sC);
    double beta0c = std::acos(Cbeta0c);
    // Here the diffraction angle is nudged: for cosines of 0.5, Cbeta0c becomes about 0.5 -
    // 8.7e-9, so the denominator below is about -8.7e-9 instead of 0.
    if (Cbeta0c == Cbetac) {
        beta0c = beta0c + CORNER_NUDGE;
        Cbeta0c = std::cos(beta0c);
    }
    // sc becomes s'/(s' + sC), so 2 k sc sC is 2 k L with L = s' sC/(s' + sC). For example, s' = 3
    // and sC = 6 give sc = 1/3 and L = 2.
    sc = sc / (sc + sC);
    double kLca = 2.0 * k * sc * sC * SQR(std::cos(0.5 * (PI + beta0c - betac)));
    dComplex D = C_j(Cexpj(-k * sC)) * UTDTransFunc(kLca);
    // With sc = s'/(s' + sC), sqrt(sC/sc)/sC equals sqrt((s' + sC)/(s' sC)); s' = 3 and sC = 6
    // give sqrt(0.5). Both distances must be nonzero.
    D = D * (Dr * std::sqrt(std::sin(betac) * std::sin(beta0c) * sC / sc) / ((Cbeta0c - Cbetac) * sC));
    // Scaled by 2 pi only for the ratios kLam/kLca and kLap/kLca, after D has used the unscaled
    // value.
    kLca = kLca * TWO_PI;
    const dComplex Cm = Fm * cabs(UTDTransFunc(kLam / kLca));
    const dComplex Cp = Fp * cabs(UTDTransFunc(kLap / kLca));
    DCs = D * (Cm - Cp);
    DCh = D * (Cm + Cp);
}

// Everything of CornerDiff but kLa; sc = 2 k s11 s1n sin^2 beta0.
void CornerCommon(const double& Sinbeta0, const double& phi1, const double& phi, const double& s1n,
                  const double& s11, const double& X0, const double& Y0, const double& Z0, const double& X,
                  const double& Y, const double& Z, const double& Ax, const double& Ay, const double& Az,
                  const double& Bx, const double& By, const double& Bz, const double& ex, const double& ey,
                  const double& ez, double sc, double& Dr, dComplex& Fm, dComplex& Fp, dComplex& DAs,
                  dComplex& DAh, dComplex& DBs, dComplex& DBh) {
    const double k = EMSetup::Config.Beta;
    // Dr = sqrt(s'/(s (s + s'))) / (4 pi k sin beta0), because s1n/s11 = s'/((s + s') s); the
    // edge's spreading sits inside every coefficient.
    Dr = std::sqrt(s1n / s11) / (FOUR_PI_ONE_ULP_LOW * k * Sinbeta0);
    // Fm and Fp divide by cos((phi -+ phi1)/2), which is 0 on the shadow boundaries phi = pi -+
    // phi1. kLam and kLap are kept for CornerTerm's ratios.
    double c = std::cos(0.5 * (phi - phi1));
    const double kLam = sc * c * c;
    Fm = UTDTransFunc(kLam) * (1.0 / c);
    c = std::cos(0.5 * (phi + phi1));
    const double kLap = sc * c * c;
    Fp = UTDTransFunc(kLap) * (1.0 / c);
    CornerTerm(k, 1.0, Dr, Fm, Fp, kLam, kLap, X0, Y0, Z0, X, Y, Z, Ax, Ay, Az, ex, ey, ez, DAs, DAh);
    CornerTerm(k, -1.0, Dr, Fm, Fp, kLam, kLap, X0, Y0, Z0, X, Y, Z, Bx, By, Bz, ex, ey, ez, DBs, DBh);
}

}  // namespace

dComplex UTDTransFunc(const double& x) { return 1.0 - GNDAttFunc(dComplex{0.0, -x}); }

void CornerDiff(const double& Sinbeta0, const double& phi1, const double& phi, const double& s1n,
                const double& s11, const double& X0, const double& Y0, const double& Z0, const double& X,
                const double& Y, const double& Z, const double& Ax, const double& Ay, const double& Az,
                const double& Bx, const double& By, const double& Bz, const double& ex, const double& ey,
                const double& ez, double& Dr, dComplex& Fm, dComplex& Fp, double& kLa, dComplex& DAs,
                dComplex& DAh, dComplex& DBs, dComplex& DBh) {
    const double k = EMSetup::Config.Beta;
    // With s1n = s'/(s + s'), kL2 is 2 k s s'/(s + s'); for example, s' = 3 and s = 6 give 4k.
    const double kL2 = 2.0 * k * s11 * s1n;  // 2 k L
    const double sc = kL2 * Sinbeta0 * Sinbeta0;
    CornerCommon(Sinbeta0, phi1, phi, s1n, s11, X0, Y0, Z0, X, Y, Z, Ax, Ay, Az, Bx, By, Bz, ex, ey, ez, sc,
                 Dr, Fm, Fp, DAs, DAh, DBs, DBh);
    // The edge term fades as the diffracted ray turns towards the slab face.
    const double c = std::cos(0.5 * (PI - phi));
    // c equals sin(phi/2). phi = 0 gives kLa = 0 and |F(0)| = 0, so EdgeDiff returns zero
    // coefficients; phi = pi gives kLa = kL2.
    kLa = kL2 * SQR(c);
}

void CornerDiff_zm(const double& Sinbeta0, const double& phi1, const double& phi, const double& s1n,
                   const double& s11, const double& X0, const double& Y0, const double& Z0, const double& X,
                   const double& Y, const double& Z, const double& Ax, const double& Ay, const double& Az,
                   const double& Bx, const double& By, const double& Bz, const double& ex, const double& ey,
                   const double& ez, double& Dr, dComplex& Fm, dComplex& Fp, dComplex& DAs, dComplex& DAh,
                   dComplex& DBs, dComplex& DBh) {
    // The same sc as CornerDiff; only kLa is left out, since EdgeDiff_zm takes no taper.
    const double sc = 2.0 * EMSetup::Config.Beta * s11 * s1n * Sinbeta0 * Sinbeta0;
    CornerCommon(Sinbeta0, phi1, phi, s1n, s11, X0, Y0, Z0, X, Y, Z, Ax, Ay, Az, Bx, By, Bz, ex, ey, ez, sc,
                 Dr, Fm, Fp, DAs, DAh, DBs, DBh);
}

void EdgeDiff(const double& Dr, const dComplex& Fm, const dComplex& Fp, const double& kLa, const double& s,
              dComplex& Ds, dComplex& Dh) {
    const double k = EMSetup::Config.Beta;
    // Dh first holds the common factor, taper included, so Ds is formed from it before Dh is
    // overwritten.
    Dh = Cexpj(-(k * s + QUARTER_PI)) * (std::sqrt(k) * SQRT_TWO_PI * Dr) * cabs(UTDTransFunc(kLa));
    Ds = (Fm - Fp) * Dh;
    Dh = (Fm + Fp) * Dh;
}

void EdgeDiff_zm(const double& Dr, const dComplex& Fm, const dComplex& Fp, const double& s, dComplex& Ds,
                 dComplex& Dh) {
    const double k = EMSetup::Config.Beta;
    Dh = Cexpj(-(k * s + QUARTER_PI)) * (std::sqrt(k) * SQRT_TWO_PI * Dr);
    Ds = (Fm - Fp) * Dh;
    Dh = (Fm + Fp) * Dh;
}

void DiffField(const dComplex& Eix, const dComplex& Eiy, const dComplex& Eiz, const dComplex& Ds,
               const dComplex& Dh, const double& beta01x, const double& beta01y, const double& beta01z,
               const double& phi1x, const double& phi1y, const double& phi1z, const double& beta0x,
               const double& beta0y, const double& beta0z, const double& phix, const double& phiy,
               const double& phiz, dComplex& Edx, dComplex& Edy, dComplex& Edz) {
    // The incident field is projected on the real unit vectors beta0' and phi' by plain products
    // with no conjugation, then carried along beta0 and phi.
    const dComplex Ebeta0 = Ds * (Eix * beta01x + Eiy * beta01y + Eiz * beta01z);
    const dComplex Ephi = Dh * (Eix * phi1x + Eiy * phi1y + Eiz * phi1z);
    Edx = Ebeta0 * beta0x + Ephi * phix;
    Edy = Ebeta0 * beta0y + Ephi * phiy;
    Edz = Ebeta0 * beta0z + Ephi * phiz;
}
