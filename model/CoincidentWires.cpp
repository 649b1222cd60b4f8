#include "model/CoincidentWires.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "EMMath64/Geometry.h"
#include "model/LoadImpedance.h"
#include "model/SpatialIndex.h"

namespace {

// Whether a point of a wire of the given radius is joined to the ground, as
// the ground junctions join it.
bool OnGround(const Point3Dd& p, double radius) {
    return std::fabs(p.z) < GROUND_MARGIN_RADII * std::fabs(radius);
}

int EndCount(const Wire& w) { return IsClosed(w) ? 1 : 2; }

const Point3Dd& EndPoint(const Wire& w, int e) { return e == 0 ? w.p1 : w.p2; }

// The nodes of a wire (its ends included) and the midpoints of its pieces on
// the curve, with how far each piece's curve bows out from its chord.
struct WireShape {
    std::vector<Point3Dd> nodes;
    std::vector<Point3Dd> middles;
    std::vector<double> bow;
};

WireShape ShapeOf(const Wire& w) {
    WireShape shape;
    const int pieces = w.Segments + 1;
    for (int k = 0; k <= pieces; ++k) shape.nodes.push_back(CurvePoint(w, w.Smin + k * w.Ds));
    for (int k = 0; k < pieces; ++k) {
        const Point3Dd m = CurvePoint(w, w.Smin + (k + 0.5) * w.Ds);
        shape.middles.push_back(m);
        shape.bow.push_back(PointDistance(m, 0.5 * (shape.nodes[k] + shape.nodes[k + 1])));
    }
    return shape;
}

// Distance from p to the chord from a to b.
double DistanceToPiece(const Point3Dd& p, const Point3Dd& a, const Point3Dd& b) {
    const Point3Dd ab = b - a;
    const double ll = Dot(ab, ab);
    const double t = ll > 0.0 ? std::clamp(Dot(p - a, ab) / ll, 0.0, 1.0) : 0.0;
    return PointDistance(p, a + t * ab);
}

bool NearPiece(const Point3Dd& p, const WireShape& w, std::size_t k, double reach) {
    return DistanceToPiece(p, w.nodes[k], w.nodes[k + 1]) <= reach + w.bow[k];
}

// A piece of the wire within reach of p, searched outward from the piece
// `from`. Along two wires that lie on each other the piece near the next
// point is next to the one near the last point, so a walk along a wire of n
// pieces costs about n tests, not n squared.
bool FindPieceNear(const Point3Dd& p, const WireShape& w, double reach, std::size_t& from) {
    const std::size_t pieces = w.bow.size();
    for (std::size_t d = 0; d < pieces; ++d) {
        if (from + d < pieces && NearPiece(p, w, from + d, reach)) {
            from += d;
            return true;
        }
        if (d > 0 && d <= from && NearPiece(p, w, from - d, reach)) {
            from -= d;
            return true;
        }
    }
    return false;
}

// Whether every node and every piece middle of a, in their order along a,
// lies within reach of b.
bool LiesAlong(const WireShape& a, const WireShape& b, double reach) {
    std::size_t at = 0;
    for (std::size_t k = 0; k < a.nodes.size(); ++k) {
        if (!FindPieceNear(a.nodes[k], b, reach, at)) return false;
        if (k < a.middles.size() && !FindPieceNear(a.middles[k], b, reach, at)) return false;
    }
    return true;
}

bool CarriesSourceOrLineEnd(const Wire& w) {
    if (w.Source1 != nullptr) return true;
    for (const Load* l = w.Load1; l != nullptr; l = l->Next)
        if (l->tload == PORT) return true;
    return false;
}

// Points in (x, y, z) order.
bool PointBefore(const Point3Dd& a, const Point3Dd& b) {
    return std::tie(a.x, a.y, a.z) < std::tie(b.x, b.y, b.z);
}

// The wire's two ends, the one first in (x, y, z) order first.
std::pair<Point3Dd, Point3Dd> SortedEnds(const Wire& w) {
    return PointBefore(w.p2, w.p1) ? std::make_pair(w.p2, w.p1) : std::make_pair(w.p1, w.p2);
}

// Whether x rather than y stands for a group: the one whose ends meet more
// joints, which then stay where the deck made them; then the thicker, within
// which the other lies; then the one of more unknowns; then by the places of
// the ends.
bool StandsBefore(const Wire& x, int xJoined, const Wire& y, int yJoined) {
    if (xJoined != yJoined) return xJoined > yJoined;
    const double rx = std::fabs(x.radius), ry = std::fabs(y.radius);
    if (rx != ry) return rx > ry;
    if (x.Segments != y.Segments) return x.Segments > y.Segments;
    const auto ex = SortedEnds(x), ey = SortedEnds(y);
    if (PointBefore(ex.first, ey.first)) return true;
    if (PointBefore(ey.first, ex.first)) return false;
    if (PointBefore(ex.second, ey.second)) return true;
    if (PointBefore(ey.second, ex.second)) return false;
    return PointBefore(x.p1, y.p1);
}

// The node of `to` at the place of node `pos` of `from`, the same share of
// the way along both.
WORD NodeAtPlace(const Wire& from, WORD pos, const Wire& to, bool reversed) {
    double share = (pos + 1.0) / (from.Segments + 1.0);
    if (reversed) share = 1.0 - share;
    const double node = std::round(share * (to.Segments + 1.0)) - 1.0;
    return static_cast<WORD>(std::clamp(node, 0.0, std::max(0.0, to.Segments - 1.0)));
}

bool SameLoad(const Load& a, const Load& b) { return a.tload == b.tload && a.R == b.R && a.Lx == b.Lx; }

// Two resistances or two inductances in parallel, their reciprocals adding:
// the product over the sum, and where the product leaves the range of normal
// numbers, the one of smaller magnitude over one plus its ratio to the other,
// which neither overflows nor underflows. A value of 0 is no element, as in a
// parallel circuit; two that cancel (opposite values) leave none.
double InParallel(double a, double b) {
    if (a == 0.0) return b;
    if (b == 0.0) return a;
    if (a + b == 0.0) return 0.0;
    if (std::isnormal(a * b)) return a * b / (a + b);
    if (std::fabs(a) > std::fabs(b)) std::swap(a, b);
    const double d = 1.0 + a / b;
    return d == 0.0 ? 0.0 : a / d;
}

// Two fixed impedances in parallel, Z1 Z2 / (Z1 + Z2), formed the same way;
// none where they cancel (an open circuit).
std::optional<dComplex> InParallel(dComplex a, dComplex b) {
    const dComplex sum = a + b;
    if (sum.Re == 0.0 && sum.Im == 0.0) return std::nullopt;
    const dComplex product = a * b;
    const double den = sum.Re * sum.Re + sum.Im * sum.Im;
    if (std::isnormal(den) && cfinite(product)) {
        const double re = product.Re * sum.Re + product.Im * sum.Im;
        const double im = product.Im * sum.Re - product.Re * sum.Im;
        if (std::isfinite(re) && std::isfinite(im)) return dComplex{re / den, im / den};
    }
    if (cabs(a) > cabs(b)) std::swap(a, b);
    const dComplex d = 1.0 + a / b;
    if (d.Re == 0.0 && d.Im == 0.0) return std::nullopt;
    return a / d;
}

// A series circuit of two or three elements (R, L, C; 0 for none) and those
// proportional to it, Z = k Z0 with k real (R and L times k, C over k), in
// parallel: their elements combine as in a parallel circuit (R and L in
// parallel, the C added), which for such circuits is exact, Z0 / sum(1/k).
struct SeriesFamily {
    LoadCircuit base;
    bool single;    // L or C of a member held in single precision
    double weight;  // sum(1/k) over the members, k taken against the base
    double R, L, C;
};

// The k of Z = k Z0 where b is k times a within the precision their values
// are held in; none where b is no such multiple of a.
std::optional<double> Multiple(const LoadCircuit& a, const LoadCircuit& b, bool single) {
    if ((a.R != 0.0) != (b.R != 0.0) || (a.L != 0.0) != (b.L != 0.0) || (a.C != 0.0) != (b.C != 0.0))
        return std::nullopt;
    std::vector<double> ratios;
    if (a.R != 0.0) ratios.push_back(b.R / a.R);
    if (a.L != 0.0) ratios.push_back(b.L / a.L);
    if (a.C != 0.0) ratios.push_back(a.C / b.C);
    // Two roundings to single precision, or a few in double precision.
    const double tolerance = single ? 0x1p-21 : 0x1p-50;
    for (const double r : ratios)
        if (!std::isfinite(r) || !(std::fabs(r - ratios.front()) <= tolerance * std::fabs(ratios.front())))
            return std::nullopt;
    return ratios.front();
}

// The loads that stand in parallel at one place, gathered by how each depends
// on frequency, so that the one record of their combination, where one
// stands for it, does not depend on their order.
struct ParallelLoads {
    bool shorted = false;   // a load that is a short circuit
    bool unknown = false;   // a kind no record of the deck's loads is
    bool parallel = false;  // a parallel circuit (LD 1) among them
    bool series = false;    // a series one (LD 0)
    // The single elements and parallel circuits: the elements of one parallel
    // circuit, 0 for none.
    double R = 0.0, L = 0.0, C = 0.0;
    // The fixed impedances of a reactance other than 0 (LD 4) in parallel;
    // none when none is left.
    std::optional<dComplex> fixed;
    std::vector<SeriesFamily> families;

