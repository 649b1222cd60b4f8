#pragma once
// Far-field pattern of the solved currents: the per-direction field value and
// the run over all frequencies that writes the pattern and power records.
#include <cstddef>
#include <vector>

#include "platform/Complex.h"
#include "platform/Types.h"

class WireList;
class ConnectList;
class GNDConnectList;
class TransLineList;
struct Configuration;
struct Load;

// Of the frequencies whose pattern carries more than the input power less the
// losses allows where an absorber takes power of its own
// (PatternAboveBalance), the one with the largest excess: its frequency (Hz)
// and the ratio of the pattern's power to the input less the losses. A ratio
// of 0 means that no frequency failed so.
struct PatternExcess {
    double frequency = 0.0;
    double ratio = 0.0;
};

// The criterion of the power check that a frequency failed, the first in
// this order; None when it passed.
enum class PowerFault {
    None,
    NotIntegrated,      // the pattern's power could not be integrated (a far-field run)
    InputNotFinite,     // the input power is not a finite number
    LossNotFinite,      // the losses are not a finite number
    RadiatedNotFinite,  // the radiated power is not a finite number
    InputNotPositive,   // the input power is zero or negative
    LossAboveInput,     // the losses exceed the input power (by more than POWER_BUDGET_ROUNDING)
    LossBelowZero,      // loads give power: with it the radiated power exceeds the input
    PatternNotFinite,   // the pattern's power is not a finite number
    // The pattern against a positive input power less the losses (the
    // balance): beyond RADIATION_BALANCE_TOLERANCE of the input without an
    // absorber; with one, above it by more than RADIATION_ABSORBED_EXCESS
    // or below RADIATION_ABSORBED_FLOOR of it.
    PatternAboveBalance,    // the pattern carries more than the balance
    PatternBelowBalance,    // less, at least PATTERN_SHARE_NEGLIGIBLE of it
    PatternNextToNothing,   // less than PATTERN_SHARE_NEGLIGIBLE of it (a feed shorted by a line)
    PatternWithoutBalance,  // the losses take all of the input, yet the pattern carries power
};

// What became of the pattern's power in the check of one frequency: it
// entered the check, or, in a run without a far field, it was left out for
// the reason named. A far-field run never leaves it out: a pattern it cannot
// integrate fails the frequency (PowerFault::NotIntegrated).
enum class PatternPart {
    Checked,
    GroundNotCovered,   // a ground the far field does not cover (a finite slab)
    TooManyDirections,  // the model, with its height above the ground, spans too many wavelengths
    OverAllowance,  // the rule would cost more than the frequency's share of the solve (PowerCheckAllowance)
};

// The power check of one frequency: its figures and its verdict.
struct FrequencyPowerCheck {
    double frequency = 0.0;  // Hz
    bool passed = true;
    PowerFault fault = PowerFault::None;
    PatternPart pattern = PatternPart::Checked;
    double Win = 0.0, Wloss = 0.0;  // input power and losses (W)
    double Wpattern = 0.0;          // the pattern integral's power (W)
    // The loads whose loss is below zero (a negative resistance), which
    // give power rather than take it.
    std::vector<const Load*> givingLoads;
};

// The power checks of a far-field run, one per frequency in the order of the
// sweep. recordsComplete: every frequency's currents were read and its three
// records written, whatever its check gave. absorbing: the radiated power is
// the pattern integral (a lossy ground, a substrate or lossy lines), which
// may then fall short of the balance but not exceed it.
struct FarFieldChecks {
    bool recordsComplete = false;
    bool absorbing = false;
    std::vector<FrequencyPowerCheck> frequencies;
};

