#include "solver/FeedLine.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "EMMath64/MatchingNetworks.h"
#include "EMMath64/PiConstants.h"
#include "records/Configuration.h"

namespace {

// eps0 mu0 (s^2/m^2) as one literal: its square root is 1/c.
constexpr double kEps0Mu0 = 1.1126500560535692e-17;
// ln 10 / 10: a loss of K dB/m is the series resistance kDbToNeper2 Z0 K or the
// shunt conductance kDbToNeper2 K / Z0 per metre (twice the nepers of K dB).
constexpr double kDbToNeper2 = 0.230258509299405;
// ln 10 / 2000: dB per 100 m to nepers per metre.
constexpr double kDbPer100mToNeper = 0.00115129254649702;
// Characteristic impedance taken where the settings give none.
constexpr double kFallbackZ0 = 50.0;
// Input impedance reported for an open circuit at the line input.
constexpr double kOpenInput = 1e308;
// Relative rounding of the electrical length within which an input reflection
// of +1 is taken as exact: a few units in the last place.
constexpr double kOpenRounding = 4.0 * std::numeric_limits<double>::epsilon();
// A load that is an open circuit, as the tuner networks are fed with it: far
// above any element impedance, while its products with element impedances
// stay finite.
constexpr double kOpenLoad = 1e150;

constexpr dComplex kJ{0.0, 1.0};

// Load seen through a balun of impedance ratio `factor` (ignored when not
// positive) whose insertion loss IL dB is the series resistance that takes
// that share of the power from a load of z0 ohms.
dComplex ThroughBalun(const dComplex& ZL, double factor, double z0, double IL) {
    const double Rb = (1.0 - std::pow(10.0, -0.1 * IL)) * z0;
    const dComplex Z = factor > 0.0 ? ZL / factor : ZL;
    return Z + Rb;
}

// Reflection coefficient of the load Z on a line of impedance Z0, 0 for the
// load -Z0 (the sum has no inverse). A load far above Z0 is taken in the form
// (1 - Z0/Z) / (1 + Z0/Z), which stays finite for an open of any size.
dComplex Reflection(const dComplex& Z, const dComplex& Z0) {
    const dComplex sum = Z + Z0;
    if (sum.Re == 0.0 && sum.Im == 0.0) return {0.0, 0.0};
    if (cabs(Z) > cabs(Z0)) {
        const dComplex r = Z0 / Z;
        return (1.0 - r) / (1.0 + r);
    }
    return (Z - Z0) / sum;
}

// Characteristic impedance and propagation constant times length of the line.
struct LineConstants {
    dComplex Z0;
    dComplex gammaL;
};

// Line with the loss K0 + K1 sqrt(f) + K2 f dB/m: the conductor losses of the
// first two terms are a series impedance (the sqrt(f) skin-effect term with an
// internal reactance equal to its resistance), the dielectric loss a shunt
// conductance, both on top of the lossless line of the nominal impedance.
LineConstants ThreeCoefficientLine(const Configuration& c, double f, double beta) {
    const double Z0n = c.NominalZ0;
    const double d = (kDbToNeper2 * Z0n) * (kDbToNeper2 * Z0n);
    const double A0 = d * c.LineK0 * c.LineK0;
    const double A1 = 2.0 * d * c.LineK1 * c.LineK1 * f;
    const dComplex Zs = csqrt(dComplex{A0, A1}) + kJ * (beta * Z0n);
    const double Zd = Z0n > 0.0 ? Z0n : kFallbackZ0;
    const dComplex Ys{kDbToNeper2 * c.LineK2 * f / Zd, beta / Zd};
    const dComplex gamma = csqrt(Zs * Ys);
    LineConstants line;
    line.Z0 = (gamma.Re == 0.0 && gamma.Im == 0.0) ? dComplex{kFallbackZ0, 0.0} : Zs / gamma;
    line.gammaL = gamma * c.LineLength;
    return line;
}

// Line with the attenuation given in dB per 100 m at two frequencies and
// taken as a power of the frequency between and beyond them; its low-loss
// characteristic impedance carries the reactive part -Z0 alpha/beta.
LineConstants TwoPointLine(const Configuration& c, double f, double beta) {
    double alpha = 0.0;
    if (c.Att1 > 0.0 && c.Att2 > 0.0 && c.AttFreq1 > 0.0 && c.AttFreq2 > 0.0 && c.AttFreq1 != c.AttFreq2) {
        const double n = std::log(c.Att2 / c.Att1) / std::log(c.AttFreq2 / c.AttFreq1);
        const double A0 = c.Att1 / std::pow(c.AttFreq1, n);
        const double Att = A0 * std::pow(f, n);
        alpha = kDbPer100mToNeper * Att;
    }
    LineConstants line;
    line.gammaL = dComplex{alpha, beta} * c.LineLength;
    // Without loss, or at zero frequency, the line impedance is the nominal one
    // (and there is no 0/0).
    const double reactive = (alpha != 0.0 && beta != 0.0) ? -c.NominalZ0 * alpha / beta : 0.0;
    line.Z0 = dComplex{c.NominalZ0, reactive};
    return line;
}

// Element values at the working frequency from those at the design
// frequency: an inductor's reactance grows with frequency, a capacitor's
// falls. ratio = w / w0 is given as w and w0 so that the products round as
// X w / w0 and X w0 / w.
struct Scaling {
    bool scale;  // false when no design frequency is set: values are taken as they are
    double w, w0;

