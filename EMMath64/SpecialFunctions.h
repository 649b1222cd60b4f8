#pragma once
// Polynomial evaluation, the Kelvin functions of order 0 and the Faddeeva
// function. Pure functions: no state, no error reports.
#include "platform/Complex.h"

// Horner's scheme for sum c[k] x^k, k = 0..n (n >= 0, the array holds n + 1
// coefficients, c[0] the constant term), in four combinations of real and
// complex coefficients and arguments.
double dpolyval(const double* c, const int& n, const double& x);
dComplex Cpolyval(const dComplex* c, const int& n, const dComplex& x);
dComplex CRpolyval(const dComplex* c, const int& n, const double& x);
dComplex RCpolyval(const double* c, const int& n, const dComplex& x);

// ber(|z|) + j bei(|z|): polynomial approximations for |z| <= 8, the
// asymptotic form above (absolute error of order 1e-8 below 8, relative
// error of order 1e-7 above). Overflows for |z| beyond about 1000.
dComplex BerBei(const double& z);
// ber'(|z|) + j bei'(|z|), negated as a whole when z < 0 (the derivative of
// an even function is odd).
dComplex DBerBei(const double& z);

// Faddeeva function w(z) = exp(-z^2) erfc(-j z) by Gautschi's algorithm
// (series with continued fraction inside a rectangle of the first quadrant,
// continued fraction alone outside), carried to the whole plane by
// w(-conj z) = conj w(z) and w(-z) = 2 exp(-z^2) - w(z). In the lower
// half-plane the result grows like exp(-z^2) and overflows for large |z|.
dComplex Wofz(const dComplex& z);