// For every frequency of the configuration: reads currents record k from
// iFileCurrent, appends the E_phi and E_theta pattern matrices (azimuth index
// outer) to iFileEphi and iFileEtheta and one power record to iFilePoynting,
// and checks the power budget. Closes all four handles and sets
// Config.FarFieldComputed (false when any frequency failed the power check).
// When excess is given it receives the largest pattern excess above the
// input less the losses among the frequencies that failed by it; when checks
// is given, every frequency's check.
void RunFarField(int& iFileCurrent, int& iFileEphi, int& iFileEtheta, int& iFilePoynting, WireList* wirelist,
                 ConnectList* connectlist, GNDConnectList* gndconnectlist, TransLineList* translinelist,
                 PatternExcess* excess = nullptr, FarFieldChecks* checks = nullptr);

// The power check of a run without a far field (a near-field run, or one of
// the currents alone), before it writes its figures: for every frequency of
// the configuration reads currents record k from iFileCurrent (left open)
// and checks what the far-field run checks of them. The input power, the
// losses and, without an absorber, the radiated power as their balance need
// no pattern; the pattern's power is the integral of PatternPowerIntegral,
// where its work stays within the frequency's PowerCheckAllowance (the near
// field's grid needs no rule of its own). Over a ground the far field does
// not cover (a finite slab), for a model too large for the rule, or for a
// rule over the allowance, the pattern's part is left out, and the check
// says why (FrequencyPowerCheck::pattern). A run excited by an incident wave
// has no input power: it gets no check (no frequencies). recordsComplete:
// every record was read.
FarFieldChecks CheckCurrentsPower(int iFileCurrent, WireList* wirelist, ConnectList* connectlist,
                                  GNDConnectList* gndconnectlist, TransLineList* translinelist);

// The allowance of the pattern's part of CheckCurrentsPower at a frequency,
// in units of PowerRuleWork (about a nanosecond on one core): the work of
// the run's own solve that falls to the frequency. That is the fill of its
// matrix (CountFillEntries: POWER_CHECK_INTEGRATED_ENTRY_WORK an entry
// integrated, POWER_CHECK_COPIED_ENTRY_WORK one copied along a Toeplitz
// block's diagonal, POWER_CHECK_IMAGE_ENTRY_WORK an entry of the ground's
// image) and the LU of its `unknowns`, and the share of one run of
// `frequencies` in the one-time setup of the solve.
unsigned long long PowerCheckAllowance(WireList* wirelist, std::size_t unknowns, std::size_t frequencies);

// The work of the fill's entries: the least that a later frequency's fill
// took an entry on one core (process CPU time), measured on a straight wire
// of 101 to 601 segments, a log-periodic array, a stacked array of
// translated wires, a helix of 240 segments, a ring of two arcs and a
// wire-grid box of 658 unknowns: an entry integrated in free space 93 to
// 140 ns, one copied 2 to 3 ns, an image 100 to 130 ns on straight wires over
// a perfect ground, average soil or sea water; over a curved wire an entry
// takes more, 470 ns to 3 us (the image of the helix, the arcs over soil).
constexpr double POWER_CHECK_INTEGRATED_ENTRY_WORK = 80.0;
constexpr double POWER_CHECK_COPIED_ENTRY_WORK = 2.0;
constexpr double POWER_CHECK_IMAGE_ENTRY_WORK = 90.0;
constexpr double POWER_CHECK_CURVED_ENTRY_WORK = 300.0;  // added to either
// The work of the LU of order n, per n^3: 75 to 95 ps on one core for orders
// of 240 to 658, more for smaller ones.
constexpr double POWER_CHECK_LU_WORK = 0.07;
// The one-time setup of the solve: the first frequency's fill and LU take
// longer than the later ones by the first touch of the matrix, the LU's
// buffers and the fill's tables (page faults, in the kernel) and the first
// calls into the libraries. Measured (one core, process CPU time, three runs
// each of 13 models), that excess was at least 1 ms for a dipole of 21
// unknowns, 7 ms for a wire of 101, 8 ms for arrays of 154 and 276, 18 ms
// for a helix of 240, 39 ms for a wire grid of 658 and 66 ms for a wire of
// 601: these constants stay below every one of them.
constexpr double POWER_CHECK_SETUP_WORK = 500000.0;
constexpr double POWER_CHECK_SETUP_UNKNOWN_WORK = 30000.0;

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

