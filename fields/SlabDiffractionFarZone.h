#pragma once
// Slab edge and corner diffraction towards an observation direction at
// infinity, given by its direction cosines s = (sx, sy, sz) (a unit vector,
// used as passed). These are the limits of the near-zone kernels
// (fields/SlabDiffraction.h, fields/UTD.h) as the observation point recedes
// along s, with the common factor e^(-jkr)/r of the observation distance r
// taken out and every phase referred to the origin: e^(-jks) of a path from a
// point Q becomes e^(+jk Q . s). k is Config.Beta.
#include "platform/Complex.h"

// Magnetic field of a diffracted ray at (X, Y, Z) leaving the edge point
// (Xe, Ye, Ze): H = (j / k) (r x Ed) / |r| with r the ray from the edge point;
// the ray is used undivided when k |r| is 0.
void DiffFieldH(const double& Xe, const double& Ye, const double& Ze, const double& X, const double& Y,
                const double& Z, const dComplex& Edx, const dComplex& Edy, const dComplex& Edz, dComplex& Hdx,
                dComplex& Hdy, dComplex& Hdz);

// x of the point on the edge line y = Ye, z = -Config.SlabThickness whose ray
// from the source point makes with the edge the angle of cosine sx; bfound:
// it lies within |x| <= SlabLx/2.
double FindDiffPointXe_ff(const double& X0, const double& Y0, const double& Z0, const double& sx,
                          const double& Ye, bool& bfound);
// The same on the edge line x = Xe with sy, tested against SlabLy/2.
double FindDiffPointYe_ff(const double& X0, const double& Y0, const double& Z0, const double& sy,
                          const double& Xe, bool& bfound);

// UTDBases with the diffracted direction s in place of the observation point;
// Se = Qe . s, the edge point's projection on the direction, replaces the
// diffracted ray's length.
void UTDBases_ff(const double& X0, const double& Y0, const double& Z0, const double& Xe, const double& Ye,
                 const double& Ze, const double& sx, const double& sy, const double& sz, const double& ex,
                 const double& ey, const double& ez, double& beta0, double& phi1, double& phi, double& s1,
                 double& Se, double& beta01x, double& beta01y, double& beta01z, double& phi1x, double& phi1y,
                 double& phi1z, double& beta0x, double& beta0y, double& beta0z, double& phix, double& phiy,
                 double& phiz);

// CornerDiff towards the direction s; s1 is the incident ray's length.
void CornerDiff_ff(const double& Sinbeta0, const double& phi1, const double& phi, const double& s1,
                   const double& X0, const double& Y0, const double& Z0, const double& sx, const double& sy,
                   const double& sz, const double& Ax, const double& Ay, const double& Az, const double& Bx,
                   const double& By, const double& Bz, const double& ex, const double& ey, const double& ez,
                   double& Dr, dComplex& Fm, dComplex& Fp, double& kLa, dComplex& DAs, dComplex& DAh,
                   dComplex& DBs, dComplex& DBh);

// EdgeDiff with the phase e^(j(k Se - pi/4)) referred to the origin.
void EdgeDiff_ff(const double& Dr, const dComplex& Fm, const dComplex& Fp, const double& kLa,
                 const double& Se, dComplex& Ds, dComplex& Dh);

// DiffField, then the components along the theta and phi unit vectors of the
// observation direction (phi-hat has no z component).
void DiffField_ff(const dComplex& Eix, const dComplex& Eiy, const dComplex& Eiz, const dComplex& Ds,
                  const dComplex& Dh, const double& beta01x, const double& beta01y, const double& beta01z,
                  const double& phi1x, const double& phi1y, const double& phi1z, const double& beta0x,
                  const double& beta0y, const double& beta0z, const double& phix, const double& phiy,
                  const double& phiz, const double& Thetax, const double& Thetay, const double& Thetaz,
                  const double& Phix, const double& Phiy, dComplex& Edtheta, dComplex& Edphi);
