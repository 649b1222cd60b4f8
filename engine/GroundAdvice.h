#pragma once

#include <string>

// Which of the engine's two lossy-ground models comes closer to a ground
// whose currents see the soil itself (Sommerfeld's integrals), for a raised
// structure over the deck's soil: the perfect image of GN 2 (and of any
// ground under a radial screen), or the reflection coefficients of GN 0.
// A model is named only for the structures and grounds where it came the
// closer in nearly every measured case (bench/compare-ground.sh): GN 0 for
// raised horizontal wires over soil and for a loop standing up from the low
// wire it is fed in, low down. BothClose: both models come as near a
// Sommerfeld ground as the measurement can tell apart (such a loop higher
// up); EitherCloser: elsewhere, where the measurement found either the
// closer, and the advice quotes it as a measurement.
enum class GroundVerdict { Gn0Closer, EitherCloser, BothClose };

// The magnitude of the soil's complex relative permittivity
// eps_r - j sigma / (omega eps0) at the frequency (Hz): how far the soil
// departs from free space, whether by its permittivity or its conduction.
double ComplexPermittivityMagnitude(double relativePermittivity, double conductivity, double frequency);

struct GroundAdviceCase {
    double relativePermittivity = 1.0;
    double conductivity = 0.0;       // S/m
    double frequency = 0.0;          // Hz, where the advice is judged
    bool vertical = false;           // the raised structure carries vertical currents near the ground
    bool mixed = false;              // its currents near the ground run both ways (no model is named)
    bool standingLoop = false;       // a closed loop standing up from the low wire it is fed in
    double heightWavelengths = 0.0;  // the height of its lowest point at the frequency
    bool powerCheckFailed = false;   // the frequency failed its power check over the perfect image
    // Whether the structure belongs, by what makes the family, to those on
    // which the figures for its kind were measured (RaisedStructure); where
    // it does not, no model is named and no figures are quoted.
    bool measuredFamily = true;
};

GroundVerdict CloserGround(const GroundAdviceCase& c);

// The advice in words, one or two sentences ending in a period. gn0 names
// the GN 0 model in the deck's terms ("GN 0", or "GN 0 without radials").
// For a structure with vertical wires that failed its check the
// measurement has nothing to say: empty. Where no model is named it quotes
// the measured distances of both; for a loop fed low where both models come
// near, with the two engines' own difference beside them. Heights are
// judged as the caution shows them, to three digits.
std::string GroundAdviceText(const GroundAdviceCase& c, const std::string& gn0);

// What the perfect image does to the figures of a raised structure whose
// currents run horizontally, heightWavelengths up at the lowest frequency:
// the sentence after the one that names the perfect image, from its colon.
std::string LowHorizontalFiguresText(double heightWavelengths);

// What the measurement knows of a low run of a structure standing on the
// ground, whose currents are solved over the perfect image with no lossy
// model to compare: one sentence for a run grounded at both ends (a
// Beverage), or at one (a vertical with a top: an inverted L, a T); for a
// structure outside the family measured (measuredFamily false), what makes
// that family and that its figures do not hold.
std::string GroundedRunText(bool groundedAtBothEnds, bool measuredFamily = true);

// What holds for a run lit by a plane wave, which has no input impedance or
// efficiency to compare: the sentence after the one that names the perfect
// image, from its colon.
std::string PlaneWaveText();
