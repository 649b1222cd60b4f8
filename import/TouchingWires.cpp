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
// its sixth digit of the value meant: up to 5e-6 of its magnitude, which in
// a model written about its own place is of the order of its wires'
// lengths. Two wires are taken to touch where they lie within that much of
// the two wires' lengths of touching: an end written on a surface is judged
// as one a hair inside it, whatever its digits round to. The hair is taken
// from the wires' lengths, not from where they stand, so that a model moved
// far off by GM (an insulator gap at the top of a 100 m tower) touches
// exactly where it does at the origin; and it never exceeds the margin
// within which two ends are joined anyway.
constexpr double WRITTEN_ROUNDING = 5e-6;

double Hair(double li, double lj, double ri, double rj) {
    return std::min(WRITTEN_ROUNDING * (li + lj), JOINT_MARGIN_RADII * (ri + rj));
}

// Two places of the model linked through joined wires by a path shorter
// than this many times the sum of the two radii are joined by design (feed
// pieces across a gap, the arms of a hub, a V or a grid near their joint):
// the current passes between them there already. A longer path (a half
// loop, a coil, a loop) is another conductor that only touches.
constexpr double SHORT_PATH_RADII = 4.0;

// The share of the segment examined within which other NEC engines join
// its end to another segment end or to the ground.
constexpr double OTHER_ENGINES_SHARE = 1e-3;

// How other NEC engines judge two segment ends: joined from both sides,
// from one side only (where they stop), or apart.
enum class OtherJoin { joined, half, apart };

