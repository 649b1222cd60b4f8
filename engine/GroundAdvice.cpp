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

// The second measurement (bench/compare-ground.sh, GN0=1 JOBS=4 with
// GROUNDS="verypoor:3,0.001 average:13,0.005 wet:30,0.02 sea:80,5"; for
// ANTENNA=dipole, invv, yagi, yagi2, loop, htri, bisquare, halfsquare,
// vertical, droop20, droop, ttop, invlr, delta and quad FREQUENCIES="3.5 14
// 144" HEIGHTS="0.04 0.07 0.1 0.12 0.2"; for invv45 and invvleg45
// FREQUENCIES="3.5 7 14 144" HEIGHTS="0.04 0.05 0.07 0.1 0.12 0.2"; for g5rv
// and rhombic FREQUENCIES="3.5 14 144" HEIGHTS="0.25 0.3 0.4"; for invl and
// ttopg FREQUENCIES="3.5 7 14 144" HEIGHTS="0.05 0.1 0.15 0.2 0.25"): the same
// against the peer's Sommerfeld ground, a tie within 0.5 point or 1 %, and
// the input impedance also with each engine's divided by its own over a
// perfect ground (corrected), which takes out how far the two engines'
// piece models differ.

// Below this magnitude (the soils, fresh water, marsh at 14.1 and 28.5 MHz,
// very poor to wet soil at 3.5 to 144 MHz) GN 0 comes close for horizontal
// wires; from the next one on (brackish water at 3.5 and 7 MHz, salt water,
// sea water up to 14 MHz) and between them (marsh at 3.5 and 7 MHz, brackish
// water at 14.1 and 28.5 MHz, sea water at 144 MHz) either model came the
// closer.
constexpr double kSoilPermittivityBelow = 200.0;
constexpr double kConductorPermittivityFrom = 1000.0;

// A range of differences in points of efficiency.
struct Measured {
    double low, high;
};

// Horizontal structures below the first bound (the first measurement; the
// second on ten families: dipoles, inverted Vs with legs of 30 and 45
// degrees fed at the apex and in a leg, Yagis of two and three elements,
// flat square and triangular loops, a doublet of 1.5 wavelength and a
// rhombic): GN 0's efficiency where GN 2 passed and how often it was as
// near as the image's or nearer (both measurements; every miss from 0.1
// wavelength up), how often the corrected impedance over GN 0 was (the
// second; the misses a three-element Yagi at 0.1 and 0.12 wavelength), and
// GN 0's efficiency where GN 2 failed.
constexpr Measured kSoilGn0 = {-7.7, 7.9};
constexpr int kSoilGn0Closer = 487, kSoilCases = 514;
constexpr int kSoilGn0ImpedanceCloser = 454, kSoilImpedanceCases = 466;
constexpr Measured kSoilGn0WhereGn2Fails = {-5.3, 6.6};

// From the first bound up, for horizontal structures: the perfect image's
// efficiency and GN 0's where GN 2 passed, how often the one model named
// was the nearer, and GN 0's efficiency where GN 2 failed (between the
// bounds the range of the whole second measurement there); between the
// bounds (GN 0 counted) and from the second on (the image counted).
struct Band {
    Measured gn2, gn0;
    bool gn0Counted;
    int closer, cases;
    Measured gn0WhereGn2Fails;
};
constexpr Band kMiddle = {{-2.9, 37.8}, {-17.9, 14.7}, true, 37, 59, {-14.4, 10.8}};
constexpr Band kConductor = {{-0.9, 14.4}, {-20.9, 9.5}, false, 78, 158, {-24.2, 0.0}};

