// Checks that need the whole model: the segment numbers of the EX, LD and TL
// cards against the wires of their tag, the wires against the ground plane,
// and the wires against each other. All run after the geometry pass, when
// every wire has its final place and count.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "EMMath64/Geometry.h"
#include "import/NecImporter.h"
#include "model/Wire.h"
#include "model/WireList.h"

namespace nec {

namespace {

// Points taken on each piece of a curved wire between two nodes: enough to
// see an arc or a helix turn dip under the plane between its nodes.
constexpr int SAMPLES_PER_PIECE = 8;

// A wire end within this share of its radius of the plane is joined to the
// ground (the ground junctions use the same margin); no point of a wire that
// close to the plane counts as below it.
constexpr double GROUND_MARGIN_RADII = 0.05;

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
// margins above.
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
// does (a closed curve has no end).
bool WireEndOnGround(const Wire& w) {
    if (w.twire == CIRCLE || w.twire == ELLIPSE) return false;
    const double margin = GROUND_MARGIN_RADII * w.radius;
    return std::fabs(w.p1.z) < margin || std::fabs(w.p2.z) < margin;
}

// The nodes of a wire (its ends included) and the midpoints of its pieces
// on the curve, with how far each piece's curve bows out from its chord.
struct WireShape {
    std::vector<Point3Dd> nodes;
    std::vector<Point3Dd> middles;
    std::vector<double> bow;
};

Point3Dd CurvePoint(const Wire& w, double s) {
    Point3Dd p{}, d{};
    w.CurveXYZ(s, p.x, p.y, p.z, d.x, d.y, d.z);
    return p;
}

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

// Whether p lies within reach of piece k of the wire, the reach widened by
// how far that piece's curve bows out from its chord.
bool NearPiece(const Point3Dd& p, const WireShape& w, std::size_t k, double reach) {
    return DistanceToPiece(p, w.nodes[k], w.nodes[k + 1]) <= reach + w.bow[k];
}

// A piece of the wire within reach of p, searched outward from the piece
// `from`; false when there is none. Along two wires that lie on each other
// the piece near the next point is next to the one near the last point, so
// a walk along a wire of n pieces costs about n tests, not n squared.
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

// A cell of a cubic grid over space, of the given edge, as a hash key. The
// index saturates far beyond any model, where cells merge harmlessly.
struct Cell {
    std::int64_t i, j, k;
    bool operator==(const Cell& o) const { return i == o.i && j == o.j && k == o.k; }
};

struct CellHash {
    std::size_t operator()(const Cell& c) const {
        std::uint64_t h = static_cast<std::uint64_t>(c.i) * 0x9E3779B97F4A7C15ull;
        h ^= static_cast<std::uint64_t>(c.j) + 0x7F4A7C159E3779B9ull + (h << 6) + (h >> 2);
        h ^= static_cast<std::uint64_t>(c.k) + 0x94D049BB133111EBull + (h << 6) + (h >> 2);
        return static_cast<std::size_t>(h);
    }
};

std::int64_t CellIndex(double x, double edge) {
    const double q = std::floor(x / edge);
    constexpr double LIMIT = 4.0e18;
    return static_cast<std::int64_t>(std::clamp(q, -LIMIT, LIMIT));
}

Cell CellOf(const Point3Dd& p, double edge) {
    return {CellIndex(p.x, edge), CellIndex(p.y, edge), CellIndex(p.z, edge)};
}

}  // namespace

std::string ValueText(double v) {
    char buf[32];
    const auto res = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, res.ptr);
}

void NecImporter::NoteWireOrigins(const char* card, double tag) {
    for (const Wire* w = wirelist_->location; w != nullptr; w = w->Next)
        wireOrigins_.try_emplace(w, WireOrigin{iLine_, card, tag});
}

long long NecImporter::WireLine(const Wire* w) const {
    const auto origin = wireOrigins_.find(w);
    return origin == wireOrigins_.end() ? 0 : origin->second.line;
}

