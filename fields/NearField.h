#pragma once
// Near electric field on a grid of points (the deck's XQ 2 run).
#include <string>

class WireList;
class ConnectList;
class GNDConnectList;
class TransLineList;

// For every frequency of the configuration: reads currents record k from
// iFileCurrent, evaluates the near field on the Nx x Ny x Nz grid of the
// configuration about (Xf, Yf, Zf) and appends one C3tensorsRecord to
// iFileEField. The three stored components by grid kind:
//   CARTESIAN   (x, y, z):                 Ex, Ey, Ez
//   CYLINDRICAL (radius, azimuth, z):      E_rho, E_phi, Ez
//   SPHERICAL   (radius, theta, azimuth):  E_r, E_theta, E_phi
// Lengths are metres and angles radians. Closes both handles.
//
// EFieldComputed ends true, except when a currents record is missing or does
// not match the model (its record is still written, with the field of no
// current), or when a field value is not a finite number (a point too far
// out for double precision): the run then stops at that frequency and, when
// nonFinite is given, names the first such value there, as "near-field Ex
// at x 1E+300 m, y 0 m, z 0 m at 299.8 MHz". An unknown grid kind writes no
// record.
void RunEField(int& iFileCurrent, int& iFileEField, WireList* wirelist, ConnectList* connectlist,
               GNDConnectList* gndconnectlist, TransLineList* translinelist,
               std::string* nonFinite = nullptr);

// Points the near-field integrands at those of the configured ground: free
// space, the lossy ground, or the perfect plane (which a grounded substrate
// of infinite extent also takes, its surface charge being added apart).
void SelectEFieldIntegrands();
