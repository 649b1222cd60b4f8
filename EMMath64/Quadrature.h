#pragma once
// One-dimensional integration rules that call back an integrand through a
// plain function pointer, and the two-dimensional trapezoidal rule over the
// observation sphere. No rule keeps state between calls; each integrand is
// called once per sample, in the order documented for its rule, so an
// integrand with side effects sees a fixed sequence of abscissae.
// When a > b every rule yields the negated integral (all steps are signed).
#include "platform/Complex.h"
#include "platform/Types.h"

// A complex function of one real argument (the solver's and the field
// computations' integrands are static member functions of this shape).
using ComplexIntegrand = dComplex (*)(double);
// A function of one real argument that writes two complex values at once.
using TwoValueIntegrand = void (*)(double, dComplex&, dComplex&);
// A real function of one real argument.
using RealIntegrand = double (*)(double);

// Deepest bisection level allowed to refine further; level LEVMAX + 1 sums its
// samples without a test.
constexpr BYTE LEVMAX = 10;

// Adaptive rule: the closed 9-point Newton-Cotes value of [a, b] is accepted
// when it differs from Boole's rule on its even samples by at most tol times
// its modulus; otherwise the panel is bisected (EMQuad_Recur), the tolerance
// halving at each level. At most 16385 integrand calls; when the deepest
// level is reached the last sum is returned without any report.
dComplex EMQuad(ComplexIntegrand func, double a, double b, const double& tol);

// EMQuad with its nine first samples taken by the caller: y0[i] = func(x_i)
// at the abscissae that EMQuadAbscissae gives; func is called only where the
// panel is refined. Bit for bit EMQuad when the samples are func's values.
void EMQuadAbscissae(double a, double b, double x[9]);
dComplex EMQuadFrom(ComplexIntegrand func, double a, double b, const double& tol, const dComplex* y0);

// One bisection level of EMQuad. x0 and y0 are the parent's nine abscissae and
// values over [a, b], Q0 the parent's 9-point estimate of [a, b]; w is the
// 9-point weight table (scaled by 4 so that the factor is step/14175).
dComplex EMQuad_Recur(ComplexIntegrand func, double a, double b, const double& tol, const BYTE& lev,
                      const double* w, const double* x0, const dComplex* y0, const dComplex& Q0);

// EMQuad on real values with a fixed relative tolerance of 1e-6.
double dEMQuad(RealIntegrand func, double a, double b);
double dEMQuad_Recur(RealIntegrand func, double a, double b, const double& tol, const BYTE& lev,
                     const double* w, const double* x0, const double* y0, const double& Q0);

// 3-point Gauss-Legendre; samples at the middle, then above, then below it.
dComplex TestQuad(ComplexIntegrand func, double a, double b);
// 2-point Gauss-Legendre; the upper sample first.
dComplex GaussQuad2(ComplexIntegrand func, double a, double b);
// GaussQuad2 from its two samples taken by the caller, y[0] at x[0] (the
// upper) and y[1] at x[1], as Gauss2Abscissae gives them.
void Gauss2Abscissae(double a, double b, double x[2]);
dComplex GaussQuad2From(double a, double b, const dComplex* y);
// Its node on [-1, 1]: 1/sqrt(3) rounded to 15 digits. Code that takes the
// rule's samples itself (the solver's batched rows) must use this value.
constexpr double Gauss2Node = 0.577350269189626;
// Midpoint rule; one sample.
dComplex GaussQuad1(ComplexIntegrand func, double a, double b);
// Simpson's rule on [a, b] (samples a, middle, b).
dComplex SimpQuad(ComplexIntegrand func, double a, double b);
// Boole's rule on [a, b] (five equally spaced samples).
dComplex NewtonQuad5(ComplexIntegrand func, double a, double b);
// 10-point Gauss-Legendre with ten-digit nodes and single-precision weights
// (about seven significant digits); per node the sample above the middle first.
dComplex GaussQuad10(ComplexIntegrand func, double a, double b);

// Two integrals from one two-value integrand; Q1 and Q2 are overwritten.
// FastQuad: composite Simpson on four steps with the integrand taken as zero
// at both ends (never sampled at a or b).
void FastQuad(TwoValueIntegrand func, double a, double b, dComplex& Q1, dComplex& Q2);
// Simpson's rule with the integrand taken as zero at b (never sampled there).
void FastQuadStart(TwoValueIntegrand func, double a, double b, dComplex& Q1, dComplex& Q2);
// Simpson's rule with the integrand taken as zero at a (never sampled there).
void FastQuadEnd(TwoValueIntegrand func, double a, double b, dComplex& Q1, dComplex& Q2);

// Integral of (|Ephi|^2 + |Etheta|^2) sin(theta) over the observation grid by
// the trapezoidal rule in both directions (edge rows and columns weighted 0.5).
// The matrices are indexed [phi][theta] from 0; theta_j = ThetaStart + j ThetaStep.
// A single row or column counts at full weight (0.5 + 0.5). An empty grid
// (Nphi or Ntheta equal to 0) has no power: the result is 0 and no element is read.
double QuadFarField(dComplex** Ephi, dComplex** Etheta, const WORD& Nphi, const WORD& Ntheta,
                    const double& PhiStep, const double& ThetaStart, const double& ThetaStep);
// The same rule on a real matrix PM (taken as it is, not squared).
double QuadPoynting(double** PM, const WORD& Nphi, const WORD& Ntheta, const double& PhiStep,
                    const double& ThetaStart, const double& ThetaStep);
