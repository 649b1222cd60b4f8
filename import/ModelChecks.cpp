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

// The angle (degrees, 0 to 90) at which the line from the wire's start to
// its end rises.
double ChordRiseDegrees(const Wire& w) {
    double a[3] = {0.0, 0.0, 0.0}, b[3] = {0.0, 0.0, 0.0}, d[3] = {0.0, 0.0, 0.0};
    w.CurveXYZ(w.Smin, a[0], a[1], a[2], d[0], d[1], d[2]);
    w.CurveXYZ(w.Smax, b[0], b[1], b[2], d[0], d[1], d[2]);
    return std::atan2(std::fabs(b[2] - a[2]), std::hypot(b[0] - a[0], b[1] - a[1])) * 180.0 / PI;
}

// How a structure carries its current near the ground.
enum class CurrentKind { Horizontal, Vertical, Mixed };

struct StructureCurrent {
    CurrentKind kind = CurrentKind::Horizontal;
    bool loop = false;    // its wires close a loop
    bool rising = false;  // a wire of it rises from the lower bound on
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
// the cards change nothing of this.
template <class Joint>
Vector3 CurrentDirection(const std::vector<const Wire*>& wires, const std::vector<std::size_t>& m,
                         const Joint& joint, std::size_t fed, double sFeed, bool loop, double beta) {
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
    double farthestOfAll = 0.0;
    for (auto n = order.rbegin(); n != order.rend(); ++n) {
        const Reached& r = reached[*n];
        farthestOfAll = std::max(farthestOfAll, farthest[*n]);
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
    Vector3 sum{0.0, 0.0, 0.0};
    double total = 0.0, across = 0.0, up = 0.0;
    for (const std::size_t i : m) {
        const Wire& w = *wires[i];
        const double l = length[i];
        if (!(l > 0.0)) continue;
        const std::size_t u = joint(2 * i), v = joint(2 * i + 1);
        // A way into a wire from a joint takes that joint's share divided
        // among the branches leaving it.
        const auto leaving = [&](std::size_t node) { return share[node] / std::max(1, branches[node]); };
        std::vector<Way> ways{{reached[u].distance, 1.0, 1, reached[u].side, farthest[v], leaving(u)},
                              {reached[v].distance + l, -1.0, -1, reached[v].side, farthest[u], leaving(v)}};
        std::vector<double> cuts{0.0, l};
        for (WORD k = 1; k <= w.Segments; ++k) cuts.push_back(w.WireLength(w.Smin, w.Smin + k * w.Ds));
        if (i == fed) {
            ways.push_back({-feedArc, 1.0, 1, 1, farthest[v], 1.0});
            ways.push_back({feedArc, -1.0, -1, 0, farthest[u], 1.0});
            cuts.push_back(feedArc);
        }
        // Where two ways meet, the nearer changes.
        for (std::size_t x = 0; x < ways.size(); ++x)
            for (std::size_t y = x + 1; y < ways.size(); ++y)
                if (ways[x].slope != ways[y].slope)
                    cuts.push_back((ways[y].base - ways[x].base) / (ways[x].slope - ways[y].slope));
        std::sort(cuts.begin(), cuts.end());
        for (std::size_t c = 0; c + 1 < cuts.size(); ++c) {
            const double t0 = std::max(cuts[c], 0.0), t1 = std::min(cuts[c + 1], l);
            if (!(t1 > t0)) continue;
            const double mid = 0.5 * (t0 + t1);
            const Way* best = nullptr;
            for (std::size_t x = 0; x < ways.size(); ++x) {
                // The fed wire's own ways hold on their side of the feed.
                if (x >= 2 && (ways[x].away > 0) != (mid > feedArc)) continue;
                const Way& way = ways[x];
                if (best == nullptr || way.base + way.slope * mid < best->base + best->slope * mid)
                    best = &way;
            }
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
        }
    }
    // Where the current cancels as a whole (its sum less than a tenth of
    // its magnitude along the wires: a diamond of two wavelengths, each
    // half-wave side carrying a full period of it), the structure has no
    // one direction: it runs as much of its current each way as its wires
    // do, so a flat one stays horizontal and one of sloping wires runs both
    // ways.
    if (std::hypot(sum[0], sum[1], sum[2]) < 0.1 * total) return Vector3{across, 0.0, up};
    return sum;
}

// How the structure m (as above) carries its current near the ground,
// judged by the current each of its feeds drives through it: horizontal
// where it rises less than the lower bound, vertical from the upper bound on
// where nothing of it runs the other way near the ground, both ways
// elsewhere; without a feed, horizontal. A loop (a quad or a delta loop fed
// in a side) carries current in its low wire too, with nothing to cancel
// it; radials that slope (a vertical on drooping radials) carry it down and
// out, where flat radials come in pairs whose currents cancel: neither is
// vertical.
template <class Joint>
StructureCurrent JudgeCurrent(const std::vector<const Wire*>& wires, const std::vector<std::size_t>& m,
                              const Joint& joint, double beta) {
    StructureCurrent current;
    std::unordered_map<std::size_t, std::size_t> at;
    UnionFind cycle(2 * m.size());
    const auto node = [&](std::size_t end) { return at.try_emplace(joint(end), at.size()).first->second; };
    bool sloping = false;
    for (const std::size_t i : m) {
        const std::size_t a = node(2 * i), b = node(2 * i + 1);
        current.loop = current.loop || cycle.Same(a, b);
        cycle.Join(a, b);
        const double rise = ChordRiseDegrees(*wires[i]);
        const bool fromLower = rise >= kHorizontalFeedBelowDegrees - kBoundToleranceDegrees;
        sloping = sloping || (fromLower && rise < kVerticalFeedFromDegrees - kBoundToleranceDegrees);
        current.rising = current.rising || fromLower;
    }
    bool horizontal = true, vertical = true;
    for (const std::size_t i : m)
        for (const Source* s = wires[i]->Source1; s != nullptr; s = s->Next) {
            const double sFeed = wires[i]->Smin + (s->Pos + 1.0) * wires[i]->Ds;
            const Vector3 direction = CurrentDirection(wires, m, joint, i, sFeed, current.loop, beta);
            const double rise =
                direction == Vector3{0.0, 0.0, 0.0} ? RiseDegrees(*wires[i], sFeed) : RiseOf(direction);
            horizontal = horizontal && rise < kHorizontalFeedBelowDegrees - kBoundToleranceDegrees;
            vertical = vertical && !current.loop && !sloping &&
                       rise >= kVerticalFeedFromDegrees - kBoundToleranceDegrees;
        }
    current.kind = horizontal ? CurrentKind::Horizontal
                   : vertical ? CurrentKind::Vertical
                              : CurrentKind::Mixed;
    return current;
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

// Pairs of wires named one line each under the caution, and joints named
// one line each, before the rest are counted.
constexpr std::size_t NAMED_LINES = 5;

// A line of the deck and what is said of it.
struct LineNote {
    long long line;
    std::string text;
};

// The first NAMED_LINES notes in line order, each given to `add`; the rest
// counted on the line of the first of them, worded by `rest`.
template <class Add, class Rest>
void NoteInLineOrder(std::vector<LineNote>& found, Add add, Rest rest) {
    std::stable_sort(found.begin(), found.end(),
                     [](const LineNote& a, const LineNote& b) { return a.line < b.line; });
    for (std::size_t n = 0; n < found.size() && n < NAMED_LINES; ++n) add(found[n].line, found[n].text);
    if (found.size() > NAMED_LINES) add(found[NAMED_LINES].line, rest(found.size() - NAMED_LINES));
}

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
    const std::string rule =
        ": a segment takes one load, that of the later card (to load it with both in series, write one "
        "card of the sum of their impedances)";
    std::vector<LineNote> notes;
    for (const Named& n : named) {
        const ReplacedLoad& r = *n.first;
        const std::string where =
            n.wires == 1 ? r.wire
                         : "each of the " + std::to_string(n.wires) + " wires of tag " + ValueText(r.tag);
        const std::string replaced =
            "LD card's load on segment " + std::to_string(r.segment) + " of " + where;
        notes.push_back(
            {r.replaced, r.byLineEnd
                             ? replaced +
                                   " replaced by the end of the line of the TL card on "
                                   "line " +
                                   std::to_string(r.by) +
                                   ": a line end takes the place of the load on its segment, "
                                   "and the load is left out (put the load or the line end "
                                   "on a segment of its own)"
                             : replaced + " replaced by the LD card on line " + std::to_string(r.by) + rule});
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

namespace {

// A coordinate as the deck would write it: six significant digits, with "."
// whatever the user's locale.
std::string Coordinate(double v) {
    char buf[32];
    const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 6);
    return std::string(buf, res.ptr);
}

// A point with the rounding residue of its sines and cosines (a coordinate
// below 1e-12 of the largest) shown as 0.
std::string PointText(const Point3Dd& p) {
    const double scale = 1e-12 * std::max({std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)});
    auto c = [scale](double v) { return Coordinate(std::fabs(v) < scale ? 0.0 : v); };
    return "(" + c(p.x) + ", " + c(p.y) + ", " + c(p.z) + ")";
}

// A segment boundary in the middle of a wire, as the deck counts segments:
// k/n of the way along a wire of n segments.
struct Boundary {
    std::size_t wire;
    int k;  // between segments k and k + 1, counted from 1
    Point3Dd at;
};

// Node k (0 to n) of a wire of n segments, as the deck counts them.
Point3Dd NodePoint(const Wire& w, int k) {
    return CurvePoint(w, w.Smin + (w.Smax - w.Smin) * k / w.Segments);
}

// Distance from p to the straight piece from a to b.
double PieceDistance(const Point3Dd& p, const Point3Dd& a, const Point3Dd& b) {
    const Point3Dd ab = b - a;
    const double ll = Dot(ab, ab);
    const double t = ll > 0.0 ? std::clamp(Dot(p - a, ab) / ll, 0.0, 1.0) : 0.0;
    return PointDistance(p, a + t * ab);
}

// A curved segment is measured as chords of an eighth of it, whose bow is a
// sixty-fourth of the segment's.
constexpr int CHORDS_PER_CURVED_SEGMENT = 8;

// Distance from p to the axis of segment k (0 to n - 1) of the wire.
double AxisDistance(const Wire& w, int k, const Point3Dd& p) {
    const int split = w.twire == LINE ? 1 : CHORDS_PER_CURVED_SEGMENT;
    const double from = w.Smin + (w.Smax - w.Smin) * k / w.Segments;
    const double step = (w.Smax - w.Smin) / w.Segments / split;
    double best = HUGE_VAL;
    Point3Dd a = CurvePoint(w, from);
    for (int t = 0; t < split; ++t) {
        const Point3Dd b = t + 1 == split ? NodePoint(w, k + 1) : CurvePoint(w, from + (t + 1) * step);
        best = std::min(best, PieceDistance(p, a, b));
        a = b;
    }
    return best;
}

// Two boundaries of different wires that lie on or inside each other, and
// how far apart.
struct Link {
    std::size_t b, c;  // b < c
    double distance;
};

// What a wire end lies on or inside, on one other wire: the nearest of that
// wire's ends and boundaries, and the nearest point of its axis.
struct EndHit {
    double pointDistance = HUGE_VAL;
    bool atEnd = false;  // the nearest point is an end of the other wire
    int end = 0;         // which (0 its start)
    std::size_t boundary = 0;
    double axisDistance = HUGE_VAL;
    int segment = 0;           // whose axis, counted from 1
    double middle = HUGE_VAL;  // from the middle of that segment
};

// A coordinate as the deck would write it: six significant digits.
std::string DistanceText(double d) { return Coordinate(d) + " m"; }

}  // namespace

void NecImporter::PassMiddleJoints() {
    // Wires are joined at their ends only, where the ends lie within 0.05 of
    // the sum of the two radii. A wire end that lies on another wire without
    // being joined to it (on a segment boundary in its middle, where a model
    // written for an engine that joins every two segment ends that meet has
    // its joint, or anywhere inside its conductor: within the larger of the
    // two radii of its end or its axis), and two wires that cross or touch at
    // a segment boundary of each (within the margin of the joints, or inside
    // each other), are built as conductors cut apart, with the thin-wire
    // kernel taken inside a conductor: the currents of a model that meant a
    // joint there come out wrong. Each such place is named with the card
    // lines, the place and how far apart the two lie. The boundaries are
    // those of the deck's segments: k/n of the way along a wire of n segments.
    //
    // An end inside a wire away from its boundaries (within a segment) is
    // named too: no engine joins it there, and the advice holds, since the
    // wire split into two cards whose ends meet at that end moves by less
    // than its radius. A crossing within a segment of either wire is no
    // joint anywhere, and has no end in it: not named.
    //
    // Not named: an end joined to the other wire (the radials of a hub, the
    // arms of a V or of a grid near their joint), or to a wire whose other
    // end is (a feed wire between two arms); wires whose surfaces are
    // apart, however near (the ends of a wire grid within the sum of two fat
    // radii but outside the larger one); wires that overlap, named as such.
    // Two wires that share a joint part from it, and boundaries of them near
    // it are its own (two straight wires meet at one point only); they are
    // named only where they meet within the margin of the joints, as any
    // two wires are.
    if (!refusal_.empty()) return;
    std::vector<Wire*> wires;
    double largest = 0.0;
    for (Wire* w = wirelist_->location; w != nullptr; w = w->Next) {
        wires.push_back(w);
        largest = std::max(largest, std::fabs(w->radius));
    }
    if (wires.size() < 2) return;
    std::vector<Boundary> boundaries;
    std::vector<std::size_t> firstBoundary;  // of each wire; boundary k at firstBoundary + k - 1
    for (std::size_t i = 0; i < wires.size(); ++i) {
        const Wire& w = *wires[i];
        firstBoundary.push_back(boundaries.size());
        for (int k = 1; k < w.Segments; ++k) boundaries.push_back({i, k, NodePoint(w, k)});
    }
    const auto radius = [&](std::size_t i) { return std::fabs(wires[i]->radius); };
    const auto apart = [this, &wires](std::size_t i, std::size_t j) {
        return overlapping_.count({wires[i], wires[j]}) != 0;
    };
    // The joints: end e of wire i is node 2 i + e.
    UnionFind jointOf =
        connectlist_ != nullptr ? JointsOf(wires, *connectlist_) : UnionFind(2 * wires.size());
    const auto endOf = [&](std::size_t i, int e) -> const Point3Dd& {
        return e == 0 ? wires[i]->p1 : wires[i]->p2;
    };
    // Whether end e of wire i is joined to wire j: by a junction, or by the
    // rule of the junctions to one of its ends.
    // The joints that the two ends of one wire link: ends at the two joints
    // of a wire written between them (a feed wire shorter than the radii)
    // lie apart as the deck means them.
    std::set<std::pair<std::size_t, std::size_t>> bridged;
    for (std::size_t k = 0; k < wires.size(); ++k) {
        if (IsClosed(*wires[k])) continue;
        const std::size_t a = jointOf.Find(2 * k), b = jointOf.Find(2 * k + 1);
        bridged.emplace(std::min(a, b), std::max(a, b));
    }
    const auto joined = [&](std::size_t i, int e, std::size_t j) {
        if (IsClosed(*wires[j])) return false;
        for (int f = 0; f < 2; ++f) {
            const std::size_t a = jointOf.Find(2 * i + e), b = jointOf.Find(2 * j + f);
            if (a == b || bridged.count({std::min(a, b), std::max(a, b)}) != 0 ||
                Peq(endOf(i, e), radius(i), endOf(j, f), radius(j)))
                return true;
        }
        return false;
    };
    const auto shareJoint = [&](std::size_t i, std::size_t j) {
        if (IsClosed(*wires[i])) return false;
        return joined(i, 0, j) || joined(i, 1, j);
    };

    std::map<std::tuple<std::size_t, int, std::size_t>, EndHit> hits;  // by (wire, its end, other wire)
    std::vector<Link> links;
    const auto boundaryAt = [&](std::size_t i, int k) -> std::size_t { return firstBoundary[i] + k - 1; };
    const auto isBoundary = [&](std::size_t i, int k) { return k >= 1 && k < wires[i]->Segments; };

    // Within the margin of the joints, as the ends of wires are joined: a
    // grid whose cells are as wide as the largest such distance holds the
    // boundaries, so that each end and boundary is compared only with the
    // boundaries next to it. The search below finds these too, but stops
    // where the pieces of wires crowd one place; this one never does.
    CellGrid cells(2.0 * JOINT_MARGIN_RADII * largest);
    if (cells.Usable() && !boundaries.empty()) {
        for (std::size_t b = 0; b < boundaries.size(); ++b) cells.Add(boundaries[b].at, b);
        for (std::size_t i = 0; i < wires.size(); ++i) {
            if (IsClosed(*wires[i])) continue;
            for (int e = 0; e < 2; ++e)
                for (const std::size_t b : cells.Near(endOf(i, e))) {
                    const Boundary& at = boundaries[b];
                    const std::size_t j = at.wire;
                    if (j == i || apart(i, j) || joined(i, e, j)) continue;
                    const double d = PointDistance(endOf(i, e), at.at);
                    if (!Peq(endOf(i, e), radius(i), at.at, radius(j))) continue;
                    EndHit& h = hits[{i, e, j}];
                    if (d < h.pointDistance) {
                        h.pointDistance = d;
                        h.atEnd = false;
                        h.boundary = b;
                    }
                }
        }
        // The boundaries go wire by wire: after each, the first of the next
        // wire, so that a wire whose boundaries crowd one place (an arc wound
        // tighter than its radius) is not compared with itself.
        std::vector<std::size_t> nextWire(boundaries.size());
        for (std::size_t b = boundaries.size(); b-- > 0;)
            nextWire[b] = b + 1 < boundaries.size() && boundaries[b + 1].wire == boundaries[b].wire
                              ? nextWire[b + 1]
                              : b + 1;
        for (std::size_t b = 0; b < boundaries.size(); ++b) {
            const Boundary& x = boundaries[b];
            // Most boundaries lie alone in their cells: nothing to list.
            if (cells.CountNear(x.at) < 2) continue;
            for (const std::size_t c : cells.NearFrom(x.at, nextWire[b])) {
                const Boundary& y = boundaries[c];
                if (c <= b || y.wire == x.wire || apart(x.wire, y.wire)) continue;
                if (Peq(x.at, radius(x.wire), y.at, radius(y.wire)))
                    links.push_back({b, c, PointDistance(x.at, y.at)});
            }
        }
    }

    // Within the larger radius: the segments of every wire, each widened by
    // its radius (and its bow, on a curve), are searched for pairs within
    // reach of each other, at a cost that grows with the segments alone
    // where wires do not crowd one place. Where they crowd far beyond a
    // buildable model (the search for overlaps stopped there, or this one
    // does) only the places above are named.
    std::vector<Stretch> stretches;
    std::vector<std::pair<std::size_t, int>> segmentOf;  // wire, segment (0 to n - 1)
    for (std::size_t i = 0; i < wires.size() && overlapSearchComplete_; ++i) {
        const Wire& w = *wires[i];
        for (int k = 0; k < w.Segments; ++k) {
            const Point3Dd a = NodePoint(w, k), b = NodePoint(w, k + 1);
            const double bow =
                w.twire == LINE
                    ? 0.0
                    : PointDistance(CurvePoint(w, w.Smin + (w.Smax - w.Smin) * (k + 0.5) / w.Segments),
                                    0.5 * (a + b));
            stretches.push_back({a, b, radius(i) + bow, i});
            segmentOf.emplace_back(i, k);
        }
    }
    const NearPairs near = overlapSearchComplete_ ? NearStretches(stretches) : NearPairs{{}, false, {0, 0}};
    // End e of wire i against segment l of wire j.
    const auto endAgainst = [&](std::size_t i, int e, std::size_t j, int l) {
        if (apart(i, j) || joined(i, e, j)) return;
        const Point3Dd& end = endOf(i, e);
        const double reach = std::max(radius(i), radius(j));
        EndHit h;
        const auto it = hits.find({i, e, j});
        if (it != hits.end()) h = it->second;
        for (const int node : {l, l + 1}) {
            const Point3Dd at = NodePoint(*wires[j], node);
            const double d = PointDistance(end, at);
            if (!(d < reach) || !(d < h.pointDistance)) continue;
            if (isBoundary(j, node)) {
                h.pointDistance = d;
                h.atEnd = false;
                h.boundary = boundaryAt(j, node);
            } else if (!IsClosed(*wires[j])) {
                h.pointDistance = d;
                h.atEnd = true;
                h.end = node == 0 ? 0 : 1;
            }
        }
        const double d = AxisDistance(*wires[j], l, end);
        if (d < reach && d < h.axisDistance) {
            const Wire& v = *wires[j];
            h.axisDistance = d;
            h.segment = l + 1;
            h.middle = PointDistance(end, CurvePoint(v, v.Smin + (v.Smax - v.Smin) * (l + 0.5) / v.Segments));
        }
        if (h.pointDistance < HUGE_VAL || h.axisDistance < HUGE_VAL) hits[{i, e, j}] = h;
    };
    if (near.complete)
        for (const auto& [p, q] : near.pairs) {
            const auto [i, k] = segmentOf[p];
            const auto [j, l] = segmentOf[q];
            for (int side = 0; side < 2; ++side) {
                const std::size_t a = side == 0 ? i : j, b = side == 0 ? j : i;
                const int ka = side == 0 ? k : l, lb = side == 0 ? l : k;
                if (IsClosed(*wires[a])) continue;
                if (ka == 0) endAgainst(a, 0, b, lb);
                if (ka == wires[a]->Segments - 1) endAgainst(a, 1, b, lb);
            }
            if (apart(i, j) || shareJoint(i, j)) continue;
            const double reach = std::max(radius(i), radius(j));
            for (const int x : {k, k + 1})
                for (const int y : {l, l + 1}) {
                    if (!isBoundary(i, x) || !isBoundary(j, y)) continue;
                    const std::size_t b = boundaryAt(i, x), c = boundaryAt(j, y);
                    const double d = PointDistance(boundaries[b].at, boundaries[c].at);
                    if (d < reach) links.push_back({std::min(b, c), std::max(b, c), d});
                }
        }

    using Joint = LineNote;
    std::vector<Joint> joints;
    // The boundaries that a named end lies on or near.
    std::vector<bool> holdsEnd(boundaries.size(), false);
    // The boundaries of wire i within reach of p, from node k on, both ways
    // along the wire as far as they stay within it.
    const auto markNear = [&](std::size_t i, int k, const Point3Dd& p, double reach) {
        for (const int step : {-1, 1})
            for (int m = step < 0 ? k : k + 1; m >= 1 && m < wires[i]->Segments; m += step) {
                if (!(PointDistance(p, boundaries[boundaryAt(i, m)].at) < reach)) break;
                holdsEnd[boundaryAt(i, m)] = true;
            }
    };
    // The place an end is named at: the nearest end or boundary of the
    // other wire within reach, unless the end lies nearer the middle of a
    // segment (of a wire of segments shorter than the two radii), then on
    // that segment's axis.
    const auto onPointOf = [&](const EndHit& h, double reach) {
        return h.pointDistance < reach && !(h.axisDistance < reach && h.middle < h.pointDistance);
    };
    const auto named = [&](const EndHit& h, double reach) {
        return h.pointDistance < reach || h.axisDistance < reach;
    };
    // The ends named on a segment or a boundary of some wire.
    std::set<std::pair<std::size_t, int>> onWire;
    for (const auto& [key, h] : hits) {
        const double reach = std::max(radius(std::get<0>(key)), radius(std::get<2>(key)));
        if (named(h, reach) && !(onPointOf(h, reach) && h.atEnd))
            onWire.emplace(std::get<0>(key), std::get<1>(key));
    }
    for (const auto& [key, h] : hits) {
        const auto [i, e, j] = key;
        const Wire& w = *wires[i];
        const Wire& v = *wires[j];
        const double reach = std::max(radius(i), radius(j));
        const Point3Dd& end = endOf(i, e);
        if (!named(h, reach)) continue;
        const bool onPoint = onPointOf(h, reach);
        if (onPoint && h.atEnd) {
            // Two ends within reach of each other are named once: by the
            // other end where it lies on a segment or a boundary of a wire
            // (the place is named there), else by the earlier wire.
            if (onWire.count({j, h.end}) != 0) continue;
            const auto back = hits.find({j, h.end, i});
            if (back != hits.end() && named(back->second, reach) && back->second.end == e && j < i &&
                onPointOf(back->second, reach) && back->second.atEnd)
                continue;
        }
        markNear(i, e == 0 ? 0 : w.Segments, end, reach);
        const int node = !onPoint  ? h.segment - 1
                         : h.atEnd ? (h.end == 0 ? 0 : v.Segments)
                                   : boundaries[h.boundary].k;
        markNear(j, node, end, reach);
        const std::string head = "an end of " + WireName(&w) + " lies at " + PointText(end) + ", ";
        const std::string other = WireName(&v) + " of line " + std::to_string(WireLine(&v));
        const std::string inside = " (one inside the other: within the larger of the two radii)";
        if (onPoint && h.atEnd) {
            joints.push_back(
                {WireLine(&w), head + DistanceText(h.pointDistance) + " from an end of " + other + inside +
                                   ", where it is not joined: this engine joins wire ends that lie "
                                   "within 0.05 of the sum of the two radii; move the two ends onto "
                                   "one point."});
            continue;
        }
        const auto origin = wireOrigins_.find(&v);
        const bool card = origin != wireOrigins_.end() && origin->second.tag > 0.0;
        const double d = onPoint ? h.pointDistance : h.axisDistance;
        const bool exact = d < JOINT_MARGIN_RADII * (radius(i) + radius(j));
        const std::string split =
            card ? std::string("split that wire there into two ") + origin->second.card + " cards"
                 : std::string("split there the wire it copies");
        const std::string where = onPoint ? "the boundary between segments " +
                                                std::to_string(boundaries[h.boundary].k) + " and " +
                                                std::to_string(boundaries[h.boundary].k + 1)
                                          : "the axis of segment " + std::to_string(h.segment);
        joints.push_back(
            {WireLine(&w),
             head + (exact ? "on " : DistanceText(d) + " from ") + where + " of the " +
                 std::to_string(v.Segments) + " segments of " + other +
                 (exact ? " (within " + ValueText(JOINT_MARGIN_RADII) + " of the sum of the two radii)"
                        : inside) +
                 ", where it is not joined: this engine joins wires at their ends only; " + split +
                 (exact && onPoint ? std::string()
                  : card           ? " whose ends meet this end"
                                   : " into two whose ends meet this end") +
                 "."});
    }
    const auto nameInOrder = [this](std::vector<Joint>& found, auto rest) {
        NoteInLineOrder(
            found, [this](long long line, const std::string& text) { AddNote(line, text); }, rest);
    };
    nameInOrder(joints, [](std::size_t more) {
        return std::to_string(more) +
               (more == 1 ? " more wire end, on this line," : " more wire ends, the first on this line,") +
               " lie" + (more == 1 ? "s" : "") +
               " on or inside another wire without a joint there: join those wires there likewise.";
    });

    // The boundaries of different wires that lie on or inside each other,
    // grouped where they chain, each group in the order of its first
    // boundary: the wires cross or touch there at a boundary of each. A
    // place where an end lies is named above already.
    std::sort(links.begin(), links.end(),
              [](const Link& x, const Link& y) { return std::tie(x.b, x.c) < std::tie(y.b, y.c); });
    links.erase(std::unique(links.begin(), links.end(),
                            [](const Link& x, const Link& y) { return x.b == y.b && x.c == y.c; }),
                links.end());
    UnionFind same(boundaries.size());
    for (const Link& l : links) same.Join(l.b, l.c);
    std::vector<std::vector<std::size_t>> groupLinks;  // indices into links
    std::unordered_map<std::size_t, std::size_t> groupOf;
    std::vector<std::size_t> groupFirst;
    for (std::size_t n = 0; n < links.size(); ++n) {
        const auto [at, added] = groupOf.try_emplace(same.Find(links[n].b), groupLinks.size());
        if (added) {
            groupLinks.emplace_back();
            groupFirst.push_back(links[n].b);
        }
        groupLinks[at->second].push_back(n);
        groupFirst[at->second] = std::min(groupFirst[at->second], links[n].b);
    }
    std::vector<std::size_t> order(groupLinks.size());
    for (std::size_t g = 0; g < order.size(); ++g) order[g] = g;
    std::sort(order.begin(), order.end(),
              [&](std::size_t x, std::size_t y) { return groupFirst[x] < groupFirst[y]; });
    std::vector<Joint> crossings;
    for (const std::size_t g : order) {
        const std::vector<std::size_t>& group = groupLinks[g];
        if (std::any_of(group.begin(), group.end(),
                        [&](std::size_t n) { return holdsEnd[links[n].b] || holdsEnd[links[n].c]; }))
            continue;
        // The crossing's own boundaries: the pair that lies nearest, and of
        // every other wire through the place the boundary nearest to it.
        const Link& closest =
            links[*std::min_element(group.begin(), group.end(), [&](std::size_t x, std::size_t y) {
                return links[x].distance < links[y].distance;
            })];
        std::vector<std::size_t> each{closest.b, closest.c};
        const Point3Dd centre = boundaries[closest.b].at;
        for (const std::size_t n : group)
            for (const std::size_t b : {links[n].b, links[n].c}) {
                const auto mine = std::find_if(each.begin(), each.end(), [&](std::size_t c) {
                    return boundaries[c].wire == boundaries[b].wire;
                });
                if (mine == each.end())
                    each.push_back(b);
                else if (PointDistance(boundaries[b].at, centre) <
                             PointDistance(boundaries[*mine].at, centre) &&
                         *mine != closest.b && *mine != closest.c)
                    *mine = b;
            }
        std::sort(each.begin(), each.end());
        std::stable_sort(each.begin(), each.end(), [&](std::size_t x, std::size_t y) {
            return WireLine(wires[boundaries[x].wire]) < WireLine(wires[boundaries[y].wire]);
        });
        // How far each lies from the nearest other: all within the margin of
        // the joints, or the largest such distance.
        bool exact = true;
        double widest = 0.0;
        for (const std::size_t b : each) {
            double nearest = HUGE_VAL;
            bool peq = false;
            for (const std::size_t c : each) {
                if (c == b) continue;
                nearest = std::min(nearest, PointDistance(boundaries[b].at, boundaries[c].at));
                peq = peq || Peq(boundaries[b].at, radius(boundaries[b].wire), boundaries[c].at,
                                 radius(boundaries[c].wire));
            }
            exact = exact && peq;
            widest = std::max(widest, nearest);
        }
        std::string text;
        bool copies = false;
        for (std::size_t n = 0; n < each.size(); ++n) {
            const Boundary& at = boundaries[each[n]];
            const Wire* w = wires[at.wire];
            const auto origin = wireOrigins_.find(w);
            copies = copies || origin == wireOrigins_.end() || !(origin->second.tag > 0.0);
            text += n == 0 ? "" : n + 1 < each.size() ? ", " : " and ";
            text += WireName(w) + (n == 0 ? std::string() : " of line " + std::to_string(WireLine(w))) +
                    " (between its segments " + std::to_string(at.k) + " and " + std::to_string(at.k + 1) +
                    " of " + std::to_string(w->Segments) + ")";
        }
        const Wire* first = wires[boundaries[each.front()].wire];
        const std::string within =
            exact
                ? (each.size() == 2 ? " (within 0.05 of the sum of the two radii)"
                                    : " (each within 0.05 of the sum of two radii of another)")
                : (each.size() == 2 ? ", " + DistanceText(widest) +
                                          " apart (one inside the other: within the larger of the two radii)"
                                    : ", up to " + DistanceText(widest) +
                                          " apart (each within the larger of two radii of another)");
        text += " cross at " + PointText(boundaries[each.front()].at) + ", a segment boundary of each" +
                within +
                ", where they are not joined: this engine joins wires at their ends only; split each of "
                "them there into two cards" +
                (copies ? " (for a copy, the wire it copies)" : "") + ", so that their ends meet.";
        crossings.push_back({WireLine(first), text});
    }
    nameInOrder(crossings, [](std::size_t more) {
        return std::to_string(more) +
               (more == 1 ? " more crossing, on this line," : " more crossings, the first on this line,") +
               " at a segment boundary of each wire without a joint there: split those wires there likewise.";
    });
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

    // How the fed raised structures drive those without a feed: the kinds
    // their feeds give, all alike or not.
    std::vector<StructureCurrent> driving;
    bool anyRaisedFeed = false;
    for (const std::vector<std::size_t>& m : members)
        if (endsOnGround(m) == 0 && fed(m)) {
            anyRaisedFeed = true;
            driving.push_back(JudgeCurrent(wires, m, joint, beta));
        }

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
            groundedRuns_.push_back({WireLineName(wires[lowestWire]), lowest, grounded >= 2});
            continue;
        }
        RaisedStructure r;
        r.wire = WireLineName(wires[lowestWire]);
        r.height = lowest;
        StructureCurrent current;
        if (fed(m)) {
            current = JudgeCurrent(wires, m, joint, beta);
        } else if (anyRaisedFeed) {
            // A parasitic element carries what the fed structures induce: as
            // they are judged, or both ways where they differ. Its own shape
            // still makes it a standing loop or not.
            current = driving.front();
            for (const StructureCurrent& d : driving)
                if (d.kind != current.kind) current.kind = CurrentKind::Mixed;
            const StructureCurrent own = JudgeCurrent(wires, m, joint, beta);
            current.loop = own.loop;
            current.rising = own.rising;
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
        r.standingLoop = current.kind == CurrentKind::Horizontal && current.loop && current.rising;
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
