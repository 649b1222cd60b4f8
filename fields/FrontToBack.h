#pragma once
// Front-to-rear and front-to-back ratios of one planar cut of a stored pattern.
#include "platform/Complex.h"
#include "platform/Types.h"

// A rear or back power at or below this fraction of the front power (200 dB
// down) is a null to rounding and counts as zero: no figure is formed from it.
constexpr double NULL_POWER_RATIO = 1e-20;

// EphiM and EthetaM are the pattern matrices indexed [azimuth][polar angle].
// bThetaConst true: the cut over all azimuths at polar index AngleIndex;
// false: the cut over the polar angles at azimuth index AngleIndex (continued
// through the opposite azimuth for a full pattern). Returns the front-to-rear
// ratio in the real part and the front-to-back ratio in the imaginary part,
// both in dB; a part is 0 when its rear or back value is a null (zero, or
// zero to rounding: see NULL_POWER_RATIO) or the cut has none.
// PatternMax is the largest |E|^2 of the whole pattern, which the cut may not
// contain (a cut the deck asked for, away from the main lobe): a cut whose own
// maximum is at or below NULL_POWER_RATIO of it is all null, and its rounding
// noise gives no figure either. 0 leaves the cut's own maximum as the scale.
// Reads Config.tfarfield, tground, SlabType, PhiStart and PhiStep.
dComplex FrontToBack(dComplex** EphiM, dComplex** EthetaM, const WORD& Nphi, const WORD& Ntheta,
                     const bool& bThetaConst, const WORD& AngleIndex, const double& PatternMax = 0.0);
