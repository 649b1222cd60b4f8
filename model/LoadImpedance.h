#pragma once
// The impedance of a lumped load by kind, the circuit formula that the deck
// reader checks a load's values with and that the solver and the power
// budget use: one formula for all three. Pure functions: no state, no output.
//
// Units: frequency in Hz, R in ohm, L in H, C in F. Complex values are
// phasors with the time factor e^(j w t).
#include "model/Wire.h"
#include "platform/Complex.h"
#include "platform/Types.h"

// Impedance (ohm) of a load or internal impedance of kind Type (a TLoad value)
// at freq. L carries the inductance (INDUCTIVE, RLC kinds), the capacitance
// (CAPACITIVE) or the reactance in ohm (IMPEDANCE); C the capacitance of the
// RLC kinds. An open capacitor (C, or L for CAPACITIVE, exactly 0) gives the
// finite reactance -1e308. RLC_PARALLEL leaves out each element given as 0
// (R = 0 is a lossless LC circuit); with no element left, or with an
// admittance so small (its elements cancelling, as a lossless circuit at its
// resonance) that the impedance lies beyond 1e308, it is open: the finite
// reactance 1e308. So is RLC_TRAP at such an admittance. RLC_TRAP with R and L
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

// A lumped load as its circuit, every value in double precision: the kind,
// R, L (the inductance; the capacitance for CAPACITIVE, the reactance in ohm
// for IMPEDANCE) and C (the capacitance of the RLC kinds).
struct LoadCircuit {
    TLoad kind;
    double R;
    double L;
    double C;
};

// The record of an open circuit: a parallel circuit of no element, whose
// impedance is the finite reactance 1e308 at every frequency.
LoadCircuit OpenCircuit();

// x in single precision, as the RLC kinds hold L and C; beyond the range of
// single precision, infinite of its sign.
float SinglePrecision(double x);

// The circuit a load record holds (L and C of the RLC kinds widened back from
// single precision).
LoadCircuit CircuitOfRecord(const Load& l);

// The second value (Lx) of the record that holds the circuit.
double RecordValue(const LoadCircuit& c);

// Whether the record that holds the circuit gives its load at every frequency
// from lowest to highest (Hz): the values are finite, and its impedance,
// formed from the record as the solver forms it, is a finite number at both
// ends of the band. Whatever the signs of L and C, the reactance w L - 1/(w C)
// of a series circuit and the susceptance w C - 1/(w L) of a parallel one are
// largest over a band at one of its ends, and vanish inside it only at a
// resonance, which the formula holds open: the two ends decide. Single
// precision also drops a value below its range. A capacitance so dropped is
// an open branch, as in the circuit, and a series inductance so dropped has
// no reactance to lose; but a parallel inductance below it is a short across
// the load, which, left out, would cut the wire open.
bool LoadCircuitHeld(const LoadCircuit& c, double lowest, double highest);

// Whether the load has a resistance below zero (of its series resistor, of
// its parallel one, or the real part of a fixed impedance): it then gives
// power instead of taking it, at every frequency. A line end (PORT) has none.
bool ResistanceBelowZero(const Load& l);
