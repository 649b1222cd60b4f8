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
#include "EMMath64/PiConstants.h"
#include "import/ImportWiresNEC.h"
#include "import/NecImporter.h"
#include "model/CoincidentWires.h"
#include "model/LoadImpedance.h"
#include "model/SpatialIndex.h"
#include "model/Wire.h"
#include "model/WireList.h"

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
    std::stable_sort(named.begin(), named.end(),
                     [](const Named& a, const Named& b) { return a.first->replaced < b.first->replaced; });
    const std::string rule =
        ": a segment takes one load, that of the later card (to load it with both in series, write one "
        "card of the sum of their impedances)";
    for (std::size_t n = 0; n < named.size() && n < NAMED_LINES; ++n) {
        const ReplacedLoad& r = *named[n].first;
        const std::string where = named[n].wires == 1 ? r.wire
                                                      : "each of the " + std::to_string(named[n].wires) +
                                                            " wires of tag " + ValueText(r.tag);
        if (r.byLineEnd)
            AddNote(r.replaced,
                    "LD card's load on segment " + std::to_string(r.segment) + " of " + where +
                        " replaced by the end of the line of the TL card on line " + std::to_string(r.by) +
                        ": a line end takes the place of the load on its segment, and the load is "
                        "left out (put the load or the line end on a segment of its own)");
        else
            AddNote(r.replaced, "LD card's load on segment " + std::to_string(r.segment) + " of " + where +
                                    " replaced by the LD card on line " + std::to_string(r.by) + rule);
    }
    if (named.size() > NAMED_LINES) {
        const std::size_t more = named.size() - NAMED_LINES;
        AddNote(named[NAMED_LINES].first->replaced,
                std::to_string(more) +
                    (more == 1 ? " more LD card, on this line, has its load"
                               : " more LD cards, the first on this line, have their loads") +
                    " replaced by a later LD card or a line end on the same segment: a segment takes one "
                    "load, that of the later card, and a line end takes the place of any load");
    }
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
    if (!refusal_.empty()) return;
    const OverlapSearch search = FindOverlappingWires(*wirelist_);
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

// The boundaries of different wires that lie on one point, by the rule of
// the junctions (within 0.05 of the sum of the two radii), each group in the
// order of its first boundary: the wires cross or touch there at a boundary
// of each. Pairs of wires that `apart` leaves out are not put together.
template <class Apart>
std::vector<std::vector<std::size_t>> CrossingGroups(const std::vector<const Wire*>& wires,
                                                     const std::vector<Boundary>& boundaries,
                                                     const CellGrid& cells, Apart apart) {
    UnionFind same(boundaries.size());
    std::vector<bool> crossed(boundaries.size(), false);
    // The boundaries go wire by wire: after each, the first of the next wire,
    // so that a wire whose boundaries crowd one place (an arc wound tighter
    // than its radius) is not compared with itself.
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
            if (c <= b || y.wire == x.wire) continue;
            const Wire& v = *wires[x.wire];
            const Wire& w = *wires[y.wire];
            if (!Peq(x.at, std::fabs(v.radius), y.at, std::fabs(w.radius)) || apart(v, w)) continue;
            same.Join(b, c);
            crossed[b] = crossed[c] = true;
        }
    }
    std::vector<std::vector<std::size_t>> groups;
    std::unordered_map<std::size_t, std::size_t> groupOf;
    for (std::size_t b = 0; b < boundaries.size(); ++b) {
        if (!crossed[b]) continue;
        const auto [at, added] = groupOf.try_emplace(same.Find(b), groups.size());
        if (added) groups.emplace_back();
        groups[at->second].push_back(b);
    }
    return groups;
}

}  // namespace

