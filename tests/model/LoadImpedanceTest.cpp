// The lumped load's circuit formula against circuit theory, its open and
// short conventions, and whether the record's load meets an infinity on the
// way. The record's single-precision L and C are tested where they act, on
// a wire: a load that stands for a short leaves the currents of the wire
// without it, an open one carries no current (tests/engine/LoadLimitsRunTest).
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <complex>

#include "EMMath64/Geometry.h"
#include "model/LoadImpedance.h"
#include "model/Wire.h"

namespace {

using cplx = std::complex<double>;
constexpr double kPi = 3.141592653589793;

void ExpectNear(const dComplex& got, const cplx& want, double rel) {
    EXPECT_NEAR(got.Re, want.real(), rel * std::abs(want)) << "imag " << got.Im << " want " << want;
    EXPECT_NEAR(got.Im, want.imag(), rel * std::abs(want)) << "real " << got.Re << " want " << want;
}

struct RlcCase {
    TLoad kind;
    double R, L, C;
};

// Each kind against the impedance of its circuit built from its elements.
TEST(RLCimpedance, MatchesItsCircuit) {
    const double f = 7.1e6;
    const double w = 2 * kPi * f;
    const RlcCase cases[] = {
        {INDUCTIVE, 3.0, 2e-6, 0.0},      {CAPACITIVE, 1.5, 47e-12, 0.0},     {IMPEDANCE, 12.0, -35.0, 0.0},
        {RLC_SERIES, 5.0, 1e-6, 100e-12}, {RLC_PARALLEL, 1e3, 1e-6, 100e-12}, {RLC_TRAP, 2.0, 1e-6, 100e-12},
    };
    for (const RlcCase& c : cases) {
        const cplx jw(0.0, w);
        cplx want;
        switch (c.kind) {
            case INDUCTIVE:
                want = c.R + jw * c.L;
                break;
            case CAPACITIVE:
                want = c.R + 1.0 / (jw * c.L);
                break;
            case IMPEDANCE:
                want = cplx(c.R, c.L);
                break;
            case RLC_SERIES:
                want = c.R + jw * c.L + 1.0 / (jw * c.C);
                break;
            case RLC_PARALLEL:
                want = 1.0 / (1.0 / c.R + 1.0 / (jw * c.L) + jw * c.C);
                break;
            case RLC_TRAP:
                want = 1.0 / (1.0 / (c.R + jw * c.L) + jw * c.C);
                break;
            default:
                break;
        }
        SCOPED_TRACE(c.kind);
        ExpectNear(RLCimpedance(static_cast<BYTE>(c.kind), f, c.R, c.L, c.C), want, 1e-12);
    }
}

TEST(RLCimpedance, OpenAndShortConventions) {
    const double f = 1e6;
    // A missing capacitor is an open circuit: a finite, huge negative reactance.
    EXPECT_EQ(RLCimpedance(CAPACITIVE, f, 4.0, 0.0, 0.0), (dComplex{4.0, -1e308}));
    EXPECT_EQ(RLCimpedance(RLC_SERIES, f, 4.0, 1e-6, 0.0), (dComplex{4.0, -1e308}));
    // A parallel circuit leaves out an element given as 0: without R a
    // lossless LC circuit, without L or C the other two elements.
    const double w = 2 * kPi * f;
    const cplx j(0.0, 1.0);
    const cplx lc = 1.0 / (j * w * 1e-12 + 1.0 / (j * w * 1e-6));
    ExpectNear(RLCimpedance(RLC_PARALLEL, f, 0.0, 1e-6, 1e-12), lc, 1e-12);
    ExpectNear(RLCimpedance(RLC_PARALLEL, f, 50.0, 0.0, 1e-12), 1.0 / (1.0 / 50.0 + j * w * 1e-12), 1e-12);
    ExpectNear(RLCimpedance(RLC_PARALLEL, f, 50.0, 1e-6, 0.0), 1.0 / (1.0 / 50.0 + 1.0 / (j * w * 1e-6)),
               1e-12);
    ExpectNear(RLCimpedance(RLC_PARALLEL, f, 50.0, 0.0, 0.0), cplx(50.0, 0.0), 1e-15);
    // No element at all, or a lossless circuit exactly at resonance, is open.
    EXPECT_EQ(RLCimpedance(RLC_PARALLEL, f, 0.0, 0.0, 0.0), (dComplex{0.0, 1e308}));
    const dComplex resonant = RLCimpedance(RLC_PARALLEL, 1.0 / 6.283185307179586, 0.0, 1.0, 1.0);
    EXPECT_TRUE(cfinite(resonant));
    EXPECT_GE(cabs(resonant), 1e300);
    EXPECT_EQ(RLCimpedance(RLC_TRAP, f, 0.0, 0.0, 1e-12), (dComplex{0.0, 0.0}));
    // PORT is not an impedance.
    EXPECT_EQ(RLCimpedance(PORT, f, 7.0, 7.0, 7.0), (dComplex{0.0, 0.0}));
}

TEST(RLCimpedance, LosslessTrapAtResonanceIsOpenNotNaN) {
    // w C = 1/(w L) exactly for w = 1, L = C = 1.
    const double f = 1.0 / 6.283185307179586;
    const dComplex z = RLCimpedance(RLC_TRAP, f, 0.0, 1.0, 1.0);
    EXPECT_TRUE(cfinite(z));
    EXPECT_GE(cabs(z), 1e300);
}

struct FiniteCase {
    TLoad kind;
    double R;
    float L, C;  // the packed pair of the RLC kinds
    double Lx;   // the value of the other kinds
    bool finite;
};

// A parallel circuit whose admittance overflows would reach a short only
// through the arithmetic of infinities; one whose admittance is so small that
// its impedance lies beyond 1e308 is the open circuit; any other kind whose
// impedance overflows has none.
TEST(StoredLoadFinite, NamesEveryInfinityOnTheWay) {
    const float inf = HUGE_VALF;
    const FiniteCase cases[] = {
        {RLC_PARALLEL, 50.0, 1e-6f, 1e-12f, 0.0, true},
        {RLC_PARALLEL, 1e-320, 0.0f, 1e-12f, 0.0, false},  // 1/R overflows
        {RLC_PARALLEL, 1e-300, 1e-9f, 1e-12f, 0.0, true},  // a short, formed finitely
        {RLC_PARALLEL, 50.0, 0.0f, inf, 0.0, false},       // w C overflows
        {RLC_PARALLEL, 0.0, inf, 0.0f, 0.0, true},         // an open branch: open
        {RLC_PARALLEL, DBL_MAX, 0.0f, 0.0f, 0.0, true},    // 1/(1/R) beyond 1e308: open
        {RLC_PARALLEL, 1e308, 0.0f, 0.0f, 0.0, true},
        {RLC_PARALLEL, 0.0, 1e-45f, 0.0f, 0.0, true},  // the least single: a short
        {RLC_SERIES, 0.0, inf, 1e-12f, 0.0, false},    // w L overflows
        {RLC_SERIES, 0.0, 1e-9f, 0.0f, 0.0, true},     // a capacitor lost: open
        {RLC_SERIES, 0.0, 0.0f, inf, 0.0, true},       // a huge capacitor: a short
        {INDUCTIVE, 0.0, 0.0f, 0.0f, 1e303, false},    // w L overflows at 7.1 MHz
        {CAPACITIVE, 0.0, 0.0f, 0.0f, 5e-324, false},  // 1/(w C) overflows
        {IMPEDANCE, DBL_MAX, 0.0f, 0.0f, -DBL_MAX, true},
    };
    const double f = 7.1e6;
    for (const FiniteCase& c : cases) {
        const bool packed = c.kind == RLC_SERIES || c.kind == RLC_PARALLEL;
        const double Lx = packed ? packFloats(c.L, c.C) : c.Lx;
        EXPECT_EQ(StoredLoadFinite(static_cast<BYTE>(c.kind), f, c.R, Lx), c.finite)
            << c.kind << " R " << c.R << " L " << c.L << " C " << c.C << " Lx " << c.Lx;
        // What it calls finite the formula gives as a finite number.
        if (c.finite) {
            EXPECT_TRUE(cfinite(StoredLoadImpedance(static_cast<BYTE>(c.kind), f, c.R, Lx)));
        }
    }
}

}  // namespace