    void AddSeries(const LoadCircuit& c, bool single) {
        for (SeriesFamily& f : families) {
            const std::optional<double> k = Multiple(f.base, c, single || f.single);
            if (!k) continue;
            f.single = f.single || single;
            f.weight += 1.0 / *k;
            f.R = InParallel(f.R, c.R);
            f.L = InParallel(f.L, c.L);
            f.C += c.C;
            return;
        }
        families.push_back({c, single, 1.0, c.R, c.L, c.C});
    }

    // An open circuit (a capacitor given as 0, a parallel circuit of no
    // element) takes no part.
    void Add(const LoadCircuit& c) {
        switch (c.kind) {
            case INDUCTIVE:
                series = true;
                if (c.R == 0.0 && c.L == 0.0)
                    shorted = true;
                else if (c.L == 0.0)
                    R = InParallel(R, c.R);
                else if (c.R == 0.0)
                    L = InParallel(L, c.L);
                else
                    AddSeries({INDUCTIVE, c.R, c.L, 0.0}, false);
                break;
            case CAPACITIVE:
                // The capacitance is held in L.
                series = true;
                if (c.L == 0.0) break;
                if (c.R == 0.0)
                    C += c.L;
                else
                    AddSeries({CAPACITIVE, c.R, 0.0, c.L}, false);
                break;
            case RLC_SERIES:
                series = true;
                if (c.C == 0.0) break;
                if (c.R == 0.0 && c.L == 0.0)
                    C += c.C;
                else
                    AddSeries(c, true);
                break;
            case RLC_PARALLEL:
                parallel = true;
                R = InParallel(R, c.R);
                L = InParallel(L, c.L);
                C += c.C;
                break;
            case IMPEDANCE:
                if (c.R == 0.0 && c.L == 0.0)
                    shorted = true;
                else if (c.L == 0.0)
                    R = InParallel(R, c.R);
                else
                    fixed = fixed ? InParallel(*fixed, dComplex{c.R, c.L}) : dComplex{c.R, c.L};
                break;
            default:
                unknown = true;
                break;
        }
    }

