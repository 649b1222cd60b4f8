#pragma once
// Uniform theory of diffraction at one straight edge of the finite ground
// slab: the transition function, the soft and hard coefficients of an edge
// point and of the edge's two corners, and the diffracted field of a ray.
//
// The slab edge is a perfectly conducting half-plane (wedge index 2), so each
// coefficient is built from the two terms F(k L a-+) / cos((phi -+ phi') / 2).
// Soft coefficients act on the field components along beta0' (incident) and
// beta0 (diffracted), hard ones on those along phi' and phi; the spreading
// factor and the phase of the diffracted ray are part of every coefficient.
// Angles and unit vectors are those of UTDBases (fields/SlabDiffraction.h).
// k is Config.Beta. Nothing is checked: the caller keeps s > 0, sin(beta0) != 0,
// phi off the shadow boundaries phi = pi -+ phi', and corners away from the
// radiating and the observation point.
#include "platform/Complex.h"

// Transition function F(x) = 2j sqrt(x) e^(jx) Int_sqrt(x)^inf e^(-j t^2) dt,
// formed as 1 - GNDAttFunc(-j x); F(0) = 0 and F(x) -> 1 for large x.
dComplex UTDTransFunc(const double& x);

// Quantities shared by the edge term and the coefficients of the two corners.
// Sinbeta0 = sin(beta0), phi1 = phi', phi = phi (after any move away from the
// shadow boundaries), s1n = s' / (s + s'), s11 = s, with s' and s the lengths of
// the incident and diffracted rays through the edge point; (X0, Y0, Z0) the
// radiating point, (X, Y, Z) the observation point; corner A lies at the end
// of the edge that e points to, corner B at its start.
// Out: Dr, Fm, Fp, kLa for EdgeDiff; (DAs, DAh) and (DBs, DBh) the soft and
// hard coefficients of corners A and B.
void CornerDiff(const double& Sinbeta0, const double& phi1, const double& phi, const double& s1n,
                const double& s11, const double& X0, const double& Y0, const double& Z0, const double& X,
                const double& Y, const double& Z, const double& Ax, const double& Ay, const double& Az,
                const double& Bx, const double& By, const double& Bz, const double& ex, const double& ey,
                const double& ez, double& Dr, dComplex& Fm, dComplex& Fp, double& kLa, dComplex& DAs,
                dComplex& DAh, dComplex& DBs, dComplex& DBh);

// Soft and hard coefficients of the edge point from CornerDiff's outputs and
// the diffracted ray's length s: e^(-j(ks + pi/4)) sqrt(s'/(s(s + s')))
// |F(kLa)| (Fm -+ Fp) / (2 sqrt(2 pi k) sin beta0).
void EdgeDiff(const double& Dr, const dComplex& Fm, const dComplex& Fp, const double& kLa, const double& s,
              dComplex& Ds, dComplex& Dh);

// Diffracted field Ds (Ei . beta0') beta0 + Dh (Ei . phi') phi of the incident
// field Ei at the edge point or corner.
void DiffField(const dComplex& Eix, const dComplex& Eiy, const dComplex& Eiz, const dComplex& Ds,
               const dComplex& Dh, const double& beta01x, const double& beta01y, const double& beta01z,
               const double& phi1x, const double& phi1y, const double& phi1z, const double& beta0x,
               const double& beta0y, const double& beta0z, const double& phix, const double& phiy,
               const double& phiz, dComplex& Edx, dComplex& Edy, dComplex& Edz);

// CornerDiff without the output kLa (every other output identical).
void CornerDiff_zm(const double& Sinbeta0, const double& phi1, const double& phi, const double& s1n,
                   const double& s11, const double& X0, const double& Y0, const double& Z0, const double& X,
                   const double& Y, const double& Z, const double& Ax, const double& Ay, const double& Az,
                   const double& Bx, const double& By, const double& Bz, const double& ex, const double& ey,
                   const double& ez, double& Dr, dComplex& Fm, dComplex& Fp, dComplex& DAs, dComplex& DAh,
                   dComplex& DBs, dComplex& DBh);

// EdgeDiff with the factor |F(kLa)| taken as 1.
void EdgeDiff_zm(const double& Dr, const dComplex& Fm, const dComplex& Fp, const double& s, dComplex& Ds,
                 dComplex& Dh);
