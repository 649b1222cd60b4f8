#include "engine/GroundAdvice.h"

#include <cmath>
#include <cstdlib>

#include "EMMath64/PiConstants.h"
#include "platform/AnsiString.h"
#include "records/Configuration.h"

namespace {

// Below this magnitude of the soil's complex permittivity (the soils, fresh
// water, marsh from 14 MHz, very poor to wet soil at 3.5 to 144 MHz) GN 0
// came as near or nearer for raised horizontal wires in every case
// measured; from it on (marsh at 3.5 and 7 MHz, brackish, salt and sea
// water) either model came the closer. The figures: the README's table.
constexpr double kSoilPermittivityBelow = 200.0;
constexpr double kConductorPermittivityFrom = 1000.0;

// A closed loop standing up from the low wire it is fed in (a delta loop, a
// quad): below this height (wavelengths) GN 0 came nearer in input
// impedance on every ground measured, sea water too; higher both models came
// within the two engines' own difference over a perfect ground. The bound
// lies between two heights measured (0.05 and 0.07), so that a loop at a
// measured height is judged as it was measured.
constexpr double kLoopLowBelow = 0.06;

// The height as the messages show it, to three digits: a structure placed
// on a height bound comes out a hair either side of it by the rounding of
// its coordinates, and is judged as placed.
double ShownHeight(double heightWavelengths) {
    return std::strtod(FormatPointText("%.3g", heightWavelengths).c_str(), nullptr);
}

// The heights (wavelengths, the structure's lowest point or a grounded
// structure's low run, as the messages show them) each family was measured
// at: a structure outside them meets no family. The caution covers heights
// below 0.3 wavelength.
struct Heights {
    double from, to;
};
Heights MeasuredHeights(const GroundAdviceCase& c) {
    if (c.grounded) return c.groundedAtBothEnds ? Heights{0.0, 0.01} : Heights{0.05, 0.25};
    if (c.mixed) return {0.03, 0.25};
    if (c.vertical) return {0.04, 0.25};
    if (c.standingLoop) return {0.03, 0.29};
    return {0.01, 0.4};
}

bool OverSoil(const GroundAdviceCase& c) {
    return ComplexPermittivityMagnitude(c.relativePermittivity, c.conductivity, c.frequency) <
           kSoilPermittivityBelow;
}

}  // namespace

const char* GroundFamilyName(GroundFamily family) {
    switch (family) {
        case GroundFamily::HorizontalOverSoil:
            return "horizontal wires over soil";
        case GroundFamily::HorizontalOverWater:
            return "horizontal wires over water";
        case GroundFamily::LoopFedLow:
            return "loops fed low";
        case GroundFamily::SlopingOrMixed:
            return "sloping structures";
        case GroundFamily::VerticalOnRadials:
            return "verticals on raised radials";
        case GroundFamily::Beverage:
            return "Beverages";
        case GroundFamily::ToppedOnGround:
            return "inverted Ls and Ts";
        case GroundFamily::None:
            break;
    }
    return "";
}

double ComplexPermittivityMagnitude(double relativePermittivity, double conductivity, double frequency) {
    const double loss = conductivity / (TWO_PI * frequency * EPS0);
    return std::hypot(relativePermittivity, loss);
}

GroundVerdict CloserGround(const GroundAdviceCase& c) {
    if (c.grounded || c.mixed || c.vertical || FamilyOf(c) == GroundFamily::None)
        return GroundVerdict::NeitherKnown;
    if (c.standingLoop) {
        // Low down GN 0 on every ground; higher up, over soil, the rules of
        // horizontal wires hold while the loop stays short of the bound
        // where both came near (kept from the measurement: 0.14
        // wavelength over grounds from a magnitude of 40).
        const double height = ShownHeight(c.heightWavelengths);
        if (height < kLoopLowBelow) return GroundVerdict::Gn0Closer;
        const double magnitude =
            ComplexPermittivityMagnitude(c.relativePermittivity, c.conductivity, c.frequency);
        if (height >= 0.14 && magnitude >= 40.0) return GroundVerdict::NeitherKnown;
    }
    return OverSoil(c) ? GroundVerdict::Gn0Closer : GroundVerdict::NeitherKnown;
}

GroundFamily FamilyOf(const GroundAdviceCase& c) {
    const Heights measured = MeasuredHeights(c);
    const double height = ShownHeight(c.heightWavelengths);
    if (!c.measuredFamily || height < measured.from || height > measured.to) return GroundFamily::None;
    if (c.grounded) return c.groundedAtBothEnds ? GroundFamily::Beverage : GroundFamily::ToppedOnGround;
    if (c.mixed) return GroundFamily::SlopingOrMixed;
    if (c.vertical) return GroundFamily::VerticalOnRadials;
    if (c.standingLoop) return GroundFamily::LoopFedLow;
    return OverSoil(c) ? GroundFamily::HorizontalOverSoil : GroundFamily::HorizontalOverWater;
}

std::string GroundAdviceText(const GroundAdviceCase& c, const std::string& gn0) {
    if (c.vertical && !c.grounded && c.powerCheckFailed) return std::string();
    const GroundFamily family = FamilyOf(c);
    std::string text;
    if (c.grounded)
        text = "only the perfect image solves it (" + gn0 + " refuses a structure joined to the ground)";
    else if (CloserGround(c) == GroundVerdict::Gn0Closer)
        text = gn0 + " comes closer over this " +
               (ComplexPermittivityMagnitude(c.relativePermittivity, c.conductivity, c.frequency) <
                        kConductorPermittivityFrom
                    ? "soil"
                    : "ground");
    else
        text = "neither lossy model is known to come closer";
    if (family == GroundFamily::None) return text + "; none of the measured families fits.";
    return text + "; measured figures: README, ground models, \"" + GroundFamilyName(family) + "\".";
}

std::string PlaneWaveText() {
    return ": lit by a plane wave, a run has no input impedance or efficiency to compare, and the "
           "measurement names no model for it.";
}
