#include "solver/GroundLoss.h"

#include <cmath>

#include "EMMath64/PiConstants.h"
#include "records/Configuration.h"

namespace {

constexpr double kPi2 = 9.869604401089358;
constexpr double kZ0 = 376.730313462;  // wave impedance of free space (ohm)
// Loss of an element above the ground: 1/(4 pi) (beta Dz)^2 times the annulus factor.
constexpr double kElementLoss = 0.07957747154594767;
// Loss of a grounded end: 1/(2 pi) ln(pi / (beta a)).
constexpr double kGroundedLoss = 0.1591549430918953;
// Inductive surface impedance of a screen of radials spaced x apart, per hertz
// and metre of spacing, above the ground and at the grounded end (the first is
// the product of the second's two factors 4 pi / 3 and mu0).
constexpr double kScreenAbove = 5.263789013914324e-06;
constexpr double kScreenFactor = 4.188790204786391;
constexpr double kMu0 = 1.256637061435917e-06;
constexpr double kThird = 0.3333333333333333;

// Annulus factor F(x, t, b) = G(x) - G(t), G(y) = y - ln y + (0.5 y^2 - y) / b:
// the loss integral over the ground annulus between the radii whose
// u(r) = 1 / (1 + (r/z)^2) are x (outer) and t (inner), with b = (beta z)^2.
// Evaluated in this order of terms.
double Annulus(double x, double t, double b) {
    return x + std::log(t / x) - t + (x * (0.5 * x - 1.0) + t * (1.0 - 0.5 * t)) / b;
}

// u(r) for an element at height z.
double U(double r, double z) { return 1.0 / (1.0 + (r / z) * (r / z)); }

// Surface impedance of the radial screen alone, radials spaced x apart.
dComplex ScreenImpedance(double x, double a0, double f) {
    return dComplex{0.0, kScreenAbove * f * x * (std::log(x / a0) - kThird)};
}

// Soil and screen in parallel.
dComplex Parallel(const dComplex& Zs, const dComplex& Zr) { return Zs * Zr / (Zs + Zr); }

}  // namespace

dComplex SoilImpedance(const double& beta, const double& sigma, const double& epsr) {
    const dComplex e{epsr, -kZ0 * sigma / beta};
    return kZ0 * cinv(csqrt(e));
}

dComplex BareSoilZgp(const dComplex Zs, const double& beta, const double& z, const double& Dz,
                     const double& a) {
    if (z > 0.0) {
        // The disc reaches out to half a wavelength from the element: u there is
        // (beta z / pi)^2, and b = pi^2 x = (beta z)^2.
        const double x = (beta * z / PI) * (beta * z / PI);
        const double t = 1.0 / (1.0 + (a / z) * (a / z));
        const double bDz = beta * Dz;
        return Zs * (kElementLoss * (bDz * bDz) * Annulus(x, t, kPi2 * x));
    }
    return Zs * (kGroundedLoss * std::log(PI / (beta * a)));
}

dComplex RadialsZgp(const dComplex Zs, const double& beta, const double& z, const double& Dz, const double& a,
                    const double& N, const double& R, const double& a0) {
    // No radials, or radials of no thickness, carry no current: the soil is bare.
    if (!(N > 0.0) || !std::isfinite(N) || !(a0 > 0.0) || !std::isfinite(a0) || std::isnan(R))
        return BareSoilZgp(Zs, beta, z, Dz, a);

    const double f = EMSetup::Config.Frequency;
    double Rc = PI / beta;
    const double R0 = a > R ? a : (R > Rc ? Rc : R);
    const double bDz = beta * Dz;

    if (z > 0.0) {
        // Ground radius at half a wavelength from the element.
        Rc = std::sqrt((PI / beta) * (PI / beta) - z * z);
        if (R0 >= Rc) {
            // The screen covers the whole disc.
            const dComplex Zr = Parallel(Zs, ScreenImpedance(Rc / N, a0, f));
            const double x = (beta * z / PI) * (beta * z / PI);
            const double t = 1.0 / (1.0 + (a / z) * (a / z));
            return Zr * (kElementLoss * (bDz * bDz) * Annulus(x, t, kPi2 * x));
        }
        // Screened inner disc out to R0, bare soil beyond it.
        const dComplex Zr = Parallel(Zs, ScreenImpedance(R0 / N, a0, f));
        const double b = (beta * z) * (beta * z);
        const dComplex screened = Zr * Annulus(U(R0, z), U(a, z), b);
        const dComplex bare = Zs * Annulus(U(Rc, z), U(R0, z), b);
        return (screened + bare) * (kElementLoss * (bDz * bDz));
    }

    // Grounded end: the radial currents converge on the wire's foot.
    const double d = R0 / N;
    const double L = std::log(d / a0);
    const double m = d * kMu0 * f;
    const dComplex Zr{0.0, kScreenFactor * m * (L - kThird)};
    const double t = cnorm(Zs + Zr);
    const double L1 = L - 1.0;
    dComplex W = Zs * (PI * m * (L1 * (L1 + 1.0) + 0.5));
    W.Im += cnorm(Zs) * L1;
    W = W * (m / t);
    return W + Zs * (kGroundedLoss * std::log(PI / (beta * R0)));
}
