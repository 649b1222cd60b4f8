#include "engine/GroundAdvice.h"

#include <cmath>
#include <cstdlib>

#include "EMMath64/PiConstants.h"
#include "import/ImportWiresNEC.h"
#include "platform/AnsiString.h"
#include "records/Configuration.h"

namespace {

// The measurement (bench/compare-ground.sh): a half-wave dipole, an inverted
// V with its ends at the height, a one-wavelength horizontal square loop, a
// three-element Yagi and a quarter-wave vertical on four raised radials,
// 0.01, 0.02, 0.05, 0.1 and 0.2 wavelength up (their lowest point) at 3.5,
// 7, 14.1 and 28.5 MHz, over poor soil (5, 0.001 S/m), average soil (13,
// 0.005), good soil (20, 0.03), marsh (30, 0.1), fresh water (80, 0.001),
// brackish water (80, 0.5), salt water (80, 2) and sea water (80, 5); the
// efficiency over GN 2 and over GN 0 against a Sommerfeld ground of the
// same soil, in points of efficiency (model less Sommerfeld).

// Below this magnitude (5 to 155: the soils, fresh water, marsh at 14.1 and
// 28.5 MHz) GN 0 comes close for horizontal wires; from the next one on
// (1264 to 25679: brackish water at 3.5 and 7 MHz, salt and sea water) the
// perfect image does where it passes its check; between them (259 to 642:
// marsh at 3.5 and 7 MHz, brackish water at 14.1 and 28.5 MHz) neither does.
constexpr double kSoilPermittivityBelow = 200.0;
constexpr double kConductorPermittivityFrom = 1000.0;

// A range of differences in points of efficiency.
struct Measured {
    double low, high;
};

// Horizontal structures below the first bound: GN 0 within these where
// GN 2 passed (closer in 165 of 168) and where GN 2 failed.
constexpr Measured kSoilGn0 = {-5.5, 7.9};
constexpr int kSoilGn0Closer = 165, kSoilCases = 168;
constexpr Measured kSoilGn0WhereGn2Fails = {-2.9, 5.3};
// Between the bounds: the perfect image and GN 0 where GN 2
// passed, and GN 0 where it failed.
constexpr Measured kMiddleGn2 = {-0.6, 37.8};
constexpr Measured kMiddleGn0 = {-17.9, 14.7};
constexpr Measured kMiddleGn0WhereGn2Fails = {-12.0, 1.1};
// From the second bound: the perfect image where it passed (closer in 61
// of 83), GN 0 there, and GN 0 where GN 2 failed.
constexpr Measured kConductorGn2 = {-0.3, 14.4};
constexpr Measured kConductorGn0 = {-20.9, 9.5};
constexpr int kConductorGn2Closer = 61, kConductorCases = 83;
constexpr Measured kConductorGn0WhereGn2Fails = {-22.2, 0.0};
// The vertical on four flat radials measured again with the input impedance
// (bench/compare-ground.sh, ANTENNA=vertical GN0=1, 0.05, 0.1, 0.2 and 0.25
// wavelength up at 1.8 and 50 MHz over poor and average soil, fresh and sea
// water): its efficiency over the perfect image and over GN 0 in points
// from a Sommerfeld ground's (the image as near or nearer in 27 of 32), and
// its input impedance over each in per cent (the image as near or nearer in
// 14 of 32: every one at 0.05 wavelength, GN 0's mostly higher up).
constexpr Measured kVerticalGn2 = {-6.1, 7.2};
constexpr Measured kVerticalGn0 = {0.8, 10.6};
constexpr int kVerticalGn2Closer = 27, kVerticalCases = 32;
constexpr Measured kVerticalGn2Impedance = {8.0, 42.0};
constexpr Measured kVerticalGn0Impedance = {18.0, 33.0};
constexpr int kVerticalGn2ImpedanceCloser = 14;

// Structures whose currents near the ground run both ways
// (bench/compare-ground.sh): a half-wave dipole sloping at 45 degrees, a
// delta loop and a quad fed in a side and a quarter-wave vertical on four
// radials drooping 45 degrees, 0.03 to 0.25 wavelength up at 1.8, 7 and 50
// MHz from very poor soil to sea water, and the dipole sloping at 40 and 50
// degrees over poor and average soil, fresh and sea water: how far the
// input impedance over each model is from a Sommerfeld ground's, in per
// cent of its magnitude, how many times GN 0's is the nearer, and the
// efficiency over each model in points.
constexpr Measured kMixedGn2Impedance = {1.0, 42.0};
constexpr Measured kMixedGn0Impedance = {1.0, 31.0};
constexpr int kMixedGn0Closer = 270, kMixedCases = 600;
constexpr Measured kMixedGn2 = {-7.0, 18.5};
constexpr Measured kMixedGn0 = {-3.1, 9.7};

// Horizontal structures (a delta loop and a quad fed in the low wire, 0.03
// to 0.25 wavelength up as above; a half-wave dipole, an inverted V, a
// horizontal loop and the Yagi 0.05 to 0.25 wavelength up at 1.8 and 50
// MHz over poor and average soil, fresh and sea water) over the perfect
// image, against a Sommerfeld ground of the same soil: below this height
// (wavelengths) their efficiency and gain came out higher wherever the image
// passed its check; from there to 0.25 wavelength the efficiency came out
// on either side, within these points.
constexpr double kOptimisticBelow = 0.1;
constexpr Measured kOptimistic = {0.4, 64.6};
constexpr Measured kEitherSide = {-11.8, 77.0};

// A Beverage (a run of 0.9 wavelength 0.005 wavelength up, grounded at both
// ends, loaded at one) at 1.8, 7 and 50 MHz from very poor soil to sea
// water: its input impedance over the perfect image against a Sommerfeld
// ground's, in per cent of its magnitude, over all of them and over
// brackish and sea water, and its largest gain above the Sommerfeld
// ground's (dB) where the power check passes (from good soil on).
constexpr Measured kGroundedRunImpedance = {4.0, 100.0};
constexpr Measured kGroundedRunImpedanceWater = {4.0, 9.0};
constexpr Measured kGroundedRunGain = {1.3, 7.1};

// A closed loop standing up from the low wire it is fed in (the delta loop
// and the quad fed low above, and at 3.5 and 14.1 MHz 0.04, 0.07, 0.09,
// 0.12, 0.15, 0.2 and 0.29 wavelength up over poor, average and good soil,
// fresh water, marsh, brackish, salt and sea water), judged by its input
// impedance against a Sommerfeld ground's, in per cent of its magnitude.
// Below the first height (wavelengths) GN 0 came nearer on every ground, sea
// water too, where the perfect image gives the low wire the impedance it
// has over a perfect ground; over a conductor the two came out equal from
// 0.07 wavelength up. From there over a conductor, and from the second
// height over a ground whose magnitude reaches the bound, both models came
// within the two engines' own difference over a perfect ground, on either
// side of each other: the advice names neither. Elsewhere (poorer soil
// from the second height, grounds short of a conductor between the
// heights) the rules for horizontal wires hold. Each bound lies between two
// heights measured (0.05 and 0.07, 0.12 and 0.15), so that a loop at a
// measured height is judged as it was measured.
constexpr double kLoopLowBelow = 0.06;
constexpr double kLoopHighFrom = 0.14;
constexpr double kLoopBothPermittivityFrom = 40.0;
// Below kLoopLowBelow: the impedance over each model and how often GN 0's
// was the nearer, the efficiency over each (the perfect image's where it
// passed its check).
constexpr Measured kLoopLowGn2Impedance = {8.0, 82.0};
constexpr Measured kLoopLowGn0Impedance = {6.0, 29.0};
constexpr int kLoopLowGn0Closer = 144, kLoopLowCases = 144;
constexpr Measured kLoopLowGn2 = {0.4, 64.6};
constexpr Measured kLoopLowGn0 = {-5.8, 5.9};
// Where both come near: the same, how often the perfect image's impedance
// was as near or nearer and GN 0's efficiency the nearer, and how far the
// two engines' impedances differ over a perfect ground from 0.06 to 0.29
// wavelength up.
constexpr Measured kLoopBothGn2Impedance = {1.0, 13.0};
constexpr Measured kLoopBothGn0Impedance = {5.0, 12.0};
constexpr int kLoopBothGn2Closer = 163, kLoopBothGn0Efficiency = 108, kLoopBothCases = 181;
constexpr Measured kLoopBothGn2 = {-5.3, 6.0};
constexpr Measured kLoopBothGn0 = {-3.5, 0.3};
constexpr Measured kLoopEnginesApart = {5.0, 13.0};

// "-5.5 to +7.9 points"; a bound of nothing reads 0.
std::string Bound(double value) {
    return value == 0.0 ? std::string("0") : static_cast<std::string>(FormatText("%+.1f", value));
}
std::string Range(const Measured& m) { return Bound(m.low) + " to " + Bound(m.high) + " points"; }

// The magnitude to whole units, or with the decimals that keep it on its
// side of the bounds the advice follows: 199.7 reads "199.7", not "200"
// beside the advice that holds below 200.
std::string MagnitudeText(double magnitude) {
    std::string text;
    for (int decimals = 0; decimals <= 6; ++decimals) {
        text = FormatText("%.*f", decimals, magnitude);
        const double shown = std::strtod(text.c_str(), nullptr);
        if ((shown < kSoilPermittivityBelow) == (magnitude < kSoilPermittivityBelow) &&
            (shown < kConductorPermittivityFrom) == (magnitude < kConductorPermittivityFrom))
            break;
    }
    return text;
}

// "(|eps_r - j sigma/(omega eps0)| = 12840 at 7 MHz)"
std::string GroundFigure(const GroundAdviceCase& c) {
    return "(|eps_r - j sigma/(omega eps0)| = " +
           MagnitudeText(ComplexPermittivityMagnitude(c.relativePermittivity, c.conductivity, c.frequency)) +
           FormatText(" at %g MHz)", c.frequency * 1e-6);
}

// "12 to 80 %"
std::string Percent(const Measured& m) { return FormatText("%.0f to %.0f %%", m.low, m.high); }

// The advice for a structure whose currents near the ground are of both
// kinds, where neither model was found the closer: the measured distances
// of each.
std::string MixedText(const std::string& gn0) {
    // Every structure judged mixed gets these words (a vertical over a grid
    // too), so they name the measured structures as such, not as a list of
    // what the verdict covers.
    return FormatText(
               "For a structure whose currents near the ground run both ways (fed in a wire rising between "
               "%g and %g degrees, a loop fed in a side that rises, or a vertical among sloping wires or "
               "loops) neither model is known to be the closer: measured against a Sommerfeld ground on "
               "sloping dipoles, loops fed in a side and verticals on sloping radials, the input impedance "
               "over the perfect image is off by ",
               kHorizontalFeedBelowDegrees, kVerticalFeedFromDegrees) +
           Percent(kMixedGn2Impedance) + ", over " + gn0 + " by " + Percent(kMixedGn0Impedance) +
           FormatText(" (%s nearer in %d of %d), the efficiency by ", gn0.c_str(), kMixedGn0Closer,
                      kMixedCases) +
           Range(kMixedGn2) + " and " + Range(kMixedGn0) + ".";
}

// The advice for a loop standing up from the low wire it is fed in, low
// down: GN 0, on every ground.
std::string LowLoopText(const std::string& ground, const std::string& gn0) {
    return gn0 +
           FormatText(
               ", whose currents take the soil's reflection, is the closer model for a loop standing up from "
               "the low wire it is fed in (a delta loop, a quad) below %g wavelength, over this ground ",
               kLoopLowBelow) +
           ground +
           " as over every ground measured: against a Sommerfeld ground its input impedance is off by " +
           Percent(kLoopLowGn0Impedance) + ", the perfect image's by " + Percent(kLoopLowGn2Impedance) +
           FormatText(" (%s nearer in %d of %d, from very poor soil to sea water), its efficiency by ",
                      gn0.c_str(), kLoopLowGn0Closer, kLoopLowCases) +
           Range(kLoopLowGn0) + " against " + Range(kLoopLowGn2) +
           " over the image where it passed its check.";
}

// The advice for such a loop higher up, over a conductor or a ground that
// is no poor soil: both models come near, and neither is named.
std::string HighLoopText(const std::string& ground, const std::string& gn0, bool conductor) {
    return FormatText(
               "For a loop standing up from the low wire it is fed in (a delta loop, a quad), from %g "
               "wavelength up over ",
               conductor ? kLoopLowBelow : kLoopHighFrom) +
           (conductor ? "a conductor like this ground " : "this ground ") + ground +
           ", both models come near a Sommerfeld ground and neither is reliably the nearer: the input "
           "impedance is off by " +
           Percent(kLoopBothGn2Impedance) + " over the perfect image, " + Percent(kLoopBothGn0Impedance) +
           " over " + gn0 +
           FormatText(" (the image as near or nearer in %d of %d), within the ", kLoopBothGn2Closer,
                      kLoopBothCases) +
           Percent(kLoopEnginesApart) +
           " by which this engine and the one that solved the Sommerfeld ground differ over a perfect "
           "ground; the efficiency is off by " +
           Range(kLoopBothGn2) + " over the image and " + Range(kLoopBothGn0) + " over " + gn0 +
           FormatText(" (%s's the nearer in %d of %d).", gn0.c_str(), kLoopBothGn0Efficiency, kLoopBothCases);
}

}  // namespace

