// Wires that touch without a joint: an end of one on or inside another, and
// two wires that cross at a segment boundary of each. Runs after the
// coincident and overlapping wires are found, on the final model.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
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
#include "import/LineNotes.h"
#include "import/NecImporter.h"
#include "model/CoincidentWires.h"
#include "model/SpatialIndex.h"
#include "model/Wire.h"
#include "model/WireList.h"

namespace nec {

namespace {

// A coordinate as the deck would write it: six significant digits, with "."
// whatever the user's locale.
std::string Coordinate(double v) {
    char buf[32];
    const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 6);
    return std::string(buf, res.ptr);
}

double Magnitude(const Point3Dd& p) { return std::max({std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)}); }

// A point with the rounding residue of sines and cosines (a coordinate below
// 1e-12 of the model's size or of the point's largest) shown as 0.
std::string PointText(const Point3Dd& p, double extent) {
    const double scale = 1e-12 * std::max(extent, Magnitude(p));
    auto c = [scale](double v) { return Coordinate(std::fabs(v) < scale ? 0.0 : v); };
    return "(" + c(p.x) + ", " + c(p.y) + ", " + c(p.z) + ")";
}

std::string DistanceText(double d) { return Coordinate(d) + " m"; }

// A coordinate written to six significant digits lies within half a unit of
// its sixth digit of the value meant: up to 5e-6 of its magnitude. Two points
// so written are taken to touch where they lie within that much of each of
// their coordinates' magnitudes of touching: an end written on a surface is
// judged as one a hair inside it, whatever its digits round to. The hair
// never exceeds the margin within which two ends are joined anyway: a model
// written small and moved far off by GM (an insulator gap at the top of a
// 100 m tower) keeps the digits of its cards, not those of its place, and
// must not touch where the same model at the origin does not.
constexpr double WRITTEN_ROUNDING = 5e-6;

double Hair(const Point3Dd& p, const Point3Dd& q, double ri, double rj) {
    return std::min(WRITTEN_ROUNDING * (Magnitude(p) + Magnitude(q)), JOINT_MARGIN_RADII * (ri + rj));
}

// Two places of the model linked through joined wires by a path shorter
// than this many times the sum of the two radii are joined by design (feed
// pieces across a gap, the arms of a hub, a V or a grid near their joint):
// the current passes between them there already. A longer path (a half
// loop, a coil, a loop) is another conductor that only touches.
constexpr double SHORT_PATH_RADII = 4.0;

// The share of the shortest segment within which other NEC engines join a
// wire end to another end or to the ground.
constexpr double OTHER_ENGINES_SHARE = 1e-3;

// A curved segment is measured as chords of an eighth of it, whose bow is a
// sixty-fourth of the segment's.
constexpr int CHORDS_PER_CURVED_SEGMENT = 8;

// Node k (0 to n) of a wire of n segments, as the deck counts them.
Point3Dd NodePoint(const Wire& w, int k) {
    return CurvePoint(w, w.Smin + (w.Smax - w.Smin) * k / w.Segments);
}

// The nodes of a wire and the metres from its start to each, along the
// chords of its segments.
struct WirePath {
    std::vector<Point3Dd> nodes;
    std::vector<double> at;
    double Length() const { return at.back(); }
    double Segment(int k) const { return at[k + 1] - at[k]; }
};

WirePath PathOf(const Wire& w) {
    WirePath path;
    for (int k = 0; k <= w.Segments; ++k) {
        path.nodes.push_back(NodePoint(w, k));
        path.at.push_back(k == 0 ? 0.0 : path.at.back() + PointDistance(path.nodes[k - 1], path.nodes[k]));
    }
    return path;
}

// The point of segment k of a wire nearest p: how far, where, how many
// metres from the wire's start, and how far p lies past the wire's end face
// where the segment ends the wire (0 where it does not).
struct Nearest {
    double distance = HUGE_VAL;
    Point3Dd at{};
    double along = 0.0;
    double past = 0.0;
};

