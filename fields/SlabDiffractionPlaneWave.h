#pragma once
// Slab edge and corner diffraction of an incident plane wave travelling along
// the unit vector s1 = (s1x, s1y, s1z) (used as passed), observed at a field
// point P = (X, Y, Z). These follow the near-zone kernels
// (fields/SlabDiffraction.h, fields/UTD.h) with the source receded to infinity:
// the incident ray is s1 everywhere, the edge ray spreads as 1/sqrt(s) with s
// the distance from the edge point to P, and the edge term carries no face
// taper. At a corner the diffraction cosine is taken along the direction from
// P towards the corner, and an exact tie of the corner angles nudges the
// incidence angle. k is Config.Beta.
#include "platform/Complex.h"

// x of the point on the edge line y = Ye, z = -Config.SlabThickness from which
// the ray to P makes with the edge the angle of cosine s1x; bfound: it lies
// within |x| <= SlabLx/2.
double FindDiffPointXe_in(const double& X, const double& Y, const double& Z, const double& s1x,
                          const double& Ye, bool& bfound);
// The same on the edge line x = Xe with s1y, tested against SlabLy/2.
double FindDiffPointYe_in(const double& X, const double& Y, const double& Z, const double& s1y,
                          const double& Xe, bool& bfound);

// UTDBases with the incident direction s1 in place of the source point; s is
// the diffracted ray's length, and cos beta0 is taken from s1 . e.
void UTDBases_in(const double& X, const double& Y, const double& Z, const double& Xe, const double& Ye,
                 const double& Ze, const double& s1x, const double& s1y, const double& s1z, const double& ex,
                 const double& ey, const double& ez, double& beta0, double& phi1, double& phi, double& s,
                 double& beta01x, double& beta01y, double& beta01z, double& phi1x, double& phi1y,
                 double& phi1z, double& beta0x, double& beta0y, double& beta0z, double& phix, double& phiy,
                 double& phiz);

// Corner coefficients and the edge's Dr, Fm, Fp for a plane wave; s11 is the
// distance from the edge point to P.
void CornerDiff_in(const double& Sinbeta0, const double& phi1, const double& phi, const double& s11,
                   const double& X, const double& Y, const double& Z, const double& s1x, const double& s1y,
                   const double& s1z, const double& Ax, const double& Ay, const double& Az, const double& Bx,
                   const double& By, const double& Bz, const double& ex, const double& ey, const double& ez,
                   double& Dr, dComplex& Fm, dComplex& Fp, dComplex& DAs, dComplex& DAh, dComplex& DBs,
                   dComplex& DBh);

// Edge coefficients e^(-j(ks + pi/4)) (Fm -+ Fp) / (2 sqrt(2 pi k s) sin beta0).
void EdgeDiff_in(const double& Dr, const dComplex& Fm, const dComplex& Fp, const double& s, dComplex& Ds,
                 dComplex& Dh);

// The diffracted field, as DiffField.
void DiffField_in(const dComplex& Eix, const dComplex& Eiy, const dComplex& Eiz, const dComplex& Ds,
                  const dComplex& Dh, const double& beta01x, const double& beta01y, const double& beta01z,
                  const double& phi1x, const double& phi1y, const double& phi1z, const double& beta0x,
                  const double& beta0y, const double& beta0z, const double& phix, const double& phiy,
                  const double& phiz, dComplex& Edx, dComplex& Edy, dComplex& Edz);
