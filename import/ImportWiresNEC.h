#pragma once
// The NEC card deck reader: turns the cards of a deck into wires, sources,
// loads, coatings and transmission lines, writes the incident-wave and
// near-field settings into EMSetup::Config and fills the deck's control values.
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "platform/AnsiString.h"

class Wire;
class WireList;
class ConnectList;
class TransLineList;
struct Load;

// A raised structure is judged by the direction of the current it carries
// near the ground (degrees from the ground): below the first the structure
// is horizontal; from the second on vertical, unless it closes a loop or has
// a wire that slopes between the two; between them (a sloping dipole) the
// measurement with bench/compare-ground.sh finds neither ground model the
// closer.
constexpr double kHorizontalFeedBelowDegrees = 30.0;
constexpr double kVerticalFeedFromDegrees = 60.0;
// Each bound is taken this much low, so that a structure within rounding of
// it is judged as one on it, whichever side its coordinates put it: a deck
// that writes its coordinates to five digits moves a wire's direction by up
// to about 1e-4 radian (0.006 degree), and one drawn at exactly 30 degrees
// comes out 29.99999995 or 30.0000048 degrees by the last digit of a
// coordinate. Every measured structure lies degrees away from the bounds.
constexpr double kBoundToleranceDegrees = 0.01;

// A structure raised above the ground (wires joined end to end, none with an
// end on it), named by its lowest wire.
struct RaisedStructure {
    // That wire by its deck line ("Line n: the wire of tag T in GW"), and
    // the height of its lowest point (m).
    std::string wire;
    double height = 0.0;
    // Whether it carries vertical currents near the ground (a vertical on
    // flat raised radials, a raised vertical dipole), and whether they run
    // both ways there (a sloping dipole, a loop fed in a side, a vertical
    // on drooping radials).
    bool vertical = false;
    bool mixed = false;
    // Whether it is a closed loop standing up from a low wire its current
    // runs along (a delta loop, a quad fed low), judged apart from flat
    // structures.
    bool standingLoop = false;
    // Whether it belongs, by what makes the family, to the structures whose
    // measured figures the advice for its kind quotes: for horizontal
    // currents, a structure whose strongest current near the ground runs
    // along its wires (not one fed in the lower half of its height in a wire
    // that rises 30 degrees or more there, as an inverted delta fed at its
    // low apex); for vertical ones, a vertical on two raised radials or more
    // from the height of its feed, kVerticalWayFromWavelengths to
    // kVerticalWayToWavelengths along its wires from its feed to its open
    // ends above it, bare or with a top, rising kVerticalRiseFromWavelengths
    // or more above its feed, with no load. Structures whose currents run
    // both ways are all of theirs.
    bool measuredFamily = true;
    // Its wires, in the order of the model: the advice judges a structure
    // by the current they carry in the solved run.
    std::vector<const Wire*> wires;
};

// The verticals whose figures the advice quotes: a way of 0.25 (bare, or a
// T of 0.15 with arms of 0.1) to 0.3 wavelength (an inverted L of 0.15 and
// 0.15) along their wires from the feed to their open ends above it, and a
// rise of 0.15 wavelength or more above the feed, as measured; each judged
// to three digits, as the messages show a length in wavelengths. A bare
// vertical of 0.15 wavelength on such radials came out up to 22.1 points
// high over GN 0 (the family's figures end at +18.3), a loaded one of 0.1
// up to 45.6, one of 0.05 under a wide top hat up to 58.6.
constexpr double kVerticalWayFromWavelengths = 0.25;
constexpr double kVerticalWayToWavelengths = 0.3;
constexpr double kVerticalRiseFromWavelengths = 0.15;

// A Beverage: a run of 0.9 wavelength or more (as measured; one of half a
// wavelength came out up to 11.3 dB high, past the 7.1 measured), all of it
// within 0.01 wavelength of the ground, grounded at both ends and
// terminated: a load on a grounded wire that carries no feed (unterminated
// over sea water one came out 74 % off in impedance and 19.5 dB high).
// Both judged to three digits.
constexpr double kBeverageRunFromWavelengths = 0.9;
constexpr double kBeverageHeightToWavelengths = 0.01;
// An inverted L or a T standing on the ground: a way of 0.3 wavelength
// from its foot to its open ends (taken 0.25 to 0.35), its top no higher
// than 0.25 wavelength (measured 0.05 to 0.25), each judged to three digits,
// with no load.
constexpr double kToppedWayFromWavelengths = 0.25;
constexpr double kToppedWayToWavelengths = 0.35;
constexpr double kToppedHeightToWavelengths = 0.25;

