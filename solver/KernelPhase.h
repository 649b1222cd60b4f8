#pragma once
// The retarded phase factor e^(j a) of the thin-wire kernels, a = -Beta R.
//
// Every kernel sample needs one cosine and one sine of an argument of modest
// size (a few hundred radians for a model of a few tens of wavelengths), and
// the fill takes millions of them. This is the classic reduction by the
// nearest multiple of pi/2 (pi/2 carried in three parts, so the reduced
// argument keeps full precision) followed by the minimax polynomials of sine
// and cosine on [-pi/4, pi/4]; the quadrant is chosen by selects, not
// branches, so a loop over many arguments is vectorised by the compiler.
// Only IEEE additions and multiplications in a fixed order: a value does not
// depend on whether it was computed alone or in a batch. The error is about
// one unit in the last place of a unit-modulus phasor; beyond kPhaseLimit
// radians (and for infinities and NaN) the library functions take over.
#include <cmath>
#include <cstddef>

#include "platform/Complex.h"

namespace phase {

constexpr double kPhaseLimit = 1.0e5;

// Sine polynomial coefficients: sin r = r + r^3 (S1 + r^2 (S2 + ...)).
constexpr double kS1 = -1.66666666666666324348e-01;
constexpr double kS2 = 8.33333333332248946124e-03;
constexpr double kS3 = -1.98412698298579493134e-04;
constexpr double kS4 = 2.75573137070700676789e-06;
constexpr double kS5 = -2.50507602534068634195e-08;
constexpr double kS6 = 1.58969099521155010221e-10;
// Cosine: cos r = 1 - r^2/2 + r^4 (C1 + r^2 (C2 + ...)).
constexpr double kC1 = 4.16666666666666019037e-02;
constexpr double kC2 = -1.38888888888741095749e-03;
constexpr double kC3 = 2.48015872894767294178e-05;
constexpr double kC4 = -2.75573143513906633035e-07;
constexpr double kC5 = 2.08757232129817482790e-09;
constexpr double kC6 = -1.13596475577881948265e-11;
// 2/pi, and pi/2 as the sum of three parts of 33 significant bits each (so
// that k times a part is exact for |k| < 2^20).
constexpr double kTwoOverPi = 6.36619772367581382433e-01;
constexpr double kHalfPi1 = 1.57079632673412561417e+00;
constexpr double kHalfPi2 = 6.07710050630396597660e-11;
constexpr double kHalfPi3 = 2.02226624871116645580e-21;
// Adding and subtracting 1.5 2^52 rounds a smaller number to an integer.
constexpr double kRound = 6755399441055744.0;

// cos a and sin a for |a| <= kPhaseLimit. This and Of are inlined into every
// kernel sample whatever the compiler's size heuristics say: a call per
// sample slows the entry-by-entry fill by a fifth.
[[gnu::always_inline]] inline void Reduced(double a, double& c, double& s) {
    const double k = (a * kTwoOverPi + kRound) - kRound;
    const double r = ((a - k * kHalfPi1) - k * kHalfPi2) - k * kHalfPi3;
    const double z = r * r;
    const double sr = r + (z * r) * (kS1 + z * (kS2 + z * (kS3 + z * (kS4 + z * (kS5 + z * kS6)))));
    const double hz = 0.5 * z;
    const double w = 1.0 - hz;
    const double cr =
        w + (((1.0 - w) - hz) + z * (z * (kC1 + z * (kC2 + z * (kC3 + z * (kC4 + z * (kC5 + z * kC6)))))));
    // Quadrant: k modulo 4 as q in {-2, -1, 0, 1, 2} (k - 4 round(k / 4)).
    const double q = k - 4.0 * ((k * 0.25 + kRound) - kRound);
    const bool odd = (q == 1.0) | (q == -1.0);
    const bool negSin = (q <= -1.0) | (q >= 2.0);
    const bool negCos = (q == 1.0) | (q == 2.0) | (q == -2.0);
    const double sv = odd ? cr : sr;
    const double cv = odd ? sr : cr;
    s = negSin ? -sv : sv;
    c = negCos ? -cv : cv;
}

// e^(j a).
[[gnu::always_inline]] inline dComplex Of(double a) {
    dComplex e;
    if (std::fabs(a) <= kPhaseLimit) {
        Reduced(a, e.Re, e.Im);
    } else {
        e.Re = std::cos(a);
        e.Im = std::sin(a);
    }
    return e;
}

// c[i] + j s[i] = e^(j a[i]) for i < n, each equal to Of(a[i]); the three
// arrays must not overlap.
void Batch(std::size_t n, const double* __restrict a, double* __restrict c, double* __restrict s);

// r[i] = sqrt(x[i]) for i < n, each the correctly rounded square root as
// std::sqrt gives it (the distances of the same samples); the arrays must not
// overlap.
void SquareRoots(std::size_t n, const double* __restrict x, double* __restrict r);

}  // namespace phase
