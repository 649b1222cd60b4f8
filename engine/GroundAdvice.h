#pragma once

#include <string>

// Which of the engine's two lossy-ground models comes closer to a ground
// whose currents see the soil itself (Sommerfeld's integrals), for one
// structure near the deck's soil: the perfect image of GN 2 (and of any
// ground under a radial screen), or the reflection coefficients of GN 0.
// GN 0 is named only where it came as near or nearer in every measured case
// (bench/compare-ground.sh): raised horizontal wires over soil, and a loop
// standing up from the low wire it is fed in, low down. Elsewhere neither
// is named. The measured figures stand in the README's table of ground
// models, one row for each family, which the advice names.
enum class GroundVerdict { Gn0Closer, NeitherKnown };

// The families of the README's table; None: the structure meets no
// family's definition, its height included (each family was measured over
// a span of heights: a vertical on raised radials 0.04 to 0.25 wavelength
// up, a Beverage up to 0.01), and no figures were measured for it.
enum class GroundFamily {
    None,
    HorizontalOverSoil,
    HorizontalOverWater,
    LoopFedLow,
    SlopingOrMixed,
    VerticalOnRadials,
    Beverage,
    ToppedOnGround,
};

// The family's name as the README's table gives it.
const char* GroundFamilyName(GroundFamily family);

// The magnitude of the soil's complex relative permittivity
// eps_r - j sigma / (omega eps0) at the frequency (Hz): how far the soil
// departs from free space, whether by its permittivity or its conduction.
double ComplexPermittivityMagnitude(double relativePermittivity, double conductivity, double frequency);

struct GroundAdviceCase {
    double relativePermittivity = 1.0;
    double conductivity = 0.0;       // S/m
    double frequency = 0.0;          // Hz, where the advice is judged
    bool vertical = false;           // the raised structure carries vertical currents near the ground
    bool mixed = false;              // its currents near the ground run both ways
    bool standingLoop = false;       // a closed loop standing up from the low wire it is fed in
    double heightWavelengths = 0.0;  // the height of its lowest point at the frequency
    bool powerCheckFailed = false;   // the frequency failed its power check over the perfect image
    // Whether the structure meets the definition of the family measured for
    // its kind (RaisedStructure, GroundedRun); where it does not, no model
    // is named and no figures are pointed to.
    bool measuredFamily = true;
    // A structure that stands on the ground (GroundedRun): GN 0 refuses it,
    // and only the image solves it; groundedAtBothEnds tells a Beverage
    // from an inverted L or a T.
    bool grounded = false;
    bool groundedAtBothEnds = false;
};

GroundVerdict CloserGround(const GroundAdviceCase& c);
GroundFamily FamilyOf(const GroundAdviceCase& c);

// The advice in words, after the structure's name and a colon: one or two
// short clauses ending in a period, naming the closer model or that
// neither is known to be, then the README row of its family. gn0 names the
// GN 0 model in the deck's terms ("GN 0", or "GN 0 without radials"). For a
// structure with vertical wires whose frequency failed its check the
// measurement has nothing to say: empty.
std::string GroundAdviceText(const GroundAdviceCase& c, const std::string& gn0);

// What holds for a run lit by a plane wave, which has no input impedance or
// efficiency to compare: the sentence after the one that names the perfect
// image, from its colon.
std::string PlaneWaveText();