// The distance other NEC engines compare with their share of a segment:
// the sum of the offsets along the three axes.
double SumOfOffsets(const Point3Dd& p, const Point3Dd& q) {
    return std::fabs(p.x - q.x) + std::fabs(p.y - q.y) + std::fabs(p.z - q.z);
}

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
    // The joints of wire ends alone, without the ground.
    UnionFind byEnds = connectlist_ != nullptr ? JointsOf(wires, *connectlist_) : UnionFind(2 * count);
    for (std::size_t k = 0; k < 2 * count; ++k) nodes.Join(k, byEnds.Find(k));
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
    double longest = 0.0;
    for (const WirePath& path : paths) longest = std::max(longest, path.Length());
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
            stretches.push_back({a, b, radius(i) + bow + 2.0 * WRITTEN_ROUNDING * longest, i});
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
        const double hair = Hair(paths[i].Length(), paths[j].Length(), radius(i), radius(j));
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
        const double hair = Hair(paths[i].Length(), paths[j].Length(), radius(i), radius(j));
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
    // How other NEC engines judge two segment ends whose offsets sum to
    // `sum`, each examined within a thousandth of its own segment.
    const auto otherJoin = [](double sum, double within1, double within2) {
        const bool one = sum <= within1, two = sum <= within2;
        return one && two ? OtherJoin::joined : one || two ? OtherJoin::half : OtherJoin::apart;
    };
    const auto otherText = [](OtherJoin how, double sum, double within1, double within2) {
        const std::string verb = how == OtherJoin::joined  ? "join them"
                                 : how == OtherJoin::apart ? "keep them apart"
                                                           : "join one to the other only and fail on it";
        const std::string here = DistanceText(within1) == DistanceText(within2)
                                     ? DistanceText(within1)
                                     : DistanceText(within1) + " for this end's segment, " +
                                           DistanceText(within2) + " for the other's";
        return "other NEC engines " + verb + " (they join two segment ends whose |dx| + |dy| + |dz|, here " +
               DistanceText(sum) + ", is within a thousandth of the segment examined: here " + here + ")";
    };
    // Other NEC engines' judgement of end e of wire i against node m (0 to
    // n) of wire j, as a sentence where they join the two, else empty. A
    // node between two segments is examined by both.
    const auto otherSentence = [&](std::size_t i, int e, std::size_t j, int m) {
        const Point3Dd& node = paths[j].nodes[m];
        const int n = wires[j]->Segments;
        const double within2 =
            OTHER_ENGINES_SHARE * (m == 0   ? paths[j].Segment(0)
                                   : m == n ? paths[j].Segment(n - 1)
                                            : std::min(paths[j].Segment(m - 1), paths[j].Segment(m)));
        const double sum = SumOfOffsets(endOf(i, e), node), within1 = OTHER_ENGINES_SHARE * endSegment(i, e);
        const OtherJoin how = otherJoin(sum, within1, within2);
        return how == OtherJoin::apart ? std::string()
                                       : " O" + otherText(how, sum, within1, within2).substr(1) + ".";
    };
    // The ends named inside a wire, and the pairs of ends named together.
    std::set<std::tuple<std::size_t, int, std::size_t>> namedInside;
    std::set<std::pair<std::size_t, std::size_t>> namedEnds;  // end nodes 2 i + e, the lower first
    for (const auto& [key, c] : contacts) {
        const auto [i, e, j] = key;
        const Wire& w = *wires[i];
        const Wire& v = *wires[j];
        const Point3Dd& end = endOf(i, e);
        const double hair = Hair(paths[i].Length(), paths[j].Length(), radius(i), radius(j));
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
                                   "one point." +
                                   otherSentence(i, e, j, at)});
            continue;
        }
        const int nodeNear = onPoint ? at
                                     : (SumOfOffsets(end, paths[j].nodes[c.segment]) <
                                                SumOfOffsets(end, paths[j].nodes[c.segment + 1])
                                            ? c.segment
                                            : c.segment + 1);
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
                 "." + otherSentence(i, e, j, nodeNear)});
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

    // Where the joins of other NEC engines differ from this engine's. They
    // join two segment ends (a wire's end, or a node between two of its
    // segments) where the sum |dx| + |dy| + |dz| of their offsets is within
    // a thousandth of the segment whose end is examined, each side by its
    // own segment: where it is within the one and not the other, they join
    // from one side only and stop with a connection error. They join an end
    // to the ground under GE 1 alone, within a thousandth of its segment.
    // Each place where the two differ is named once, with both rules.
    std::vector<Joint> gaps;
    double widestGap = 0.0;
    double widestRadius = 0.0;
    for (std::size_t i = 0; i < count; ++i) {
        widestRadius = std::max(widestRadius, radius(i));
        for (int k = 0; k < wires[i]->Segments; ++k)
            widestGap = std::max(widestGap, OTHER_ENGINES_SHARE * paths[i].Segment(k));
    }
    CellGrid ends(std::max(widestGap, 2.0 * JOINT_MARGIN_RADII * widestRadius));
    const auto endCount = [&](std::size_t i) { return IsClosed(*wires[i]) ? 1 : 2; };
    const auto marginText = [&](std::size_t i, std::size_t j) {
        return "this engine joins wire ends within 0.05 of the sum of the two radii (here " +
               DistanceText(JOINT_MARGIN_RADII * (radius(i) + radius(j))) + ")";
    };
    if (ends.Usable()) {
        // The pairs of ends within reach of either rule, and the joints
        // other NEC engines make of them.
        struct EndPair {
            std::size_t a, b;  // end nodes 2 i + e, a < b
            double sum, within1, within2;
            OtherJoin how;
        };
        std::vector<EndPair> pairs;
        UnionFind otherJoints(2 * count);
        for (std::size_t i = 0; i < count; ++i)
            for (int e = 0; e < endCount(i); ++e) ends.Add(endOf(i, e), 2 * i + e);
        for (std::size_t i = 0; i < count; ++i)
            for (int e = 0; e < endCount(i); ++e)
                for (const std::size_t other : ends.Near(endOf(i, e))) {
                    const std::size_t j = other / 2;
                    const int f = static_cast<int>(other % 2);
                    if (other <= 2 * i + e || (j != i && apart(i, j))) continue;
                    const double sum = SumOfOffsets(endOf(i, e), endOf(j, f));
                    const double within1 = OTHER_ENGINES_SHARE * endSegment(i, e);
                    const double within2 = OTHER_ENGINES_SHARE * endSegment(j, f);
                    const OtherJoin how = otherJoin(sum, within1, within2);
                    if (how == OtherJoin::joined) otherJoints.Join(2 * i + e, other);
                    pairs.push_back({2 * i + e, other, sum, within1, within2, how});
                }
        // Each place (a joint of this engine's, or two of them that other
        // engines join) is named once, by its farthest pair that the two
        // judge differently.
        std::map<std::pair<std::size_t, std::size_t>, const EndPair*> named;
        const auto rank = [&](const EndPair& p) {
            return PointDistance(endOf(p.a / 2, static_cast<int>(p.a % 2)),
                                 endOf(p.b / 2, static_cast<int>(p.b % 2)));
        };
        for (const EndPair& p : pairs) {
            const std::size_t i = p.a / 2, j = p.b / 2;
            const int e = static_cast<int>(p.a % 2), f = static_cast<int>(p.b % 2);
            // Ends both on the ground are judged against the ground below.
            if (node(i, e) == nodes.Find(groundNode) && node(j, f) == nodes.Find(groundNode)) continue;
            const bool joined = node(i, e) == node(j, f);
            if (joined
                    ? p.how == OtherJoin::joined || (p.how == OtherJoin::apart && otherJoints.Same(p.a, p.b))
                    : p.how == OtherJoin::apart)
                continue;
            if (namedInside.count({i, e, j}) != 0 || namedInside.count({j, f, i}) != 0) continue;
            // A gap bridged by a short path of joined wires is joined by
            // design.
            if (!joined && linked({{node(i, e), 0.0}}, i, {{node(j, f), 0.0}}, j)) continue;
            const std::pair<std::size_t, std::size_t> place{std::min(node(i, e), node(j, f)),
                                                            std::max(node(i, e), node(j, f))};
            const auto [at, added] = named.try_emplace(place, &p);
            if (!added && rank(*at->second) < rank(p)) at->second = &p;
        }
        for (const auto& [place, p] : named) {
            const std::size_t i = p->a / 2, j = p->b / 2;
            const int e = static_cast<int>(p->a % 2), f = static_cast<int>(p->b % 2);
            const bool joined = node(i, e) == node(j, f);
            const Point3Dd& end = endOf(i, e);
            const Point3Dd& to = endOf(j, f);
            const Wire& w = *wires[i];
            const Wire& v = *wires[j];
            const double beyond =
                std::max(JOINT_MARGIN_RADII * (radius(i) + radius(j)), std::max(p->within1, p->within2));
            const std::string rule = std::string(", where ") +
                                     (joined ? "this engine joins them" : "this engine keeps them apart") +
                                     " and " + otherText(p->how, p->sum, p->within1, p->within2) + ": " +
                                     marginText(i, j) +
                                     "; to join them in both, move the two ends onto one point; to keep them "
                                     "apart in both, move them more than " +
                                     DistanceText(beyond) + " apart.";
            const double d = PointDistance(end, to);
            gaps.push_back({std::min(WireLine(&w), WireLine(&v)),
                            i == j ? "the two ends of " + WireName(&w) + " lie " + DistanceText(d) +
                                         " apart, at " + PointText(end, extent) + " and " +
                                         PointText(to, extent) + rule
                                   : "an end of " + WireName(&w) + " lies at " + PointText(end, extent) +
                                         ", " + DistanceText(d) + " from an end of " + WireName(&v) +
                                         " of line " + std::to_string(WireLine(&v)) + rule});
        }
    }
    // Ends near a node between two segments of another wire: never joined
    // here, joined by other NEC engines within their share. An end named
    // inside that wire is named there already.
    CellGrid middles(widestGap);
    if (middles.Usable()) {
        for (std::size_t b = 0; b < boundaries.size(); ++b) middles.Add(boundaries[b].at, b);
        for (std::size_t i = 0; i < count; ++i)
            for (int e = 0; e < endCount(i); ++e) {
                const Point3Dd& end = endOf(i, e);
                for (const std::size_t b : middles.Near(end)) {
                    const Boundary& at = boundaries[b];
                    const std::size_t j = at.wire;
                    if (j == i || apart(i, j) || namedInside.count({i, e, j}) != 0) continue;
                    const double sum = SumOfOffsets(end, at.at);
                    const double within1 = OTHER_ENGINES_SHARE * endSegment(i, e);
                    const double within2 =
                        OTHER_ENGINES_SHARE * std::min(paths[j].Segment(at.k - 1), paths[j].Segment(at.k));
                    const OtherJoin how = otherJoin(sum, within1, within2);
                    if (how == OtherJoin::apart) continue;
                    if (linked({{node(i, e), 0.0}}, i, placeOn(j, paths[j].at[at.k]), j)) continue;
                    const Wire& w = *wires[i];
                    const Wire& v = *wires[j];
                    const auto origin = wireOrigins_.find(&v);
                    const bool card = origin != wireOrigins_.end() && origin->second.tag > 0.0;
                    gaps.push_back(
                        {WireLine(&w),
                         "an end of " + WireName(&w) + " lies at " + PointText(end, extent) + ", " +
                             DistanceText(PointDistance(end, at.at)) +
                             " from the boundary between segments " + std::to_string(at.k) + " and " +
                             std::to_string(at.k + 1) + " of the " + std::to_string(v.Segments) +
                             " segments of " + WireName(&v) + " of line " + std::to_string(WireLine(&v)) +
                             ", where this engine keeps them apart (it joins wires at their ends only) and " +
                             otherText(how, sum, within1, within2) + "; to join them in both, " +
                             (card ? std::string("split that wire there into two ") + origin->second.card +
                                         " cards whose ends meet this end"
                                   : std::string("split there the wire it copies into two whose ends meet "
                                                 "this end")) +
                             "; to keep them apart in both, move the end more than " +
                             DistanceText(std::max(within1, within2)) + " from it."});
                }
            }
    }
    // Ends on or near the ground plane.
    const bool otherGround = geCardType_ == 1.0;
    for (std::size_t i = 0; i < count; ++i) {
        if (IsClosed(*wires[i])) continue;
        for (int e = 0; e < 2; ++e) {
            const Point3Dd& end = endOf(i, e);
            const double within = OTHER_ENGINES_SHARE * endSegment(i, e);
            const bool joined = ground && node(i, e) == nodes.Find(groundNode);
            const bool otherJoined = otherGround && std::fabs(end.z) <= within;
            if (joined == otherJoined) continue;
            const Wire& w = *wires[i];
            const std::string margin =
                "this engine joins an end to the ground within 0.05 of its radius (here " +
                DistanceText(GROUND_MARGIN_RADII * radius(i)) + ")";
            if (joined) {
                gaps.push_back(
                    {WireLine(&w),
                     "an end of " + WireName(&w) + " lies at " + PointText(end, extent) +
                         (end.z == 0.0 ? std::string(", on the ground")
                                       : ", " + DistanceText(std::fabs(end.z)) + " from the ground") +
                         ", where this engine joins it to the ground and other NEC engines leave it open: " +
                         ((otherGround ? std::string("they join an end to the ground within a thousandth of "
                                                     "its segment (here ") +
                                             DistanceText(within) + "), " + margin +
                                             "; to join it in both, put the end on the ground."
                                       : std::string("they join an end to the ground under GE 1 only.")))});
                continue;
            }
            const double bound = 2.0 * SHORT_PATH_RADII * radius(i);
            if (graph.Shortest({{node(i, e), 0.0}}, {{nodes.Find(groundNode), 0.0}}, bound) < HUGE_VAL)
                continue;
            gaps.push_back({WireLine(&w),
                            "an end of " + WireName(&w) + " lies at " + PointText(end, extent) + ", " +
                                DistanceText(std::fabs(end.z)) +
                                " above the ground, where this engine keeps it apart and other NEC engines "
                                "join it to the ground: " +
                                margin +
                                ", other NEC engines, under GE 1, an end within a thousandth of its "
                                "segment (here " +
                                DistanceText(within) +
                                "); to join it in both, put the end on the ground; to keep it apart in "
                                "both, raise it more than " +
                                DistanceText(within) + "."});
        }
    }
    nameInOrder(gaps, [](std::size_t more) {
        return std::to_string(more) +
               (more == 1 ? " more wire end, on this line, is"
                          : " more wire ends, the first on this line, are") +
               " joined to another end, a segment boundary or the ground by this engine or by other NEC "
               "engines and not by the other.";
    });

    // A wire whose two ends are joined to each other across a gap that the
    // margin closed (a piece no longer than the gap) is a short: a source or
    // load on it sees none of the wire. So is a piece joined to others whose
    // own two ends lie within the margin of each other (a piece as thick as
    // the arms it bridges): its joint takes both ends, and the wires it
    // meant to part meet there. Named at its line, not refused: the model is
    // built as the margin joins it, and the note says why a source there
    // finds no impedance.
    std::vector<Joint> shorts;
    const auto withOthers = [&](std::size_t end) {
        for (std::size_t a = 0; a < 2 * count; ++a)
            if (a / 2 != end / 2 && byEnds.Same(a, end)) return true;
        return false;
    };
    for (std::size_t i = 0; i < count; ++i) {
        if (IsClosed(*wires[i])) continue;
        const bool ownEndsMeet = Peq(wires[i]->p1, radius(i), wires[i]->p2, radius(i)) &&
                                 (withOthers(2 * i) || withOthers(2 * i + 1));
        if (!byEnds.Same(2 * i, 2 * i + 1) && !ownEndsMeet) continue;
        // The ends on the joint of either end of the wire, and how far apart
        // the farthest two lie.
        double span = 0.0;
        const auto onJoint = [&](std::size_t a) {
            return byEnds.Same(a, 2 * i) || byEnds.Same(a, 2 * i + 1);
        };
        for (std::size_t a = 0; a < 2 * count; ++a) {
            if (!onJoint(a)) continue;
            for (std::size_t b = a + 1; b < 2 * count; ++b)
                if (onJoint(b))
                    span = std::max(span, PointDistance(endOf(a / 2, static_cast<int>(a % 2)),
                                                        endOf(b / 2, static_cast<int>(b % 2))));
        }
        // A loop that closes on itself is longer than the gap at its joint.
        if (!(paths[i].Length() < 2.0 * span)) continue;
        const Wire& w = *wires[i];
        shorts.push_back(
            {WireLine(&w), "the two ends of " + WireName(&w) +
                               " lie on one joint, whose wire ends lie up to " + DistanceText(span) +
                               " apart (this engine joins wire ends within 0.05 of the sum of the "
                               "two radii): the wire is shorted, with any source or load on it."});
    }
    nameInOrder(shorts, [](std::size_t more) {
        return std::to_string(more) +
               (more == 1 ? " more wire, on this line, has" : " more wires, the first on this line, have") +
               " its two ends on one joint: shorted likewise.";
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
