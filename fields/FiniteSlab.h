#pragma once
// Near electric field over a finite rectangular ground slab: the perfectly
// conducting rectangle Config.SlabLx by Config.SlabLy centred on the z axis in
// the plane z = Config.Zheight.
#include "platform/Complex.h"

class WireList;
class ConnectList;
class GNDConnectList;

// The field (Ex, Ey, Ez) at (X, Y, Z) from the currents Iv (wire nodes, then
// junctions, then ground junctions, in the numbering of the solver's
// unknowns). Each basis function adds the fields that the slab's four edges
// and four corners diffract (uniform theory of diffraction, incident field
// taken from the basis function's own field at the corner or the diffraction
// point) and, when the point is not below the slab's plane, its direct field
// with its image in that plane; every half piece is sampled once at its
// middle. Wires lying in z = 0 add the substrate charge term to Ez unless
// Config.Dielr is 1. Config.Frequency and Config.Beta must hold the frequency
// of Iv. A null list counts as empty. Writes IntegrandEField's statics;
// single-threaded.
void EFieldFiniteSlab(WireList* wirelist, ConnectList* connectlist, GNDConnectList* gndconnectlist,
                      dComplex* Iv, const double& X, const double& Y, const double& Z, dComplex& Ex,
                      dComplex& Ey, dComplex& Ez);