    // The one record of their combination; none where no one record stands
    // for them (a series circuit beside any other load but a multiple of it,
    // a fixed reactance beside an inductance or a capacitance). Admittances
    // that cancel, or leave one so small that its impedance lies beyond the
    // range of a double, are an open circuit: the record of one, a parallel
    // circuit of no element. A resistance or an inductance beyond that range
    // is likewise a branch that carries nothing.
    std::optional<LoadCircuit> Combination() const {
        if (unknown) return std::nullopt;
        const TLoad resistorKind = parallel ? RLC_PARALLEL : series ? INDUCTIVE : IMPEDANCE;
        if (shorted) return LoadCircuit{parallel || series ? INDUCTIVE : IMPEDANCE, 0.0, 0.0, 0.0};
        const LoadCircuit open = OpenCircuit();
        std::vector<const SeriesFamily*> live;
        for (const SeriesFamily& f : families)
            if (f.weight != 0.0) live.push_back(&f);
        const auto branch = [](double x) { return std::isfinite(x) ? x : 0.0; };
        double r = branch(R);
        const double l = branch(L);
        std::optional<dComplex> z = fixed;
        if (z && !cfinite(*z)) return open;
        if (z && z->Im == 0.0) {
            r = branch(InParallel(r, z->Re));
            z.reset();
        }
        const bool elements = r != 0.0 || l != 0.0 || C != 0.0;
        if (live.size() > 1) return std::nullopt;
        if (live.size() == 1) {
            const SeriesFamily& f = *live.front();
            if (elements || z) return std::nullopt;
            // A series element beyond the range of a double opens the circuit.
            if (!std::isfinite(f.R) || !std::isfinite(f.L)) return open;
            // Every element of the circuit is left, or the members did not
            // cancel as one.
            if ((f.R != 0.0) != (f.base.R != 0.0) || (f.L != 0.0) != (f.base.L != 0.0) ||
                (f.C != 0.0) != (f.base.C != 0.0))
                return std::nullopt;
            if (f.C == 0.0) return LoadCircuit{INDUCTIVE, f.R, f.L, 0.0};
            if (f.L == 0.0) return LoadCircuit{CAPACITIVE, f.R, f.C, 0.0};
            return LoadCircuit{RLC_SERIES, f.R, f.L, f.C};
        }
        if (z) {
            if (l != 0.0 || C != 0.0) return std::nullopt;
            if (r != 0.0) z = InParallel(*z, dComplex{r, 0.0});
            if (!z || !cfinite(*z)) return open;
            return LoadCircuit{IMPEDANCE, z->Re, z->Im, 0.0};
        }
        if (!elements) return open;
        const int count = (r != 0.0 ? 1 : 0) + (l != 0.0 ? 1 : 0) + (C != 0.0 ? 1 : 0);
        if (parallel || count > 1) return LoadCircuit{RLC_PARALLEL, r, l, C};
        if (r != 0.0) return LoadCircuit{resistorKind, r, 0.0, 0.0};
        if (l != 0.0) return LoadCircuit{INDUCTIVE, 0.0, l, 0.0};
        return LoadCircuit{CAPACITIVE, 0.0, C, 0.0};
    }
};

// The circuit of a load over n: every resistance and inductance over n, every
// capacitance times n (n alike loads in parallel).
LoadCircuit Divided(LoadCircuit c, double n) {
    c.R /= n;
    switch (c.kind) {
        case CAPACITIVE:
            c.L *= n;
            break;
        case RLC_SERIES:
        case RLC_PARALLEL:
        case RLC_TRAP:
            c.L /= n;
            c.C *= n;
            break;
        default:
            c.L /= n;
            break;
    }
    return c;
}

}  // namespace

Point3Dd CurvePoint(const Wire& w, double s) {
    Point3Dd p{}, d{};
    w.CurveXYZ(s, p.x, p.y, p.z, d.x, d.y, d.z);
    return p;
}

bool EndOnGround(const Wire& w, TConnection end) {
    return !IsClosed(w) && OnGround(end == START ? w.p1 : w.p2, w.radius);
}

