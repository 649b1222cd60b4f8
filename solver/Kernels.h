#pragma once
// Kernel sample sharing (defined with the kernels in Kernels.cpp). The two
// ramps of one piece (the halves of the two nodes beside it) see the same
// distances, phases and reflection coefficients at an observation point. The
// record form of a kernel evaluates it and keeps its samples; the replay form
// gives the kernel for the ramp now set in the statics from those samples (or
// afresh where an abscissa differs). The values are bit for bit those of the
// kernel itself. The record is per thread.
//
// Internal to the solver: included by the piece integrals.
#include "EMMath64/Quadrature.h"

namespace piece {

struct SharedKernel {
    ComplexIntegrand record;
    ComplexIntegrand replay;
};

// The sharing forms of FuncMutual, FuncGNDMutual or FuncRealGNDMutual.
SharedKernel SharingOf(ComplexIntegrand func);

// Empties the record: the next quadrature by a record form keeps its samples.
void StartRecord();

// Rewinds the record: the next quadrature by a replay form reads the kept
// samples from the first.
void StartReplay();

// Replay form of FuncMutual for another observation at the same point (the
// same position and test radius) with its own test vector: the distances and
// phases come from the record of FuncMutual's record form, the product of the
// test vector with the source tangent is formed afresh, as the kernel forms
// it. Bit for bit FuncMutual.
dComplex ReplayMutualOtherVector(double s);

}  // namespace piece