std::string LowHorizontalFiguresText(double heightWavelengths) {
    const std::string impedance =
        ": a raised horizontal wire gets the input impedance it has over a perfect ground";
    if (heightWavelengths < kOptimisticBelow)
        return impedance +
               FormatText(
                   ", and below %g wavelength an efficiency and gain that are optimistic over this soil (",
                   kOptimisticBelow) +
               Range(kOptimistic) + " of efficiency above a Sommerfeld ground's where measured).";
    return impedance +
           FormatText(", and from %g wavelength up an efficiency that may be off either way over this soil (",
                      kOptimisticBelow) +
           Range(kEitherSide) + " from a Sommerfeld ground's where measured, up to 0.25 wavelength).";
}

std::string GroundedRunText(bool groundedAtBothEnds) {
    if (!groundedAtBothEnds) return std::string();
    return "Measured against a Sommerfeld ground, a Beverage 0.005 wavelength up, grounded at both ends, is "
           "off "
           "by " +
           Percent(kGroundedRunImpedance) + " in input impedance from very poor soil to sea water (" +
           Percent(kGroundedRunImpedanceWater) + " over brackish and sea water), and its gain is " +
           FormatText("%.1f to %.1f dB high where the power check passes.", kGroundedRunGain.low,
                      kGroundedRunGain.high);
}

