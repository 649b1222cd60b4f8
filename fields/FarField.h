#pragma once
// Far-field pattern of the solved currents: the per-direction field value and
// the run over all frequencies that writes the pattern and power records.
#include "platform/Complex.h"
#include "platform/Types.h"

class WireList;
class ConnectList;
class GNDConnectList;
class TransLineList;

// For every frequency of the configuration: reads currents record k from
// iFileCurrent, appends the E_phi and E_theta pattern matrices (azimuth index
// outer) to iFileEphi and iFileEtheta and one power record to iFilePoynting,
// and checks the power budget. Closes all four handles and sets
// Config.FarFieldComputed (false when any frequency failed the power check).
void RunFarField(int& iFileCurrent, int& iFileEphi, int& iFileEtheta, int& iFilePoynting, WireList* wirelist,
                 ConnectList* connectlist, GNDConnectList* gndconnectlist, TransLineList* translinelist);

// E_phi and E_theta (V/m, RMS) at the observation distance in the direction
// (phi, theta), radians, from the currents Iv in the numbering of the solver's
// unknowns. IntegrandFarField::FuncPtr must hold the integrand of the ground.
// Over any ground, directions below the ground plane (theta > 90 degrees) get
// zero field. Over a grounded substrate of infinite extent the surface charge
// of the wires lying on it (in z = 0) adds to E_theta. Returns false, leaving
// Ephi and Etheta zero, for a ground the far field does not cover (a finite
// slab, an unknown ground kind) or when no integrand was chosen.
bool FarFieldValue(WireList* wirelist, ConnectList* connectlist, GNDConnectList* gndconnectlist, dComplex* Iv,
                   const double& phi, const double& theta, dComplex& Ephi, dComplex& Etheta);

// The radiated power of the currents Iv as the integral of |E|^2 over the
// directions that radiate (V^2, at the observation distance: divide by
// 4 pi Z0 for the mean power density): the whole sphere in free space
// (overGround false), or the upper half-space over the perfect ground of the
// configuration (overGround true, the plane z = Zheight). The field of
// currents inside a sphere of radius a is band-limited in direction: |E|^2
// has spherical-harmonic degree at most 2 PowerRuleDegree(beta a) to the
// digits kept, which a product rule of Gauss-Legendre in cos(theta) and
// equally spaced azimuths integrates exactly. The sphere is the smallest one
// about the centre of the model's bounding box (over the ground: that centre
// projected on the ground plane, so that it holds the images too) that holds
// every point where the far-field quadrature samples the currents. The field
// of a direction is the sum of those samples as point sources, each point's
// triangles gathered once: FarFieldValue's own quadrature without its curve
// evaluations in every direction. Sets directions to the rule's number of
// directions; when that exceeds maxDirections returns false without
// evaluating anything. The directions run on `threads` threads
// (ThreadsForIdleProcessors() when 0); the result does not depend on them.
bool BandLimitedPatternIntegral(WireList* wirelist, ConnectList* connectlist, GNDConnectList* gndconnectlist,
                                dComplex* Iv, bool overGround, unsigned maxDirections, double& integral,
                                unsigned& directions, unsigned threads = 0);

// The degree L of the rule for a source sphere of electrical radius ka:
// ka + 1.8 d^(2/3) (ka)^(1/3) with d the digits kept, plus one for the
// transverse projection of the field.
unsigned PowerRuleDegree(double ka);

// Directions of the rule of degree L: L + 1 polar angles (over a ground on
// the upper half) times 2 L + 1 azimuths.
unsigned PowerRuleDirections(unsigned degree);

// Number of angles of a pattern axis, floor((stop - start) / step) + 1 with a
// tolerance of 1e-9 step for the rounding of the stop angle, kept within
// 1 .. 65535 (a negative step counts like a positive one; a zero step or a NaN
// bound gives 1): the count with which the
// CSV summary reads the pattern records back.
WORD PatternGridCount(const double& start, const double& stop, const double& step);

// The power check of one frequency: the input power must be positive and
// neither the radiated power nor the loss may exceed it by more than 1 %.
// A non-finite figure fails.
bool PowerBudgetConsistent(const double& Win, const double& Wloss, const double& Wrad);

// The largest difference between the power that the pattern integral gives
// and the input power less the losses, as a fraction of the input power, that
// the discretisation of a sound model leaves (the currents' own error and the
// quadrature of the pattern on its grid). Models in pieces of a tenth of a
// wavelength stay within 2 %, coarser ones within 15 % (a helix of three
// pieces a turn); a model whose currents do not radiate their input (a line
// that shorts its own feed, say) misses it by orders of magnitude.
constexpr double RADIATION_BALANCE_TOLERANCE = 0.25;

// Whether the power radiated through the pattern sphere (Wpattern, the
// pattern integral) agrees with the input power less the losses within
// RADIATION_BALANCE_TOLERANCE of Win. With absorbing set (a lossy ground, a
// substrate or lossy lines take power that Wloss does not count) the pattern
// may carry less, but not more. A non-finite figure or Win = 0 fails.
bool RadiationMatchesBalance(const double& Win, const double& Wloss, const double& Wpattern, bool absorbing);