std::string NecImporter::WireName(const Wire* w) const {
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

bool CarriesSource(const Wire& w) { return w.Source1 != nullptr; }

bool CarriesLineEnd(const Wire& w) {
    for (const Load* l = w.Load1; l != nullptr; l = l->Next)
        if (l->tload == PORT) return true;
    return false;
}

bool CarriesLoad(const Wire& w) {
    for (const Load* l = w.Load1; l != nullptr; l = l->Next)
        if (l->tload != PORT) return true;
    return false;
}

}  // namespace

void NecImporter::PassCoincidentWires() {
    // Two wires in one place, each lying along the other within the larger
    // of their radii, are one conductor: they carry one current between them.
    // Solved as two, the matrix of their pieces is singular in theory, and
    // with pieces that do not match its near-null modes spoil the figures;
    // their losses would be halved too. So each group of such wires is solved
    // as one of them, the others left out of the model. A source or a line
    // end on one of them is shorted by the other and the figures would mean
    // nothing: such a pair is refused by the lines of the cards that made it.
    //
    // Wires that lie along each other share their ends (within that radius),
    // so a wire is compared only with the wires that have an end in the cells
    // next to one of its own ends, in a grid whose cells are as wide as the
    // largest radius. Of its two ends the one with fewer neighbours is taken,
    // so that the hub of many radials costs no more than their outer ends.
    if (!refusal_.empty()) return;
    std::vector<Wire*> wires;
    double edge = 0.0;
    for (Wire* w = wirelist_->location; w != nullptr; w = w->Next) {
        wires.push_back(w);
        edge = std::max(edge, std::fabs(w->radius));
    }
    if (wires.size() < 2 || !(edge > 0.0) || !std::isfinite(edge)) return;
    std::unordered_map<Cell, std::vector<std::size_t>, CellHash> byEnd;
    for (std::size_t i = 0; i < wires.size(); ++i) {
        const Cell a = CellOf(wires[i]->p1, edge), b = CellOf(wires[i]->p2, edge);
        byEnd[a].push_back(i);
        if (!(b == a)) byEnd[b].push_back(i);
    }
    // The lists of the 27 cells around p.
    auto around = [&](const Point3Dd& p) {
        std::vector<const std::vector<std::size_t>*> lists;
        const Cell c = CellOf(p, edge);
        for (std::int64_t di = -1; di <= 1; ++di)
            for (std::int64_t dj = -1; dj <= 1; ++dj)
                for (std::int64_t dk = -1; dk <= 1; ++dk) {
                    const auto found = byEnd.find({c.i + di, c.j + dj, c.k + dk});
                    if (found != byEnd.end()) lists.push_back(&found->second);
                }
        return lists;
    };
    auto count = [](const std::vector<const std::vector<std::size_t>*>& lists) {
        std::size_t n = 0;
        for (const auto* l : lists) n += l->size();
        return n;
    };
    std::unordered_map<std::size_t, WireShape> shapes;
    auto shape = [&](std::size_t i) -> const WireShape& {
        auto it = shapes.find(i);
        if (it == shapes.end()) it = shapes.emplace(i, ShapeOf(*wires[i])).first;
        return it->second;
    };
    std::vector<std::size_t> group(wires.size());
    for (std::size_t i = 0; i < group.size(); ++i) group[i] = i;
    const auto root = [&group](std::size_t i) {
        while (group[i] != i) i = group[i] = group[group[i]];
        return i;
    };
    bool anyPair = false;
    for (std::size_t i = 0; i < wires.size(); ++i) {
        const Wire& a = *wires[i];
        auto lists = around(a.p1);
        auto other = around(a.p2);
        if (count(other) < count(lists)) lists.swap(other);
        for (const auto* list : lists)
            for (const std::size_t j : *list) {
                if (j <= i || root(i) == root(j)) continue;
                const Wire& b = *wires[j];
                const double reach = std::max(std::fabs(a.radius), std::fabs(b.radius));
                // The ends pair up, in either direction.
                const bool ends =
                    (PointDistance(a.p1, b.p1) <= reach && PointDistance(a.p2, b.p2) <= reach) ||
                    (PointDistance(a.p1, b.p2) <= reach && PointDistance(a.p2, b.p1) <= reach);
                if (!ends || !LiesAlong(shape(i), shape(j), reach) || !LiesAlong(shape(j), shape(i), reach))
                    continue;
                const bool aFed = CarriesSource(a) || CarriesLineEnd(a);
                const bool bFed = CarriesSource(b) || CarriesLineEnd(b);
                if (aFed || bFed) {
                    refusal_ = ShortedText(&a, &b);
                    return;
                }
                group[root(j)] = root(i);
                anyPair = true;
            }
    }
    if (!anyPair) return;

    // The wire that stands for its group: one without a load, which the
    // others bypass; then the thickest, within which the others lie; then
    // the first in the list.
    std::vector<std::size_t> kept(wires.size(), SIZE_MAX);
    auto better = [&](std::size_t x, std::size_t y) {
        const bool xLoad = CarriesLoad(*wires[x]), yLoad = CarriesLoad(*wires[y]);
        if (xLoad != yLoad) return !xLoad;
        const double rx = std::fabs(wires[x]->radius), ry = std::fabs(wires[y]->radius);
        if (rx != ry) return rx > ry;
        return x < y;
    };
    for (std::size_t i = 0; i < wires.size(); ++i) {
        std::size_t& k = kept[root(i)];
        if (k == SIZE_MAX || better(i, k)) k = i;
    }
    // Each wire left out, with the wire that stands for it, named in the
    // order of their card lines.
    std::vector<std::pair<const Wire*, Wire*>> pairs;
    for (std::size_t i = 0; i < wires.size(); ++i) {
        const std::size_t k = kept[root(i)];
        if (i != k) pairs.emplace_back(wires[k], wires[i]);
    }
    const auto lines = [this](const std::pair<const Wire*, Wire*>& p) {
        const long long a = WireLine(p.first), b = WireLine(p.second);
        return std::make_pair(std::min(a, b), std::max(a, b));
    };
    std::stable_sort(pairs.begin(), pairs.end(),
                     [&](const auto& x, const auto& y) { return lines(x) < lines(y); });
    for (std::size_t n = 0; n < pairs.size() && n < NAMED_LINES; ++n) {
        const Wire* one = pairs[n].first;
        const Wire* two = pairs[n].second;
        const bool keptFirst = WireLine(one) <= WireLine(two);
        std::string text = PairText(one, two) +
                           ": the two carry one current between them and are solved as one conductor, the " +
                           (keptFirst ? "first" : "second") + " alone.";
        // When both carry loads the deck does not say whether they sit in
        // parallel at one point or each is bypassed by the other wire: the
        // kept wire's loads stand, and the caution says so.
        const char* keptName = keptFirst ? "first" : "second";
        const char* leftName = keptFirst ? "second" : "first";
        if (CarriesLoad(*two) && CarriesLoad(*one))
            text += std::string(" Both carry a load (LD): the load on the ") + keptName +
                    " is kept, and the load on the " + leftName + " is left out.";
        else if (CarriesLoad(*two))
            text +=
                std::string(" The load (LD) on the ") + leftName + " is bypassed by the " + keptName + ".";
        cautions_.push_back(text);
    }
    if (pairs.size() > NAMED_LINES) {
        const std::size_t more = pairs.size() - NAMED_LINES;
        cautions_.push_back("And " + std::to_string(more) + (more == 1 ? " more pair" : " more pairs") +
                            " of wires lie on each other, each solved as one conductor.");
    }
    std::vector<Wire*> dropped;
    for (const auto& p : pairs) dropped.push_back(p.second);
    for (Wire* w : dropped) {
        wireOrigins_.erase(w);
        WireList::SelectedWire = w;
        // Fewer wires never need more junctions than the list held before;
        // the junctions are rebuilt once for all of them.
        wirelist_->DelWire(nullptr);
        --wireCount_;
    }
    connectlist_->Clear();
    connectlist_->AddAllConnect(wirelist_);
    modelExtentKnown_ = false;
}

