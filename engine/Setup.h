#pragma once
// Turns the control values that the deck reader collected from the FR, GE, GN
// and RP cards into the frequency list, the media, the ground model and the
// far-field pattern grid of EMSetup::Config, and forces the fixed solver
// settings. A card that was absent carries the driver's preset (Freq 0,
// GE and GNtype -2, RP -1); values without a preset are read only where
// their card was present.

// Writes back into Ntheta, Nphi and Rdist: with RP mode 0 a zero becomes 1.
// A sweep of more steps than a 16-bit frequency count can hold is cut to the
// first 65535 frequencies.
void ApplySetup(double& FreqType, double& FreqSteps, double& Freq, double& FreqInc, double& GE,
                double& GNtype, double& GNscreen, double& Epsilon, double& Sigma, double& RadialsLength,
                double& RadialsRadius, double& RP, double& Ntheta, double& Nphi, double& Theta0, double& Phi0,
                double& ThetaInc, double& PhiInc, double& Rdist);
