#include "model/LoadImpedance.h"

#include <cfloat>
#include <cmath>
#include <initializer_list>
#include <limits>

#include "EMMath64/Geometry.h"
#include "EMMath64/PiConstants.h"
#include "model/Wire.h"

namespace {

// Reactance standing for an open circuit (a missing capacitor): large but finite,
// so that it can be added to a matrix entry and still be divided by.
constexpr double kOpen = 1e308;

// Admittance (S) of R, L and C in parallel at the angular frequency w: an
// element given as 0 is left out (R = 0 leaves an LC trap, L = 0 or C = 0 a
// circuit without that branch).
dComplex ParallelAdmittance(double w, double R, double L, double C) {
    return {R != 0.0 ? 1.0 / R : 0.0, (C != 0.0 ? w * C : 0.0) - (L != 0.0 ? 1.0 / (w * L) : 0.0)};
}

// The impedance 1 / Y of a parallel circuit; open where Y vanishes or is so
// small that 1 / Y would lie beyond the open reactance.
dComplex ParallelImpedance(const dComplex& Y) {
    if (!(cabs(Y) >= 1.0 / kOpen)) return {0.0, kOpen};
    return 1.0 / Y;
}

}  // namespace

dComplex RLCimpedance(const BYTE& Type, const double& freq, const double& R, const double& L,
                      const double& C) {
    const double w = TWO_PI * freq;
    switch (Type) {
        case INDUCTIVE:
            return {R, w * L};
        case CAPACITIVE:
            // L carries the capacitance.
            if (L == 0.0) return {R, -kOpen};
            return {R, -1.0 / (w * L)};
        case IMPEDANCE:
            // L carries the reactance in ohm.
            return {R, L};
        case RLC_SERIES:
            if (C == 0.0) return {R, -kOpen};
            return {R, w * L - 1.0 / (w * C)};
        case RLC_PARALLEL: {
            // No element at all, or elements whose admittances cancel, is
            // an open circuit.
            return ParallelImpedance(ParallelAdmittance(w, R, L, C));
        }
        case RLC_TRAP: {
            if (R == 0.0 && L == 0.0) return {0.0, 0.0};
            // A lossless trap at its resonance is an open circuit.
            return ParallelImpedance(1.0 / dComplex{R, w * L} + dComplex{0.0, w * C});
        }
        default:
            // PORT stands for a line end, not an impedance; 6 to 10 name no kind.
            return {0.0, 0.0};
    }
}

dComplex StoredLoadImpedance(const BYTE& Type, const double& freq, const double& R, const double& Lx) {
    if (Type != RLC_SERIES && Type != RLC_PARALLEL && Type != RLC_TRAP)
        return RLCimpedance(Type, freq, R, Lx, 0.0);
    float L = 0.0f;
    float C = 0.0f;
    unpackFloats(Lx, L, C);
    return RLCimpedance(Type, freq, R, static_cast<double>(L), static_cast<double>(C));
}

bool StoredLoadFinite(const BYTE& Type, const double& freq, const double& R, const double& Lx) {
    if (Type == RLC_PARALLEL) {
        float L = 0.0f;
        float C = 0.0f;
        unpackFloats(Lx, L, C);
        if (!cfinite(ParallelAdmittance(TWO_PI * freq, R, static_cast<double>(L), static_cast<double>(C))))
            return false;
    }
    return cfinite(StoredLoadImpedance(Type, freq, R, Lx));
}

LoadCircuit OpenCircuit() { return {RLC_PARALLEL, 0.0, 0.0, 0.0}; }

float SinglePrecision(double x) {
    if (x > FLT_MAX) return std::numeric_limits<float>::infinity();
    if (x < -FLT_MAX) return -std::numeric_limits<float>::infinity();
    return static_cast<float>(x);
}

LoadCircuit CircuitOfRecord(const Load& l) {
    if (l.tload != RLC_SERIES && l.tload != RLC_PARALLEL && l.tload != RLC_TRAP)
        return {l.tload, l.R, l.Lx, 0.0};
    float L = 0.0f;
    float C = 0.0f;
    unpackFloats(l.Lx, L, C);
    return {l.tload, l.R, static_cast<double>(L), static_cast<double>(C)};
}

double RecordValue(const LoadCircuit& c) {
    if (c.kind != RLC_SERIES && c.kind != RLC_PARALLEL && c.kind != RLC_TRAP) return c.L;
    return packFloats(SinglePrecision(c.L), SinglePrecision(c.C));
}

bool LoadCircuitHeld(const LoadCircuit& c, double lowest, double highest) {
    if (!std::isfinite(c.R) || !std::isfinite(c.L) || !std::isfinite(c.C)) return false;
    if (c.kind == RLC_PARALLEL && c.L != 0.0 && SinglePrecision(c.L) == 0.0f) return false;
    const double Lx = RecordValue(c);
    for (const double f : {lowest, highest})
        if (!StoredLoadFinite(static_cast<BYTE>(c.kind), f, c.R, Lx)) return false;
    return true;
}

bool ResistanceBelowZero(const Load& l) { return l.tload != PORT && l.R < 0.0; }
