#include "solver/Loads.h"

#include <cmath>

#include "EMMath64/Geometry.h"
#include "EMMath64/PiConstants.h"
#include "EMMath64/SpecialFunctions.h"
#include "model/Wire.h"

namespace {

constexpr double kEps0 = 8.85418781762e-12;
constexpr double kMu0 = 1.256637061435917e-06;
// sqrt(2 pi mu0): q = a sqrt(w mu0 / rho) = this * a * sqrt(f / rho).
constexpr double kSkinArgument = 0.002809925892416291;
// sqrt(mu0 / (2 pi)): rho q / (2 pi a^2) = this * sqrt(f rho) / a.
constexpr double kSkinScale = 0.000447213595499958;
// Above this Kelvin argument the ratio takes its asymptotic value (1 - j)/sqrt 2.
constexpr double kKelvinLimit = 1000.0;
constexpr double kInvSqrt2 = 0.7071067811865475;

}  // namespace

// Z = j (rho q / (2 pi a^2)) (ber q + j bei q) / (ber' q + j bei' q), the exact
// solution for a round conductor (Ramo, Whinnery and Van Duzer, skin effect in
// round wires). DC limit rho/(pi a^2); for large q, (1 + j) Rs/(2 pi a) with the
// surface resistance Rs = sqrt(pi f mu0 rho).
dComplex InternalImpedance(const double& freq, const double& Res, const double& radius) {
    if (Res == 0.0) return {0.0, 0.0};
    const double q = kSkinArgument * std::sqrt(freq / Res) * radius;
    const double y = kSkinScale * std::sqrt(freq * Res) / radius;
    dComplex ratio;
    if (q <= kKelvinLimit) {
        ratio = BerBei(q) / DBerBei(q);
    } else {
        ratio = dComplex{kInvSqrt2, -kInvSqrt2};
    }
    return Cj(ratio) * y;
}

// Quasi-static coaxial gap between the conductor (radius a) and the outer
// surface of the coating (b = a + d): the magnetic field I / (2 pi r) of the
// current fills it, a flux mu mu0 I ln(b/a) / (2 pi) per metre.
dComplex CoatedImpedance(const double& freq, const dComplex& Zw, const double& mu, const double& Thickness,
                         const double& InnerRadius) {
    if (Thickness == 0.0) return Zw;
    const double inductance = mu * kMu0 * std::log1p(Thickness / InnerRadius) / TWO_PI;
    return Zw + dComplex{0.0, TWO_PI * freq * inductance};
}

// The line charge q of the conductor sits inside the dielectric: its radial
// field q / (2 pi eps eps0 r) across the gap a..b raises the conductor's
// potential over the coating surface by q ln(b/a) / (2 pi eps eps0).
double CoatingElastance(const double& eps, const double& Thickness, const double& InnerRadius) {
    if (Thickness == 0.0) return 0.0;
    return std::log1p(Thickness / InnerRadius) / (TWO_PI * kEps0 * eps);
}

double RLCloss(const BYTE& Type, const dComplex& I, const double& freq, const double& R, const double& Lx) {
    const double I2 = cnorm(I);
    switch (Type) {
        case INDUCTIVE:
        case CAPACITIVE:
        case IMPEDANCE:
        case RLC_SERIES:
            // One series resistance carries the whole current.
            return I2 * R;
        case RLC_PARALLEL: {
            if (R == 0.0) return 0.0;
            const dComplex Z = StoredLoadImpedance(Type, freq, R, Lx);
            // The voltage I Z lies across the parallel resistance; formed
            // before squaring, as |Z| of a large resistance squared would
            // overflow.
            return cnorm(I * Z) / R;
        }
        case RLC_TRAP: {
            if (R == 0.0) return 0.0;
            float L = 0.0f;
            float C = 0.0f;
            unpackFloats(Lx, L, C);
            const double Ld = static_cast<double>(L);
            const dComplex Z = RLCimpedance(Type, freq, R, Ld, static_cast<double>(C));
            // Share of the current in the resistive-inductive branch: I Z / (R + j w L).
            return I2 * cnorm(Z / dComplex{R, TWO_PI * freq * Ld}) * R;
        }
        default:
            return 0.0;
    }
}
