#pragma once
// Series impedances that turn model data into circuit values (the lumped
// loads' own formula, RLCimpedance, lives with the model): the internal impedance of a finitely
// conducting round wire (skin effect), the impedance of an insulated wire, and
// the power dissipated in a lumped load. Pure functions: no state, no output.
//
// Units: frequency in Hz, R in ohm, L in H, C in F, resistivity in ohm m,
// radii and thicknesses in m, permittivity and permeability relative.
// Complex values are phasors with the time factor e^(j w t).
#include "model/LoadImpedance.h"
#include "platform/Complex.h"
#include "platform/Types.h"

// Internal impedance per metre (ohm/m) of a round conductor of resistivity Res
// and radius radius, with the skin effect (Kelvin-function solution). A perfect
// conductor (Res exactly 0) gives 0.
dComplex InternalImpedance(const double& freq, const double& Res, const double& radius);

// Impedance per metre (ohm/m) of a conductor of radius InnerRadius and internal
// impedance Zw per metre inside a coating of relative permeability mu and
// thickness Thickness, as seen from the coating's outer surface: Zw in series
// with the inductance of the coaxial gap, mu mu0 ln(b/a) / (2 pi), b = a + d.
// The gap's other effect, its elastance on the line charge, is not an
// impedance on the current (CoatingElastance). Zero thickness returns Zw.
dComplex CoatedImpedance(const double& freq, const dComplex& Zw, const double& mu, const double& Thickness,
                         const double& InnerRadius);

// Elastance per metre (m/F) of a coating of relative permittivity eps and
// thickness Thickness on a conductor of radius InnerRadius: the potential of
// the conductor over the coating's outer surface per unit of line charge,
// ln(b/a) / (2 pi eps0 eps), b = a + d. Zero thickness gives 0.
double CoatingElastance(const double& eps, const double& Thickness, const double& InnerRadius);

// Power (W, RMS current, no factor 1/2) dissipated in a load of kind Type with
// the stored values R and Lx (Lx packed as for the load record) carrying the
// current I at freq. PORT loads are not loads and give 0.
double RLCloss(const BYTE& Type, const dComplex& I, const double& freq, const double& R, const double& Lx);