// The pattern on the grid of Nphi azimuths PhiStart + i PhiStep (rows of
// EphiM and EthetaM) by Ntheta polar angles ThetaStart + j ThetaStep
// (columns), as FarFieldValue gives each direction, to rounding: the currents
// are gathered once into the point sources at which FarFieldValue samples
// them, the phases of a straight wire's equally spaced points are stepped by
// recurrence, and the phase factors of a direction are formed in one batch
// by the fill's complex exponential (equal to the library's sine and cosine
// to about one unit in the last place). The directions run on `threads` threads
// (ThreadsForIdleProcessors() when 0); the values do not depend on them.
// Returns false, with a zero pattern, where FarFieldValue returns false.
bool FarFieldPattern(WireList* wirelist, ConnectList* connectlist, GNDConnectList* gndconnectlist,
                     dComplex* Iv, const double& PhiStart, const double& PhiStep, WORD Nphi,
                     const double& ThetaStart, const double& ThetaStep, WORD Ntheta, dComplex** EphiM,
                     dComplex** EthetaM, unsigned threads = 0);

// The size of a rule for the power integral: Gauss-Legendre nodes in
// cos(theta) (over the whole sphere in free space, over the upper half-space
// over a ground) times equally spaced azimuths.
struct PowerRuleSize {
    unsigned polar = 0, azimuths = 0;
    unsigned long long Directions() const { return static_cast<unsigned long long>(polar) * azimuths; }
};

// The most directions a power rule may take; a model that would need more
// (one spanning some thousand wavelengths, or as high over a ground) gets no
// radiated power.
constexpr unsigned long long POWER_RULE_MAX_DIRECTIONS = 1ull << 27;

// The radiated power of the currents Iv as the integral of |E|^2 over the
// directions that radiate (V^2, at the observation distance: divide by
// 4 pi Z0 for the mean power density), over the ground of the configuration:
// the whole sphere in free space, the upper half-space over a ground. The
// field is the sum of the point sources at which FarFieldValue's quadrature
// samples the currents (each point's triangles gathered once), with their
// images over a ground.
//
// The field of currents inside a sphere of radius a is band-limited in
// direction: |E|^2 has spherical-harmonic degree at most 2 PowerRuleDegree(beta
// a) to the digits kept, and in azimuth at most 2 PowerRuleDegree(beta rho)
// with rho the sources' distance from the sphere's vertical axis. A product
// rule of PowerRuleDegree(beta a) + 1 Gauss-Legendre nodes in cos(theta) and
// 2 PowerRuleDegree(beta rho) + 1 azimuths integrates it exactly, in free
// space and over a perfect ground (the sphere about the model's bounding box,
// over a ground centred on the ground plane so that it holds the images:
// height above the ground counts as size). Over a lossy ground the image is
// weighted by reflection coefficients that are smooth but not polynomial in
// cos(theta), and over a substrate a charge term adds to the field: there the
// polar nodes grow by half until two rules agree to POWER_RULE_AGREEMENT.
//
// Sets rule to the rule that gave the integral. Returns false, with a zero
// integral, when no wire list was given, the ground is one the far field
// does not cover, or the rule would exceed POWER_RULE_MAX_DIRECTIONS. The
// directions run on `threads` threads (ThreadsForIdleProcessors() when 0);
// the result does not depend on them.
//
// workLimit, when not 0, bounds the work of the rule (PowerRuleWork summed
// over the rules evaluated): a rule whose work, with that of its first
// refinement where it is refined, would exceed it returns false, with a zero
// integral, before any direction is evaluated; a refinement that would take
// the work over it returns false with a zero integral all the same.
bool PatternPowerIntegral(WireList* wirelist, ConnectList* connectlist, GNDConnectList* gndconnectlist,
                          dComplex* Iv, double& integral, PowerRuleSize& rule, unsigned threads = 0,
                          unsigned long long workLimit = 0);

