#include "EMMath64/GaussLegendre.h"

#include <cmath>

#include "EMMath64/PiConstants.h"

namespace {

// P_n(z) by the three-term recurrence, and its derivative from P_n and P_(n-1).
double Legendre(unsigned n, double z, double& derivative) {
    double p1 = 1.0, p2 = 0.0;
    for (unsigned j = 1; j <= n; ++j) {
        const double p3 = p2;
        p2 = p1;
        p1 = ((2.0 * j - 1.0) * z * p2 - (j - 1.0) * p3) / j;
    }
    derivative = n * (z * p1 - p2) / (z * z - 1.0);
    return p1;
}

}  // namespace

void GaussLegendre(unsigned n, std::vector<double>& x, std::vector<double>& w) {
    x.assign(n, 0.0);
    w.assign(n, 0.0);
    // The nodes are the zeros of P_n, symmetric about 0: Newton's method on
    // the larger half from Tricomi's first estimate, P_n and its derivative by
    // the three-term recurrence.
    for (unsigned i = 0; i < (n + 1) / 2; ++i) {
        double z = std::cos(PI * (i + 0.75) / (n + 0.5));
        double dp = 1.0;
        for (int iter = 0; iter < 100; ++iter) {
            const double p = Legendre(n, z, dp);
            const double step = p / dp;
            z -= step;
            if (std::fabs(step) <= 1e-16) break;
        }
        // The derivative at the converged node gives the weight.
        Legendre(n, z, dp);
        const double weight = 2.0 / ((1.0 - z * z) * dp * dp);
        x[i] = -z;
        x[n - 1 - i] = z;
        w[i] = weight;
        w[n - 1 - i] = weight;
    }
    // The middle node of an odd rule is 0 exactly.
    if (n % 2 == 1) x[n / 2] = 0.0;
}