std::string NecImporter::PairText(const Wire* a, const Wire* b) const {
    long long la = WireLine(a), lb = WireLine(b);
    if (lb < la) {
        std::swap(a, b);
        std::swap(la, lb);
    }
    const std::string lines = la == lb ? "Line " + std::to_string(la) + ": "
                                       : "Lines " + std::to_string(la) + " and " + std::to_string(lb) + ": ";
    return lines + WireName(a) + " and " + WireName(b) +
           " lie on each other along their whole length (within the larger wire radius)";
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

}  // namespace

void NecImporter::PassMiddleJoints() {
    // Other NEC engines join a wire end to any segment boundary of another
    // wire that it touches; here wires are joined at their ends only, so such
    // an end stays unjoined and the currents of a model that meant a joint
    // there come out wrong. Each such end is named with both card lines and
    // the boundary, by the rule of the junctions (within 0.05 of the sum of
    // the two radii). The boundaries are those of the deck's segments: k/n of
    // the way along a wire of n segments. A grid whose cells are as wide as
    // the largest such distance holds them, so that each end is compared only
    // with the boundaries next to it.
    if (!refusal_.empty()) return;
    std::vector<const Wire*> wires;
    double largest = 0.0;
    for (const Wire* w = wirelist_->location; w != nullptr; w = w->Next) {
        wires.push_back(w);
        largest = std::max(largest, std::fabs(w->radius));
    }
    const double edge = 0.1 * largest;
    if (wires.size() < 2 || !(edge > 0.0) || !std::isfinite(edge)) return;
    struct Boundary {
        std::size_t wire;
        int k;  // between segments k and k + 1, counted from 1
        Point3Dd at;
    };
    std::vector<Boundary> boundaries;
    std::unordered_map<Cell, std::vector<std::size_t>, CellHash> cells;
    for (std::size_t i = 0; i < wires.size(); ++i) {
        const Wire& w = *wires[i];
        const int n = w.Segments;
        for (int k = 1; k < n; ++k) {
            const Point3Dd p = CurvePoint(w, w.Smin + (w.Smax - w.Smin) * k / n);
            cells[CellOf(p, edge)].push_back(boundaries.size());
            boundaries.push_back({i, k, p});
        }
    }
    if (boundaries.empty()) return;
    struct Joint {
        long long line;
        std::string text;
    };
    std::vector<Joint> joints;
    for (std::size_t i = 0; i < wires.size(); ++i) {
        const Wire& w = *wires[i];
        const bool closed = w.twire == CIRCLE || w.twire == ELLIPSE;
        for (int e = 0; e < (closed ? 1 : 2); ++e) {
            const Point3Dd& end = e == 0 ? w.p1 : w.p2;
            const Cell c = CellOf(end, edge);
            std::vector<std::size_t> named;  // wires this end was named on
            for (std::int64_t di = -1; di <= 1; ++di)
                for (std::int64_t dj = -1; dj <= 1; ++dj)
                    for (std::int64_t dk = -1; dk <= 1; ++dk) {
                        const auto found = cells.find({c.i + di, c.j + dj, c.k + dk});
                        if (found == cells.end()) continue;
                        for (const std::size_t b : found->second) {
                            const Boundary& at = boundaries[b];
                            if (at.wire == i || std::find(named.begin(), named.end(), at.wire) != named.end())
                                continue;
                            const Wire& v = *wires[at.wire];
                            const double rw = std::fabs(w.radius), rv = std::fabs(v.radius);
                            // An end that meets an end of the other wire is joined there.
                            if (!Peq(end, rw, at.at, rv) || Peq(end, rw, v.p1, rv) || Peq(end, rw, v.p2, rv))
                                continue;
                            named.push_back(at.wire);
                            const auto origin = wireOrigins_.find(&v);
                            const bool card = origin != wireOrigins_.end() && origin->second.tag > 0.0;
                            const std::string split = card ? std::string("split that wire there into two ") +
                                                                 origin->second.card + " cards"
                                                           : std::string("split there the wire it copies");
                            joints.push_back(
                                {WireLine(&w),
                                 "an end of " + WireName(&w) + " lies at " + PointText(end) +
                                     ", on the boundary between segments " + std::to_string(at.k) + " and " +
                                     std::to_string(at.k + 1) + " of the " + std::to_string(v.Segments) +
                                     " segments of " + WireName(&v) + " of line " +
                                     std::to_string(WireLine(&v)) +
                                     ", where it is not joined (wires are joined at their ends only): " +
                                     split + "."});
                        }
                    }
        }
    }
    std::stable_sort(joints.begin(), joints.end(),
                     [](const Joint& a, const Joint& b) { return a.line < b.line; });
    for (std::size_t n = 0; n < joints.size() && n < NAMED_LINES; ++n)
        AddNote(joints[n].line, joints[n].text);
    if (joints.size() > NAMED_LINES) {
        const std::size_t more = joints.size() - NAMED_LINES;
        AddNote(joints[NAMED_LINES].line, std::to_string(more) +
                                              (more == 1 ? " more wire end, on this line,"
                                                         : " more wire ends, the first on this line,") +
                                              " lie" + (more == 1 ? "s" : "") +
                                              " on a segment boundary in the middle of another wire without "
                                              "a joint there: split those wires there "
                                              "likewise.");
    }
}