// What each direction of a power rule sums, and over what: the phase factors
// of a direction (two per straight wire, its phase step and its first point;
// one per other point), each with its mirror; the points of straight wires,
// summed in their phase step; the other points. Over a ground every ring of
// the rule is evaluated, in free space only the upper half (the lower half
// mirrored). A lossy ground adds each direction's reflection coefficients; a
// substrate takes each direction's far-field value at every point instead.
struct PowerRuleSums {
    std::size_t phases = 0, straightPoints = 0, otherPoints = 0;
    bool overGround = false, reflecting = false, values = false;
};

// The work of one power rule, in units of about a nanosecond on one core
// (process CPU time): each direction evaluated costs POWER_RULE_DIRECTION_WORK
// of its own (its angles, projections and the sharing among threads), the
// reflection coefficients POWER_RULE_REFLECTION_WORK, each phase factor with
// its mirror POWER_RULE_PHASE_WORK, each point of a straight wire
// POWER_RULE_STRAIGHT_POINT_WORK in its two sums, each other point
// POWER_RULE_POINT_WORK, or POWER_RULE_VALUE_POINT_WORK in a far-field value.
// Fitted to the first rules of straight wires of 5 to 30 wavelengths, a
// helix, a ring of arcs, arrays and a wire grid in free space, over a perfect
// ground, average soil and sea water: within 30 % of all but the smallest.
// The far-field value's work is not measured (no deck selects a substrate):
// it integrates each point's triangles, many phase factors' work.
unsigned long long PowerRuleWork(const PowerRuleSize& rule, const PowerRuleSums& sums);
constexpr double POWER_RULE_DIRECTION_WORK = 150.0;
constexpr double POWER_RULE_REFLECTION_WORK = 60.0;
constexpr double POWER_RULE_PHASE_WORK = 12.0;
constexpr double POWER_RULE_STRAIGHT_POINT_WORK = 3.0;
constexpr double POWER_RULE_POINT_WORK = 2.0;
constexpr double POWER_RULE_VALUE_POINT_WORK = 300.0;

// The next rule of a refinement: half as many polar nodes again (at least
// 8 more), the same azimuths.
PowerRuleSize FinerPowerRule(const PowerRuleSize& rule);

// How closely two successive rules must agree, relative to the integral,
// where the rule is refined.
constexpr double POWER_RULE_AGREEMENT = 1e-7;

// The degree L of the rule for a source sphere of electrical radius ka:
// ka + 1.8 d^(2/3) (ka)^(1/3) with d the digits kept, plus one for the
// transverse projection of the field.
unsigned PowerRuleDegree(double ka);

// Number of angles of a pattern axis, floor((stop - start) / step) + 1 with a
// tolerance of 1e-9 step for the rounding of the stop angle, kept within
// 1 .. 65535 (a negative step counts like a positive one; a zero step or a NaN
// bound gives 1): the count with which the
// CSV summary reads the pattern records back.
WORD PatternGridCount(const double& start, const double& stop, const double& step);

// Whether something besides the loads and the wire surfaces takes part of the
// input power, so that the radiated power is the pattern integral rather than
// the input less the losses: a lossy ground or a grounded substrate of
// infinite extent absorbs what its reflection does not send back, and lossy
// lines dissipate power that the losses do not count. The one rule of the
// power check and of the summary's directivity, gain and efficiency.
bool PowerAbsorbedBeyondLosses(const Configuration& c, bool lossyLines);

// The radiated power that the power check and the summary's directivity,
// gain and efficiency use, from the input power, the losses of loads and wire
// surfaces and the pattern integral Wpattern. Without an absorber it is the
// balance |Win - Wloss|. Where a lossy ground, a substrate or lossy lines
// absorb power of their own (absorbing), it is the pattern integral, but
// never more than that balance: no ground gives power back, and a pattern
// that the power check lets pass above the balance (PatternAboveBalance)
// does so by less than 1 %, what a perfect image gives back over the soil.
double RadiatedPower(const double& Win, const double& Wloss, const double& Wpattern, bool absorbing);

// How far the radiated power or the losses may exceed the input power, as a
// share of it: the rounding of the budget's figures.
constexpr double POWER_BUDGET_ROUNDING = 0.01;