Nearest NearestOnSegment(const Wire& w, const WirePath& path, int k, const Point3Dd& p) {
    const int split = w.twire == LINE ? 1 : CHORDS_PER_CURVED_SEGMENT;
    const double from = w.Smin + (w.Smax - w.Smin) * k / w.Segments;
    const double step = (w.Smax - w.Smin) / w.Segments / split;
    Nearest best;
    Point3Dd a = path.nodes[k];
    for (int t = 0; t < split; ++t) {
        const Point3Dd b = t + 1 == split ? path.nodes[k + 1] : CurvePoint(w, from + (t + 1) * step);
        const Point3Dd ab = b - a;
        const double ll = Dot(ab, ab);
        const double u = ll > 0.0 ? Dot(p - a, ab) / ll : 0.0;
        const double c = std::clamp(u, 0.0, 1.0);
        const Point3Dd q = a + c * ab;
        const double d = PointDistance(p, q);
        if (d < best.distance) {
            double past = 0.0;
            if (!IsClosed(w) && k == 0 && t == 0 && u < 0.0) past = -u * std::sqrt(ll);
            if (!IsClosed(w) && k + 1 == w.Segments && t + 1 == split && u > 1.0)
                past = (u - 1.0) * std::sqrt(ll);
            best = {d, q, path.at[k] + path.Segment(k) * (t + c) / split, past};
        }
        a = b;
    }
    return best;
}

// The joints of the model (and the ground) linked by its open wires, each
// as long as the wire: how far apart two places of it lie along conductors.
class JointPaths {
public:
    void Edge(std::size_t a, std::size_t b, double length) {
        edges_[a].emplace_back(b, length);
        edges_[b].emplace_back(a, length);
    }
    // A place is a joint and the metres from it along a wire. The shortest
    // path between a place of `from` and one of `to`, where shorter than
    // `bound`; else HUGE_VAL. Only joints nearer than the bound are visited.
    double Shortest(const std::vector<std::pair<std::size_t, double>>& from,
                    const std::vector<std::pair<std::size_t, double>>& to, double bound) const {
        using Entry = std::pair<double, std::size_t>;
        std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> queue;
        std::unordered_map<std::size_t, double> reached;
        for (const auto& [node, d] : from)
            if (d < bound) queue.emplace(d, node);
        double best = HUGE_VAL;
        while (!queue.empty()) {
            const auto [d, node] = queue.top();
            queue.pop();
            if (!(d < std::min(bound, best))) break;
            const auto seen = reached.find(node);
            if (seen != reached.end() && seen->second <= d) continue;
            reached[node] = d;
            for (const auto& [goal, rest] : to)
                if (goal == node) best = std::min(best, d + rest);
            const auto out = edges_.find(node);
            if (out == edges_.end()) continue;
            for (const auto& [next, length] : out->second)
                if (d + length < bound) queue.emplace(d + length, next);
        }
        return best < bound ? best : HUGE_VAL;
    }

private:
    std::unordered_map<std::size_t, std::vector<std::pair<std::size_t, double>>> edges_;
};

// A segment boundary in the middle of a wire, as the deck counts segments:
// k/n of the way along a wire of n segments.
struct Boundary {
    std::size_t wire;
    int k;  // between segments k and k + 1, counted from 1
    Point3Dd at;
};

// Two boundaries of different wires where the wires cross or touch, and how
// far apart the two lie.
struct Link {
    std::size_t b, c;  // b < c
    double distance;
};

// Where an end of a wire lies on or inside another wire: the nearest point
// of that wire's axis and its segment (0 to n - 1).
struct Contact {
    Nearest nearest;
    int segment = 0;
};

}  // namespace

