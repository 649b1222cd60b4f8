// Checks that need the whole model: the segment numbers of the EX, LD and TL
// cards against the wires of their tag, the wires against the ground plane,
// and the wires against each other. All run after the geometry pass, when
// every wire has its final place and count.
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <queue>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "EMMath64/Geometry.h"
#include "EMMath64/PiConstants.h"
#include "import/ImportWiresNEC.h"
#include "import/LineNotes.h"
#include "import/NecImporter.h"
#include "model/CoincidentWires.h"
#include "model/LoadImpedance.h"
#include "model/SpatialIndex.h"
#include "model/Wire.h"
#include "model/WireList.h"
#include "records/Configuration.h"

namespace nec {

namespace {

// Points taken on each piece of a curved wire between two nodes: enough to
// see an arc or a helix turn dip under the plane between its nodes.
constexpr int SAMPLES_PER_PIECE = 8;

// Relative rounding allowed in the curve's coordinates, so that an arc or a
// helix that touches the plane in theory is not refused for the last bits of
// its sines and cosines.
constexpr double ROUNDING_MARGIN = 1e-12;

// The lowest height of the wire's points and the largest of their
// coordinates' magnitudes: its nodes and, on a curve, points between them.
struct WireReach {
    double lowest = HUGE_VAL;
    double extent = 0.0;
};

WireReach Reach(const Wire& w) {
    WireReach reach;
    double& lowest = reach.lowest;
    double& extent = reach.extent;
    auto take = [&](double s) {
        double x = 0.0, y = 0.0, z = 0.0, dx = 0.0, dy = 0.0, dz = 0.0;
        w.CurveXYZ(s, x, y, z, dx, dy, dz);
        lowest = std::min(lowest, z);
        extent = std::max({extent, std::fabs(x), std::fabs(y), std::fabs(z)});
    };
    // A straight wire's height runs linearly from one end to the other.
    const int samples = w.twire == LINE ? 1 : SAMPLES_PER_PIECE;
    const int pieces = (w.twire == LINE ? 0 : w.Segments) + 1;
    const double step = (w.Smax - w.Smin) / (pieces * samples);
    for (int i = 0; i < pieces * samples; ++i) take(w.Smin + i * step);
    take(w.Smax);
    return reach;
}

// Whether some point of the wire lies below the plane z = 0 by more than the
// rounding margin above and the margin within which a wire end is joined to
// the ground: no point of a wire that close to the plane counts as below it.
bool WireBelowGround(const Wire& w) {
    const WireReach reach = Reach(w);
    return reach.lowest < -(GROUND_MARGIN_RADII * w.radius + ROUNDING_MARGIN * reach.extent);
}

// Whether the wire's nodes span more height than horizontal distance (the
// diagonal of their extent in x and y).
bool RisesMoreThanItRuns(const Wire& w) {
    double lo[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL}, hi[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    for (int k = 0; k <= w.Segments + 1; ++k) {
        double p[3] = {0.0, 0.0, 0.0}, d[3] = {0.0, 0.0, 0.0};
        w.CurveXYZ(w.Smin + k * w.Ds, p[0], p[1], p[2], d[0], d[1], d[2]);
        for (int c = 0; c < 3; ++c) {
            lo[c] = std::min(lo[c], p[c]);
            hi[c] = std::max(hi[c], p[c]);
        }
    }
    return hi[2] - lo[2] > std::hypot(hi[0] - lo[0], hi[1] - lo[1]);
}

// Whether an end of the wire lies on the plane z = 0 as a ground junction's
// does.
bool WireEndOnGround(const Wire& w) { return EndOnGround(w, START) || EndOnGround(w, END); }

// The angle (degrees, 0 to 90) at which the wire rises at its parameter s.
double RiseDegrees(const Wire& w, double s) {
    double x = 0.0, y = 0.0, z = 0.0, dx = 0.0, dy = 0.0, dz = 0.0;
    w.CurveXYZ(s, x, y, z, dx, dy, dz);
    return std::atan2(std::fabs(dz), std::hypot(dx, dy)) * 180.0 / PI;
}

// The angles (degrees, 0 to 90) at which the wire rises along its
// segments, least and most: a straight wire rises at one angle, an arc at
// every angle its segments turn through, whatever the line between its ends.
std::pair<double, double> SegmentRiseDegrees(const Wire& w) {
    double least = 90.0, most = 0.0;
    double a[3] = {0.0, 0.0, 0.0}, b[3] = {0.0, 0.0, 0.0}, d[3] = {0.0, 0.0, 0.0};
    const WORD pieces = w.twire == LINE ? 1 : std::max<WORD>(w.Segments, 1);
    const double step = (w.Smax - w.Smin) / pieces;
    w.CurveXYZ(w.Smin, a[0], a[1], a[2], d[0], d[1], d[2]);
    for (WORD k = 1; k <= pieces; ++k) {
        w.CurveXYZ(k == pieces ? w.Smax : w.Smin + k * step, b[0], b[1], b[2], d[0], d[1], d[2]);
        const double rise =
            std::atan2(std::fabs(b[2] - a[2]), std::hypot(b[0] - a[0], b[1] - a[1])) * 180.0 / PI;
        least = std::min(least, rise);
        most = std::max(most, rise);
        std::copy(b, b + 3, a);
    }
    return {least, most};
}

// The height of the wire's highest point: its nodes and, on a curve, points
// between them.
double Highest(const Wire& w) {
    double highest = -HUGE_VAL;
    const int samples = w.twire == LINE ? 1 : SAMPLES_PER_PIECE;
    const int pieces = (w.twire == LINE ? 0 : w.Segments) + 1;
    const double step = (w.Smax - w.Smin) / (pieces * samples);
    for (int i = 0; i <= pieces * samples; ++i) {
        double x = 0.0, y = 0.0, z = 0.0, dx = 0.0, dy = 0.0, dz = 0.0;
        w.CurveXYZ(i == pieces * samples ? w.Smax : w.Smin + i * step, x, y, z, dx, dy, dz);
        highest = std::max(highest, z);
    }
    return highest;
}

// How near the height of a feed (wavelengths) a radial's highest point lies.
constexpr double kRadialLevelWavelengths = 0.01;

// How a structure carries its current near the ground.
enum class CurrentKind { Horizontal, Vertical, Mixed };

struct StructureCurrent {
    CurrentKind kind = CurrentKind::Horizontal;
    bool loop = false;      // its wires close a loop
    bool standing = false;  // a tenth of its current or more runs on pieces that rise from the lower bound
    // A feed (or the point a parasitic element is driven at) in the lower
    // half of its height, on a wire that rises there from the lower bound:
    // its strongest current near the ground runs up and down, however the
    // whole adds up (an inverted delta fed at its low apex, a V fed at its
    // low point).
    bool lowRisingFeed = false;
    // The longest way along its wires from a feed to an open end above the
    // lower end of the feed's piece (m; a vertical's, bare or with its
    // top), the least and the most over its feeds.
    double wayUpLeast = HUGE_VAL, wayUpMost = 0.0;
    // Whether every feed has two wires or more that run across (rising less
    // than the lower bound) from its height: radials, flat or drooping.
    bool radialsAtFeeds = true;
};

using Vector3 = std::array<double, 3>;

Vector3 PointAt(const Wire& w, double s) {
    Vector3 p{0.0, 0.0, 0.0};
    double dx = 0.0, dy = 0.0, dz = 0.0;
    w.CurveXYZ(s, p[0], p[1], p[2], dx, dy, dz);
    return p;
}

// The parameter of the point `arc` metres along the wire from its start.
double ParameterAt(const Wire& w, double arc) {
    const double length = w.WireLength(w.Smin, w.Smax);
    if (!(length > 0.0)) return w.Smin;
    if (w.twire == LINE) return w.Smin + (w.Smax - w.Smin) * std::clamp(arc / length, 0.0, 1.0);
    double lo = w.Smin, hi = w.Smax;
    for (int k = 0; k < 60; ++k) {
        const double mid = 0.5 * (lo + hi);
        (w.WireLength(w.Smin, mid) < arc ? lo : hi) = mid;
    }
    return 0.5 * (lo + hi);
}

// The angle (degrees, 0 to 90) at which a vector rises.
double RiseOf(const Vector3& v) { return std::atan2(std::fabs(v[2]), std::hypot(v[0], v[1])) * 180.0 / PI; }

// The direction (a vector, its length of no meaning) in which the current
// driven by a feed at parameter sFeed of wire `fed` runs through its
// structure (the wires m, whose ends meet where joint(2i), joint(2i + 1)
// agree; loop: they close one) at wave number beta (rad/m). A feed drives
// its current through itself along its wire; beyond it the current runs on
// along each wire it reaches, on one side towards the feed and on the other
// away from it, so that every wire is oriented along the current's path,
// whatever the direction of its card; where a wire is reached from both
// sides (in a loop) each bit of it takes the nearer way. Each bit counts
// with the standing wave of the current along that path: on an open
// structure sin(beta x), x the way on to the farthest open end beyond it,
// each side of the feed taken with the sign of its current at the feed; on
// a loop cos(beta y), y the way on to the point opposite the feed. So a
// dipole, bent into an inverted V or not, runs from one end to the other; a
// vertical's flat radials cancel; a half-square's two verticals, half a
// wavelength apart along the path, carry their currents the same way up;
// and on a loop of a wavelength the wire opposite the feed carries the
// current the same way as the fed one, while those between cancel.
// Splitting a wire into several cards, its card direction and the order of
// the cards change nothing of this. risingShare: the share of the current's
// magnitude that runs on pieces rising from the lower bound.
template <class Joint>
Vector3 CurrentDirection(const std::vector<const Wire*>& wires, const std::vector<std::size_t>& m,
                         const Joint& joint, std::size_t fed, double sFeed, bool loop, double beta,
                         double& risingShare) {
    // The shortest way along the wires from the feed to every joint, the
    // side of the feed it leaves from (0 its start side, 1 its end side) and
    // the joint it comes through.
    std::unordered_map<std::size_t, std::vector<std::pair<std::size_t, std::size_t>>> links;
    std::vector<double> length(wires.size(), 0.0);
    for (const std::size_t i : m) {
        length[i] = wires[i]->WireLength(wires[i]->Smin, wires[i]->Smax);
        const std::size_t u = joint(2 * i), v = joint(2 * i + 1);
        links[u].emplace_back(i, v);
        links[v].emplace_back(i, u);
    }
    struct Reached {
        double distance;
        int side;
        std::size_t from;  // the joint it was reached through; itself at the feed
    };
    std::unordered_map<std::size_t, Reached> reached;
    using Entry = std::pair<double, std::size_t>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> next;
    const double feedArc = wires[fed]->WireLength(wires[fed]->Smin, sFeed);
    const auto reach = [&](std::size_t node, double distance, int side, std::size_t from) {
        const auto found = reached.find(node);
        if (found != reached.end() && found->second.distance <= distance) return;
        reached[node] = {distance, side, from};
        next.emplace(distance, node);
    };
    const std::size_t startJoint = joint(2 * fed), endJoint = joint(2 * fed + 1);
    reach(startJoint, feedArc, 0, startJoint);
    reach(endJoint, length[fed] - feedArc, 1, endJoint);
    std::vector<std::size_t> order;
    while (!next.empty()) {
        const auto [distance, node] = next.top();
        next.pop();
        const Reached here = reached[node];
        if (here.distance < distance) continue;
        order.push_back(node);
        for (const auto& [i, other] : links[node]) reach(other, distance + length[i], here.side, node);
    }
    // The farthest way from the feed through each joint onwards: the open
    // end of its branch.
    std::unordered_map<std::size_t, double> farthest;
    for (const auto& [node, r] : reached) farthest[node] = r.distance;
    for (auto n = order.rbegin(); n != order.rend(); ++n) {
        const Reached& r = reached[*n];
        if (r.from != *n) farthest[r.from] = std::max(farthest[r.from], farthest[*n]);
    }
    // Where the way divides at a joint, the current divides among the
    // branches leaving it: each branch carries its share of the current
    // that reached the joint (a hub of n radials gives each an nth), so that
    // many branches together weigh no more than the current that feeds them.
    std::unordered_map<std::size_t, int> branches;
    for (const std::size_t node : order)
        if (reached[node].from != node) ++branches[reached[node].from];
    std::unordered_map<std::size_t, double> share;
    for (const std::size_t node : order) {
        const Reached& r = reached[node];
        share[node] = r.from == node ? 1.0 : share[r.from] / branches[r.from];
    }
    // The sign of each side's current at the feed, on an open structure.
    const double sideSign[2] = {std::sin(beta * farthest[startJoint]) < 0.0 ? -1.0 : 1.0,
                                std::sin(beta * farthest[endJoint]) < 0.0 ? -1.0 : 1.0};

    // Along a wire the distance is the least of the ways in: from its start
    // joint, from its end joint, and on the fed wire from the feed itself;
    // each is linear in the arc t, d = base + slope t, leaving its source
    // the way `away` (+1 along the wire, -1 against it) from `side`, towards
    // the open end `end` (the farthest way through the joint it heads for).
    struct Way {
        double base, slope;
        int away, side;
        double end;
        double share;  // of the current at the feed
    };
    // The ways into wire i and the arcs along it where the nearer of them
    // may change: its ends, its segment boundaries, the feed and where two
    // ways meet.
    const auto waysInto = [&](std::size_t i, std::vector<Way>& ways, std::vector<double>& cuts) {
        const Wire& w = *wires[i];
        const double l = length[i];
        const std::size_t u = joint(2 * i), v = joint(2 * i + 1);
        // A way into a wire from a joint takes that joint's share divided
        // among the branches leaving it.
        const auto leaving = [&](std::size_t node) { return share[node] / std::max(1, branches[node]); };
        ways = {{reached[u].distance, 1.0, 1, reached[u].side, farthest[v], leaving(u)},
                {reached[v].distance + l, -1.0, -1, reached[v].side, farthest[u], leaving(v)}};
        cuts = {0.0, l};
        for (WORD k = 1; k <= w.Segments; ++k) cuts.push_back(w.WireLength(w.Smin, w.Smin + k * w.Ds));
        if (i == fed) {
            ways.push_back({-feedArc, 1.0, 1, 1, farthest[v], 1.0});
            ways.push_back({feedArc, -1.0, -1, 0, farthest[u], 1.0});
            cuts.push_back(feedArc);
        }
        for (std::size_t x = 0; x < ways.size(); ++x)
            for (std::size_t y = x + 1; y < ways.size(); ++y)
                if (ways[x].slope != ways[y].slope)
                    cuts.push_back((ways[y].base - ways[x].base) / (ways[x].slope - ways[y].slope));
        std::sort(cuts.begin(), cuts.end());
    };
    // The nearest way at arc t of the wire (mid: a point inside the bit, to
    // tell the fed wire's two sides apart).
    const auto nearest = [&](const std::vector<Way>& ways, double t, double mid) {
        const Way* best = nullptr;
        for (std::size_t x = 0; x < ways.size(); ++x) {
            // The fed wire's own ways hold on their side of the feed.
            if (x >= 2 && (ways[x].away > 0) != (mid > feedArc)) continue;
            const Way& way = ways[x];
            if (best == nullptr || way.base + way.slope * t < best->base + best->slope * t) best = &way;
        }
        return best;
    };
    // The point of a loop farthest from the feed along it, which may lie
    // inside a wire (a circle of two arcs meeting level with its centre, fed
    // at its bottom, is farthest at its top, no joint): where the ways from
    // both sides meet.
    double farthestOfAll = 0.0;
    std::vector<Way> ways;
    std::vector<double> cuts;
    for (const std::size_t i : m) {
        if (!(length[i] > 0.0)) continue;
        waysInto(i, ways, cuts);
        for (std::size_t c = 0; c + 1 < cuts.size(); ++c) {
            const double t0 = std::max(cuts[c], 0.0), t1 = std::min(cuts[c + 1], length[i]);
            if (!(t1 > t0)) continue;
            const double mid = 0.5 * (t0 + t1);
            const Way* best = nearest(ways, mid, mid);
            farthestOfAll =
                std::max({farthestOfAll, best->base + best->slope * t0, best->base + best->slope * t1});
        }
    }
    Vector3 sum{0.0, 0.0, 0.0};
    double total = 0.0, across = 0.0, up = 0.0, rising = 0.0;
    for (const std::size_t i : m) {
        const Wire& w = *wires[i];
        const double l = length[i];
        if (!(l > 0.0)) continue;
        waysInto(i, ways, cuts);
        for (std::size_t c = 0; c + 1 < cuts.size(); ++c) {
            const double t0 = std::max(cuts[c], 0.0), t1 = std::min(cuts[c + 1], l);
            if (!(t1 > t0)) continue;
            const double mid = 0.5 * (t0 + t1);
            const Way* best = nearest(ways, mid, mid);
            const double d0 = best->base + best->slope * t0, d1 = best->base + best->slope * t1;
            // The standing current integrated over the bit, d changing by
            // slope along it.
            double current = 0.0;
            if (loop)
                current = (std::sin(beta * (farthestOfAll - d0)) - std::sin(beta * (farthestOfAll - d1))) /
                          (best->slope * beta);
            else
                current = sideSign[best->side] *
                          (std::cos(beta * (best->end - d1)) - std::cos(beta * (best->end - d0))) /
                          (best->slope * beta);
            current *= best->share;
            // Away from the feed on its end side, towards it on its start side.
            const double direction = best->side == 1 ? best->away : -best->away;
            const Vector3 p0 = PointAt(w, ParameterAt(w, t0)), p1 = PointAt(w, ParameterAt(w, t1));
            for (int k = 0; k < 3; ++k) sum[k] += direction * current * (p1[k] - p0[k]) / (t1 - t0);
            total += std::fabs(current);
            across += std::fabs(current) * std::hypot(p1[0] - p0[0], p1[1] - p0[1]) / (t1 - t0);
            up += std::fabs(current) * std::fabs(p1[2] - p0[2]) / (t1 - t0);
            const Vector3 piece{p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
            if (RiseOf(piece) >= kHorizontalFeedBelowDegrees - kBoundToleranceDegrees)
                rising += std::fabs(current);
        }
    }
    risingShare = total > 0.0 ? rising / total : 0.0;
    // Where the current cancels as a whole (its sum less than a tenth of
    // its magnitude along the wires: a diamond of two wavelengths, each
    // half-wave side carrying a full period of it), the structure has no
    // one direction: it runs as much of its current each way as its wires
    // do, so a flat one stays horizontal and one of sloping wires runs both
    // ways.
    if (std::hypot(sum[0], sum[1], sum[2]) < 0.1 * total) return Vector3{across, 0.0, up};
    return sum;
}

// A point of a wire: the wire's index and the parameter there.
using WirePoint = std::pair<std::size_t, double>;

// The shortest ways along the wires of the structure m (as above) from the
// joints `seeds`, each with the way already gone to it, to every joint they
// reach (metres).
template <class Joint>
std::unordered_map<std::size_t, double> JointDistances(
    const std::vector<const Wire*>& wires, const std::vector<std::size_t>& m, const Joint& joint,
    const std::vector<std::pair<std::size_t, double>>& seeds) {
    // The wires leaving each joint, found once.
    std::unordered_map<std::size_t, std::vector<std::pair<std::size_t, double>>> leaving;
    for (const std::size_t i : m) {
        const double length = wires[i]->WireLength(wires[i]->Smin, wires[i]->Smax);
        for (const int e : {0, 1}) leaving[joint(2 * i + e)].emplace_back(joint(2 * i + 1 - e), length);
    }
    std::unordered_map<std::size_t, double> distance;
    using Entry = std::pair<double, std::size_t>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> next;
    const auto reach = [&](std::size_t node, double way) {
        const auto found = distance.find(node);
        if (found == distance.end() || way < found->second) {
            distance[node] = way;
            next.emplace(way, node);
        }
    };
    for (const auto& [node, way] : seeds) reach(node, way);
    while (!next.empty()) {
        const auto [d, node] = next.top();
        next.pop();
        if (d > distance[node]) continue;
        for (const auto& [other, length] : leaving[node]) reach(other, d + length);
    }
    return distance;
}

// The longest of the shortest ways along the structure m (as above) from
// the point sFeed of wire `fed` to its open ends (wire ends that meet no
// other) higher than `above` (m): how far a vertical's current runs up from
// its feed to the ends of the vertical or of its top, its radials aside.
template <class Joint>
double WayUp(const std::vector<const Wire*>& wires, const std::vector<std::size_t>& m, const Joint& joint,
             std::size_t fed, double sFeed, double above) {
    std::unordered_map<std::size_t, int> endsAt;
    for (const std::size_t i : m) {
        ++endsAt[joint(2 * i)];
        ++endsAt[joint(2 * i + 1)];
    }
    const Wire& f = *wires[fed];
    const double toStart = f.WireLength(f.Smin, sFeed), toEnd = f.WireLength(sFeed, f.Smax);
    std::unordered_map<std::size_t, double> distance =
        JointDistances(wires, m, joint, {{joint(2 * fed), toStart}, {joint(2 * fed + 1), toEnd}});
    double longest = 0.0;
    for (const std::size_t i : m)
        for (const int e : {0, 1}) {
            const std::size_t end = joint(2 * i + e);
            const double s = e == 0 ? wires[i]->Smin : wires[i]->Smax;
            if (endsAt[end] == 1 && PointAt(*wires[i], s)[2] > above)
                longest = std::max(longest, distance[end]);
        }
    return longest;
}

// How the structure m (as above) carries its current near the ground,
// judged by the current driven at each of the points `feeds` (its feeds, or
// for a parasitic element the point it is driven at): horizontal where it
// rises less than the lower bound, vertical from the upper bound on where
// nothing of it runs the other way near the ground, both ways elsewhere. A
// loop (a quad or a delta loop fed in a side) carries current in its low
// wire too, with nothing to cancel it; radials that slope (a vertical on
// drooping radials) carry it down and out, where flat radials come in pairs
// whose currents cancel: neither is vertical. Whether a wire slopes is
// taken along it, segment by segment, so that an arc is judged by its
// curve, not by the line between its ends.
template <class Joint>
StructureCurrent JudgeCurrent(const std::vector<const Wire*>& wires, const std::vector<std::size_t>& m,
                              const Joint& joint, const std::vector<WirePoint>& feeds, double beta) {
    StructureCurrent current;
    std::unordered_map<std::size_t, std::size_t> at;
    UnionFind cycle(2 * m.size());
    const auto node = [&](std::size_t end) { return at.try_emplace(joint(end), at.size()).first->second; };
    bool sloping = false;
    double low = HUGE_VAL, high = -HUGE_VAL;
    for (const std::size_t i : m) {
        const std::size_t a = node(2 * i), b = node(2 * i + 1);
        current.loop = current.loop || cycle.Same(a, b);
        cycle.Join(a, b);
        const auto [least, most] = SegmentRiseDegrees(*wires[i]);
        const double lower = kHorizontalFeedBelowDegrees - kBoundToleranceDegrees;
        const double upper = kVerticalFeedFromDegrees - kBoundToleranceDegrees;
        sloping = sloping || (most >= lower && least < upper);
        low = std::min(low, Reach(*wires[i]).lowest);
        high = std::max(high, Highest(*wires[i]));
    }
    bool horizontal = true, vertical = true;
    for (const auto& [i, sFeed] : feeds) {
        double risingShare = 0.0;
        const Vector3 direction =
            CurrentDirection(wires, m, joint, i, sFeed, current.loop, beta, risingShare);
        const double rise =
            direction == Vector3{0.0, 0.0, 0.0} ? RiseDegrees(*wires[i], sFeed) : RiseOf(direction);
        horizontal = horizontal && rise < kHorizontalFeedBelowDegrees - kBoundToleranceDegrees;
        vertical = vertical && !current.loop && !sloping &&
                   rise >= kVerticalFeedFromDegrees - kBoundToleranceDegrees;
        // A loop stands up where its rising wires carry a share of its
        // current (a delta loop, a quad: about a third), not where short
        // pieces join two low wires (a folded dipole with its conductors one
        // above the other, whose ends carry next to nothing).
        current.standing = current.standing || risingShare >= 0.1;
        const double z = PointAt(*wires[i], sFeed)[2];
        current.lowRisingFeed =
            current.lowRisingFeed ||
            (RiseDegrees(*wires[i], sFeed) >= kHorizontalFeedBelowDegrees - kBoundToleranceDegrees &&
             z - low < 0.5 * (high - low));
        // The feed's piece reaches a node step either side of the feed: a
        // vertical fed at its base rises from the lower end of it, however
        // its card runs, and its radials leave from there.
        const Wire& w = *wires[i];
        double sBase = sFeed, base = z;
        for (const double s : {std::max(sFeed - w.Ds, w.Smin), std::min(sFeed + w.Ds, w.Smax)})
            if (PointAt(w, s)[2] < base) {
                sBase = s;
                base = PointAt(w, s)[2];
            }
        const double tolerance = kRadialLevelWavelengths * 2.0 * PI / beta;
        int radials = 0;
        for (const std::size_t k : m)
            if (SegmentRiseDegrees(*wires[k]).second < kHorizontalFeedBelowDegrees - kBoundToleranceDegrees &&
                std::fabs(Highest(*wires[k]) - base) <= tolerance)
                ++radials;
        current.radialsAtFeeds = current.radialsAtFeeds && radials >= 2;
        const double wayUp = WayUp(wires, m, joint, i, sBase, base + tolerance);
        current.wayUpLeast = std::min(current.wayUpLeast, wayUp);
        current.wayUpMost = std::max(current.wayUpMost, wayUp);
    }
    current.kind = horizontal ? CurrentKind::Horizontal
                   : vertical ? CurrentKind::Vertical
                              : CurrentKind::Mixed;
    return current;
}

// The feeds of the structure m: each source's wire and the parameter of its
// segment's middle.
std::vector<WirePoint> FeedsOf(const std::vector<const Wire*>& wires, const std::vector<std::size_t>& m) {
    std::vector<WirePoint> feeds;
    for (const std::size_t i : m)
        for (const Source* s = wires[i]->Source1; s != nullptr; s = s->Next)
            feeds.emplace_back(i, wires[i]->Smin + (s->Pos + 1.0) * wires[i]->Ds);
    return feeds;
}

// The point of the structure m (the middle of one of its segments) nearest
// to `to`: where a feed nearby induces the strongest current in it.
WirePoint NearestSegment(const std::vector<const Wire*>& wires, const std::vector<std::size_t>& m,
                         const Vector3& to) {
    WirePoint best{m.front(), wires[m.front()]->Smin};
    double bestDistance = HUGE_VAL;
    for (const std::size_t i : m)
        for (WORD k = 0; k < wires[i]->Segments; ++k) {
            const double s = wires[i]->Smin + (k + 0.5) * wires[i]->Ds;
            const Vector3 p = PointAt(*wires[i], s);
            const double d = std::hypot(p[0] - to[0], p[1] - to[1], p[2] - to[2]);
            if (d < bestDistance) {
                bestDistance = d;
                best = {i, s};
            }
        }
    return best;
}

}  // namespace

std::string ValueText(double v) {
    char buf[32];
    const auto res = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, res.ptr);
}

void NecImporter::NoteWireOrigins(const char* card, double tag) {
    for (const Wire* w = wirelist_->location; w != nullptr; w = w->Next)
        wireOrigins_.try_emplace(w, WireOrigin{iLine_, card, tag, {}});
}

long long NecImporter::WireLine(const Wire* w) const {
    const auto origin = wireOrigins_.find(w);
    return origin == wireOrigins_.end() ? 0 : origin->second.line;
}

std::string NecImporter::WireName(const Wire* w) const {
    const auto origin = wireOrigins_.find(w);
    if (origin != wireOrigins_.end() && origin->second.tag <= 0.0 && !origin->second.of.empty())
        return "the copy of " + origin->second.of + " made by " + origin->second.card;
    return CardWireName(w);
}

std::string NecImporter::CardWireName(const Wire* w) const {
    const auto origin = wireOrigins_.find(w);
    if (origin == wireOrigins_.end()) return "a wire";
    const WireOrigin& o = origin->second;
    return o.tag > 0.0 ? "the wire of tag " + ValueText(o.tag) + " in " + o.card
                       : std::string("the wire copied by ") + o.card;
}

void NecImporter::NoWireOfTag(long long line, const char* card, double tag) {
    // The card would act on nothing: a mistyped tag, or a tag that only a
    // copy of another engine's GM card would carry. A deck that built no
    // wire at all has no model to run, and says so once.
    if (tagSegments_.empty()) return;
    iLine_ = line;
    const std::string message = "Line %d: no wire has tag " + ValueText(tag) + " in " + card;
    AddError(message.c_str());
}

void NecImporter::PassSegmentNumbers() {
    // A segment number k is valid on a wire of n unknowns for 0 < k <= n, so
    // it lies on some wire of its tag exactly when it is not above the
    // largest count. Cards already reported for their segment, type or value
    // are not reported again.
    auto check = [&](long long line, const char* card, double tag, double seg) {
        const auto it = tagSegments_.find(tag);
        if (it == tagSegments_.end()) {
            NoWireOfTag(line, card, tag);
            return;
        }
        if (!(seg > static_cast<double>(it->second))) return;
        iLine_ = line;
        const std::string message = "Line %d: segment " + ValueText(seg) + " lies outside the wires of tag " +
                                    ValueText(tag) + " in " + card + " (the largest segment is " +
                                    std::to_string(it->second) + ")";
        AddError(message.c_str());
    };
    for (const SourceEntry& e : ex_) {
        const bool valid = e.SourceType == 0.0 || e.SourceType == 5.0 || e.SourceType == 6.0;
        if (e.CardLine > 0 && valid && !NullSource(e.Uvector) && e.SegPosU > 0.0)
            check(e.CardLine, "EX", e.SourceWireTag, e.SegPosU);
    }
    for (const LoadEntry& e : ld_) {
        // A conductivity (type 5) names no segment, and on tag 0 it is that
        // of every wire.
        const bool valid = e.LoadType == 0.0 || e.LoadType == 1.0 || e.LoadType == 4.0;
        if (e.CardLine > 0 && valid && e.SegPosL > 0.0) check(e.CardLine, "LD", e.LoadWireTag, e.SegPosL);
        const bool conductivity = e.LoadType == 5.0 && e.Rvector > 0.0 && std::isfinite(1.0 / e.Rvector);
        if (e.CardLine > 0 && conductivity && e.LoadWireTag != 0.0 && tagSegments_.count(e.LoadWireTag) == 0)
            NoWireOfTag(e.CardLine, "LD", e.LoadWireTag);
    }
    for (const InsulationEntry& e : is_) {
        // A coating of tag 0 is that of every wire.
        if (e.CardLine > 0 && e.InsuEpsilon > 0.0 && e.InsuRadius > 0.0 && e.InsuWireTag != 0.0 &&
            tagSegments_.count(e.InsuWireTag) == 0)
            NoWireOfTag(e.CardLine, "IS", e.InsuWireTag);
    }
    for (const LineEntry& e : tl_) {
        if (e.CardLine == 0 || e.TLZc == 0.0) continue;
        check(e.CardLine, "TL", e.TLtag1, e.TLseg1);
        check(e.CardLine, "TL", e.TLtag2, e.TLseg2);
    }
}

bool NecImporter::GroundPlane() const {
    // A perfect ground from GE 1 or -1, a lossy one from GN 0 or 2 or a
    // radial screen, whatever GE says.
    const double GE = *values_.GE;
    const double GNtype = *values_.GNtype;
    return GE == 1.0 || GE == -1.0 || GNtype == 0.0 || GNtype == 2.0 || GNtype == 3.0;
}

std::string NecImporter::WireLineName(const Wire* w) const {
    const long long line = WireLine(w);
    return line > 0 ? "Line " + std::to_string(line) + ": " + WireName(w) : "A wire";
}

void NecImporter::PassWiresAboveGround() {
    if (!GroundPlane()) return;
    // The currents of a wire under the plane would be solved as if the
    // ground were not there, and its image would radiate above it: such a
    // wire is taken out of the model, as a wire card in error makes none.
    Wire* w = wirelist_->location;
    while (w != nullptr) {
        Wire* next = w->Next;
        const auto origin = wireOrigins_.find(w);
        if (origin != wireOrigins_.end() && WireBelowGround(*w)) {
            const WireOrigin o = origin->second;
            iLine_ = o.line;
            const std::string message =
                o.tag > 0.0
                    ? "Line %d: wire of tag " + ValueText(o.tag) + " in " + o.card + " lies below the ground"
                    : std::string("Line %d: wire copied by ") + o.card + " lies below the ground";
            AddError(message.c_str());
            wireOrigins_.erase(origin);
            WireList::SelectedWire = w;
            // Fewer wires never need more junctions than the list held before.
            wirelist_->DelWire(connectlist_);
            --wireCount_;
        }
        w = next;
    }
}

void NecImporter::PassWiresOnReflectionGround() {
    // Over a ground given by its reflection coefficients alone (GN 0 without
    // radials) a wire that ends on the ground meets its own weighted image at
    // the junction: the currents of a base-fed monopole grow without bound as
    // its pieces are refined, so no piece count gives an answer. Such a deck
    // is refused as a whole.
    if (*values_.GNtype != 0.0) return;
    for (const Wire* w = wirelist_->location; w != nullptr; w = w->Next) {
        if (!WireEndOnGround(*w)) continue;
        refusal_ = WireLineName(w) +
                   " is connected to the GN 0 ground, over which the currents of a wire connected to the "
                   "ground have no solution; use GN 2 for wires connected to the ground.";
        return;
    }
}

namespace {

bool CarriesSource(const Wire& w) { return w.Source1 != nullptr; }

bool CarriesLineEnd(const Wire& w) {
    for (const Load* l = w.Load1; l != nullptr; l = l->Next)
        if (l->tload == PORT) return true;
    return false;
}

// "the load of line 12 (LD)", or without a line for a wire that no card of
// its own made.
std::string CardText(const char* what, long long line, const char* card) {
    return std::string("the ") + what + (line > 0 ? " of line " + std::to_string(line) : std::string()) +
           " (" + card + ")";
}

}  // namespace

long long NecImporter::LoadLine(const Wire* w, WORD pos) const {
    // The load that stands at the node now: a later card at the same segment
    // replaced the load of an earlier one, and its own line was recorded.
    const auto found = loadLines_.find(w->GetLoad(pos));
    return found != loadLines_.end() ? found->second : 0;
}

long long NecImporter::ConductivityLine(const Wire* w) const {
    const auto origin = wireOrigins_.find(w);
    if (origin == wireOrigins_.end() || !(origin->second.tag > 0.0)) return 0;
    // As the wire took it: the first of its tag, else the first of tag 0.
    for (const double t : {origin->second.tag, 0.0})
        for (const LoadEntry& e : TakenLoads())
            if (Applies(e) && e.LoadWireTag == t && e.LoadType == 5.0 && e.Rvector > 0.0 &&
                std::isfinite(1.0 / e.Rvector))
                return e.CardLine;
    return 0;
}

long long NecImporter::CoatingLine(const Wire* w) const {
    const auto origin = wireOrigins_.find(w);
    if (origin == wireOrigins_.end() || !(origin->second.tag > 0.0)) return 0;
    for (const double t : {origin->second.tag, 0.0})
        for (const InsulationEntry& e : TakenCoatings())
            if (Applies(e) && e.InsuWireTag == t && e.InsuRadius > std::fabs(w->radius)) return e.CardLine;
    return 0;
}

void NecImporter::PassReplacedLoads() {
    // A segment takes one load, that of the last LD card on it, and the end
    // of a transmission line there takes the place of any load; engines that
    // keep both (the loads in series, the line across the segment's gap with
    // the load in series) would give another antenna, so each card whose
    // load is replaced is named with the card that replaced it. A load on a
    // tag that several wires share is named once.
    struct Named {
        const ReplacedLoad* first;
        std::size_t wires;
    };
    std::vector<Named> named;
    for (const ReplacedLoad& r : replacedLoads_) {
        const auto same = std::find_if(named.begin(), named.end(), [&](const Named& n) {
            return n.first->replaced == r.replaced && n.first->by == r.by && n.first->segment == r.segment &&
                   n.first->byLineEnd == r.byLineEnd;
        });
        if (same != named.end())
            ++same->wires;
        else
            named.push_back({&r, 1});
    }
    const std::string rule = ": a segment takes one load, that of the later card";
    const std::string sum =
        " (to load it with both in series, write one card of the sum of their impedances)";
    const std::string apart =
        " (no one LD card holds a circuit of these two kinds in series: to keep both, put each on a segment "
        "of its own)";
    std::vector<LineNote> notes;
    for (const Named& n : named) {
        const ReplacedLoad& r = *n.first;
        const std::string where =
            n.wires == 1 ? r.wire
                         : "each of the " + std::to_string(n.wires) + " wires of tag " + ValueText(r.tag);
        const std::string replaced =
            "LD card's load on segment " + std::to_string(r.segment) + " of " + where;
        notes.push_back({r.replaced, r.byLineEnd
                                         ? replaced +
                                               " replaced by the end of the line of the TL card on "
                                               "line " +
                                               std::to_string(r.by) +
                                               ": a line end takes the place of the load on its segment, "
                                               "and the load is left out (put the load or the line end "
                                               "on a segment of its own)"
                                         : replaced + " replaced by the LD card on line " +
                                               std::to_string(r.by) + rule + (r.summable ? sum : apart)});
    }
    NoteInLineOrder(
        notes, [this](long long line, const std::string& text) { AddNote(line, text); },
        [](std::size_t more) {
            return std::to_string(more) +
                   (more == 1 ? " more LD card, on this line, has its load"
                              : " more LD cards, the first on this line, have their loads") +
                   " replaced by a later LD card or a line end on the same segment: a segment takes one "
                   "load, that of the later card, and a line end takes the place of any load";
        });
}

std::string NecImporter::WireOfLine(const Wire* w) const {
    const long long line = WireLine(w);
    return WireName(w) + (line > 0 ? " of line " + std::to_string(line) : std::string());
}

void NecImporter::PassCoincidentWires() {
    // Two wires in one place, each lying along the other within the larger
    // of their radii, are one conductor: they carry one current between them.
    // Solved as two, the matrix of their pieces is singular in theory, and
    // with pieces that do not match its near-null modes spoil the figures;
    // their losses would be halved too. The model merges each group of such
    // wires into one conductor, which keeps their joints, loads, conductivity
    // and coating; here the merge is worded. A source or a line end on one of
    // them is shorted by the other and the figures would mean nothing: such a
    // pair is refused by the lines of the cards that made it, and so is a pair
    // whose joints one conductor cannot keep.
    if (!refusal_.empty()) return;
    std::vector<CoincidentGroup> groups = FindCoincidentWires(*wirelist_, *connectlist_, GroundPlane());
    if (groups.empty()) return;
    for (const CoincidentGroup& g : groups) {
        if (g.fed == nullptr) continue;
        const Wire* other = g.fed == g.kept ? g.dropped.front() : g.kept;
        refusal_ = ShortedText(g.fed, other);
        return;
    }
    for (const CoincidentGroup& g : groups)
        for (const GroupLoad& l : g.loads) {
            if (l.fate != LoadFate::DIFFERENT) continue;
            std::vector<std::string> lines;
            for (const GroupLoad& m : g.loads)
                if (m.fate == LoadFate::DIFFERENT)
                    lines.push_back(CardText("load", LoadLine(m.wire, m.pos), "LD") + " on " +
                                    WireOfLine(m.wire));
            const Wire* other = l.wire == g.kept ? g.dropped.front() : g.kept;
            std::string text =
                PairText(l.wire, other) + ": each carries a load at one place, but not the same one (";
            for (std::size_t n = 0; n < lines.size(); ++n) text += (n > 0 ? "; " : "") + lines[n];
            refusal_ = text + "), and no one load stands for loads in parallel there: write the load once.";
            return;
        }

    // The one load that stands for loads in parallel is checked as a card of
    // its value would be: where its record cannot hold it at the frequencies
    // of the run (an open circuit, a value beyond its range), it is left out
    // as such a card is, and each of its cards is named.
    const FrequencySpan band = LoadBand();
    for (CoincidentGroup& g : groups)
        for (const CombinedLoad& c : g.combined) {
            if (LoadCircuitHeld(c.circuit, band.lowest, band.highest)) continue;
            std::vector<GroupLoad*> here;
            for (GroupLoad& l : g.loads)
                if (l.place == c.place && l.fate == LoadFate::PARALLEL) here.push_back(&l);
            for (GroupLoad* l : here) {
                std::string others;
                for (const GroupLoad* m : here)
                    if (m != l)
                        others += (others.empty() ? "" : ", ") +
                                  CardText("load", LoadLine(m->wire, m->pos), "LD") + " on " +
                                  WireOfLine(m->wire);
                const long long line = LoadLine(l->wire, l->pos);
                if (line > 0)
                    AddErrorAt(line,
                               "Line %d: load value out of range in LD, as the one load of its parallel "
                               "combination with " +
                                   others + ", which lies on its wire");
            }
            for (GroupLoad* l : here) l->fate = LoadFate::UNHELD;
        }

    // Everything said of a group is worded while its wires still exist.
    struct Named {
        long long first, second;  // the lower card line first
        std::string text;
    };
    std::vector<Named> named;
    std::vector<std::vector<std::string>> unjoinedText(groups.size());
    std::size_t pairCount = 0;
    for (std::size_t gi = 0; gi < groups.size(); ++gi) {
        const CoincidentGroup& g = groups[gi];
        std::string about;
        // Lumped loads: in parallel where every wire carries one, left out
        // where the one load of their combination is out of range, else
        // bypassed by a wire that runs past unloaded.
        std::vector<std::string> parallel, bypassed, unheld;
        for (const GroupLoad& l : g.loads) {
            const std::string load = CardText("load", LoadLine(l.wire, l.pos), "LD") + " on segment " +
                                     std::to_string(l.pos + 1) + " of " + WireOfLine(l.wire);
            (l.fate == LoadFate::PARALLEL ? parallel
             : l.fate == LoadFate::UNHELD ? unheld
                                          : bypassed)
                .push_back(load);
        }
        auto list = [](const std::vector<std::string>& items) {
            std::string text;
            for (std::size_t n = 0; n < items.size(); ++n)
                text += (n == 0 ? "" : n + 1 == items.size() ? " and " : ", ") + items[n];
            return text;
        };
        if (!parallel.empty())
            about += " Carried over: " + list(parallel) +
                     ", in parallel at one place, as the one load of their parallel combination.";
        if (!bypassed.empty())
            about +=
                " Left out: " + list(bypassed) + ", bypassed by a wire of the pair that runs past unloaded.";
        if (!unheld.empty())
            about += " Left out: " + list(unheld) +
                     ", in parallel at one place, whose one load is out of range (named above).";
        // The conductivity and the coating that the conductor takes, and those it does not.
        std::vector<const Wire*> all{g.kept};
        all.insert(all.end(), g.dropped.begin(), g.dropped.end());
        const Wire* sigma = g.conductivityFrom;
        bool sigmaDiffers = false;
        for (const Wire* w : all) sigmaDiffers = sigmaDiffers || w->Resistivity != all.front()->Resistivity;
        if (sigmaDiffers && sigma != nullptr) {
            about += " The conductor takes " + CardText("conductivity", ConductivityLine(sigma), "LD 5") +
                     " of " + WireOfLine(sigma) +
                     ", the lowest given (a wire without LD 5 is perfect only by default)";
            std::vector<std::string> left;
            for (const Wire* w : all)
                if (w->Resistivity > 0.0 && w->Resistivity != sigma->Resistivity)
                    left.push_back(CardText("conductivity", ConductivityLine(w), "LD 5") + " of " +
                                   WireOfLine(w));
            about += left.empty() ? "." : "; left out: " + list(left) + ".";
        }
        const Wire* coat = g.coatingFrom;
        bool coatDiffers = false;
        for (const Wire* w : all)
            coatDiffers = coatDiffers || w->CoatingThickness != all.front()->CoatingThickness ||
                          w->Permittivity != all.front()->Permittivity || w->radius != all.front()->radius;
        if (coat != nullptr && coatDiffers) {
            const bool clears = std::fabs(coat->radius) + coat->CoatingThickness > std::fabs(g.kept->radius);
            std::vector<std::string> left;
            for (const Wire* w : all)
                if (w->CoatingThickness > 0.0 && (w != coat || !clears))
                    left.push_back(CardText("coating", CoatingLine(w), "IS") + " of " + WireOfLine(w));
            if (clears)
                about += " The conductor takes " + CardText("coating", CoatingLine(coat), "IS") + " of " +
                         WireOfLine(coat) + ", the outermost, around the conductor";
            about += left.empty() ? "."
                                  : (clears ? "; left out: " : " Left out: ") + list(left) +
                                        (clears ? ", inside it." : ", inside the conductor kept.");
        }
        for (std::size_t d = 0; d < g.dropped.size(); ++d) {
            const Wire* one = g.kept;
            const Wire* two = g.dropped[d];
            unjoinedText[gi].push_back(PairText(one, two) +
                                       ": the ends of the two meet joints that one conductor cannot meet at "
                                       "once; make their ends meet the same joints, or remove one of them.");
            const bool keptFirst = WireLine(one) <= WireLine(two);
            const long long a = std::min(WireLine(one), WireLine(two)),
                            b = std::max(WireLine(one), WireLine(two));
            named.push_back({a, b,
                             PairText(one, two) +
                                 ": the two carry one current between them and are solved as one conductor, "
                                 "the " +
                                 (keptFirst ? "first" : "second") + " kept, with the joints of " +
                                 (g.dropped.size() == 1 ? "both." : "all.") +
                                 (d == 0 ? about : std::string())});
            ++pairCount;
        }
    }
    std::stable_sort(named.begin(), named.end(), [](const Named& x, const Named& y) {
        return std::make_pair(x.first, x.second) < std::make_pair(y.first, y.second);
    });

    // The lines of the loads of the dropped wires that the kept wire's load
    // stands for in parallel, by their place on it.
    struct StoodFor {
        Wire* kept;
        WORD place;
        long long line;
    };
    std::vector<StoodFor> stoodFor;
    for (const CoincidentGroup& g : groups)
        for (const GroupLoad& l : g.loads)
            if (l.wire != g.kept && l.fate == LoadFate::PARALLEL)
                stoodFor.push_back({g.kept, l.place, LoadLine(l.wire, l.pos)});
    std::vector<const Wire*> dropped;
    for (const CoincidentGroup& g : groups) dropped.insert(dropped.end(), g.dropped.begin(), g.dropped.end());
    // The dropped wires' loads go with them.
    for (const Wire* w : dropped)
        for (const Load* l = w->Load1; l != nullptr; l = l->Next) loadLines_.erase(l);
    const auto unjoined = MergeCoincidentWires(*wirelist_, *connectlist_, groups, GroundPlane());
    for (const StoodFor& s : stoodFor) {
        const Load* load = s.kept->GetLoad(s.place);
        if (load != nullptr && s.line > 0) mergedLoadLines_.emplace_back(load, s.line);
    }
    for (const Wire* w : dropped) {
        wireOrigins_.erase(w);
        --wireCount_;
    }
    modelExtentKnown_ = false;
    if (unjoined) {
        refusal_ = unjoinedText.at(unjoined->group).at(unjoined->dropped);
        return;
    }
    for (std::size_t n = 0; n < named.size() && n < NAMED_LINES; ++n) cautions_.push_back(named[n].text);
    if (pairCount > NAMED_LINES) {
        const std::size_t more = pairCount - NAMED_LINES;
        cautions_.push_back("And " + std::to_string(more) + (more == 1 ? " more pair" : " more pairs") +
                            " of wires lie on each other, each solved as one conductor.");
    }
}

void NecImporter::PassOverlappingWires() {
    // The thin-wire kernel takes each wire's current on its axis and matches
    // its field on its surface, which holds while every other axis stays
    // outside that surface. Two wires whose surfaces overlap along a stretch
    // (a part of their length, or all of it where they lie too far apart to
    // be merged as one conductor) break that. Merging them would need both
    // wires cut where the stretch begins and ends, which changes the deck's
    // joints (and, for wires that lie apart, the place of a conductor); the
    // user is told.
    overlapping_.clear();
    overlapSearchComplete_ = true;
    if (!refusal_.empty()) return;
    const OverlapSearch search = FindOverlappingWires(*wirelist_);
    overlapSearchComplete_ = search.complete;
    if (!search.complete) {
        cautions_.push_back(PairName(search.crowdedA, search.crowdedB) +
                            ": so many pieces of different wires lie within reach of one another there "
                            "that the search for wires whose surfaces overlap stopped, and no overlap is "
                            "named. Check the radii, shapes and places of the wires there.");
        return;
    }
    const std::vector<Overlap>& overlaps = search.found;
    for (std::size_t n = 0; n < overlaps.size(); ++n) {
        const Overlap& o = overlaps[n];
        overlapping_.emplace(o.a, o.b);
        overlapping_.emplace(o.b, o.a);
        if (n >= NAMED_LINES) continue;
        char length[32];
        const auto res =
            std::to_chars(length, length + sizeof length, o.length, std::chars_format::general, 3);
        cautions_.push_back(PairName(o.a, o.b) + ": their surfaces overlap along " +
                            std::string(length, res.ptr) +
                            " m (their axes closer than the sum of the two radii), and the thin-wire "
                            "kernel, which takes each wire's current on its axis and its field on its "
                            "surface, does not hold where surfaces overlap. Remove one of them, move them "
                            "apart, or write them as one wire.");
    }
    if (overlaps.size() > NAMED_LINES) {
        const std::size_t more = overlaps.size() - NAMED_LINES;
        cautions_.push_back("And " + std::to_string(more) + (more == 1 ? " more pair" : " more pairs") +
                            " of wires whose surfaces overlap.");
    }
}

std::string NecImporter::PairName(const Wire* a, const Wire* b) const {
    long long la = WireLine(a), lb = WireLine(b);
    if (lb < la) {
        std::swap(a, b);
        std::swap(la, lb);
    }
    const std::string lines = la == lb ? "Line " + std::to_string(la) + ": "
                                       : "Lines " + std::to_string(la) + " and " + std::to_string(lb) + ": ";
    return lines + WireName(a) + " and " + WireName(b);
}

std::string NecImporter::PairText(const Wire* a, const Wire* b) const {
    return PairName(a, b) + " lie on each other along their whole length (within the larger wire radius)";
}

std::string NecImporter::ShortedText(const Wire* a, const Wire* b) const {
    if (WireLine(b) < WireLine(a)) std::swap(a, b);
    const bool aSource = CarriesSource(*a), bSource = CarriesSource(*b);
    const bool source = aSource || bSource;
    const bool onA = source ? aSource : CarriesLineEnd(*a);
    const bool onB = source ? bSource : CarriesLineEnd(*b);
    const std::string what = source ? "the source (EX)" : "the end of a transmission line (TL)";
    const std::string shorts = onA && onB ? "each shorts " + what + " on the other"
                               : onA      ? "the second shorts " + what + " on the first"
                                          : "the first shorts " + what + " on the second";
    return PairText(a, b) + ": " + shorts + ", and the figures would mean nothing: remove one of them.";
}

double ShownWavelengths(double wavelengths) {
    if (!(wavelengths > 0.0) || !std::isfinite(wavelengths)) return wavelengths;
    const double scale = std::pow(10.0, 2.0 - std::floor(std::log10(wavelengths)));
    return std::round(wavelengths * scale) / scale;
}

void NecImporter::PassRaisedWires() {
    raised_.clear();
    groundedRuns_.clear();
    if (!GroundPlane()) return;
    // Wires joined end to end form one structure; a structure with an end on
    // the ground stands on it, any other is raised above it.
    std::vector<const Wire*> wires;
    for (const Wire* w = wirelist_->location; w != nullptr; w = w->Next) wires.push_back(w);
    std::unordered_map<const Wire*, std::size_t> index;
    for (std::size_t i = 0; i < wires.size(); ++i) index.emplace(wires[i], i);
    UnionFind structures(wires.size());
    // The joints: the ends of wire i are 2i (its start) and 2i + 1.
    UnionFind joints(2 * wires.size());
    if (connectlist_ != nullptr)
        for (const Connection* c = connectlist_->location; c != nullptr; c = c->Next) {
            const auto a = index.find(c->wire1), b = index.find(c->wire2);
            if (a == index.end() || b == index.end()) continue;
            structures.Join(a->second, b->second);
            joints.Join(2 * a->second + (c->WirePoint1 == END ? 1 : 0),
                        2 * b->second + (c->WirePoint2 == END ? 1 : 0));
        }
    // The wires of each structure in the order of the model, the structures
    // in the order of their first wire.
    std::vector<std::vector<std::size_t>> members;
    std::unordered_map<std::size_t, std::size_t> structureOf;
    for (std::size_t i = 0; i < wires.size(); ++i) {
        const auto [at, added] = structureOf.try_emplace(structures.Find(i), members.size());
        if (added) members.emplace_back();
        members[at->second].push_back(i);
    }
    const auto endsOnGround = [&](const std::vector<std::size_t>& m) {
        int ends = 0;
        for (const std::size_t i : m)
            ends += (EndOnGround(*wires[i], START) ? 1 : 0) + (EndOnGround(*wires[i], END) ? 1 : 0);
        return ends;
    };
    const auto fed = [&](const std::vector<std::size_t>& m) {
        return std::any_of(m.begin(), m.end(), [&](std::size_t i) { return wires[i]->Source1 != nullptr; });
    };
    const auto joint = [&joints](std::size_t end) { return joints.Find(end); };
    // The current's standing wave follows the wavelength in vacuum at the
    // lowest frequency of the run, where the caution judges the structures.
    const FrequencySpan span = DeckFrequencies();
    const double beta =
        2.0 * PI * (span.lowest > 0.0 ? span.lowest : DEFAULT_FREQUENCY_HZ) * std::sqrt(EPS0 * MU0);

    const double wavelength = 2.0 * PI / beta;
    // Every feed of the model, where it lies: a structure without a feed (a
    // parasitic element) carries the current that the nearest of them
    // induces in it, strongest at its point nearest to that feed, and
    // running along its own wires from there.
    std::vector<Vector3> feedPoints;
    for (const std::vector<std::size_t>& m : members)
        for (const auto& [i, s] : FeedsOf(wires, m)) feedPoints.push_back(PointAt(*wires[i], s));
    const auto hasLoad = [&](const std::vector<std::size_t>& m) {
        return std::any_of(m.begin(), m.end(), [&](std::size_t i) { return wires[i]->Load1 != nullptr; });
    };
    // The longest of the shortest ways along the structure from the ends
    // `from` to each of its joints (m).
    const auto longestWay = [&](const std::vector<std::size_t>& m, const std::vector<std::size_t>& from) {
        std::vector<std::pair<std::size_t, double>> seeds;
        for (const std::size_t end : from) seeds.emplace_back(joint(end), 0.0);
        double longest = 0.0;
        for (const auto& [node, way] : JointDistances(wires, m, joint, seeds))
            longest = std::max(longest, way);
        return longest;
    };

    for (const std::vector<std::size_t>& m : members) {
        const int grounded = endsOnGround(m);
        // The lowest wire: of two as low, the first in the model.
        std::size_t lowestWire = wires.size();
        double lowest = 0.0;
        for (const std::size_t i : m) {
            // A run of a structure standing on the ground (a Beverage, the
            // top of an inverted L) with no end on it: low, its currents see
            // the ground as a raised wire's do.
            if (grounded > 0 && (WireEndOnGround(*wires[i]) || RisesMoreThanItRuns(*wires[i]))) continue;
            const double height = Reach(*wires[i]).lowest;
            if (lowestWire == wires.size() || height < lowest) {
                lowestWire = i;
                lowest = height;
            }
        }
        if (lowestWire == wires.size()) continue;
        if (grounded > 0) {
            GroundedRun run;
            run.wire = WireLineName(wires[lowestWire]);
            run.height = lowest;
            run.groundedAtBothEnds = grounded >= 2;
            // The measured families by what makes them: a Beverage, a long
            // run close to the ground between its two grounded ends; an
            // inverted L or a T, a vertical from the ground with a top, a
            // short way from its foot to its open ends, with no load.
            double runLength = 0.0, runTop = -HUGE_VAL;
            std::vector<std::size_t> groundEnds;
            for (const std::size_t i : m) {
                for (const int e : {0, 1})
                    if (EndOnGround(*wires[i], e == 0 ? START : END)) groundEnds.push_back(2 * i + e);
                if (WireEndOnGround(*wires[i]) || RisesMoreThanItRuns(*wires[i])) continue;
                runLength += wires[i]->WireLength(wires[i]->Smin, wires[i]->Smax);
                runTop = std::max(runTop, Highest(*wires[i]));
            }
            run.wires.reserve(m.size());
            for (const std::size_t i : m) run.wires.push_back(wires[i]);
            if (run.groundedAtBothEnds) {
                // Terminated: a load on a grounded wire that carries no feed
                // (its far end), as measured.
                const bool terminated = std::any_of(m.begin(), m.end(), [&](std::size_t i) {
                    return wires[i]->Load1 != nullptr && wires[i]->Source1 == nullptr &&
                           WireEndOnGround(*wires[i]);
                });
                run.measuredFamily =
                    terminated && ShownWavelengths(runLength / wavelength) >= kBeverageRunFromWavelengths &&
                    ShownWavelengths(runTop / wavelength) <= kBeverageHeightToWavelengths;
            } else {
                const double way = ShownWavelengths(longestWay(m, groundEnds) / wavelength);
                run.measuredFamily = !hasLoad(m) && way >= kToppedWayFromWavelengths &&
                                     way <= kToppedWayToWavelengths &&
                                     ShownWavelengths(runTop / wavelength) <= kToppedHeightToWavelengths;
            }
            groundedRuns_.push_back(run);
            continue;
        }
        RaisedStructure r;
        r.wire = WireLineName(wires[lowestWire]);
        r.height = lowest;
        StructureCurrent current;
        // Where its current is judged from: its feeds, or the point a
        // parasitic element is driven at.
        std::vector<WirePoint> judgedFrom;
        if (fed(m)) {
            judgedFrom = FeedsOf(wires, m);
            current = JudgeCurrent(wires, m, joint, judgedFrom, beta);
        } else if (!feedPoints.empty()) {
            // A parasitic element, judged by its own current: driven where it
            // comes nearest to the nearest feed, the current it carries runs
            // along its own wires, whatever the structures around it are.
            WirePoint driven{m.front(), wires[m.front()]->Smin};
            double nearest = HUGE_VAL;
            for (const Vector3& f : feedPoints) {
                const WirePoint p = NearestSegment(wires, m, f);
                const Vector3 q = PointAt(*wires[p.first], p.second);
                const double d = std::hypot(q[0] - f[0], q[1] - f[1], q[2] - f[2]);
                if (d < nearest) {
                    nearest = d;
                    driven = p;
                }
            }
            judgedFrom = {driven};
            current = JudgeCurrent(wires, m, joint, judgedFrom, beta);
        } else {
            // No feed to judge by (an incident wave): any wire that rises.
            current.kind =
                std::any_of(m.begin(), m.end(), [&](std::size_t i) { return RisesMoreThanItRuns(*wires[i]); })
                    ? CurrentKind::Vertical
                    : CurrentKind::Horizontal;
        }
        r.vertical = current.kind == CurrentKind::Vertical;
        r.mixed = current.kind == CurrentKind::Mixed;
        // A loop that stands up from its low wire, its current running along
        // that wire (a delta loop, a quad fed there), is horizontal, yet only
        // that wire runs near the ground and the rest rises away: the advice
        // judges it by its own measurement.
        r.standingLoop = current.kind == CurrentKind::Horizontal && current.loop && current.standing;
        // Whether it belongs to the family whose figures the advice for its
        // kind quotes, by what makes that family: horizontal wires whose
        // strongest current near the ground runs along them (not fed low in
        // a rising wire), and verticals of about a quarter wave, bare or
        // with a top, with no load.
        if (current.kind == CurrentKind::Horizontal)
            r.measuredFamily = !current.lowRisingFeed;
        else if (current.kind == CurrentKind::Vertical) {
            // How far it rises above its lowest feed: a short vertical under
            // a wide top hat makes the way of a quarter-wave one, but not
            // its figures.
            double feedHeight = HUGE_VAL, top = -HUGE_VAL;
            // From the lower end of the feed's piece, whichever way the
            // wire runs.
            for (const auto& [i, s] : judgedFrom)
                for (const double at : {s - wires[i]->Ds, s, s + wires[i]->Ds})
                    feedHeight = std::min(
                        feedHeight, PointAt(*wires[i], std::clamp(at, wires[i]->Smin, wires[i]->Smax))[2]);
            for (const std::size_t i : m) top = std::max(top, Highest(*wires[i]));
            r.measuredFamily =
                !hasLoad(m) && current.radialsAtFeeds && feedHeight < HUGE_VAL &&
                ShownWavelengths(current.wayUpLeast / wavelength) >= kVerticalWayFromWavelengths &&
                ShownWavelengths(current.wayUpMost / wavelength) <= kVerticalWayToWavelengths &&
                ShownWavelengths((top - feedHeight) / wavelength) >= kVerticalRiseFromWavelengths;
        }
        r.wires.reserve(m.size());
        for (const std::size_t i : m) r.wires.push_back(wires[i]);
        raised_.push_back(r);
    }
    const auto lower = [](const auto& a, const auto& b) { return a.height < b.height; };
    std::stable_sort(raised_.begin(), raised_.end(), lower);
    std::stable_sort(groundedRuns_.begin(), groundedRuns_.end(), lower);
}

void NecImporter::PassWireSegments() {
    std::unordered_map<std::string, std::size_t> named;
    // Wires of the deck whose segments are shorter than their radius: the
    // thin-wire kernel takes a wire's current on its axis and its surface as
    // far off as the radius, which holds only while a segment is longer than
    // that. A half-wave dipole of radius 0.001 wavelength converges as its
    // segments shrink to about two radii (85.9 + j44.5 ohms in 161 segments,
    // 86.3 + j44.7 in 321), and drifts once they are shorter than the radius
    // (87.1 + j46.7 in 641, 87.9 + j48.4 in 1281); one of radius 1 m in 21
    // segments of 0.024 m fails the power check. A lone feed piece shorter
    // than its radius moves the dipole it feeds little, but still with its
    // length (84.24 + j38.97 ohms at one radius, 84.04 + j39.10 at half of
    // one, 83.84 + j39.25 at a quarter): the words say no more than that.
    // GM copies and GS scaling keep the ratio, so the card that made the
    // wire is named.
    constexpr std::size_t kThickNamed = 5;
    std::size_t thick = 0;
    for (const Wire* w = wirelist_->location; w != nullptr; w = w->Next) {
        if (w->Segments == 0) continue;
        const double segment = w->WireLength(w->Smin, w->Smax) / w->Segments;
        const auto origin = wireOrigins_.find(w);
        if (origin != wireOrigins_.end() && origin->second.tag > 0.0 && segment < w->radius &&
            thick++ < kThickNamed)
            cautions_.push_back(
                WireLineName(w) + " has segments of " + ValueText(RoundSignificant(segment, 3)) +
                " m, shorter than its radius of " + ValueText(RoundSignificant(w->radius, 3)) +
                " m: the thin-wire kernel takes the wire's current on its axis, which holds "
                "for segments longer than the radius; shorter ones make the results depend on "
                "how finely the wire is cut. Use segments longer than the radius (given in "
                "metres).");
        // One line per card: the copies of one GM card are named together.
        const long long line = WireLine(w);
        const std::string name =
            line > 0 ? "Line " + std::to_string(line) + ": " + CardWireName(w) : "A wire";
        const auto [at, added] = named.try_emplace(name, wireSegments_.size());
        if (added)
            wireSegments_.emplace_back(name, segment);
        else
            wireSegments_[at->second].second = std::max(wireSegments_[at->second].second, segment);
    }
    if (thick > kThickNamed)
        cautions_.push_back("And " + std::to_string(thick - kThickNamed) +
                            (thick - kThickNamed == 1 ? " more wire has" : " more wires have") +
                            " segments shorter than its radius.");
}

std::vector<std::pair<const Load*, long long>> NecImporter::LoadLines() const {
    // Only the loads of the model as read: a load replaced by a later card
    // on its segment, or on a wire left out, is gone.
    std::vector<std::pair<const Load*, long long>> lines;
    for (const Wire* w = wirelist_->location; w != nullptr; w = w->Next)
        for (const Load* l = w->Load1; l != nullptr; l = l->Next) {
            const auto found = loadLines_.find(l);
            if (found != loadLines_.end()) lines.emplace_back(l, found->second);
            for (const auto& [merged, line] : mergedLoadLines_)
                if (merged == l) lines.emplace_back(l, line);
        }
    return lines;
}

std::vector<const Load*> NecImporter::LoadsGivingPower() const {
    std::vector<const Load*> loads;
    for (const Wire* w = wirelist_->location; w != nullptr; w = w->Next)
        for (const Load* l = w->Load1; l != nullptr; l = l->Next)
            if (ResistanceBelowZero(*l)) loads.push_back(l);
    return loads;
}

}  // namespace nec