double ComplexPermittivityMagnitude(double relativePermittivity, double conductivity, double frequency) {
    const double loss = conductivity / (TWO_PI * frequency * EPS0);
    return std::hypot(relativePermittivity, loss);
}

GroundVerdict CloserGround(const GroundAdviceCase& c) {
    if (c.mixed) return GroundVerdict::NeitherClose;
    if (c.vertical) return GroundVerdict::Gn2Closer;
    const double magnitude =
        ComplexPermittivityMagnitude(c.relativePermittivity, c.conductivity, c.frequency);
    if (c.standingLoop && c.heightWavelengths < kLoopLowBelow) return GroundVerdict::Gn0Closer;
    if (c.standingLoop && !c.powerCheckFailed &&
        ((c.heightWavelengths >= kLoopLowBelow && magnitude >= kConductorPermittivityFrom) ||
         (c.heightWavelengths >= kLoopHighFrom && magnitude >= kLoopBothPermittivityFrom)))
        return GroundVerdict::BothClose;
    if (magnitude < kSoilPermittivityBelow) return GroundVerdict::Gn0Closer;
    if (magnitude >= kConductorPermittivityFrom && !c.powerCheckFailed) return GroundVerdict::Gn2Closer;
    return GroundVerdict::NeitherClose;
}

