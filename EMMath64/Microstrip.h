#pragma once
// Closed forms for a printed strip over a ground plane and for wire gauges.
#include "platform/Types.h"

// Radius of the round wire with the impedance of a strip of width w and
// thickness t (both divided by the substrate thickness), itself divided by the
// substrate thickness: from Z0 = 60 ln(2h/a) of a wire over ground.
double PCBEquivRadius(const double& w, const double& t);
// Effective relative permittivity of that strip (substrate Diel_sb, half-space above Diel_up).
double PCBEffDielectric(const double& Diel_up, const double& Diel_sb, const double& w, const double& t);
// Diameter in metres of American Wire Gauge AWG (0000 is -3).
double WireGaugeDiam(const double& AWG);
bool OddNumber(const WORD& N);