std::vector<CoincidentGroup> FindCoincidentWires(WireList& wirelist, const ConnectList& connectlist,
                                                 bool ground) {
    // Wires that lie along each other share their ends (within the larger
    // radius), so a wire is compared only with the wires that have an end in
    // the cells next to one of its own ends, in a grid whose cells are as
    // wide as the largest radius. Of its two ends the one with fewer
    // neighbours is taken, so that the hub of many radials costs no more than
    // their outer ends.
    std::vector<CoincidentGroup> groups;
    std::vector<Wire*> wires;
    double edge = 0.0;
    for (Wire* w = wirelist.location; w != nullptr; w = w->Next) {
        wires.push_back(w);
        edge = std::max(edge, std::fabs(w->radius));
    }
    CellGrid byEnd(edge);
    if (wires.size() < 2 || !byEnd.Usable()) return groups;
    for (std::size_t i = 0; i < wires.size(); ++i) {
        byEnd.Add(wires[i]->p1, i);
        byEnd.Add(wires[i]->p2, i);
    }
    std::unordered_map<std::size_t, WireShape> shapes;
    auto shape = [&](std::size_t i) -> const WireShape& {
        auto it = shapes.find(i);
        if (it == shapes.end()) it = shapes.emplace(i, ShapeOf(*wires[i])).first;
        return it->second;
    };
    UnionFind together(wires.size());
    // The pairs that lie on each other, the earlier first.
    std::set<std::pair<std::size_t, std::size_t>> coincident;
    bool anyPair = false;
    for (std::size_t i = 0; i < wires.size(); ++i) {
        const Wire& a = *wires[i];
        const Point3Dd& from = byEnd.CountNear(a.p2) < byEnd.CountNear(a.p1) ? a.p2 : a.p1;
        std::vector<std::size_t> near = byEnd.Near(from);
        std::sort(near.begin(), near.end());
        near.erase(std::unique(near.begin(), near.end()), near.end());
        for (const std::size_t j : near) {
            if (j <= i) continue;
            const Wire& b = *wires[j];
            const double reach = std::max(std::fabs(a.radius), std::fabs(b.radius));
            // The ends pair up, in either direction: each end of the one lies
            // within reach of an end of the other, and nearer to it than to
            // the other's other end. Two pieces shorter than their radius
            // written end to end (in series across a feed gap) have their
            // ends within reach too, but each meets the other at their joint.
            const auto pair = [reach](const Point3Dd& a1, const Point3Dd& a2, const Point3Dd& b1,
                                      const Point3Dd& b2) {
                return PointDistance(a1, b1) <= reach && PointDistance(a2, b2) <= reach &&
                       PointDistance(a1, b1) < PointDistance(a1, b2) &&
                       PointDistance(a2, b2) < PointDistance(a2, b1);
            };
            const bool ends = pair(a.p1, a.p2, b.p1, b.p2) || pair(a.p1, a.p2, b.p2, b.p1);
            if (!ends || !LiesAlong(shape(i), shape(j), reach) || !LiesAlong(shape(j), shape(i), reach))
                continue;
            together.Join(i, j);
            coincident.emplace(i, j);
            anyPair = true;
        }
    }
    if (!anyPair) return groups;

    std::map<std::size_t, std::vector<std::size_t>> members;
    for (std::size_t i = 0; i < wires.size(); ++i) members[together.Find(i)].push_back(i);
    // The ends of each wire joined to a wire outside its group or to the ground.
    std::unordered_map<const Wire*, std::size_t> position;
    for (std::size_t i = 0; i < wires.size(); ++i) position[wires[i]] = i;
    // The junction list links each end to one other end of its joint, which
    // may be a wire of the same group while another wire of the group holds
    // the link to the outside: the joints are gathered whole first, so that
    // which end counts as joined does not depend on the order of the cards.
    UnionFind joints = JointsOf(wires, connectlist);
    // Per joint, the group of the first wire found in it and whether wires of
    // other groups meet it too.
    std::unordered_map<std::size_t, std::pair<std::size_t, bool>> jointGroups;
    for (std::size_t end = 0; end < 2 * wires.size(); ++end) {
        const std::size_t group = together.Find(end / 2);
        const auto [it, added] = jointGroups.try_emplace(joints.Find(end), group, false);
        if (!added && it->second.first != group) it->second.second = true;
    }
    std::vector<std::array<bool, 2>> joinedEnd(wires.size(), {false, false});
    for (std::size_t end = 0; end < 2 * wires.size(); ++end)
        joinedEnd[end / 2][end % 2] = jointGroups.at(joints.Find(end)).second;
    auto joinedEnds = [&](std::size_t i) {
        int n = 0;
        for (int e = 0; e < EndCount(*wires[i]); ++e)
            n += joinedEnd[i][e] || (ground && EndOnGround(*wires[i], e == 0 ? START : END)) ? 1 : 0;
        return n;
    };
    auto lieOnEachOther = [&](std::size_t i, std::size_t j) {
        return coincident.count({std::min(i, j), std::max(i, j)}) > 0;
    };
    // Wires that lie on each other in a chain (a fan of radials at small
    // angles) need not lie on each other end to end: only the wires that lie
    // along the wire kept are one conductor with it. Of the wires chained
    // together, the one that stands first is kept with those that lie along
    // it, and so on with the rest: the choice does not depend on the order.
    std::vector<std::vector<std::size_t>> conductors;
    for (const auto& [root, chained] : members) {
        std::vector<std::size_t> rest = chained;
        while (rest.size() > 1) {
            std::size_t keep = rest.front();
            for (const std::size_t i : rest)
                if (StandsBefore(*wires[i], joinedEnds(i), *wires[keep], joinedEnds(keep))) keep = i;
            std::vector<std::size_t> one, others;
            for (const std::size_t i : rest)
                (i == keep || lieOnEachOther(i, keep) ? one : others).push_back(i);
            if (one.size() > 1) conductors.push_back(std::move(one));
            rest = std::move(others);
        }
    }
    for (const std::vector<std::size_t>& list : conductors) {
        CoincidentGroup g;
        std::size_t keep = list.front();
        for (const std::size_t i : list)
            if (StandsBefore(*wires[i], joinedEnds(i), *wires[keep], joinedEnds(keep))) keep = i;
        g.kept = wires[keep];
        const Wire& k = *g.kept;
        std::vector<bool> reversedOf(list.size(), false);
        for (std::size_t n = 0; n < list.size(); ++n) {
            Wire* w = wires[list[n]];
            const bool reversed =
                !IsClosed(*w) && PointDistance(w->p1, k.p2) + PointDistance(w->p2, k.p1) <
                                     PointDistance(w->p1, k.p1) + PointDistance(w->p2, k.p2);
            reversedOf[n] = reversed;
            if (w == g.kept) continue;
            g.dropped.push_back(w);
            g.reversed.push_back(reversed);
        }
        // The loads by their place on the kept wire.
        struct Placed {
            const Wire* wire;
            const Load* load;
            WORD place;
        };
        std::vector<Placed> placed;
        for (std::size_t n = 0; n < list.size(); ++n) {
            const Wire& w = *wires[list[n]];
            if (g.fed == nullptr && CarriesSourceOrLineEnd(w)) g.fed = &w;
            for (const Load* l = w.Load1; l != nullptr; l = l->Next)
                if (l->tload != PORT)
                    placed.push_back(
                        {&w, l, &w == g.kept ? l->Pos : NodeAtPlace(w, l->Pos, k, reversedOf[n])});
        }
        for (const Placed& p : placed) {
            std::vector<const Wire*> carriers;
            std::vector<const Load*> here;
            bool same = true;
            for (const Placed& q : placed) {
                if (q.place != p.place) continue;
                if (std::find(carriers.begin(), carriers.end(), q.wire) == carriers.end())
                    carriers.push_back(q.wire);
                here.push_back(q.load);
                same = same && SameLoad(*q.load, *p.load);
            }
            LoadFate fate = carriers.size() < list.size() ? LoadFate::BYPASSED : LoadFate::PARALLEL;
            const bool first = std::none_of(g.combined.begin(), g.combined.end(),
                                            [&](const CombinedLoad& c) { return c.place == p.place; });
            if (fate == LoadFate::PARALLEL && same && first) {
                g.combined.push_back(
                    {p.place, Divided(CircuitOfRecord(*p.load), static_cast<double>(list.size()))});
            } else if (fate == LoadFate::PARALLEL && !same) {
                // One load per wire, all gathered into the one record of
                // their parallel combination, where one stands for it.
                std::optional<LoadCircuit> sum;
                if (here.size() == carriers.size()) {
                    ParallelLoads loads;
                    for (const Load* l : here) loads.Add(CircuitOfRecord(*l));
                    sum = loads.Combination();
                }
                if (!sum)
                    fate = LoadFate::DIFFERENT;
                else if (first)
                    g.combined.push_back({p.place, *sum});
            }
            g.loads.push_back({p.wire, p.load->Pos, p.place, fate});
        }
        // The kept wire first, so that among equal values it is its own.
        std::vector<const Wire*> order{g.kept};
        for (const Wire* w : g.dropped) order.push_back(w);
        for (const Wire* w : order) {
            if (w->Resistivity > 0.0 &&
                (g.conductivityFrom == nullptr || w->Resistivity > g.conductivityFrom->Resistivity))
                g.conductivityFrom = w;
            if (!(w->CoatingThickness > 0.0)) continue;
            const double outer = std::fabs(w->radius) + w->CoatingThickness;
            const Wire* c = g.coatingFrom;
            const double cOuter = c == nullptr ? 0.0 : std::fabs(c->radius) + c->CoatingThickness;
            if (c == nullptr || outer > cOuter || (outer == cOuter && w->Permittivity > c->Permittivity))
                g.coatingFrom = w;
        }
        groups.push_back(std::move(g));
    }
    // In the list order of the kept wires.
    std::sort(groups.begin(), groups.end(), [&](const CoincidentGroup& x, const CoincidentGroup& y) {
        return position[x.kept] < position[y.kept];
    });
    return groups;
}