// Structures with vertical wires: a quarter-wave vertical on four flat
// raised radials (the first measurement, again with GN0=1 at 0.05, 0.1, 0.2
// and 0.25 wavelength up at 1.8 and 50 MHz over poor and average soil, fresh
// and sea water), and in the second the same on flat radials and radials
// drooping 20 degrees (ANTENNA=vertical, droop20) and with a top, a T of
// two 0.1-wavelength arms or one arm of 0.15 (ANTENNA=ttop, invlr): the
// efficiency over each model in points from a Sommerfeld ground's; how
// often the image's came as near or nearer (both measurements: all but 4
// over average and wet soil and sea water) and GN 0's over very poor soil
// from 0.1 wavelength up; and how often the corrected impedance came as
// near or nearer over GN 0 over soil from 0.1 wavelength up.
constexpr Measured kVerticalGn2 = {-8.3, 7.2};
constexpr Measured kVerticalGn0 = {0.2, 18.3};
constexpr int kVerticalGn2Closer = 230, kVerticalCases = 272;
constexpr int kVerticalGn0PoorCloser = 35, kVerticalPoorCases = 36;
constexpr int kVerticalGn0ImpedanceCloser = 108, kVerticalImpedanceCases = 108;

// Structures whose currents near the ground run both ways
// (bench/compare-ground.sh): a half-wave dipole sloping at 45 degrees, a
// delta loop and a quad fed in a side and a quarter-wave vertical on four
// radials drooping 45 degrees, 0.03 to 0.25 wavelength up at 1.8, 7 and 50
// MHz from very poor soil to sea water, and the dipole sloping at 40 and 50
// degrees over poor and average soil, fresh and sea water; in the second
// measurement the vertical on drooping radials again and a diamond of two
// wavelengths standing on its low corner (ANTENNA=droop, bisquare): how far the
// input impedance over each model is from a Sommerfeld ground's, in per
// cent of its magnitude, how many times GN 0's is the nearer, and the
// efficiency over each model in points.
constexpr Measured kMixedGn2Impedance = {1.0, 42.0};
constexpr Measured kMixedGn0Impedance = {1.0, 31.0};
constexpr int kMixedGn0Closer = 311, kMixedCases = 720;
constexpr Measured kMixedGn2 = {-7.0, 18.5};
constexpr Measured kMixedGn0 = {-6.0, 9.7};

// Horizontal structures (a delta loop and a quad fed in the low wire, 0.03
// to 0.25 wavelength up as above; a half-wave dipole, an inverted V, a
// horizontal loop and the Yagi 0.05 to 0.25 wavelength up at 1.8 and 50
// MHz over poor and average soil, fresh and sea water) over the perfect
// image, against a Sommerfeld ground of the same soil, and the ten
// horizontal families of the second measurement: below this height
// (wavelengths) their efficiency and gain came out higher wherever the image
// passed its check; from there to 0.25 wavelength (0.4 in the second) the
// efficiency came out on either side, within these points.
constexpr double kOptimisticBelow = 0.1;
constexpr Measured kOptimistic = {0.4, 82.4};
constexpr Measured kEitherSide = {-11.8, 83.3};

// A Beverage (a run of 0.9 wavelength 0.005 wavelength up, grounded at both
// ends, loaded at one) at 1.8, 7 and 50 MHz from very poor soil to sea
// water: its input impedance over the perfect image against a Sommerfeld
// ground's, in per cent of its magnitude, over all of them and over
// brackish and sea water, and its largest gain above the Sommerfeld
// ground's (dB) where the power check passes (from good soil on).
constexpr Measured kGroundedRunImpedance = {4.0, 100.0};
constexpr Measured kGroundedRunImpedanceWater = {4.0, 9.0};
constexpr Measured kGroundedRunGain = {1.3, 7.1};

// An inverted L and a T standing on the ground (the second measurement,
// ANTENNA=invl and ttopg at 3.5, 7, 14 and 144 MHz, HEIGHTS="0.05 0.1 0.15
// 0.2 0.25": a vertical from the ground to the height, fed at its foot, and
// a top of one arm or two, each making 0.3 wavelength with it): its input
// impedance over the perfect image against a Sommerfeld ground's, in per
// cent of its magnitude, and its largest gain above the Sommerfeld ground's
// (dB), over the soils and over sea water.
constexpr Measured kToppedImpedance = {24.0, 282.0};
constexpr Measured kToppedImpedanceSea = {1.0, 18.0};
constexpr Measured kToppedGain = {0.8, 16.7};
constexpr Measured kToppedGainSea = {0.1, 4.9};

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
// was as near or nearer, the efficiency over each (the perfect image's where
// it passed its check); both measurements (the second at 0.04 wavelength).
constexpr Measured kLoopLowGn2Impedance = {8.0, 82.0};
constexpr Measured kLoopLowGn0Impedance = {6.0, 29.0};
constexpr int kLoopLowGn0Closer = 168, kLoopLowCases = 168;
constexpr Measured kLoopLowGn2 = {0.4, 69.3};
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
    return value == 0.0 ? std::string("0") : static_cast<std::string>(FormatPointText("%+.1f", value));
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
std::string Percent(const Measured& m) { return FormatPointText("%.0f to %.0f %%", m.low, m.high); }

