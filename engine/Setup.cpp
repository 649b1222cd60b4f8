#include "engine/Setup.h"

#include <cmath>

#include "EMMath64/PiConstants.h"
#include "platform/Types.h"
#include "records/Configuration.h"

namespace {

constexpr double kMHz = 1e6;
constexpr double kFiveDegrees = 0.08726646259971647;

// Frequencies of a sweep of `steps` steps after the first: the whole part of
// the step count plus one. A count that is negative or not a number gives
// the first frequency alone; one beyond the 16-bit count is cut there.
WORD SweepPoints(double steps) {
    if (!(steps >= 0)) return 1;
    const double whole = std::trunc(steps);
    if (whole >= 65535.0) return 65535;
    return static_cast<WORD>(whole + 1);
}

void FrequencyList(double FreqType, double FreqSteps, double Freq, double FreqInc) {
    Configuration& c = EMSetup::Config;
    if (Freq > 0 && FreqInc > 0) {
        c.tfreq = FSWEEP;
        c.FreqStart = Freq * kMHz;
        const WORD n = SweepPoints(FreqSteps);
        double* list = ReplaceFreqList(n);
        if (FreqType == 0) {
            c.tsweep = LIN;
            c.FreqStep = FreqInc * kMHz;
            c.FreqStop = c.FreqStart + c.FreqStep * FreqSteps;
            for (WORD i = 0; i < n; ++i) list[i] = c.FreqStart + i * c.FreqStep;
        } else {
            c.tsweep = LOG;
            c.FreqStep = FreqInc;  // a ratio, not scaled
            c.FreqStop = c.FreqStart * std::pow(FreqInc, FreqSteps);
            list[0] = c.FreqStart;
            for (WORD i = 1; i < n; ++i) list[i] = list[i - 1] * c.FreqStep;
        }
    } else {
        c.tfreq = FSINGLE;
        ReplaceFreqList(1)[0] = Freq > 0 ? Freq * kMHz : DEFAULT_FREQUENCY_HZ;
    }
}

void PatternGrid(double polarLimit, double& RP, double& Ntheta, double& Nphi, double Theta0, double Phi0,
                 double ThetaInc, double PhiInc, double& Rdist) {
    Configuration& c = EMSetup::Config;
    if (RP == 0) {
        if (Ntheta == 0) Ntheta = 1;
        if (Nphi == 0) Nphi = 1;
        if (Rdist == 0) Rdist = 1;
        // One polar angle: a horizontal cut; one azimuth: a vertical cut.
        if (Ntheta == 1 && Nphi != 1)
            c.tfarfield = HORIZONTAL;
        else if (Ntheta != 1 && Nphi == 1)
            c.tfarfield = VERTICAL;
        else
            c.tfarfield = FULL3D;
        c.ThetaStart = Theta0 * DEG_TO_RAD;
        c.ThetaStep = ThetaInc * DEG_TO_RAD;
        c.ThetaStop = c.ThetaStart + (Ntheta - 1) * c.ThetaStep;
        c.PhiStart = Phi0 * DEG_TO_RAD;
        c.PhiStep = PhiInc * DEG_TO_RAD;
        c.PhiStop = c.PhiStart + (Nphi - 1) * c.PhiStep;
        c.Distance = Rdist;
    } else {
        c.tfarfield = FULL3D;
        c.ThetaStart = 0;
        c.ThetaStep = kFiveDegrees;
        c.ThetaStop = polarLimit;
        c.PhiStart = 0;
        c.PhiStep = kFiveDegrees;
        c.PhiStop = TWO_PI;
        c.Distance = 1;
    }
}

}  // namespace

void ApplySetup(double& FreqType, double& FreqSteps, double& Freq, double& FreqInc, double& GE,
                double& GNtype, double& GNscreen, double& Epsilon, double& Sigma, double& RadialsLength,
                double& RadialsRadius, double& RP, double& Ntheta, double& Nphi, double& Theta0, double& Phi0,
                double& ThetaInc, double& PhiInc, double& Rdist) {
    Configuration& c = EMSetup::Config;

    FrequencyList(FreqType, FreqSteps, Freq, FreqInc);

    // Wires and fields both in vacuum; the largest wave number sets the
    // automatic segmentation and the solver's limits.
    c.FieldDielr = 1;
    c.FieldMagr = 1;
    c.Dielr = c.FieldDielr;
    c.Magr = c.FieldMagr;
    double fmax = 0;
    for (WORD i = 0; i < c.NFreq; ++i)
        if (c.FreqList[i] > fmax) fmax = c.FreqList[i];
    c.BetaMax = fmax * (2.0 * PI) * std::sqrt(c.Dielr * EPS0 * c.Magr * MU0);

    // A ground plane hides the lower half space, so the default pattern
    // stops at the horizon.
    if (GE == 1 || GE == -1) {
        c.tground = PECGND;
        c.GHeight = 0;
        c.Zheight = c.GHeight;
        PatternGrid(HALF_PI, RP, Ntheta, Nphi, Theta0, Phi0, ThetaInc, PhiInc, Rdist);
        c.bZeroOhmGNDs = GE == 1;
    } else if (GE == 0) {
        c.tground = NONEGND;
        PatternGrid(PI, RP, Ntheta, Nphi, Theta0, Phi0, ThetaInc, PhiInc, Rdist);
    }

    if (GNtype == 0 || GNtype == 2 || GNtype == 3) {
        c.tground = REALGND;
        if (GNtype == 0) {
            c.trealground = REF_COEFF;
        } else if (GNtype == 2) {
            c.trealground = SOM_WAIT;
        } else {
            c.trealground = RAD_SCREEN;
            c.RadialsNumber = GNscreen;
            c.RadialsLength = RadialsLength;
            c.RadialsRadius = RadialsRadius;
        }
        c.RealGroundType = 0;
        c.GConduct = Sigma;
        c.GDielr = Epsilon;
        c.GMagr = 1;
        c.Zheight = 0;
    }

    c.X0 = 0;
    c.Y0 = 0;
    c.Z0 = 0;
    c.bSetInputPower = false;
    c.SetInputPower = 1000;
    c.TakeLoads = true;
    c.TakeResistivity = true;
    c.TakeCoating = true;
    c.bExactKernel = true;
    c.bNGF = false;
    c.QuadTol = 0.01;
    c.bAdaptiveQuad = false;
    c.InteractDist = 0.1;
    c.SizeThreshold = 4000;
    c.RefImpedance = 50;
}