void NecImporter::PassRaisedWires() {
    if (!GroundPlane()) return;
    // Wires joined end to end form one structure; a structure with an end on
    // the ground stands on it, any other is raised above it.
    std::vector<const Wire*> wires;
    for (const Wire* w = wirelist_->location; w != nullptr; w = w->Next) wires.push_back(w);
    std::unordered_map<const Wire*, std::size_t> index;
    for (std::size_t i = 0; i < wires.size(); ++i) index.emplace(wires[i], i);
    std::vector<std::size_t> parent(wires.size());
    for (std::size_t i = 0; i < parent.size(); ++i) parent[i] = i;
    const auto root = [&parent](std::size_t i) {
        while (parent[i] != i) i = parent[i] = parent[parent[i]];
        return i;
    };
    if (connectlist_ != nullptr)
        for (const Connection* c = connectlist_->location; c != nullptr; c = c->Next) {
            const auto a = index.find(c->wire1), b = index.find(c->wire2);
            if (a != index.end() && b != index.end()) parent[root(a->second)] = root(b->second);
        }
    std::vector<bool> standing(wires.size(), false);
    for (std::size_t i = 0; i < wires.size(); ++i)
        if (WireEndOnGround(*wires[i])) standing[root(i)] = true;
    std::size_t lowestRoot = 0;
    for (std::size_t i = 0; i < wires.size(); ++i) {
        if (standing[root(i)]) continue;
        const double lowest = Reach(*wires[i]).lowest;
        if (raisedWire_.empty() || lowest < raisedHeight_) {
            raisedWire_ = WireLineName(wires[i]);
            raisedHeight_ = lowest;
            lowestRoot = root(i);
        }
    }
    raisedVertical_ = false;
    if (raisedWire_.empty()) return;
    for (std::size_t i = 0; i < wires.size(); ++i)
        if (root(i) == lowestRoot && RisesMoreThanItRuns(*wires[i])) raisedVertical_ = true;
}