// A length in wavelengths as the messages show it, to three digits: a
// family's bound is decided by that, not by the last digit a deck wrote.
double ShownWavelengths(double wavelengths);

// The lowest run of a structure standing on the ground (a wire that runs
// more than it rises, with no end on the ground), named as a raised
// structure's wire, with its height (m), and whether the structure stands
// on the ground at two ends or more (a Beverage, grounded at both ends of
// its run) or at one (a vertical with a top: an inverted L, a T).
struct GroundedRun {
    std::string wire;
    double height = 0.0;
    bool groundedAtBothEnds = false;
    // Whether the structure is one of the family whose figures its line
    // quotes: grounded at both ends, a Beverage (a run of
    // kBeverageRunFromWavelengths or more (to three digits), within
    // kBeverageHeightToWavelengths of the ground); at one, an inverted L or
    // a T (the kTopped bounds).
    bool measuredFamily = true;
    // Its wires, as a raised structure's.
    std::vector<const Wire*> wires;
};

// What the deck asked for that the model as read goes without.
struct DeckReport {
    // Entries of the error report.
    std::size_t errorLines = 0;
    // Lines of the deck that ask for what this engine does not build, in line
    // order, each "Line n: " and what the model or the run lacks.
    std::vector<std::string> notBuilt;
    // Why the model as the deck gives it has no solution, naming the deck
    // line at fault; empty when it has one.
    std::string refusal;
    // Lines about the model as read that are no errors: wires that lie on
    // each other along their whole length, each group solved as one
    // conductor, named by their card lines.
    std::vector<std::string> cautions;
    // Over a ground: the structures that no wire end joins to the ground,
    // the lowest first (of two as low, the one whose first wire comes first
    // in the model); empty without a ground or such a structure.
    // Each is judged by the current it carries near the ground: a fed one
    // by its own feeds, one without a feed (a parasitic element) by the
    // current the nearest feed of the model induces in it, running along its
    // own wires from its point nearest that feed, and without a feed in the
    // model (an incident wave) by whether a wire of it rises more than it
    // runs.
    std::vector<RaisedStructure> raised;
    // The low runs of the structures that stand on the ground, one for each
    // such structure with a run, the lowest first.
    std::vector<GroundedRun> groundedRuns;
    // The type of the GN card that gave a lossy ground, as the card wrote it
    // (0 or 2, with or without radials); -1 without one.
    int groundCardType = -1;
    // Each wire of the model, named as raisedWire, with the length of its
    // segments (m: its length over the segment count of its card): the wires one card made (a GM copy) once,
    // with their longest, in the order of the model.
    std::vector<std::pair<std::string, double>> wireSegments;
    // The card line of every load of the model (LD), by the load: a load
    // that stands for the loads of wires lying on each other has the line of
    // each.
    std::vector<std::pair<const Load*, long long>> loadLines;
    // The loads of the model of a resistance below zero, which give power.
    std::vector<const Load*> loadsGivingPower;
};

// Reads the whole deck behind the open handle iFileHandle (its position is
// moved, the handle is not closed) and builds the model into the given lists.
// Comments, and after them the error report when any card was in error, are
// appended to CMlines; the transmission lines are built only when no card was
// in error. FlagWireAdded is set to false at the start and to true when a wire
// is added. A control value is written only by its own card; without that card
// it keeps what the caller put there. Returns true when a card was in error,
// that is, when the error report closes CMlines. When report is given it
// receives the count of error entries, the lines not built and, when the
// model as the deck gives it has no solution, the refusal naming the deck line
// at fault (otherwise empty).
bool ImportWiresNEC(const int& iFileHandle, WireList* wirelist, ConnectList* connectlist,
                    TransLineList* translinelist, AnsiString& CMlines, bool& FlagWireAdded, double& FreqType,
                    double& FreqSteps, double& Freq, double& FreqInc, double& GE, double& GNtype,
                    double& GNscreen, double& Epsilon, double& Sigma, double& RadialsLength,
                    double& RadialsRadius, double& RP, double& Ntheta, double& Nphi, double& Theta0,
                    double& Phi0, double& ThetaInc, double& PhiInc, double& Rdist, double& XQ,
                    DeckReport* report = nullptr);