std::optional<UnjoinedCopy> MergeCoincidentWires(WireList& wirelist, ConnectList& connectlist,
                                                 const std::vector<CoincidentGroup>& groups, bool ground) {
    // Wire ends are numbered 2 i + e (e = 0 for the start); the joints of the
    // model are the groups of ends that its junctions put together.
    std::vector<Wire*> wires;
    std::unordered_map<const Wire*, std::size_t> index;
    for (Wire* w = wirelist.location; w != nullptr; w = w->Next) {
        index.emplace(w, wires.size());
        wires.push_back(w);
    }
    const std::size_t n = wires.size();
    auto endOf = [&](const Wire* w, TConnection e) { return 2 * index.at(w) + (e == START ? 0 : 1); };
    UnionFind joints = JointsOf(wires, connectlist);
    std::vector<bool> grounded(2 * n, false);
    if (ground)
        for (std::size_t i = 0; i < n; ++i)
            for (int e = 0; e < EndCount(*wires[i]); ++e)
                grounded[2 * i + e] = EndOnGround(*wires[i], e == 0 ? START : END);

    // After the merge each end of a dropped wire is the matching end of the
    // kept one: the joints that either met become one.
    enum class Role { FIXED, KEPT, DROPPED };
    std::vector<Role> role(n, Role::FIXED);
    std::vector<std::pair<std::size_t, std::size_t>> droppedAt(n, {0, 0});
    for (std::size_t g = 0; g < groups.size(); ++g) {
        const std::size_t k = index.at(groups[g].kept);
        role[k] = Role::KEPT;
        for (std::size_t d = 0; d < groups[g].dropped.size(); ++d) {
            const Wire* w = groups[g].dropped[d];
            const std::size_t i = index.at(w);
            role[i] = Role::DROPPED;
            droppedAt[i] = {g, d};
            for (int e = 0; e < EndCount(*w); ++e) {
                const int ke = IsClosed(*groups[g].kept) ? 0 : (groups[g].reversed[d] ? 1 - e : e);
                joints.Join(2 * i + e, 2 * k + ke);
            }
        }
    }
    std::map<std::size_t, std::vector<std::size_t>> joint;
    for (std::size_t i = 0; i < n; ++i)
        if (role[i] != Role::FIXED)
            for (int e = 0; e < EndCount(*wires[i]); ++e) joint[joints.Find(2 * i + e)];
    for (std::size_t i = 0; i < n; ++i)
        for (int e = 0; e < EndCount(*wires[i]); ++e) {
            const auto found = joint.find(joints.Find(2 * i + e));
            if (found != joint.end()) found->second.push_back(2 * i + e);
        }
    auto point = [&](std::size_t end) -> const Point3Dd& { return EndPoint(*wires[end / 2], end % 2); };
    auto radius = [&](std::size_t end) { return std::fabs(wires[end / 2]->radius); };
    auto unjoined = [&](const std::vector<std::size_t>& ends) {
        for (const std::size_t e : ends)
            if (role[e / 2] == Role::DROPPED)
                return UnjoinedCopy{droppedAt[e / 2].first, droppedAt[e / 2].second};
        return UnjoinedCopy{0, 0};
    };

    // Where an end of a kept wire must move: the point of the joint that
    // all the ends left in it then meet, the ground too when any end of the
    // joint met it. The candidates are the ends of the joint, those of the
    // wires that stay in place first, each kind in (x, y, z) order, so that
    // the choice does not depend on the order of the cards.
    struct Move {
        std::size_t end;
        Point3Dd to;
    };
    std::vector<Move> moves;
    struct Kept {
        std::vector<std::size_t> ends;  // the ends left in the joint
        bool ground;
    };
    std::vector<Kept> required;
    for (const auto& [root, ends] : joint) {
        std::vector<std::size_t> left;
        bool touchesGround = false;
        for (const std::size_t e : ends) {
            if (role[e / 2] != Role::DROPPED) left.push_back(e);
            touchesGround = touchesGround || grounded[e];
        }
        if (left.size() < 2 && !(touchesGround && !left.empty())) continue;
        required.push_back({left, touchesGround});
        std::vector<std::size_t> candidates;
        for (const std::size_t e : ends)
            if (!touchesGround || grounded[e]) candidates.push_back(e);
        auto before = [&](std::size_t x, std::size_t y) {
            const bool fx = role[x / 2] == Role::FIXED, fy = role[y / 2] == Role::FIXED;
            if (fx != fy) return fx;
            return PointBefore(point(x), point(y));
        };
        std::sort(candidates.begin(), candidates.end(), before);
        // The largest radius of the wires of the joint: the one conductor's
        // end cap, within which ends written apart by rounding (the edges of
        // a grid written square by square) are one joint.
        double reach = 0.0;
        for (const std::size_t e : ends) reach = std::max(reach, radius(e));
        // First only the kept wires' ends move; where that is not enough,
        // the ends of the other straight wires of the joint too, each by no
        // more than that radius.
        bool found = false;
        for (int pass = 0; pass < 2 && !found; ++pass)
            for (const std::size_t c : candidates) {
                const Point3Dd q = point(c);
                const double rq = radius(c);
                std::vector<Move> here;
                bool ok = true;
                for (const std::size_t e : left) {
                    if (pass == 0 && role[e / 2] != Role::KEPT) continue;
                    const double r = radius(e);
                    const bool good = Peq(point(e), r, q, rq) && (!touchesGround || OnGround(point(e), r));
                    if (good) continue;
                    // Only a straight wire's end can move without changing its shape.
                    if (wires[e / 2]->twire != LINE || (touchesGround && !OnGround(q, r)) ||
                        (pass == 1 && PointDistance(point(e), q) > reach)) {
                        ok = false;
                        break;
                    }
                    here.push_back({e, q});
                }
                // Every end left in the joint then meets every other.
                auto at = [&](std::size_t e) {
                    for (const Move& m : here)
                        if (m.end == e) return m.to;
                    return point(e);
                };
                for (std::size_t x = 0; ok && x < left.size(); ++x)
                    for (std::size_t y = x + 1; ok && y < left.size(); ++y)
                        ok = Peq(at(left[x]), radius(left[x]), at(left[y]), radius(left[y]));
                if (!ok) continue;
                moves.insert(moves.end(), here.begin(), here.end());
                found = true;
                break;
            }
        if (!found) return unjoined(ends);
    }
    for (const Move& m : moves) {
        auto* line = static_cast<Linear*>(wires[m.end / 2]);
        const Point3Dd a = m.end % 2 == 0 ? m.to : line->p1;
        const Point3Dd b = m.end % 2 == 1 ? m.to : line->p2;
        line->Put_0(a.x, a.y, a.z, b.x, b.y, b.z, true);
    }

    for (const CoincidentGroup& g : groups) {
        Wire& k = *g.kept;
        // Lumped loads: the kept wire's own stand where their fate is
        // PARALLEL, as the one load of the combination of all the wires'.
        std::vector<WORD> bypassed;
        for (const GroupLoad& l : g.loads)
            if (l.wire == g.kept && l.fate != LoadFate::PARALLEL) bypassed.push_back(l.pos);
        for (const WORD pos : bypassed) k.DelLoad(pos);
        for (Load* l = k.Load1; l != nullptr; l = l->Next) {
            if (l->tload == PORT) continue;
            const auto sum = std::find_if(g.combined.begin(), g.combined.end(),
                                          [&](const CombinedLoad& c) { return c.place == l->Pos; });
            if (sum == g.combined.end()) continue;
            l->tload = sum->circuit.kind;
            l->R = sum->circuit.R;
            l->Lx = RecordValue(sum->circuit);
        }
        k.Resistivity = g.conductivityFrom != nullptr ? g.conductivityFrom->Resistivity : 0.0;
        const Wire* c = g.coatingFrom;
        const double thickness =
            c != nullptr ? std::fabs(c->radius) + c->CoatingThickness - std::fabs(k.radius) : 0.0;
        k.CoatingThickness = thickness > 0.0 ? thickness : 0.0;
        k.Permittivity = thickness > 0.0 ? c->Permittivity : 1.0;
    }
    std::vector<Wire*> survivors;
    for (std::size_t i = 0; i < n; ++i)
        if (role[i] != Role::DROPPED) survivors.push_back(wires[i]);
    for (std::size_t i = 0; i < n; ++i) {
        if (role[i] != Role::DROPPED) continue;
        WireList::SelectedWire = wires[i];
        // The junctions are rebuilt once for all of them.
        wirelist.DelWire(nullptr);
    }
    connectlist.Clear();
    connectlist.AddAllConnect(&wirelist);

    // The group of a kept wire with an end in the joint of the given end.
    auto groupAt = [&](std::size_t end) {
        const auto found = joint.find(joints.Find(end));
        if (found != joint.end())
            for (const std::size_t e : found->second)
                if (role[e / 2] == Role::KEPT)
                    for (std::size_t g = 0; g < groups.size(); ++g)
                        if (groups[g].kept == wires[e / 2]) return g;
        return std::size_t{0};
    };
    // Each joint left must hold together, by the junction rule itself, and
    // an end moved must join nothing that was not joined before.
    UnionFind after(2 * n);
    for (const Connection* c = connectlist.location; c != nullptr; c = c->Next) {
        const std::size_t a = endOf(c->wire1, c->WirePoint1), b = endOf(c->wire2, c->WirePoint2);
        if (!joints.Same(a, b))
            return UnjoinedCopy{joint.count(joints.Find(a)) > 0 ? groupAt(a) : groupAt(b), 0};
        after.Join(a, b);
    }
    for (std::size_t j = 0; j < required.size(); ++j) {
        const Kept& r = required[j];
        bool held = true, grounds = !r.ground;
        for (const std::size_t e : r.ends) {
            held = held && after.Same(e, r.ends.front());
            grounds = grounds || OnGround(point(e), radius(e));
        }
        // Name the group of the kept wire of that joint.
        if (!held || !grounds) return UnjoinedCopy{groupAt(r.ends.front()), 0};
    }
    return std::nullopt;
}

