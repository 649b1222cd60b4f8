#pragma once
// Wires that lie on each other. Two wires whose ends pair up within the
// larger of their radii and that each lie along the other within it are one
// conductor: they carry one current between them, and solved as two their
// matrix is singular in theory. Such a group is merged into one of its wires,
// the conductor kept, which takes over the joints, loads, conductivity and
// coating of the others. Wires whose surfaces overlap along a stretch without
// being one conductor are found as well; they are not merged.
#include <cstddef>
#include <optional>
#include <vector>

#include "EMMath64/Point3D.h"
#include "model/LoadImpedance.h"
#include "model/Wire.h"
#include "model/WireList.h"

// Point r(s) of the wire's curve.
Point3Dd CurvePoint(const Wire& w, double s);

// What becomes of a lumped load on a wire of a group.
enum class LoadFate {
    // Every wire of the group carries a load there, all the same, or loads
    // whose parallel combination one load record stands for exactly at every
    // frequency: the loads stand in parallel in the one current's path, and
    // the conductor kept carries their parallel combination.
    PARALLEL,
    // Another wire of the group runs past the place unloaded and bypasses
    // the load: it is left out.
    BYPASSED,
    // Every wire carries a load there, but no single load record stands for
    // their parallel combination (a series circuit of two elements or more
    // beside another load that is not a multiple of it, a fixed reactance
    // beside an inductance or a capacitance): the group is refused.
    DIFFERENT,
    // The loads stand in parallel, but the one record of their combination
    // cannot hold it at the frequencies of the run (an open circuit, or a
    // value beyond the range of its record), as a card of that value could
    // not: the caller left them out, as it leaves out such a card.
    UNHELD
};

struct GroupLoad {
    const Wire* wire;  // the wire of the group that carries it
    WORD pos;          // its node on that wire
    WORD place;        // the node of the kept wire at its place
    LoadFate fate;
};

// The one load that stands for the loads of every wire of a group at one
// place, in parallel.
struct CombinedLoad {
    WORD place;  // the node of the kept wire
    LoadCircuit circuit;
};

struct CoincidentGroup {
    Wire* kept = nullptr;
    std::vector<Wire*> dropped;  // in list order
    std::vector<bool> reversed;  // per dropped wire: runs against the kept one
    // Every lumped load of the group's wires, the kept one's included.
    std::vector<GroupLoad> loads;
    // Per place on the kept wire where loads stand in parallel, the one
    // load of their combination: n alike loads are their value over n; unlike
    // ones combine by how each depends on frequency (a single R, L or C, a
    // parallel circuit, a fixed impedance, a series circuit), formed without
    // overflow or underflow, whatever their order.
    std::vector<CombinedLoad> combined;
    // The wire whose conductivity (LD 5) the conductor takes, null for a
    // perfect conductor; and the one whose coating covers it, null for none.
    const Wire* conductivityFrom = nullptr;
    const Wire* coatingFrom = nullptr;
    // A wire of the group that carries a source or a line end, which the
    // others short; null when none does.
    const Wire* fed = nullptr;
};

// The groups of wires that lie on each other along their whole length, in
// the list order of their kept wires. The wire kept is the one with more ends
// joined (by the given junctions to a wire outside the group, or to the
// ground z = 0 when `ground` is set), so that the joints stay where the deck
// made them; then the thickest, within which the others lie; then the one of
// more unknowns; then the one whose ends come first in (x, y, z) order: the
// choice does not depend on the order of the list, and neither do the
// figures of the merged model.
std::vector<CoincidentGroup> FindCoincidentWires(WireList& wirelist, const ConnectList& connectlist,
                                                 bool ground);

// A group and the dropped wire of it whose joints the kept one could not take.
struct UnjoinedCopy {
    std::size_t group;
    std::size_t dropped;
};

// Merges each group into its kept wire and rebuilds the wire junctions:
// - Every wire end that was joined (to another wire's end, or to the ground
//   z = 0 when `ground` is set) stays joined through the kept wire: an end of
//   the kept wire that does not meet what an end of a dropped wire met is
//   moved onto that joint (a straight wire only). Where that is not enough,
//   as for the edges of a grid written square by square and shifted by
//   rounding, the ends of the other straight wires of the joint move too, each
//   by no more than the largest radius of the joint, onto one of its ends (the
//   first of the wires that stay in place, in (x, y, z) order); an end moved
//   must join nothing it did not meet before.
// - Lumped loads as their fate says; the lowest conductivity of the group
//   (a wire without LD 5 is perfect only by default); the coating of the
//   largest outer radius, rebuilt around the kept wire (left out when it does
//   not clear it).
// Returns the first dropped wire whose joints could not be kept; the model is
// then merged as far as it went and must not be run. Groups with a fed wire
// or with DIFFERENT loads must not be passed; UNHELD loads are left out.
std::optional<UnjoinedCopy> MergeCoincidentWires(WireList& wirelist, ConnectList& connectlist,
                                                 const std::vector<CoincidentGroup>& groups, bool ground);

// Two wires whose surfaces overlap (each wire's axis closer to the other's
// than the sum of their radii) along a stretch of more than OVERLAP_RADII of
// the larger radius and more than OVERLAP_SHARE of the shorter wire's length,
// on each of them; the thin-wire kernel, which takes a wire's current on its
// axis and matches its field on its surface, does not hold there. Wires that
// lie on each other along their whole length within the larger radius are
// merged before this search. The stretch along which two wires leave a joint
// they share is the joint's, not an overlap, wherever they part before the
// far end of either (the radials of a hub, the arms of a V, at any angle);
// a wire folded back along the other from their joint does not part, and
// overlaps it. So is the stretch along which a wire leaves a point of the
// other where its end lies (on the other's axis within the margin of the
// joints, away from the other's ends), wherever it parts before its far end
// and the other's stretch around that point parts before the other's ends
// and is no longer than the leaving wire's and the reach on either side; an
// end on a wire that it runs along overlaps it.
constexpr double OVERLAP_RADII = 10.0;
constexpr double OVERLAP_SHARE = 0.1;

struct Overlap {
    const Wire* a;  // the earlier in the list
    const Wire* b;
    double length;  // of the overlap along a, metres
};

// The overlaps found, or, where pieces of different wires crowd one place too
// densely for the search to go through (many wires meeting or laid on one
// place, two wound round one place), none, with the two wires at which it
// stopped.
struct OverlapSearch {
    std::vector<Overlap> found;
    bool complete = true;
    const Wire* crowdedA = nullptr;  // the earlier in the list
    const Wire* crowdedB = nullptr;
};

OverlapSearch FindOverlappingWires(const WireList& wirelist);

// Whether a wire end lies within 0.05 of its radius of the plane z = 0, as a
// ground junction's does (a closed curve has no end).
bool EndOnGround(const Wire& w, TConnection end);
