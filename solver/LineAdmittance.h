#pragma once
// Two-port admittances of a transmission line at the frequency being
// processed (EMSetup::Config.Frequency).
class TransLine;

// Writes Y11, Y12 and Y22 (siemens) of the line: the short-circuit admittance
// parameters of the two-port whose port 1 is end P1 and port 2 end P2, each
// port current flowing into the line. A line with Z0 exactly 0 is a direct
// two-port (Y11 = Y1, Y12 = K1 + j K2, Y22 = Y2). Otherwise it is a uniform
// line of characteristic impedance |Z0|, velocity factor VF and length Length
// with the loss model its Type selects (2 or above 8: three coefficients, any
// other: attenuation given at two frequencies); a negative Z0 crosses the
// conductors (Y12 changes sign); the shunt admittances Y1 and Y2 are added at
// the ends. Write-backs that stay in the line: a VF of 0 becomes 1e-16, and in
// the two-frequency model equal frequencies K1 = K3 become K3 = K1 + 1.
void AdmittanceCoeff(TransLine* transline);