void NecImporter::PassMiddleJoints() {
    // Wires are joined at their ends only: a wire end that lies on a segment
    // boundary in the middle of another wire stays unjoined there, and the
    // currents of a model that meant a joint there come out wrong. Each such
    // end is named with both card lines and the boundary, by the rule of the
    // junctions (within 0.05 of the sum of the two radii). The boundaries are
    // those of the deck's segments: k/n of the way along a wire of n
    // segments. An end on a wire that it lies along is part of an overlap,
    // named as such, not a joint. A grid whose cells are as wide as the
    // largest such distance holds the boundaries, so that each end is
    // compared only with the boundaries next to it.
    if (!refusal_.empty()) return;
    std::vector<const Wire*> wires;
    double largest = 0.0;
    for (const Wire* w = wirelist_->location; w != nullptr; w = w->Next) {
        wires.push_back(w);
        largest = std::max(largest, std::fabs(w->radius));
    }
    CellGrid cells(2.0 * JOINT_MARGIN_RADII * largest);
    if (wires.size() < 2 || !cells.Usable()) return;
    std::vector<Boundary> boundaries;
    for (std::size_t i = 0; i < wires.size(); ++i) {
        const Wire& w = *wires[i];
        const int n = w.Segments;
        for (int k = 1; k < n; ++k) {
            const Point3Dd p = CurvePoint(w, w.Smin + (w.Smax - w.Smin) * k / n);
            cells.Add(p, boundaries.size());
            boundaries.push_back({i, k, p});
        }
    }
    if (boundaries.empty()) return;
    struct Joint {
        long long line;
        std::string text;
    };
    std::vector<Joint> joints;
    // The boundaries on which a named end lies.
    std::vector<bool> holdsEnd(boundaries.size(), false);
    for (std::size_t i = 0; i < wires.size(); ++i) {
        const Wire& w = *wires[i];
        for (int e = 0; e < (IsClosed(w) ? 1 : 2); ++e) {
            const Point3Dd& end = e == 0 ? w.p1 : w.p2;
            std::vector<std::size_t> named;  // wires this end was named on
            for (const std::size_t b : cells.Near(end)) {
                const Boundary& at = boundaries[b];
                if (at.wire == i || std::find(named.begin(), named.end(), at.wire) != named.end()) continue;
                const Wire& v = *wires[at.wire];
                const double rw = std::fabs(w.radius), rv = std::fabs(v.radius);
                // An end that meets an end of the other wire is joined there.
                if (!Peq(end, rw, at.at, rv) || Peq(end, rw, v.p1, rv) || Peq(end, rw, v.p2, rv)) continue;
                if (overlapping_.count({&w, &v}) != 0) continue;
                holdsEnd[b] = true;
                named.push_back(at.wire);
                const auto origin = wireOrigins_.find(&v);
                const bool card = origin != wireOrigins_.end() && origin->second.tag > 0.0;
                const std::string split =
                    card ? std::string("split that wire there into two ") + origin->second.card + " cards"
                         : std::string("split there the wire it copies");
                joints.push_back(
                    {WireLine(&w), "an end of " + WireName(&w) + " lies at " + PointText(end) +
                                       ", on the boundary between segments " + std::to_string(at.k) +
                                       " and " + std::to_string(at.k + 1) + " of the " +
                                       std::to_string(v.Segments) + " segments of " + WireName(&v) +
                                       " of line " + std::to_string(WireLine(&v)) + " (within " +
                                       ValueText(JOINT_MARGIN_RADII) +
                                       " of the sum of the two radii), where it is not joined: "
                                       "this engine joins "
                                       "wires at their ends only; " +
                                       split + "."});
            }
        }
    }
    // The first NAMED_LINES in line order, one note each; the rest counted
    // on the line of the first of them, worded by `rest`.
    const auto nameInOrder = [this](std::vector<Joint>& found, auto rest) {
        std::stable_sort(found.begin(), found.end(),
                         [](const Joint& a, const Joint& b) { return a.line < b.line; });
        for (std::size_t n = 0; n < found.size() && n < NAMED_LINES; ++n)
            AddNote(found[n].line, found[n].text);
        if (found.size() > NAMED_LINES) AddNote(found[NAMED_LINES].line, rest(found.size() - NAMED_LINES));
    };
    nameInOrder(joints, [](std::size_t more) {
        return std::to_string(more) +
               (more == 1 ? " more wire end, on this line," : " more wire ends, the first on this line,") +
               " lie" + (more == 1 ? "s" : "") +
               " on a segment boundary in the middle of another wire without a joint there: split those "
               "wires "
               "there likewise.";
    });

    // Wires that cross or touch at a segment boundary of each are not joined
    // there either, where a model written for an engine that joins every
    // two segment ends that meet has its joint. A point that an end lies on
    // is named above already. Wires that overlap are named as such.
    const auto groups = CrossingGroups(wires, boundaries, cells, [this](const Wire& v, const Wire& w) {
        return overlapping_.count({&v, &w}) != 0;
    });
    std::vector<Joint> crossings;
    for (const std::vector<std::size_t>& group : groups) {
        if (std::any_of(group.begin(), group.end(), [&](std::size_t b) { return holdsEnd[b]; })) continue;
        // One boundary of each wire, the wires in line order.
        std::vector<std::size_t> each;
        for (const std::size_t b : group)
            if (std::none_of(each.begin(), each.end(),
                             [&](std::size_t c) { return boundaries[c].wire == boundaries[b].wire; }))
                each.push_back(b);
        std::stable_sort(each.begin(), each.end(), [&](std::size_t x, std::size_t y) {
            return WireLine(wires[boundaries[x].wire]) < WireLine(wires[boundaries[y].wire]);
        });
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
        text += " cross at " + PointText(boundaries[each.front()].at) + ", a segment boundary of each" +
                (each.size() == 2 ? " (within 0.05 of the sum of the two radii)"
                                  : " (each within 0.05 of the sum of two radii of another)") +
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
    const auto root = [&structures](std::size_t i) { return structures.Find(i); };
    std::vector<bool> standing(wires.size(), false);
    for (std::size_t i = 0; i < wires.size(); ++i)
        if (WireEndOnGround(*wires[i])) standing[root(i)] = true;
    std::size_t lowestRoot = 0;
    for (std::size_t i = 0; i < wires.size(); ++i) {
        const double lowest = Reach(*wires[i]).lowest;
        if (standing[root(i)]) {
            // A run of a structure standing on the ground (a Beverage, the
            // top of an inverted L) with no end on it: low, its currents see
            // the ground as a raised wire's do.
            if (WireEndOnGround(*wires[i]) || RisesMoreThanItRuns(*wires[i])) continue;
            if (groundedRunWire_.empty() || lowest < groundedRunHeight_) {
                groundedRunWire_ = WireLineName(wires[i]);
                groundedRunHeight_ = lowest;
            }
            continue;
        }
        if (raisedWire_.empty() || lowest < raisedHeight_) {
            raisedWire_ = WireLineName(wires[i]);
            raisedHeight_ = lowest;
            lowestRoot = root(i);
        }
    }
    raisedVertical_ = false;
    raisedMixed_ = false;
    raisedStandingLoop_ = false;
    if (raisedWire_.empty()) return;
    // The structure is judged by the currents it carries near the ground,
    // and those by the wire it is fed in. A dipole, an inverted V or a loop
    // of up to a wavelength carries its largest current at its feed and, on
    // a loop, half a wavelength on, parallel to the feed's: a delta loop or
    // a quad fed in its low wire carries a horizontal current along the
    // ground, the currents of its rising sides cancelling each other.
    //
    // The feeds of the lowest raised structure; without one (a parasitic
    // element) those of every raised structure, whose currents the fed one
    // sets.
    std::vector<double> feeds;
    const auto collect = [&](bool anyRaised) {
        for (std::size_t i = 0; i < wires.size(); ++i) {
            if (standing[root(i)] || (!anyRaised && root(i) != lowestRoot)) continue;
            for (const Source* s = wires[i]->Source1; s != nullptr; s = s->Next)
                feeds.push_back(RiseDegrees(*wires[i], wires[i]->Smin + (s->Pos + 1.0) * wires[i]->Ds));
        }
    };
    collect(false);
    if (feeds.empty()) collect(true);
    if (feeds.empty()) {
        // No feed to judge by (an incident wave): any wire that rises.
        for (std::size_t i = 0; i < wires.size(); ++i)
            if (root(i) == lowestRoot && RisesMoreThanItRuns(*wires[i])) raisedVertical_ = true;
        return;
    }
    const bool horizontal = std::all_of(feeds.begin(), feeds.end(),
                                        [](double rise) { return rise < kHorizontalFeedBelowDegrees; });
    // Fed in a wire that rises, the structure is vertical only when no
    // other of its wires carries current near the ground the other way. A
    // loop (a quad or a delta loop fed in a side) carries it in its low
    // wire too, with nothing to cancel it; radials that slope (a vertical
    // on drooping radials) carry it down and out. Flat radials come in
    // pairs whose currents cancel.
    UnionFind cycle(2 * wires.size());
    bool loop = false, sloping = false, rising = false;
    for (std::size_t i = 0; i < wires.size(); ++i) {
        if (root(i) != lowestRoot) continue;
        const std::size_t a = joints.Find(2 * i), b = joints.Find(2 * i + 1);
        loop = loop || cycle.Same(a, b);
        cycle.Join(a, b);
        const double rise = ChordRiseDegrees(*wires[i]);
        sloping = sloping || (rise >= kHorizontalFeedBelowDegrees && rise < kVerticalFeedFromDegrees);
        rising = rising || rise >= kHorizontalFeedBelowDegrees;
    }
    raisedVertical_ = !loop && !sloping && std::all_of(feeds.begin(), feeds.end(), [](double rise) {
        return rise >= kVerticalFeedFromDegrees;
    });
    raisedMixed_ = !horizontal && !raisedVertical_;
    // A loop that stands up from its low wire and is fed there (a delta
    // loop, a quad) is horizontal, yet only that wire runs near the ground,
    // with the feed's current on it, and the rest rises away: the advice
    // judges it by its own measurement.
    raisedStandingLoop_ = horizontal && loop && rising;
}

void NecImporter::PassWireSegments() {
    std::unordered_map<std::string, std::size_t> named;
    for (const Wire* w = wirelist_->location; w != nullptr; w = w->Next) {
        if (w->Segments == 0) continue;
        const double segment = w->WireLength(w->Smin, w->Smax) / w->Segments;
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