// The power check of one frequency: the input power must be positive and
// neither the radiated power (RadiatedPower) nor the loss may exceed it by
// more than POWER_BUDGET_ROUNDING. A non-finite figure fails. Returns the
// criterion that failed (PowerFault::None when none did). Wrad is at most
// |Win - Wloss| (RadiatedPower): with the losses within the input it can
// exceed the input only with losses below zero, named LossBelowZero.
PowerFault PowerBudgetFault(const double& Win, const double& Wloss, const double& Wrad);

// The largest difference between the power that the pattern integral gives
// and the input power less the losses, as a fraction of the input power, that
// the discretisation of a sound model leaves (the currents' own error; the
// pattern integral itself is converged). Models in pieces of a tenth of a
// wavelength stay within 2 %, coarser ones within 15 % (a helix of three
// pieces a turn); a model whose currents do not radiate their input (a line
// that shorts its own feed, say) misses it by orders of magnitude.
constexpr double RADIATION_BALANCE_TOLERANCE = 0.25;

// The smallest share of the input power less the losses that the pattern
// must carry where a lossy ground (or a substrate, or lossy lines) absorbs
// power of its own. Sound models lose at most some 98 % to the ground (a
// horizontal wire a hundredth of a wavelength over it), and the share falls
// about as the square of the height for lower wires still; a feed shorted by
// a line radiates only rounding noise, some 1e-16.
constexpr double RADIATION_ABSORBED_FLOOR = 1e-6;

// How far above the input power less the losses the pattern may carry where
// a lossy ground, a substrate or lossy lines absorb power of their own, as a
// share of that balance. Sound models over lossy grounds come to at most
// 0.9 % above it: low wires over sea water, whose currents see a perfect
// image that gives back a little more than the sea absorbs (the same models
// over a perfect ground miss the balance by at most 0.013 %, and over sea
// water the excess grows smoothly as the wire comes down). Further above,
// the pattern carries what the currents cannot have delivered: a wire low
// over absorbing soil reaches 1.23 times the balance at 0.07 wavelength.
constexpr double RADIATION_ABSORBED_EXCESS = 0.01;

// Whether the pattern (Wpattern) carries more than RADIATION_ABSORBED_EXCESS
// above the input power less the losses; an absorber cannot explain that.
// Without a positive balance any positive pattern is above it.
bool PatternAboveBalance(const double& Win, const double& Wloss, const double& Wpattern);

// Below this share of the input power less the losses, a pattern that falls
// short of it carries next to nothing (PatternNextToNothing): a line that
// shorts its own feed leaves some 1e-16 of it, which a share lost in
// percent would round to all of it.
constexpr double PATTERN_SHARE_NEGLIGIBLE = 0.01;

// Whether the power radiated through the pattern sphere (Wpattern, the
// pattern integral) agrees with the input power less the losses within
// RADIATION_BALANCE_TOLERANCE of Win. With absorbing set (a lossy ground, a
// substrate or lossy lines take power that Wloss does not count) the pattern
// may carry less, down to RADIATION_ABSORBED_FLOOR of the input less the
// losses, and more only up to PatternAboveBalance. A non-finite figure or
// Win = 0 fails.
// Returns the criterion that failed, with the side of the balance the
// pattern fell on (PatternAboveBalance, PatternBelowBalance,
// PatternNextToNothing, PatternWithoutBalance; PatternNotFinite, and
// InputNotPositive for Win = 0), PowerFault::None when none did.
PowerFault RadiationBalanceFault(const double& Win, const double& Wloss, const double& Wpattern,
                                 bool absorbing);

// The whole power check of one frequency from its figures: the budget
// (PowerBudgetFault, with RadiatedPower) and then, with the pattern's power
// (withPattern), RadiationBalanceFault. Without the pattern an absorber's
// radiated power is unknown: only the input power and the losses are judged.
PowerFault PowerCheckFault(const double& Win, const double& Wloss, const double& Wpattern, bool absorbing,
                           bool withPattern);
