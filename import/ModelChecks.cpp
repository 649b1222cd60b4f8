// Checks that need the whole model: the segment numbers of the EX, LD and TL
// cards against the wires of their tag, and the wires against the ground
// plane. Both run after the geometry pass, when every wire has its final
// place and count.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <unordered_map>
#include <vector>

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

// Whether an end of the wire lies on the plane z = 0 as a ground junction's
// does (a closed curve has no end).
bool WireEndOnGround(const Wire& w) {
    if (w.twire == CIRCLE || w.twire == ELLIPSE) return false;
    const double margin = GROUND_MARGIN_RADII * w.radius;
    return std::fabs(w.p1.z) < margin || std::fabs(w.p2.z) < margin;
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
        const bool valid = e.LoadType == 0.0 || e.LoadType == 4.0;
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

std::string NecImporter::WireName(const Wire* w) const {
    const auto origin = wireOrigins_.find(w);
    if (origin == wireOrigins_.end()) return "A wire";
    const WireOrigin& o = origin->second;
    return "Line " + std::to_string(o.line) + ": the wire " +
           (o.tag > 0.0 ? "of tag " + ValueText(o.tag) + " in " : std::string("copied by ")) + o.card;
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
        refusal_ = WireName(w) +
                   " is connected to the GN 0 ground, over which the currents of a wire connected to the "
                   "ground have no solution; use GN 2 for wires connected to the ground.";
        return;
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
    for (std::size_t i = 0; i < wires.size(); ++i) {
        if (standing[root(i)]) continue;
        const double lowest = Reach(*wires[i]).lowest;
        if (raisedWire_.empty() || lowest < raisedHeight_) {
            raisedWire_ = WireName(wires[i]);
            raisedHeight_ = lowest;
        }
    }
}

}  // namespace nec