namespace {

// The closest distance between the chords [a, b] and [c, d] (the standard
// clamped solution of the two-parameter least squares).
double ChordDistance(const Point3Dd& a, const Point3Dd& b, const Point3Dd& c, const Point3Dd& d) {
    const Point3Dd u = b - a, v = d - c, w = a - c;
    const double uu = Dot(u, u), vv = Dot(v, v), uv = Dot(u, v), uw = Dot(u, w), vw = Dot(v, w);
    const double den = uu * vv - uv * uv;
    double s = den > 1e-14 * uu * vv ? std::clamp((uv * vw - vv * uw) / den, 0.0, 1.0) : 0.0;
    double t = vv > 0.0 ? std::clamp((uv * s + vw) / vv, 0.0, 1.0) : 0.0;
    s = uu > 0.0 ? std::clamp((uv * t - uw) / uu, 0.0, 1.0) : 0.0;
    return PointDistance(a + s * u, c + t * v);
}

// The part [t0, t1] of the chord [a, b] that lies within reach of the chord
// [c, d]; false when none does. The distance to a chord is convex along a
// straight line, so the part is one interval around the nearest point.
bool PartWithin(const Point3Dd& a, const Point3Dd& b, const Point3Dd& c, const Point3Dd& d, double reach,
                double& t0, double& t1) {
    auto f = [&](double t) { return DistanceToPiece(a + t * (b - a), c, d); };
    double lo = 0.0, hi = 1.0;
    for (int i = 0; i < 100 && hi - lo > 1e-12; ++i) {
        const double m1 = lo + (hi - lo) / 3.0, m2 = hi - (hi - lo) / 3.0;
        if (f(m1) <= f(m2))
            hi = m2;
        else
            lo = m1;
    }
    const double tm = 0.5 * (lo + hi);
    if (f(tm) > reach) return false;
    auto edge = [&](double inside, double outside) {
        if (f(outside) <= reach) return outside;
        for (int i = 0; i < 60; ++i) {
            const double m = 0.5 * (inside + outside);
            (f(m) <= reach ? inside : outside) = m;
        }
        return inside;
    };
    t0 = edge(tm, 0.0);
    t1 = edge(tm, 1.0);
    return true;
}

// How near the axes of two wires of radii r1 and r2 come where their surfaces
// overlap: closer than the sum of the radii. Surfaces that only touch (wires
// written side by side) do not overlap; the margin keeps the rounding of the
// coordinates from making them.
double OverlapReach(double r1, double r2) { return (1.0 - 1e-9) * (r1 + r2); }

// Intervals sorted and joined where they meet or overlap.
std::vector<std::pair<double, double>> Joined(std::vector<std::pair<double, double>> parts) {
    std::sort(parts.begin(), parts.end());
    std::vector<std::pair<double, double>> joined;
    for (const auto& part : parts)
        if (!joined.empty() && part.first <= joined.back().second)
            joined.back().second = std::max(joined.back().second, part.second);
        else
            joined.push_back(part);
    return joined;
}

// The interval of a wire's shared stretch (metres from its start) that holds
// the wire's end at `at`, where a joint lies; none when no stretch reaches it.
std::optional<std::size_t> StretchAt(const std::vector<std::pair<double, double>>& stretch, double at,
                                     double slack) {
    for (std::size_t n = 0; n < stretch.size(); ++n)
        if (stretch[n].first <= at + slack && stretch[n].second >= at - slack) return n;
    return std::nullopt;
}

}  // namespace