// The advice for a structure whose currents near the ground are of both
// kinds: the measured distances of each model.
std::string MixedText(const std::string& gn0) {
    // Every structure judged mixed gets these words (a vertical over a grid
    // too), so they name the measured structures as such, not as a list of
    // what the verdict covers.
    return FormatPointText(
               "For a structure whose currents near the ground run both ways (rising as a whole between %g "
               "and %g degrees, a loop fed in a side that rises, or a vertical among sloping wires or loops) "
               "either model may be the closer: measured against a Sommerfeld ground on sloping dipoles, "
               "loops fed in a side, verticals on sloping radials and a diamond of two wavelengths, the "
               "input "
               "impedance over the perfect image is off by ",
               kHorizontalFeedBelowDegrees, kVerticalFeedFromDegrees) +
           Percent(kMixedGn2Impedance) + ", over " + gn0 + " by " + Percent(kMixedGn0Impedance) +
           FormatText(" (%s nearer in %d of %d), the efficiency by ", gn0.c_str(), kMixedGn0Closer,
                      kMixedCases) +
           Range(kMixedGn2) + " and " + Range(kMixedGn0) + ".";
}

// The advice for a structure with vertical wires: the measurement.
std::string VerticalText(const std::string& gn0) {
    return "For a structure with vertical wires either model may be the closer: measured against a "
           "Sommerfeld ground on verticals on flat raised radials or radials drooping 20 degrees, bare or "
           "with a top, " +
           FormatPointText("%g to %g", kVerticalWayFromWavelengths + 0.01, kVerticalWayToWavelengths - 0.01) +
           " wavelength along the wires from the feed to the open ends above it, with no load, 0.04 to 0.25 "
           "wavelength up from very poor soil to sea "
           "water, the efficiency over "
           "the perfect image is off by " +
           Range(kVerticalGn2) + ", over " + gn0 + " by " + Range(kVerticalGn0) +
           FormatText(
               " (the image as near or nearer in %d of %d, %s in %d of %d over very poor soil from 0.1 "
               "wavelength up); over soil from 0.1 wavelength up the input impedance, each engine's divided "
               "by its own over a perfect ground, came as near or nearer over %s in %d of %d.",
               kVerticalGn2Closer, kVerticalCases, gn0.c_str(), kVerticalGn0PoorCloser, kVerticalPoorCases,
               gn0.c_str(), kVerticalGn0ImpedanceCloser, kVerticalImpedanceCases);
}

// The advice for raised horizontal wires over a ground from the first bound
// up: the measurement of its band.
std::string HorizontalBandText(const std::string& ground, const std::string& gn0, const Band& band,
                               bool powerCheckFailed) {
    const std::string lead =
        "Over this ground " + ground +
        " either model may be the closer for raised horizontal wires: measured against a "
        "Sommerfeld ground, ";
    if (powerCheckFailed)
        return lead + "where the perfect image fails its check " + gn0 +
               ", whose currents take the soil's reflection, is off by " + Range(band.gn0WhereGn2Fails) +
               " of efficiency.";
    return lead + "the efficiency over the perfect image is off by " + Range(band.gn2) + ", over " + gn0 +
           " by " + Range(band.gn0) +
           FormatText(" (%s the nearer in %d of %d measured cases).",
                      band.gn0Counted ? gn0.c_str() : "the image", band.closer, band.cases);
}