std::string GroundAdviceText(const GroundAdviceCase& c, const std::string& gn0) {
    const std::string ground = GroundFigure(c);
    const double magnitude =
        ComplexPermittivityMagnitude(c.relativePermittivity, c.conductivity, c.frequency);
    const bool conductor = magnitude >= kConductorPermittivityFrom;
    const bool lowLoop = c.standingLoop && c.heightWavelengths < kLoopLowBelow;
    switch (CloserGround(c)) {
        case GroundVerdict::Gn0Closer:
            if (lowLoop) return LowLoopText(ground, gn0);
            return gn0 +
                   ", whose currents take the soil's reflection, is the closer model for raised horizontal "
                   "wires over this ground " +
                   ground + ": measured against a Sommerfeld ground its efficiency is off by " +
                   Range(c.powerCheckFailed ? kSoilGn0WhereGn2Fails : kSoilGn0) +
                   (c.powerCheckFailed ? std::string(" where the perfect image fails")
                                       : FormatText(" (closer in %d of %d)", kSoilGn0Closer, kSoilCases)) +
                   ".";
        case GroundVerdict::Gn2Closer:
            if (c.vertical) {
                if (c.powerCheckFailed) return std::string();
                return "For a structure with vertical wires this is the closer model by efficiency, or as "
                       "close: a quarter-wave vertical on four flat radials 0.05 to 0.25 wavelength up is "
                       "off by " +
                       Range(kVerticalGn2) + " from a Sommerfeld ground's efficiency, where " + gn0 +
                       " overstates it by " +
                       FormatText(
                           "%.1f to %.1f points (the image as near or nearer in %d of %d, from poor "
                           "soil to sea water); its input impedance is off by ",
                           kVerticalGn0.low, kVerticalGn0.high, kVerticalGn2Closer, kVerticalCases) +
                       Percent(kVerticalGn2Impedance) + " over the image and " +
                       Percent(kVerticalGn0Impedance) +
                       FormatText(
                           " over the soil's reflection (the image as near or nearer in %d of %d, at 0.05 "
                           "wavelength; the reflection mostly higher up).",
                           kVerticalGn2ImpedanceCloser, kVerticalCases);
            }
            return "Over this ground " + ground +
                   ", a conductor like sea water, the perfect image is the closer model for raised "
                   "horizontal wires where the power check passes: its efficiency is off by " +
                   Range(kConductorGn2) + " from a Sommerfeld ground's, " + gn0 + "'s by " +
                   Range(kConductorGn0) +
                   FormatText(" (the image closer in %d of %d); where the check fails neither comes close.",
                              kConductorGn2Closer, kConductorCases);
        case GroundVerdict::BothClose:
            return HighLoopText(ground, gn0, conductor);
        case GroundVerdict::NeitherClose:
            break;
    }
    if (c.mixed) return MixedText(gn0);
    if (c.powerCheckFailed)
        return "Over this ground " + ground +
               " neither model comes close for raised horizontal wires: where the perfect image fails, " +
               gn0 + ", whose currents take the soil's reflection, is off by " +
               Range(conductor ? kConductorGn0WhereGn2Fails : kMiddleGn0WhereGn2Fails) +
               " from a Sommerfeld ground's efficiency.";
    return "Over this ground " + ground +
           " neither model comes close for raised horizontal wires: measured against a Sommerfeld ground "
           "the perfect image's efficiency is off by " +
           Range(kMiddleGn2) + ", that of " + gn0 + ", whose currents take the soil's reflection, by " +
           Range(kMiddleGn0) + ".";
}
