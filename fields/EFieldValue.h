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
// unknowns), each half of a triangle integrated with the midpoint rule, or
// with the matrix fill's adaptive rule where it lies within a few piece
// lengths of the point (or of the point's mirror image in a ground plane),
// and weighted by its current Iv; over a lossy ground a ground junction adds
// the charge at its point of contact; over a grounded substrate the charge
// term of the substrate surface is added in Ez. Config.Frequency and Config.Beta must hold
// the frequency of Iv in the field medium, and IntegrandEField::ExFuncPtr,
// EyFuncPtr and EzFuncPtr the integrands of the run's ground.
//
// Over a finite ground slab (a substrate ground with a non-zero SlabType) and
// for a ground kind outside the four known ones, the whole point is handed to
// EFieldFiniteSlab, which reads none of the three integrand pointers.
//
// Returns false, with the field zero, when no integrand was chosen or there
// is no model or no current.
bool EFieldValue(WireList* wirelist, ConnectList* connectlist, GNDConnectList* gndconnectlist, dComplex* Iv,
                 const double& X, const double& Y, const double& Z, dComplex& Ex, dComplex& Ey, dComplex& Ez);

// Whether the configuration's ground is one that EFieldValue integrates with
// the integrands of IntegrandEField (free space, perfect ground, lossy ground,
// substrate of infinite extent), rather than handing it to the finite slab.
bool NearFieldByImages();