// The advice for a loop standing up from the low wire it is fed in, low
// down: GN 0, on every ground.
std::string LowLoopText(const std::string& ground, const std::string& gn0) {
    return gn0 +
           FormatPointText(
               ", whose currents take the soil's reflection, is the closer model for a loop standing up from "
               "the low wire it is fed in (a delta loop, a quad) below %g wavelength, over this ground ",
               kLoopLowBelow) +
           ground +
           " as over every ground measured: against a Sommerfeld ground its input impedance is off by " +
           Percent(kLoopLowGn0Impedance) + ", the perfect image's by " + Percent(kLoopLowGn2Impedance) +
           FormatText(
               " (%s as near or nearer in %d of %d, from very poor soil to sea water), its efficiency by ",
               gn0.c_str(), kLoopLowGn0Closer, kLoopLowCases) +
           Range(kLoopLowGn0) + " against " + Range(kLoopLowGn2) +
           " over the image where it passed its check.";
}

// The advice for such a loop higher up, over a conductor or a ground that
// is no poor soil: both models come near, and neither is named.
std::string HighLoopText(const std::string& ground, const std::string& gn0, bool conductor) {
    return FormatPointText(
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
               FormatPointText(
                   ", and below %g wavelength an efficiency and gain that are optimistic over this soil (",
                   kOptimisticBelow) +
               Range(kOptimistic) + " of efficiency above a Sommerfeld ground's where measured).";
    return impedance +
           FormatPointText(
               ", and from %g wavelength up an efficiency that may be off either way over this soil (",
               kOptimisticBelow) +
           Range(kEitherSide) + " from a Sommerfeld ground's where measured, up to 0.25 wavelength).";
}

// What makes a Beverage, and an inverted L or a T standing on the ground,
// as the family whose figures a run is given (RaisedStructure's bounds).
std::string BeverageFamily() {
    return FormatPointText(
        "a run of %g wavelength or more within %g wavelength of the ground, grounded at both ends",
        kBeverageRunFromWavelengths, kBeverageHeightToWavelengths);
}
std::string ToppedFamily() {
    return FormatPointText(
        "a vertical from the ground with a top, %g to %g wavelength along its wires from its foot to its "
        "open ends, its top no higher than %g wavelength, with no load",
        kToppedWayFromWavelengths, kToppedWayToWavelengths, kToppedHeightToWavelengths - 0.01);
}

std::string GroundedRunText(bool groundedAtBothEnds, bool measuredFamily) {
    if (!measuredFamily)
        return "The figures measured against a Sommerfeld ground for " +
               (groundedAtBothEnds ? "a Beverage (" + BeverageFamily()
                                   : "an inverted L or a T standing on the ground (" + ToppedFamily()) +
               ") do not hold for this structure, and none were measured for it.";
    if (groundedAtBothEnds)
        return "Measured against a Sommerfeld ground, a Beverage 0.005 wavelength up (" + BeverageFamily() +
               ": measured with a run of 0.9 wavelength), is off by " + Percent(kGroundedRunImpedance) +
               " in input impedance from very poor soil to sea water (" +
               Percent(kGroundedRunImpedanceWater) + " over brackish and sea water), and its gain is " +
               FormatPointText("%.1f to %.1f dB high where the power check passes.", kGroundedRunGain.low,
                               kGroundedRunGain.high);
    return "Measured against a Sommerfeld ground, an inverted L or a T standing on the ground (" +
           ToppedFamily() + "), its top 0.05 to 0.25 wavelength up, is off by " + Percent(kToppedImpedance) +
           " in input impedance over soil (" + Percent(kToppedImpedanceSea) +
           " over sea water), and its gain is " +
           FormatPointText("%.1f to %.1f dB high (%.1f to %.1f over sea water).", kToppedGain.low,
                           kToppedGain.high, kToppedGainSea.low, kToppedGainSea.high);
}

std::string PlaneWaveText() {
    return ": lit by a plane wave, this run has no input impedance or efficiency, and the measurement, "
           "which compared those of fed structures against a Sommerfeld ground, names no model for the "
           "currents and the field a wave induces.";
}

double ComplexPermittivityMagnitude(double relativePermittivity, double conductivity, double frequency) {
    const double loss = conductivity / (TWO_PI * frequency * EPS0);
    return std::hypot(relativePermittivity, loss);
}

namespace {

// The height as the caution shows it, to three digits: a structure placed
// on a height bound the advice follows comes out a hair either side of it
// by the rounding of its coordinates, and is judged as placed.
double ShownHeight(double heightWavelengths) {
    return std::strtod(FormatText("%.3g", heightWavelengths).c_str(), nullptr);
}

}  // namespace

GroundVerdict CloserGround(const GroundAdviceCase& c) {
    if (c.mixed || c.vertical || !c.measuredFamily) return GroundVerdict::EitherCloser;
    const double magnitude =
        ComplexPermittivityMagnitude(c.relativePermittivity, c.conductivity, c.frequency);
    const double height = ShownHeight(c.heightWavelengths);
    if (c.standingLoop && height < kLoopLowBelow) return GroundVerdict::Gn0Closer;
    if (c.standingLoop && !c.powerCheckFailed &&
        ((height >= kLoopLowBelow && magnitude >= kConductorPermittivityFrom) ||
         (height >= kLoopHighFrom && magnitude >= kLoopBothPermittivityFrom)))
        return GroundVerdict::BothClose;
    if (magnitude < kSoilPermittivityBelow) return GroundVerdict::Gn0Closer;
    return GroundVerdict::EitherCloser;
}

std::string GroundAdviceText(const GroundAdviceCase& c, const std::string& gn0) {
    const std::string ground = GroundFigure(c);
    const double magnitude =
        ComplexPermittivityMagnitude(c.relativePermittivity, c.conductivity, c.frequency);
    const bool conductor = magnitude >= kConductorPermittivityFrom;
    switch (CloserGround(c)) {
        case GroundVerdict::Gn0Closer:
            if (c.standingLoop && ShownHeight(c.heightWavelengths) < kLoopLowBelow)
                return LowLoopText(ground, gn0);
            return gn0 +
                   ", whose currents take the soil's reflection, is the closer model for raised horizontal "
                   "wires over this ground " +
                   ground + ": measured against a Sommerfeld ground its efficiency is off by " +
                   Range(c.powerCheckFailed ? kSoilGn0WhereGn2Fails : kSoilGn0) +
                   (c.powerCheckFailed
                        ? std::string(" where the perfect image fails")
                        : FormatText(
                              " (as near or nearer in %d of %d where the image passed its check; its "
                              "input impedance, each engine's divided by its own over a perfect ground, "
                              "in %d of %d)",
                              kSoilGn0Closer, kSoilCases, kSoilGn0ImpedanceCloser, kSoilImpedanceCases)) +
                   ".";
        case GroundVerdict::BothClose:
            return HighLoopText(ground, gn0, conductor);
        case GroundVerdict::EitherCloser:
            break;
    }
    if (c.mixed) return MixedText(gn0);
    if (c.vertical && !c.measuredFamily)
        return FormatPointText(
            "For a structure with vertical wires either model may be the closer, and for this one, no "
            "vertical on two raised radials or more, bare or with a top, %g to %g wavelength along its wires "
            "from its feed to its open ends above it, with no load (the family measured), the measurement "
            "has "
            "no figures.",
            kVerticalWayFromWavelengths + 0.01, kVerticalWayToWavelengths - 0.01);
    if (c.vertical) return c.powerCheckFailed ? std::string() : VerticalText(gn0);
    if (!c.measuredFamily)
        return FormatPointText(
            "For a structure fed in the lower half of its height in a wire that rises %g degrees or more "
            "there (as an inverted delta fed at its low apex), whose strongest current near the ground runs "
            "up "
            "and down, either model may be the closer: the measurement took in horizontal wires whose "
            "current near the ground runs along them, and has no figures for it.",
            kHorizontalFeedBelowDegrees);
    return HorizontalBandText(ground, gn0, conductor ? kConductor : kMiddle, c.powerCheckFailed);
}