void NecImporter::PassLongestSegment() {
    std::unordered_map<std::string, std::size_t> named;
    for (const Wire* w = wirelist_->location; w != nullptr; w = w->Next) {
        if (w->Segments == 0) continue;
        const double segment = w->WireLength(w->Smin, w->Smax) / w->Segments;
        const std::string name = WireLineName(w);
        if (longestSegmentWire_.empty() || segment > longestSegment_) {
            longestSegmentWire_ = name;
            longestSegment_ = segment;
        }
        const auto [at, added] = named.try_emplace(name, wireSegments_.size());
        if (added)
            wireSegments_.emplace_back(name, segment);
        else
            wireSegments_[at->second].second = std::max(wireSegments_[at->second].second, segment);
    }
}

std::vector<std::pair<const Load*, long long>> NecImporter::LoadLines() const {
    // Only the loads of the model as read: a load replaced by a later card
    // on its segment, or on a wire left out, is gone.
    std::vector<std::pair<const Load*, long long>> lines;
    for (const Wire* w = wirelist_->location; w != nullptr; w = w->Next)
        for (const Load* l = w->Load1; l != nullptr; l = l->Next) {
            const auto found = loadLines_.find(l);
            if (found != loadLines_.end()) lines.emplace_back(l, found->second);
        }
    return lines;
}

}  // namespace nec
