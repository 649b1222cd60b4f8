#pragma once
// The impedance of a lumped load by kind, the circuit formula that the deck
// reader checks a load's values with and that the solver and the power
// budget use: one formula for all three. Pure functions: no state, no output.
//
// Units: frequency in Hz, R in ohm, L in H, C in F. Complex values are
// phasors with the time factor e^(j w t).
#include "platform/Complex.h"
#include "platform/Types.h"

// Impedance (ohm) of a load or internal impedance of kind Type (a TLoad value)
// at freq. L carries the inductance (INDUCTIVE, RLC kinds), the capacitance
// (CAPACITIVE) or the reactance in ohm (IMPEDANCE); C the capacitance of the
// RLC kinds. An open capacitor (C, or L for CAPACITIVE, exactly 0) gives the
// finite reactance -1e308. RLC_PARALLEL leaves out each element given as 0
// (R = 0 is a lossless LC circuit); with no element left, or lossless at its
// resonance, it is open: the finite reactance 1e308. RLC_TRAP with R and L
// zero is a short circuit (0). PORT and the unnamed kinds give 0.
dComplex RLCimpedance(const BYTE& Type, const double& freq, const double& R, const double& L,
                      const double& C);

// Impedance (ohm) at freq of a load record of kind Type holding R and the
// second value Lx: for the RLC kinds the inductance and the capacitance in
// single precision, packed into Lx, each widened back to double.
dComplex StoredLoadImpedance(const BYTE& Type, const double& freq, const double& R, const double& Lx);

// Whether the record's load is a finite impedance at freq, formed through
// finite values: for a parallel circuit its admittance too (an admittance
// that overflows, from a resistance or a reactance too small, would make
// the impedance a short only by the arithmetic of infinities).
bool StoredLoadFinite(const BYTE& Type, const double& freq, const double& R, const double& Lx);
