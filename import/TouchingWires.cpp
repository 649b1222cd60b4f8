// Wires that touch without a joint: an end of one on or inside another, and
// two wires that cross at a segment boundary of each. Runs after the
// coincident and overlapping wires are found, on the final model.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <map>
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

}  // namespace nec
