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

// FuncMutual at the abscissae s[0 .. n - 1] for the point and ramp now set
// in the statics, from samples taken elsewhere at the same point: the
// distances Ra, the phase factors (re, im) and the source tangents (tx, ty,
// tz) there, whose product with the test vector is formed here. y[i] is bit
// for bit FuncMutual(s[i]) when the samples are the kernel's own.
void MutualValuesFrom(int n, const double* s, const double* Ra, const double* re, const double* im,
                      const double* tx, const double* ty, const double* tz, dComplex* y);

// MutualValuesFrom for the image in a perfect plane (FuncGNDMutual): the
// tangents are the source's own, their image product formed here.
void ImageValuesFrom(int n, const double* s, const double* Ra, const double* re, const double* im,
                     const double* tx, const double* ty, const double* tz, dComplex* y);

}  // namespace piece
