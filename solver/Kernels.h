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

// Empties the record and takes into it the samples of FuncMutual at the
// current point at the abscissae s[0 .. n - 1] (n at most 16), the phase
// factors many at once.
void RecordMutual(const double* s, int n);

// FuncMutual at every recorded abscissa for the point and ramp now set in the
// statics, which may differ from those of the record only in the test vector
// (its product with the source tangent formed afresh) and the ramp: y[i] is
// bit for bit FuncMutual(s[i]).
void RecordedMutualValues(dComplex* y);

}  // namespace piece
