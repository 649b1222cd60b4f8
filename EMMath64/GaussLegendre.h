#pragma once
// Nodes and weights of the n-point Gauss-Legendre rule on [-1, 1].
#include <vector>

// Fills x with the n nodes in ascending order and w with their weights; the
// rule integrates every polynomial of degree up to 2n - 1 exactly. Both
// vectors are left empty when n is 0.
void GaussLegendre(unsigned n, std::vector<double>& x, std::vector<double>& w);