void NecImporter::PassMiddleJoints() {
    // Wires are joined at their ends only, where the ends lie within 0.05 of
    // the sum of the two radii (and a wire's own two ends so, as any two
    // wires'). Where two conductors touch without a joint, the model is
    // built cut apart there, with the thin-wire kernel taken inside a
    // conductor: a wire end inside another wire (within the larger radius
    // of its axis, not past its end face), and two wires whose axes cross
    // within the larger radius with the nearest points of each within the
    // margin of the joints of a segment boundary of its own (where a model
    // written for an engine that joins every two segment ends that meet has
    // its joint). Each such place is named with the card lines, the place
    // and how far apart the two lie, unless a short path through joined
    // wires (a few radii, or through the ground for ends joined to it)
    // links the two: then they touch as the deck means them (feed pieces
    // across a gap, chains of them, hubs, Vs, the arms of a grid near their
    // joint). A half loop, a coil or a loop that comes back to touch is a
    // long path, and is named.
    //
    // Two ends that face each other past their end faces, and an end above
    // the ground, are apart, and are built so: they are named only where
    // other NEC engines would join them (within a thousandth of the shorter
    // segment) and this one does not; a wider gap is the deck's own (an
    // insulator, a feed gap), and nothing is said.
    //
    // Wires that overlap are named as such, not here.
    if (!refusal_.empty()) return;
    std::vector<Wire*> wires;
    std::vector<WirePath> paths;
    double extent = 0.0;
    for (Wire* w = wirelist_->location; w != nullptr; w = w->Next) {
        wires.push_back(w);
        paths.push_back(PathOf(*w));
        for (const Point3Dd& p : paths.back().nodes) extent = std::max(extent, Magnitude(p));
    }
    if (wires.empty()) return;
    const std::size_t count = wires.size();
    const auto radius = [&](std::size_t i) { return std::fabs(wires[i]->radius); };
    const auto apart = [this, &wires](std::size_t i, std::size_t j) {
        return overlapping_.count({wires[i], wires[j]}) != 0;
    };
    const auto endOf = [&](std::size_t i, int e) -> const Point3Dd& {
        return e == 0 ? wires[i]->p1 : wires[i]->p2;
    };
    const auto endSegment = [&](std::size_t i, int e) {
        return paths[i].Segment(e == 0 ? 0 : wires[i]->Segments - 1);
    };

    // The joints: end e of wire i is node 2 i + e, the ground node 2 n. A
    // closed wire's end is its start; an end on the ground is joined to it.
    const std::size_t groundNode = 2 * count;
    UnionFind nodes(2 * count + 1);
    {
        UnionFind jointOf = connectlist_ != nullptr ? JointsOf(wires, *connectlist_) : UnionFind(2 * count);
        for (std::size_t k = 0; k < 2 * count; ++k) nodes.Join(k, jointOf.Find(k));
    }
    const bool ground = GroundPlane();
    for (std::size_t i = 0; i < count; ++i) {
        if (IsClosed(*wires[i])) {
            nodes.Join(2 * i, 2 * i + 1);
            continue;
        }
        for (int e = 0; e < 2; ++e)
            if (ground && EndOnGround(*wires[i], e == 0 ? START : END)) nodes.Join(2 * i + e, groundNode);
    }
    const auto node = [&](std::size_t i, int e) { return nodes.Find(2 * i + e); };
    JointPaths graph;
    for (std::size_t i = 0; i < count; ++i)
        if (!IsClosed(*wires[i])) graph.Edge(node(i, 0), node(i, 1), paths[i].Length());
    const auto shortBound = [&](std::size_t i, std::size_t j) {
        return SHORT_PATH_RADII * (radius(i) + radius(j));
    };
    // The two ways from the place `along` metres from the start of wire i to
    // its ends' joints.
    const auto placeOn = [&](std::size_t i, double along) {
        return std::vector<std::pair<std::size_t, double>>{{node(i, 0), along},
                                                           {node(i, 1), paths[i].Length() - along}};
    };
    const auto linked = [&](const std::vector<std::pair<std::size_t, double>>& from, std::size_t i,
                            const std::vector<std::pair<std::size_t, double>>& to,
                            std::size_t j) { return graph.Shortest(from, to, shortBound(i, j)) < HUGE_VAL; };

    std::vector<Boundary> boundaries;
    std::vector<std::size_t> firstBoundary;  // of each wire; boundary k at firstBoundary + k - 1
    for (std::size_t i = 0; i < count; ++i) {
        firstBoundary.push_back(boundaries.size());
        for (int k = 1; k < wires[i]->Segments; ++k) boundaries.push_back({i, k, paths[i].nodes[k]});
    }
    const auto boundaryAt = [&](std::size_t i, int k) -> std::size_t { return firstBoundary[i] + k - 1; };
    const auto isBoundary = [&](std::size_t i, int k) { return k >= 1 && k < wires[i]->Segments; };

    // The segments of every wire, each widened by its radius, its bow on a
    // curve and the rounding of its coordinates, are searched for pairs
    // within reach of each other, at a cost that grows with the segments
    // alone where wires do not crowd one place. Where they crowd far beyond
    // a buildable model (the search for overlaps stopped there, or this one
    // does) no place of touching is named.
    std::vector<Stretch> stretches;
    std::vector<std::pair<std::size_t, int>> segmentOf;  // wire, segment (0 to n - 1)
    for (std::size_t i = 0; i < count && overlapSearchComplete_; ++i) {
        const Wire& w = *wires[i];
        for (int k = 0; k < w.Segments; ++k) {
            const Point3Dd& a = paths[i].nodes[k];
            const Point3Dd& b = paths[i].nodes[k + 1];
            const double bow =
                w.twire == LINE
                    ? 0.0
                    : PointDistance(CurvePoint(w, w.Smin + (w.Smax - w.Smin) * (k + 0.5) / w.Segments),
                                    0.5 * (a + b));
            stretches.push_back({a, b, radius(i) + bow + 2.0 * WRITTEN_ROUNDING * extent, i});
            segmentOf.emplace_back(i, k);
        }
    }
    const NearPairs near = overlapSearchComplete_ ? NearStretches(stretches) : NearPairs{{}, false, {0, 0}};

    // Ends inside other wires, by (wire, its end, other wire): the nearest
    // point of the other's axis.
    std::map<std::tuple<std::size_t, int, std::size_t>, Contact> contacts;
    const auto endAgainst = [&](std::size_t i, int e, std::size_t j, int l) {
        if (apart(i, j) || node(i, e) == node(j, 0) || node(i, e) == node(j, 1)) return;
        const Point3Dd& end = endOf(i, e);
        const Nearest n = NearestOnSegment(*wires[j], paths[j], l, end);
        const double hair = Hair(end, n.at, radius(i), radius(j));
        if (n.past > hair || !(n.distance < radius(j) + hair)) return;
        Contact& c = contacts[{i, e, j}];
        if (n.distance < c.nearest.distance) c = {n, l};
    };
    std::vector<Link> links;
    // Where the axes of segment k of wire i and segment l of wire j cross
    // within the larger radius, each near a boundary of its own wire.
    const auto crossing = [&](std::size_t i, int k, std::size_t j, int l) {
        if (apart(i, j)) return;
        const Point3Dd& a0 = paths[i].nodes[k];
        const Point3Dd& b0 = paths[j].nodes[l];
        const Point3Dd u = paths[i].nodes[k + 1] - a0, v = paths[j].nodes[l + 1] - b0, w0 = a0 - b0;
        const double a = Dot(u, u), b = Dot(u, v), c = Dot(v, v), d = Dot(u, w0), e = Dot(v, w0);
        const double det = a * c - b * b;
        // Wires that run side by side do not cross: a lap, named by its ends.
        if (!(det > 1e-6 * a * c)) return;
        // The axes' nearest points, on the two lines: a crossing lies on both
        // segments (within the margin of the joints past a node, where the
        // next segment takes over). Wires that part from a joint come
        // nearest at it, off these segments.
        const double margin = JOINT_MARGIN_RADII * (radius(i) + radius(j));
        const double s = (b * e - c * d) / det, t = (a * e - b * d) / det;
        const double si = margin / std::sqrt(a), tj = margin / std::sqrt(c);
        if (s < -si || s > 1.0 + si || t < -tj || t > 1.0 + tj) return;
        const Point3Dd p = a0 + std::clamp(s, 0.0, 1.0) * u, q = b0 + std::clamp(t, 0.0, 1.0) * v;
        const double hair = Hair(p, q, radius(i), radius(j));
        if (!(PointDistance(p, q) < std::max(radius(i), radius(j)) + hair)) return;
        const auto nearestBoundary = [&](std::size_t wire, int seg, const Point3Dd& at) {
            int best = -1;
            double bestDistance = margin + hair;
            for (const int m : {seg, seg + 1}) {
                const double dm = PointDistance(at, paths[wire].nodes[m]);
                if (isBoundary(wire, m) && dm < bestDistance) {
                    best = m;
                    bestDistance = dm;
                }
            }
            return best;
        };
        const int x = nearestBoundary(i, k, p), y = nearestBoundary(j, l, q);
        if (x < 0 || y < 0) return;
        if (linked(placeOn(i, paths[i].at[x]), i, placeOn(j, paths[j].at[y]), j)) return;
        const std::size_t bi = boundaryAt(i, x), bj = boundaryAt(j, y);
        links.push_back(
            {std::min(bi, bj), std::max(bi, bj), PointDistance(paths[i].nodes[x], paths[j].nodes[y])});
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
            crossing(i, k, j, l);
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
                if (!(PointDistance(p, paths[i].nodes[m]) < reach)) break;
                holdsEnd[boundaryAt(i, m)] = true;
            }
    };
    // The ends named inside a wire, and the pairs of ends named together.
    std::set<std::tuple<std::size_t, int, std::size_t>> namedInside;
    std::set<std::pair<std::size_t, std::size_t>> namedEnds;  // end nodes 2 i + e, the lower first
    for (const auto& [key, c] : contacts) {
        const auto [i, e, j] = key;
        const Wire& w = *wires[i];
        const Wire& v = *wires[j];
        const Point3Dd& end = endOf(i, e);
        const double hair = Hair(end, c.nearest.at, radius(i), radius(j));
        const double reach = std::max(radius(i), radius(j)) + hair;
        if (linked({{node(i, e), 0.0}}, i, placeOn(j, c.nearest.along), j)) continue;
        // Named at the nearest node of that segment within reach (a
        // boundary, or an end of the wire), unless the end lies nearer the
        // segment's middle (of a wire of segments shorter than the two
        // radii): then on the segment's axis.
        int at = -1;
        double atDistance = HUGE_VAL;
        for (const int m : {c.segment, c.segment + 1}) {
            const double dm = PointDistance(end, paths[j].nodes[m]);
            if (dm < reach && dm < atDistance && (isBoundary(j, m) || !IsClosed(v))) {
                at = m;
                atDistance = dm;
            }
        }
        const double middle =
            PointDistance(end, CurvePoint(v, v.Smin + (v.Smax - v.Smin) * (c.segment + 0.5) / v.Segments));
        const bool onPoint = at >= 0 && !(middle < atDistance);
        const bool atEnd = onPoint && !isBoundary(j, at);
        const int otherEnd = atEnd ? (at == 0 ? 0 : 1) : 0;
        if (atEnd) {
            // Two ends inside each other are named once, by the earlier.
            const std::size_t x = 2 * i + e, y = 2 * j + otherEnd;
            if (!namedEnds.emplace(std::min(x, y), std::max(x, y)).second) continue;
        }
        namedInside.emplace(i, e, j);
        markNear(i, e == 0 ? 0 : w.Segments, end, reach);
        markNear(j, onPoint ? at : c.segment, end, reach);
        const double d = onPoint ? atDistance : c.nearest.distance;
        const std::string head = "an end of " + WireName(&w) + " lies at " + PointText(end, extent) + ", ";
        const std::string other = WireName(&v) + " of line " + std::to_string(WireLine(&v));
        const std::string inside = d < std::max(radius(i), radius(j))
                                       ? " (one inside the other: within the larger of the two radii)"
                                       : " (one on the surface of the other: at the larger of the two radii)";
        if (atEnd) {
            joints.push_back(
                {WireLine(&w), head + DistanceText(d) + " from an end of " + other + inside +
                                   ", where it is not joined: this engine joins wire ends that lie "
                                   "within 0.05 of the sum of the two radii; move the two ends onto "
                                   "one point."});
            continue;
        }
        const auto origin = wireOrigins_.find(&v);
        const bool card = origin != wireOrigins_.end() && origin->second.tag > 0.0;
        const bool exact = d < JOINT_MARGIN_RADII * (radius(i) + radius(j));
        const std::string split =
            card ? std::string("split that wire there into two ") + origin->second.card + " cards"
                 : std::string("split there the wire it copies");
        const std::string where =
            onPoint ? "the boundary between segments " + std::to_string(at) + " and " + std::to_string(at + 1)
                    : "the axis of segment " + std::to_string(c.segment + 1);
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

    // Ends apart, past each other's end faces, that other NEC engines join:
    // within a thousandth of the shorter of their segments, beyond the
    // margin of the joints here. The ends are compared in cells as wide as
    // the widest such gap.
    std::vector<Joint> gaps;
    double widestGap = 0.0;
    for (std::size_t i = 0; i < count; ++i)
        widestGap = std::max(
            {widestGap, OTHER_ENGINES_SHARE * endSegment(i, 0), OTHER_ENGINES_SHARE * endSegment(i, 1)});
    CellGrid ends(widestGap);
    const auto endCount = [&](std::size_t i) { return IsClosed(*wires[i]) ? 1 : 2; };
    if (ends.Usable()) {
        for (std::size_t i = 0; i < count; ++i)
            for (int e = 0; e < endCount(i); ++e) ends.Add(endOf(i, e), 2 * i + e);
        for (std::size_t i = 0; i < count; ++i)
            for (int e = 0; e < endCount(i); ++e) {
                const Point3Dd& end = endOf(i, e);
                for (const std::size_t other : ends.Near(end)) {
                    const std::size_t j = other / 2;
                    const int f = static_cast<int>(other % 2);
                    if (other <= 2 * i + e || node(i, e) == node(j, f) || (j != i && apart(i, j))) continue;
                    const Point3Dd& to = endOf(j, f);
                    const double d = PointDistance(end, to);
                    const double within = OTHER_ENGINES_SHARE * std::min(endSegment(i, e), endSegment(j, f));
                    if (!(d <= within) || Peq(end, radius(i), to, radius(j))) continue;
                    if (namedInside.count({i, e, j}) != 0 || namedInside.count({j, f, i}) != 0) continue;
                    if (linked({{node(i, e), 0.0}}, i, {{node(j, f), 0.0}}, j)) continue;
                    const Wire& w = *wires[i];
                    const Wire& v = *wires[j];
                    const std::string rule =
                        ", where they are not joined: this engine joins wire ends that lie within 0.05 of "
                        "the sum "
                        "of the two radii (here " +
                        DistanceText(JOINT_MARGIN_RADII * (radius(i) + radius(j))) +
                        "), other NEC engines those within a thousandth of the shorter of their segments "
                        "(here " +
                        DistanceText(within) +
                        "); to join them, move the two ends onto one point; to keep them apart, move them "
                        "more "
                        "than " +
                        DistanceText(within) + " apart.";
                    gaps.push_back({std::min(WireLine(&w), WireLine(&v)),
                                    i == j
                                        ? "the two ends of " + WireName(&w) + " lie " + DistanceText(d) +
                                              " apart, at " + PointText(end, extent) + " and " +
                                              PointText(to, extent) + rule
                                        : "an end of " + WireName(&w) + " lies at " + PointText(end, extent) +
                                              ", " + DistanceText(d) + " from an end of " + WireName(&v) +
                                              " of line " + std::to_string(WireLine(&v)) + rule});
                }
            }
    }
    // Ends above a ground plane that other NEC engines join to it.
    for (std::size_t i = 0; i < count && ground; ++i) {
        if (IsClosed(*wires[i])) continue;
        for (int e = 0; e < 2; ++e) {
            const Point3Dd& end = endOf(i, e);
            const double within = OTHER_ENGINES_SHARE * endSegment(i, e);
            if (node(i, e) == nodes.Find(groundNode) || !(end.z > 0.0) || !(end.z <= within)) continue;
            const double bound = 2.0 * SHORT_PATH_RADII * radius(i);
            if (graph.Shortest({{node(i, e), 0.0}}, {{nodes.Find(groundNode), 0.0}}, bound) < HUGE_VAL)
                continue;
            const Wire& w = *wires[i];
            gaps.push_back(
                {WireLine(&w), "an end of " + WireName(&w) + " lies at " + PointText(end, extent) + ", " +
                                   DistanceText(end.z) +
                                   " above the ground, where it is not joined to it: this engine joins "
                                   "an end to the ground within 0.05 of its radius (here " +
                                   DistanceText(GROUND_MARGIN_RADII * radius(i)) +
                                   "), other NEC engines within a thousandth of its segment (here " +
                                   DistanceText(within) +
                                   "); to join it, put the end on the ground; to keep it apart, raise "
                                   "it more than " +
                                   DistanceText(within) + "."});
        }
    }
    nameInOrder(gaps, [](std::size_t more) {
        return std::to_string(more) +
               (more == 1 ? " more wire end, on this line, lies"
                          : " more wire ends, the first on this line, lie") +
               " apart from another end or the ground by less than a thousandth of a segment, where other "
               "NEC "
               "engines join them and this one does not.";
    });

    // The boundaries of different wires where they cross, grouped where they
    // chain, each group in the order of its first boundary. A place where an
    // end lies is named above already.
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
        text += " cross at " + PointText(boundaries[each.front()].at, extent) +
                ", a segment boundary of each" + within +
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

}  // namespace nec
