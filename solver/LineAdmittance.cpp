#include "solver/LineAdmittance.h"

#include <cmath>

#include "EMMath64/Geometry.h"
#include "EMMath64/PiConstants.h"
#include "model/TransLine.h"
#include "platform/Complex.h"
#include "records/Configuration.h"

namespace {

// eps0 mu0: 1/c0^2 in s^2/m^2, the vacuum phase constant being 2 pi f sqrt(this).
constexpr double kEps0Mu0 = 1.1126500560535692e-17;
// ln(10)/10: dB to nepers of a power ratio, the factor of the three-coefficient model.
constexpr double kDbCoefficient = 0.230258509299405;
// ln(10)/20/100: dB per 100 m to nepers per metre.
constexpr double kDbPer100m = 0.00115129254649702;
// Stand-in for a zero velocity factor and for a vanishing sinh(gamma L).
constexpr double kTiny = 1e-16;

// The three-coefficient model: series impedance Zs = R + j w L and shunt
// admittance Ys = G + j w C per metre, with the conductor loss growing as
// sqrt(f) (K1) over a constant part (K0) and the dielectric loss growing as f
// (K2). Sets the propagation constant times length and the characteristic
// admittance.
void ThreeCoefficientLine(const TransLine& t, double Z, double beta, double f, dComplex& gammaL,
                          dComplex& Y0) {
    const double d = SQR(kDbCoefficient * Z);
    const dComplex Zs = csqrt(dComplex{d * SQR(t.K0), 2.0 * d * SQR(t.K1) * f}) + dComplex{0.0, beta * Z};
    const dComplex Ys = dComplex{kDbCoefficient * t.K2 * f / Z, beta / Z};
    const dComplex gamma = csqrt(Zs * Ys);
    Y0 = gamma / Zs;
    gammaL = gamma * t.Length;
}

// The two-frequency model: attenuation K0 (dB/100 m) at K1 Hz and K2 at K3 Hz,
// interpolated as a power of the frequency; the characteristic impedance of a
// low-loss line, Z (1 - j alpha/beta).
void TwoPointLine(TransLine& t, double Z, double beta, double f, dComplex& gammaL, dComplex& Y0) {
    double alpha = 0.0;
    if (t.K0 != 0.0 && t.K1 != 0.0 && t.K2 != 0.0 && t.K3 != 0.0) {
        if (t.K3 == t.K1) t.K3 = t.K3 + 1.0;
        const double n = std::log(t.K2 / t.K0) / std::log(t.K3 / t.K1);
        const double A0 = t.K0 / std::pow(t.K1, n);
        alpha = kDbPer100m * A0 * std::pow(f, n);
    }
    gammaL = dComplex{alpha, beta} * t.Length;
    Y0 = 1.0 / dComplex{Z, -Z * alpha / beta};
}

}  // namespace

void AdmittanceCoeff(TransLine* transline) {
    TransLine& t = *transline;
    if (t.Z0 == 0.0) {
        t.Y11 = t.Y1;
        t.Y12 = Complex(t.K1, t.K2);
        t.Y22 = t.Y2;
        return;
    }

    const double f = EMSetup::Config.Frequency;
    const double Z = std::fabs(t.Z0);
    if (t.VF == 0.0) t.VF = kTiny;
    const double beta = TWO_PI * f * std::sqrt(kEps0Mu0) / t.VF;

    dComplex gammaL, Y0;
    if (t.Type == 2 || t.Type > 8)
        ThreeCoefficientLine(t, Z, beta, f, gammaL, Y0);
    else
        TwoPointLine(t, Z, beta, f, gammaL, Y0);

    // Admittance matrix of a uniform line: Y0 [[coth, -csch], [-csch, coth]] (gamma L).
    dComplex S = Csinh(gammaL);
    if (S.Re == 0.0 && S.Im == 0.0) S = dComplex{kTiny, kTiny};
    dComplex Y12 = -Y0 / S;
    const dComplex Yc = -Y12 * Ccosh(gammaL);
    if (t.Z0 < 0.0) Y12 = -Y12;
    t.Y12 = dctocd(Y12);
    t.Y11 = dctocd(Yc + cdtodc(t.Y1));
    t.Y22 = dctocd(Yc + cdtodc(t.Y2));
}
