#pragma once
// Near electric field at one observation point from the solved currents of
// one frequency.
#include "platform/Complex.h"

class WireList;
class ConnectList;
class GNDConnectList;

// The field (Ex, Ey, Ez) in V/m (RMS, like the currents) at (X, Y, Z) in
// metres: the fields of every basis function of the model (wire nodes, then
// junctions, then ground junctions, in the numbering of the solver's
// unknowns), each half of a triangle integrated with the midpoint rule and
// weighted by its current Iv, over a grounded substrate plus the charge term
// of the substrate surface in Ez. Config.Frequency and Config.Beta must hold
// the frequency of Iv in the field medium, and IntegrandEField::ExFuncPtr,
// EyFuncPtr and EzFuncPtr the integrands of the run's ground.
//
// Returns false, with the field zero, when the ground is one whose near field
// this engine does not compute (a finite ground slab or an unknown ground
// kind) or when no integrand was chosen.
bool EFieldValue(WireList* wirelist, ConnectList* connectlist, GNDConnectList* gndconnectlist, dComplex* Iv,
                 const double& X, const double& Y, const double& Z, dComplex& Ex, dComplex& Ey, dComplex& Ez);

// Whether EFieldValue covers the configuration's ground.
bool NearFieldGroundSupported();