    double Series(double X) const {
        if (!scale) return X;
        return X >= 0.0 ? X * w / w0 : X * w0 / w;
    }
    double Shunt(double B) const {
        if (!scale) return B;
        return B > 0.0 ? B * w0 / w : B * w / w0;
    }
};

// A quality factor that is not positive stands for loss-free elements.
double Quality(double Q) { return Q > 0.0 ? Q : std::numeric_limits<double>::infinity(); }

}  // namespace

dComplex Zin_FeedLine(const dComplex& ZL) {
    const Configuration& c = EMSetup::Config;
    const double f = c.Frequency;

    double beta = TWO_PI * f * std::sqrt(kEps0Mu0);
    if (c.VelocityFactor > 0.0) beta /= c.VelocityFactor;

    const bool threeCoefficients = c.CableType > 8 || c.CableType == 2;
    const LineConstants line =
        threeCoefficients ? ThreeCoefficientLine(c, f, beta) : TwoPointLine(c, f, beta);

    const dComplex Z = ThroughBalun(ZL, c.LineBalunFactor, c.LineBalunZ0, c.LineBalunIL);

    const dComplex twoGammaL = 2.0 * line.gammaL;
    const dComplex gammaIn = Reflection(Z, line.Z0) * cexp(-twoGammaL);

    // The electrical length 2 gamma l carries a rounding error of a few units
    // in its last place, and so does the phase of the input reflection: one
    // closer to +1 than that is an open circuit (a shorted quarter-wave line),
    // for which 1 - Gamma has no meaningful size or sign.
    const dComplex den = 1.0 - gammaIn;
    if (cabs(den) <= kOpenRounding * std::max(1.0, cabs(twoGammaL))) return dComplex{kOpenInput, 0.0};
    dComplex Zin = line.Z0 * (1.0 + gammaIn) / den;
    // A lossless line of real impedance keeps |Gamma| of a passive load, at
    // most 1, so its input resistance is not negative; a negative value is the
    // rounding of |Gamma| = 1 (a reactive load), whose resistance is 0.
    const bool lossless = line.gammaL.Re == 0.0 && line.Z0.Im == 0.0 && line.Z0.Re > 0.0;
    if (lossless && Z.Re >= 0.0 && Zin.Re < 0.0) Zin.Re = 0.0;
    return Zin;
}

dComplex Zin_Tuner(const dComplex& ZL) {
    const Configuration& c = EMSetup::Config;
    const double w = TWO_PI * c.Frequency;

    dComplex Z = ThroughBalun(ZL, c.TunerBalunFactor, c.TunerBalunZ0, c.TunerBalunIL);

    // Stray capacitance across the load.
    if (c.Cstray != 0.0 && (Z.Re != 0.0 || Z.Im != 0.0)) {
        const dComplex Y = 1.0 / Z + kJ * (w * c.Cstray);
        Z = (Y.Re == 0.0 && Y.Im == 0.0) ? dComplex{kOpenLoad, 0.0} : 1.0 / Y;
    }

    const Scaling at{c.TunerFreq0 > 0.0, w, TWO_PI * c.TunerFreq0};
    const double x1 = at.Series(c.TunerX1);
    const double Qind = Quality(c.InductorQ);
    const double Qcap = Quality(c.CapacitorQ);

    // A load beyond any sensible size is an open of the size the network
    // arithmetic carries.
    if (cabs(Z) > kOpenLoad && c.TunerType != 0) Z = dComplex{kOpenLoad, 0.0};

    switch (c.TunerType) {
        case 1:
        case 2: {
            const double x2 = at.Shunt(c.TunerX2);
            if (c.TunerNetType == L_LEFT_NETWORK) return Zin_L_left(x1, x2, Qind, Qcap, Z);
            if (c.TunerNetType == L_RIGHT_NETWORK) return Zin_L_right(x1, x2, Qind, Qcap, Z);
            return Z;
        }
        case 3:
        case 4: {
            const double x2 = at.Shunt(c.TunerX2);
            const double x3 = at.Shunt(c.TunerX3);
            return Zin_PI(x3, x1, x2, Qind, Qcap, Z);
        }
        case 5:
        case 6: {
            const double x2 = at.Shunt(c.TunerX2);
            const double x3 = at.Series(c.TunerX3);
            return Zin_T(x1, x2, x3, Qind, Qcap, Z);
        }
        default:
            return Z;
    }
}
