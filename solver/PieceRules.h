#pragma once
// The rules that take a piece integral to its converged value.
//
// Near a straight piece the retarded kernel e^(j beta R)/R is integrated in
// closed form: along the line R^2 = A u^2 + rho^2 (u the parameter counted
// from the foot of the perpendicular, rho the distance from the line with the
// test radius added), and e^(j beta R)/R = sum (j beta)^n R^(n-1) / n!, whose
// every term integrates exactly (one logarithm for 1/R, polynomials and a
// two-term recurrence for the powers of R). The series serves where beta R
// stays within a few radians; the parts of a long piece beyond that take
// Gauss panels sized to their distance and the wavelength. Two moments, the
// integral of the kernel and of (s - centre) times it, serve every ramp and
// charge term at one position.
//
// Elsewhere a Gauss-Legendre rule is sized to the piece: its order follows
// from the piece's half length against its distance (the analytic kernel's
// nearest singularity bounds the rule's error) and against the wavelength
// (the phase turns along the piece). Curved pieces and the lossy image near
// the observation point take panels graded towards the point, each checked
// against a rule of higher order.
//
// Internal to the solver: included by the piece integrals.
#include "EMMath64/Quadrature.h"
#include "platform/Complex.h"
#include "solver/Calculation.h"

namespace piece {

// Integrals over the parameter s in [s0, s1] of the straight piece O + s K,
// seen from the point P (with its test radius): M0 of e^(j beta R)/R and M1 of
// (s - sc) e^(j beta R)/R, sc the middle of the piece.
struct LineMoments {
    dComplex M0;
    dComplex M1;
    double sc;
    // False when these rules do not serve: the piece lies more than a few
    // radians of phase from the point's line or is many wavelengths long (the
    // near rules of a curved piece take it then).
    bool valid = true;
};

LineMoments StraightMoments(const KernelPoint& P, double Ox, double Oy, double Oz, double Kx, double Ky,
                            double Kz, double s0, double s1, double beta);

// The integral of ((C1 s + C2) dot + C3) e^(j beta R)/R over the piece from
// its moments: the ramp C1 s + C2 times the product of the test vector with
// the tangent, plus the charge term C3.
inline dComplex RampFromMoments(const LineMoments& m, double C1, double C2, double C3, double dot) {
    return m.M0 * ((C1 * m.sc + C2) * dot + C3) + m.M1 * (C1 * dot);
}

// The moments of a straight piece [s0, s1] far from the point by its n-point
// Gauss rule, from the samples at the rule's abscissae s[i] (as GaussRule or
// GaussQuad2 take them): the distances Ra[i] and the phase factors
// re[i] + j im[i]. Every caller forms a far piece's moments here, so that a
// piece gives the same moments, bit for bit, whichever routine samples it.
LineMoments GaussMoments(int n, double s0, double s1, const double* s, const double* Ra, const double* re,
                         const double* im);
// The same moments from the samples' products, formed by the caller as
// GaussMoments forms them: with g = w[i] / Ra[i] (w the rule's weight, 1 for
// two points) and u = s[i] - sc, g0 = g e[i] and g1 = u g e[i] (real and
// imaginary parts apart); sc and xr the middle and the half length of the
// piece's parameter interval. The sums run as in GaussMoments: bit for bit
// its moments.
LineMoments MomentsFromProducts(int n, double sc, double xr, const double* g0r, const double* g0i,
                                const double* g1r, const double* g1i);

// Integral of 1/sqrt(A u^2 + rho2) over [u0, u1] (rho2 > 0), without
// cancellation on either side of the foot.
double StaticLineIntegral(double A, double rho2, double u0, double u1);

// Gauss-Legendre order of a far piece of squared half length half2 whose
// centre lies at squared distance centre2, at wavenumber Beta (1/m): 0 when
// no rule of at most kMaxFarOrder points reaches the far tolerance (the piece
// is then integrated as a near one).
constexpr int kMaxFarOrder = 10;
int FarOrder(double centre2, double half2, double Beta);

// The n-point Gauss-Legendre rule over [a, b] (n = 2: GaussQuad2, bit for bit).
dComplex GaussRule(ComplexIntegrand func, double a, double b, int n);
// The abscissae s[0 .. n - 1] of the n-point rule over [s0, s1], as
// GaussRule takes them (n = 2: as GaussQuad2 does).
void RuleAbscissae(double s0, double s1, int n, double* s);
// The same rule from its samples y[i] at the abscissae RuleAbscissae gives,
// taken by the caller (bit for bit GaussRule when they are func's values).
dComplex GaussRuleFrom(double a, double b, int n, const dComplex* y);
// The weights of the n-point rule, in the order of its abscissae.
const double* GaussWeights(int n);

// Where the source curve is seen from: directly, mirrored in a perfect plane
// at height Zhx2 / 2, or mirrored in the plane z = 0 of a lossy ground.
enum class Mirror { NONE, PERFECT, LOSSY };

// Integral of func (statics loaded) over the source wire's parameter [s0,
// s1] by panels graded towards the point P: a panel is split until it is
// short against its distance from P (or from P's image), and accepted when
// its sized Gauss rule agrees with one of higher order.
dComplex GradedIntegral(ComplexIntegrand func, const Wire* w, double s0, double s1, const KernelPoint& P,
                        Mirror mirror, double Zhx2, double Beta);

}  // namespace piece