OverlapSearch FindOverlappingWires(const WireList& wirelist) {
    // Two pieces within reach of each other lie within the sum of their own
    // radii and bows of each other: the search for them takes each piece as
    // a stretch widened by those.
    struct Piece {
        std::size_t wire;
        std::size_t k;
        Point3Dd a, b;
        double bow;
    };
    std::vector<const Wire*> wires;
    std::vector<Piece> pieces;
    std::vector<std::size_t> firstPiece;
    std::vector<double> wireBow;  // the largest bow of each wire's pieces
    double longest = 0.0, largest = 0.0, bowMax = 0.0;
    for (const Wire* w = wirelist.location; w != nullptr; w = w->Next) {
        // A curved piece is measured as chords of an eighth of it, whose
        // bow is a sixty-fourth of the piece's: the stretch is that of the
        // curves, not of their chords widened by the bow.
        firstPiece.push_back(pieces.size());
        wireBow.push_back(0.0);
        const int split = w->twire == LINE ? 1 : 8;
        const int count = (w->Segments + 1) * split;
        const double step = w->Ds / split;
        Point3Dd a = CurvePoint(*w, w->Smin);
        for (int k = 0; k < count; ++k) {
            const Point3Dd b = CurvePoint(*w, w->Smin + (k + 1) * step);
            const double bow =
                split == 1 ? 0.0 : PointDistance(CurvePoint(*w, w->Smin + (k + 0.5) * step), 0.5 * (a + b));
            pieces.push_back({wires.size(), static_cast<std::size_t>(k), a, b, bow});
            longest = std::max(longest, PointDistance(a, b));
            bowMax = std::max(bowMax, bow);
            wireBow.back() = std::max(wireBow.back(), bow);
            a = b;
        }
        largest = std::max(largest, std::fabs(w->radius));
        wires.push_back(w);
    }
    OverlapSearch search;
    std::vector<Overlap>& found = search.found;
    const double widest = longest + largest + 2.0 * bowMax;
    if (wires.size() < 2 || !(widest > 0.0) || !std::isfinite(widest) || !(largest > 0.0)) return search;
    std::vector<Stretch> stretches;
    for (const Piece& pc : pieces)
        stretches.push_back({pc.a, pc.b, std::fabs(wires[pc.wire]->radius) + pc.bow, pc.wire});
    const NearPairs candidates = NearStretches(stretches);
    if (!candidates.complete) {
        search.complete = false;
        search.crowdedA = wires[pieces[candidates.stopped.first].wire];
        search.crowdedB = wires[pieces[candidates.stopped.second].wire];
        return search;
    }
    // Each near pair of pieces of two wires once, the earlier wire's first,
    // in the order of the pieces (the pieces go in the order of the wires).
    std::vector<std::pair<std::size_t, std::size_t>> near;
    for (const auto& [p, q] : candidates.pairs) {
        const Piece& x = pieces[p];
        const Piece& y = pieces[q];
        const double reach = OverlapReach(std::fabs(wires[x.wire]->radius), std::fabs(wires[y.wire]->radius));
        if (ChordDistance(x.a, x.b, y.a, y.b) > reach + x.bow + y.bow) continue;
        near.emplace_back(p, q);
    }
    // The parts of each piece within reach of the other wire of a pair,
    // by pair (the earlier wire first), side and piece.
    std::map<std::tuple<std::size_t, std::size_t, int, std::size_t>, std::vector<std::pair<double, double>>>
        parts;
    // A chord crossing the line of another at the angle theta lies within
    // reach of it along at most 2 reach / sin(theta): pairs of wires whose
    // bounds do not add up to the stretch (the radials of one hub) are left
    // before the exact parts are measured.
    auto bound = [](const Piece& x, const Piece& y, double reach) {
        const Point3Dd u = x.b - x.a, v = y.b - y.a;
        const double lu = std::sqrt(Dot(u, u)), lv = std::sqrt(Dot(v, v));
        const Point3Dd c = Cross(u, v);
        const double sine = lu > 0.0 && lv > 0.0 ? std::sqrt(Dot(c, c)) / (lu * lv) : 0.0;
        const double widest = 2.0 * (reach + x.bow + y.bow);
        return std::make_pair(sine * lu > widest ? widest / sine : lu,
                              sine * lv > widest ? widest / sine : lv);
    };
    // The stretch a pair must share: OVERLAP_RADII of the larger radius, and
    // OVERLAP_SHARE of the shorter wire, so that wires that cross at a small
    // angle do not count.
    std::vector<double> lengths(wires.size(), 0.0);
    for (const Piece& pc : pieces) lengths[pc.wire] += PointDistance(pc.a, pc.b);
    auto needed = [&](std::size_t i, std::size_t j) {
        const double larger = std::max(std::fabs(wires[i]->radius), std::fabs(wires[j]->radius));
        return std::max(OVERLAP_RADII * larger, OVERLAP_SHARE * std::min(lengths[i], lengths[j]));
    };
    auto key = [&](std::size_t i, std::size_t j) { return i * wires.size() + j; };
    // Each near pair of pieces, once, the earlier wire's first.
    auto forNear = [&](auto&& f) {
        for (const auto& [p, q] : near) {
            const Piece& x = pieces[p];
            const Piece& y = pieces[q];
            f(x, y, OverlapReach(std::fabs(wires[x.wire]->radius), std::fabs(wires[y.wire]->radius)));
        }
    };
    std::unordered_map<std::size_t, std::pair<double, double>> bounds;
    forNear([&](const Piece& x, const Piece& y, double reach) {
        const auto b = bound(x, y, reach);
        auto& sum = bounds[key(x.wire, y.wire)];
        sum.first += b.first;
        sum.second += b.second;
    });
    // A piece found whole within reach of the other wire gains nothing from
    // that wire's further pieces: each piece keeps the last wire (plus one)
    // found to cover it, so that two wires lying along each other in pieces
    // much shorter than the reach measure each piece about once.
    std::vector<std::size_t> coveredBy(pieces.size(), 0);
    auto measure = [&](const Piece& x, const Piece& y, double reach, int side) {
        std::size_t& covered = coveredBy[firstPiece[x.wire] + x.k];
        double t0 = 0.0, t1 = 0.0;
        if (covered == y.wire + 1 || !PartWithin(x.a, x.b, y.a, y.b, reach, t0, t1)) return;
        const auto [i, j] = side == 0 ? std::make_pair(x.wire, y.wire) : std::make_pair(y.wire, x.wire);
        parts[{i, j, side, x.k}].emplace_back(t0, t1);
        if (t0 == 0.0 && t1 == 1.0) covered = y.wire + 1;
    };
    forNear([&](const Piece& x, const Piece& y, double reach) {
        const auto& sum = bounds[key(x.wire, y.wire)];
        const double least = needed(x.wire, y.wire);
        if (!(sum.first > least && sum.second > least)) return;
        measure(x, y, reach + y.bow, 0);
        measure(y, x, reach + x.bow, 1);
    });
    // Each wire's stretch within reach of the other, as intervals of metres
    // from its start along its chords, by pair and side.
    std::vector<double> along(pieces.size(), 0.0);
    for (std::size_t p = 1; p < pieces.size(); ++p)
        if (pieces[p].wire == pieces[p - 1].wire)
            along[p] = along[p - 1] + PointDistance(pieces[p - 1].a, pieces[p - 1].b);
    // The place along wire i (metres from its start along its chords) of its
    // point nearest p, and how far p lies from it.
    auto nearestOn = [&](std::size_t i, const Point3Dd& p) {
        const std::size_t last = i + 1 < firstPiece.size() ? firstPiece[i + 1] : pieces.size();
        double place = 0.0, distance = HUGE_VAL;
        for (std::size_t q = firstPiece[i]; q < last; ++q) {
            const Point3Dd ab = pieces[q].b - pieces[q].a;
            const double ll = Dot(ab, ab);
            const double t = ll > 0.0 ? std::clamp(Dot(p - pieces[q].a, ab) / ll, 0.0, 1.0) : 0.0;
            const double d = PointDistance(p, pieces[q].a + t * ab);
            if (d < distance) {
                distance = d;
                place = along[q] + t * std::sqrt(ll);
            }
        }
        return std::make_pair(place, distance);
    };
    using Intervals = std::vector<std::pair<double, double>>;
    std::map<std::pair<std::size_t, std::size_t>, std::array<Intervals, 2>> shared;
    for (const auto& [key, list] : parts) {
        const auto [i, j, side, k] = key;
        const std::size_t p = firstPiece[side == 0 ? i : j] + k;
        const double length = PointDistance(pieces[p].a, pieces[p].b);
        Intervals& to = shared[{i, j}][side];
        for (const auto& [t0, t1] : list) to.emplace_back(along[p] + t0 * length, along[p] + t1 * length);
    }
    for (auto& [pair, sides] : shared) {
        const std::array<std::size_t, 2> w{pair.first, pair.second};
        for (Intervals& s : sides) s = Joined(std::move(s));
        // Two wires that leave a joint they share lie within reach of each
        // other near it, whatever the angle between them (the radials of a
        // hub, the arms of a V): where they part before the far end of
        // either, that stretch is the joint's, no overlap. A stretch from the
        // joint that reaches the far end of one of them (a wire folded back
        // along the other) is an overlap.
        std::array<std::vector<bool>, 2> joint{std::vector<bool>(sides[0].size(), false),
                                               std::vector<bool>(sides[1].size(), false)};
        const double ri = std::fabs(wires[w[0]]->radius), rj = std::fabs(wires[w[1]]->radius);
        if (!IsClosed(*wires[w[0]]) && !IsClosed(*wires[w[1]]))
            for (int ei = 0; ei < 2; ++ei)
                for (int ej = 0; ej < 2; ++ej) {
                    if (!Peq(EndPoint(*wires[w[0]], ei), ri, EndPoint(*wires[w[1]], ej), rj)) continue;
                    const std::array<int, 2> end{ei, ej};
                    std::array<std::size_t, 2> at{0, 0};
                    bool part = true;
                    for (int side = 0; side < 2 && part; ++side) {
                        const double length = lengths[w[side]], slack = 1e-9 * length;
                        const std::optional<std::size_t> n =
                            StretchAt(sides[side], end[side] == 0 ? 0.0 : length, slack);
                        if (!n) {
                            part = false;
                            break;
                        }
                        at[side] = *n;
                        const auto& [from, to] = sides[side][*n];
                        part = end[side] == 0 ? to < length - slack : from > slack;
                    }
                    if (part)
                        for (int side = 0; side < 2; ++side) joint[side][at[side]] = true;
                }
        // Likewise a wire whose end lies on the other away from the other's
        // ends (on a node in its middle, where this engine makes no joint,
        // or within a segment): the stretch from that end, where it parts
        // before its far end, and the stretch of the other around that
        // point, where it parts before the other's ends, are that point's.
        // A straight wire leaving a point of a straight one lies within
        // reach of it along no more than its own stretch and the reach on
        // either side; a longer stretch of the other (the turns of a coil
        // wound from that point across it) lies along it further than the
        // parting gives, and overlaps, as does an end on a wire it runs
        // along to the end of either.
        const double reach = OverlapReach(ri, rj);
        for (int side = 0; side < 2; ++side) {
            const Wire& leaving = *wires[w[side]];
            const Wire& other = *wires[w[1 - side]];
            const double rl = std::fabs(leaving.radius), ro = std::fabs(other.radius);
            const double length = lengths[w[side]], slack = 1e-9 * length;
            const double otherLength = lengths[w[1 - side]], otherSlack = 1e-9 * otherLength;
            const double bows = wireBow[w[0]] + wireBow[w[1]];
            if (IsClosed(leaving)) continue;
            for (int e = 0; e < 2; ++e) {
                const Point3Dd& end = EndPoint(leaving, e);
                // An end that meets an end of the other is a joint (above).
                if (!IsClosed(other) && (Peq(end, rl, other.p1, ro) || Peq(end, rl, other.p2, ro))) continue;
                // The stretch from the end, which must part before the far end.
                const std::optional<std::size_t> n = StretchAt(sides[side], e == 0 ? 0.0 : length, slack);
                if (!n) continue;
                const auto& [from, to] = sides[side][*n];
                if (e == 0 ? !(to < length - slack) : !(from > slack)) continue;
                // On the other: on its axis within the margin of the joints.
                const auto [place, off] = nearestOn(w[1 - side], end);
                if (off >= JOINT_MARGIN_RADII * (rl + ro) + wireBow[w[1 - side]]) continue;
                const std::optional<std::size_t> m = StretchAt(sides[1 - side], place, otherSlack);
                if (!m) continue;
                const auto& [otherFrom, otherTo] = sides[1 - side][*m];
                // An end of the other reached by its stretch, but for one
                // within reach of this end, which the end's own surface
                // reaches.
                if (!IsClosed(other) &&
                    ((otherFrom <= otherSlack && PointDistance(end, other.p1) > reach + bows) ||
                     (otherTo >= otherLength - otherSlack && PointDistance(end, other.p2) > reach + bows)))
                    continue;
                if (otherTo - otherFrom > to - from + 2.0 * (reach + bows) + slack + otherSlack) continue;
                joint[side][*n] = true;
                joint[1 - side][*m] = true;
            }
        }
        std::array<double, 2> shared{0.0, 0.0};
        for (int side = 0; side < 2; ++side)
            for (std::size_t n = 0; n < sides[side].size(); ++n)
                if (!joint[side][n]) shared[side] += sides[side][n].second - sides[side][n].first;
        const double least = needed(w[0], w[1]);
        if (shared[0] > least && shared[1] > least) found.push_back({wires[w[0]], wires[w[1]], shared[0]});
    }
    return search;
}
