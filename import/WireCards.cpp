// The straight-wire card and the tail that every wire card shares: segment
// count, resistivity, coating, and the sources, loads and line ends of the
// new wire's tag.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

#include "EMMath64/Geometry.h"
#include "import/NecImporter.h"
#include "model/Wire.h"
#include "model/WireList.h"
#include "records/Configuration.h"

namespace nec {

namespace {

// A WORD holds every count of the model.
constexpr double MAX_COUNT = 65535.0;
// Every wire may put both of its ends on the ground, and the ground
// junctions are counted in a WORD too: at most half of it in wires.
constexpr double MAX_WIRES = 32767.0;

// Node index of segment number k on a wire of segNum unknowns, or -1 when k
// lies outside the wire (valid: 0 < k <= segNum).
int SegmentPosition(double k, WORD segNum) {
    if (!(k > 0.0 && k <= static_cast<double>(segNum))) return -1;
    return static_cast<int>(k - 1.0);
}

bool Finite(const Point3Dd& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// Whether the square of a piece's length is a normal, finite double.
bool PieceSquareUsable(double square) { return square >= DBL_MIN && square <= DBL_MAX; }

// Whether some piece of the wire is so long that the square of its length
// overflows.
bool PiecesTooLong(const Wire* w) {
    Point3Dd prev{}, p{}, d{};
    for (int k = 0; k <= w->Segments + 1; ++k) {
        w->CurveXYZ(w->Smin + k * w->Ds, p.x, p.y, p.z, d.x, d.y, d.z);
        if (k > 0 && !(Dot(p - prev, p - prev) <= DBL_MAX)) return true;
        prev = p;
    }
    return false;
}

// The self term of a piece is the static kernel of a tube in closed form,
// whose argument, the piece's length in radii, it raises to the fourth
// power: a double holds that only up to a length of DBL_MAX^(1/4), about
// 1.16e77 radii.
double MaxPieceRadii() { return std::sqrt(std::sqrt(DBL_MAX)); }

// The longest piece of the wire, |dr/ds| Ds at its sample points, as the
// kernel measures it.
double LongestPiece(const Wire* w) {
    Point3Dd p{}, d{};
    double longest = 0.0;
    for (int k = 0; k <= 2 * (w->Segments + 1); ++k) {
        w->CurveXYZ(w->Smin + 0.5 * k * w->Ds, p.x, p.y, p.z, d.x, d.y, d.z);
        longest = std::max(longest, std::sqrt(Dot(d, d)) * w->Ds);
    }
    return longest;
}

// A card's message with the card name put in place of "%s".
std::string CardMessage(const char* pattern, const char* card) {
    std::string text(pattern);
    const std::size_t at = text.find("%s");
    if (at != std::string::npos) text.replace(at, 2, card);
    return text;
}

}  // namespace

bool FiniteNodes(const Wire* w) {
    if (!std::isfinite(w->Ds) || !Finite(w->p1) || !Finite(w->p2)) return false;
    Point3Dd p{}, d{};
    for (int k = 0; k <= w->Segments + 1; ++k) {
        w->CurveXYZ(w->Smin + k * w->Ds, p.x, p.y, p.z, d.x, d.y, d.z);
        if (!Finite(p)) return false;
    }
    return true;
}

bool DistinctNodes(const Wire* w) {
    Point3Dd prev{}, p{}, d{};
    for (int k = 0; k <= w->Segments + 1; ++k) {
        w->CurveXYZ(w->Smin + k * w->Ds, p.x, p.y, p.z, d.x, d.y, d.z);
        // The kernels and the joining test square the distance, which must
        // neither underflow nor overflow.
        if (k > 0 && !PieceSquareUsable(Dot(p - prev, p - prev))) return false;
        prev = p;
    }
    return true;
}

void NecImporter::CardStraightWire(FieldReader& r) {
    double tag = 0.0;
    double segs = 0.0;
    double X1 = 0.0, Y1 = 0.0, Z1 = 0.0, X2 = 0.0, Y2 = 0.0, Z2 = 0.0, radius = 0.0;
    ReadLocale(r.Next(), tag);
    ReadLocale(r.Next(), segs);
    ReadToDouble(r.Next(), X1);
    ReadToDouble(r.Next(), Y1);
    ReadToDouble(r.Next(), Z1);
    ReadToDouble(r.Next(), X2);
    ReadToDouble(r.Next(), Y2);
    ReadToDouble(r.Next(), Z2);
    ReadToDouble(r.Next(), radius);
    if (!FlagOk_) {
        Incomplete("GW");
        return;
    }
    if (!(tag > 0.0)) {
        AddError("Line %d: wire tag must be greater than zero in GW");
        return;
    }
    if (X1 == X2 && Y1 == Y2 && Z1 == Z2) {
        AddError("Line %d: equal wire ends in GW");
        return;
    }
    if (!(radius > 0.0)) {
        AddError("Line %d: invalid wire radius in GW");
        return;
    }
    const double L = std::sqrt((X2 - X1) * (X2 - X1) + (Y2 - Y1) * (Y2 - Y1) + (Z2 - Z1) * (Z2 - Z1));
    // Ten unknowns per wavelength at the highest wave number.
    const double autoCount = ((L * 5.0) * autoBeta_) / PI;
    BuildWire(
        "GW", tag, segs, autoCount, radius, [] { return static_cast<Wire*>(new Linear()); },
        [&](Wire* w) {
            static_cast<Linear*>(w)->Put_0(X1, Y1, Z1, X2, Y2, Z2, true);
            return true;
        },
        "Line %d: equal wire ends in GW");
}

void NecImporter::BuildWire(const char* card, double tag, double countGiven, double autoCount, double radius,
                            const std::function<Wire*()>& create, const std::function<bool(Wire*)>& shape,
                            const char* shapeError) {
    // The count is checked as a double, before it becomes a 16-bit integer.
    const double count = countGiven > 0.0 ? std::trunc(countGiven) : std::ceil(autoCount);
    if (!(count <= MAX_COUNT)) {
        AddError(CardMessage("Line %d: too many segments in %s (at most 65535)", card).c_str());
        return;
    }
    if (count < 1.0) {
        // No unknown: the wire could carry nothing and has no piece length.
        AddError(CardMessage("Line %d: number of segments must be at least one in %s", card).c_str());
        return;
    }
    const WORD SegNum = static_cast<WORD>(count);
    if (!ModelHasRoom(card, count, 1)) return;

    const double Res = WireResistivity(tag);
    double Eps = 1.0;
    double Ths = 0.0;
    const CoatingMisfit misfit = WireCoating(tag, radius, Eps, Ths);

    Wire* w = create();
    w->Put(SegNum, CIRCULAR, radius, 0.0, Res, Eps, 1.0, Ths);
    if (!shape(w)) {
        w->Delete();
        AddError(shapeError);
        return;
    }
    if (!FiniteNodes(w)) {
        // Coordinates near the limit of a double can overflow in the curve.
        w->Delete();
        AddError(CardMessage("Line %d: coordinates out of range in %s", card).c_str());
        return;
    }
    if (!DistinctNodes(w)) {
        // Pieces of no length, or of a length below the normal doubles, carry
        // no current that the kernels could integrate; pieces so long that
        // the square of their length overflows, no kernel either.
        const bool tooLong = PiecesTooLong(w);
        w->Delete();
        AddError(CardMessage(tooLong ? "Line %d: coordinates out of range in %s"
                                     : "Line %d: segments too short in %s",
                             card)
                     .c_str());
        return;
    }
    if (!ModelExtentUsable(w)) {
        // The kernels square the distance between any two pieces of the model.
        w->Delete();
        AddError(CardMessage("Line %d: coordinates out of range in %s", card).c_str());
        return;
    }
    w->AutoScale();
    // The run sees the wire's outer radius, that of its coating where it has one.
    const double piece = LongestPiece(w);
    if (!(piece <= MaxPieceRadii() * (w->radius + Ths))) {
        // The kernel's pieces are shorter than the segments the deck asked for.
        const double least = piece / MaxPieceRadii();
        const double segment = w->WireLength(w->Smin, w->Smax) / w->Segments;
        w->Delete();
        AddError(
            CardMessage(("Line %d: wire radius " + ValueText(radius) +
                         " out of range in %s: its segments of " + ValueText(RoundSignificant(segment, 3)) +
                         " m are more than " + ValueText(RoundSignificant(MaxPieceRadii(), 3)) +
                         " radii long, beyond what the thin-wire kernel can form (the radius must be at "
                         "least " +
                         ValueText(RoundSignificant(least * (1.0 + 5e-3), 3)) + " m)")
                            .c_str(),
                        card)
                .c_str());
        return;
    }
    if (!wirelist_->AddWire(w)) {
        w->Delete();
        AddError(CardMessage("Line %d: too many wire junctions in %s (at most 65535)", card).c_str());
        return;
    }
    ++wireCount_;
    FlagWireAdded_ = true;
    WORD& largest = tagSegments_[tag];
    if (SegNum > largest) largest = SegNum;
    wireOrigins_.try_emplace(w, WireOrigin{iLine_, card, tag, {}});
    if (misfit.line != 0)
        AddErrorAt(misfit.line, "Line %d: insulation radius " + ValueText(misfit.radius) +
                                    " is not above the radius " + ValueText(radius) +
                                    " of the wire of line " + std::to_string(iLine_) + " in IS");

    AttachSources(w, tag);
    AttachLoads(w, tag);
    AttachLineEnds(w, tag);
}

void Extent::Add(const Point3Dd& p) {
    lo_ = {std::min(lo_.x, p.x), std::min(lo_.y, p.y), std::min(lo_.z, p.z)};
    hi_ = {std::max(hi_.x, p.x), std::max(hi_.y, p.y), std::max(hi_.z, p.z)};
}

void Extent::AddNodes(const Wire* w) {
    Point3Dd p{}, d{};
    for (int k = 0; k <= w->Segments + 1; ++k) {
        w->CurveXYZ(w->Smin + k * w->Ds, p.x, p.y, p.z, d.x, d.y, d.z);
        Add(p);
    }
}

bool Extent::SquareUsable() const {
    if (lo_.x > hi_.x) return true;  // no point yet
    const Point3Dd d = hi_ - lo_;
    return Finite(d) && Dot(d, d) <= DBL_MAX;
}

bool NecImporter::ModelExtentUsable(const Wire* w) {
    if (!modelExtentKnown_) {
        modelExtent_ = Extent{};
        for (const Wire* v = wirelist_->location; v != nullptr; v = v->Next) modelExtent_.AddNodes(v);
        modelExtentKnown_ = true;
    }
    Extent box = modelExtent_;
    box.AddNodes(w);
    if (!box.SquareUsable()) return false;
    modelExtent_ = box;
    return true;
}

bool NecImporter::ModelHasRoom(const char* card, double count, std::size_t n) {
    if (wirelist_->AllSeg + count > MAX_COUNT) {
        AddError(CardMessage("Line %d: too many unknowns in %s (at most 65535 in the model)", card).c_str());
        return false;
    }
    if (static_cast<double>(wireCount_ + n) > MAX_WIRES) {
        AddError(CardMessage("Line %d: too many wires in %s (at most 32767)", card).c_str());
        return false;
    }
    return true;
}

bool NecImporter::ModelStaysFinite(const char* card, const std::function<Point3Dd(const Point3Dd&)>& map,
                                   double radiusFactor, bool keepOriginals) {
    bool ok = true;
    Extent box;
    for (const Wire* w = wirelist_->location; w != nullptr && ok; w = w->Next) {
        // A radius must neither overflow nor shrink to nothing.
        auto scaled = [&](double r) {
            return std::isfinite(r * radiusFactor) && (r == 0.0 || r * radiusFactor != 0.0);
        };
        ok = scaled(w->r1) && scaled(w->r2) && scaled(w->radius) &&
             std::isfinite(w->CoatingThickness * radiusFactor);
        Point3Dd p{}, d{}, q{}, prev{};
        for (int k = 0; ok && k <= w->Segments + 1; ++k) {
            w->CurveXYZ(w->Smin + k * w->Ds, p.x, p.y, p.z, d.x, d.y, d.z);
            q = map(p);
            ok = Finite(q);
            // A piece must keep a length whose square is a normal double.
            if (ok && k > 0 && !(Dot(q - prev, q - prev) >= DBL_MIN)) {
                AddError(CardMessage("Line %d: segments too short in %s", card).c_str());
                return false;
            }
            if (ok) box.Add(q);
            if (keepOriginals) box.Add(p);
            prev = q;
        }
    }
    // The kernels square the distance between any two pieces.
    ok = ok && box.SquareUsable();
    for (std::size_t i = 0; i < tl_.size() && ok; ++i)
        ok = Finite(map(tl_[i].TLP1)) && Finite(map(tl_[i].TLP2));
    if (!ok) AddError(CardMessage("Line %d: coordinates out of range in %s", card).c_str());
    return ok;
}

double NecImporter::WireResistivity(double tag) const {
    // The first conductivity entry of the wire's own tag decides, else the
    // first of tag 0 (every wire). An entry reported for its conductivity
    // builds nothing, so the next one of its tag stands in for it.
    for (const double t : {tag, 0.0}) {
        for (const LoadEntry& e : TakenLoads()) {
            if (!Applies(e) || e.LoadWireTag != t || e.LoadType != 5.0) continue;
            const double sigma = e.Rvector;
            const double rho = sigma > 0.0 ? 1.0 / sigma : 0.0;
            if (std::isfinite(rho) && rho > 0.0) {
                const double res = Rounded(rho);
                if (res != 0.0) return res;
            }
            break;
        }
    }
    return 0.0;
}

NecImporter::CoatingMisfit NecImporter::WireCoating(double tag, double radius, double& eps,
                                                    double& ths) const {
    eps = 1.0;
    ths = 0.0;
    CoatingMisfit misfit;
    // The first coating of the wire's own tag wins, else the first of every
    // wire (tag 0). A coating whose outer radius does not clear the wire
    // coats nothing: it is reported, and the wire looks no further than the
    // coating of every wire.
    for (const double t : {tag, 0.0}) {
        for (const InsulationEntry& e : TakenCoatings()) {
            if (!Applies(e) || e.InsuWireTag != t) continue;
            if (e.InsuRadius > radius) {
                eps = e.InsuEpsilon;
                ths = e.InsuRadius - radius;
                return misfit;
            }
            if (misfit.line == 0) misfit = {e.CardLine, e.InsuRadius};
            break;
        }
    }
    return misfit;
}

void NecImporter::AttachSources(Wire* w, double tag) {
    for (const SourceEntry& e : ex_) {
        if (!Applies(e) || e.SourceWireTag != tag) continue;
        if (NullSource(e.Uvector)) continue;
        // A segment this wire does not have is no place for the source: a
        // shorter wire of a shared tag stays unfed, and a segment on no wire
        // of the tag is reported once the whole model is built.
        const int pos = SegmentPosition(e.SegPosU, w->Segments);
        if (pos < 0) continue;
        auto* s = new Source{};
        if (e.SourceType == 6.0) {
            // A current source: a large internal resistance in parallel.
            s->tsource = CURRENT;
            s->R = 1000000.0;
        } else {
            s->tsource = VOLTAGE;
            s->R = 0.0;
        }
        s->Amplitude = std::hypot(e.Uvector.r, e.Uvector.i);
        s->Phase = std::atan2(e.Uvector.i, e.Uvector.r);
        s->tload = INDUCTIVE;
        s->Lx = 0.0;
        // A segment takes one source: a later card replaces the source of an
        // earlier one there, which is named once the model is built.
        if (const Source* earlier = w->GetSource(static_cast<WORD>(pos)); earlier != nullptr) {
            const auto line = sourceLines_.find(earlier);
            if (line != sourceLines_.end()) {
                replacedSources_.push_back(
                    {line->second, e.CardLine, static_cast<WORD>(pos + 1), tag, WireOfLine(w)});
                sourceLines_.erase(line);
            }
        }
        w->PutSource(s, static_cast<WORD>(pos));
        sourceLines_[s] = e.CardLine;
    }
}

namespace {

// The forms of LD card that hold a load: a series circuit of type 0
// (R + jwL + 1/(jwC)) or a fixed impedance of type 4 (R + jX at every
// frequency). A resistor alone is both; a parallel circuit of one element
// is that element alone, and one of more elements is neither.
struct LoadForms {
    bool series = false;
    bool fixed = false;
};

LoadForms FormsOf(const LoadEntry& e) {
    const double R = e.Rvector, L = e.Lvector, C = e.Cvector;
    if (e.LoadType == 0.0) return {true, L == 0.0 && C == 0.0};
    if (e.LoadType == 4.0) return {L == 0.0, true};  // L holds the reactance
    if (e.LoadType == 1.0 && (R != 0.0) + (L != 0.0) + (C != 0.0) <= 1) return {true, L == 0.0 && C == 0.0};
    return {};
}

}  // namespace

bool NecImporter::OneCardHoldsBoth(const LoadEntry& a, const LoadEntry& b) {
    // The sum of two series circuits is one series circuit, that of two
    // fixed impedances one fixed impedance; nothing else stays one card.
    const LoadForms fa = FormsOf(a), fb = FormsOf(b);
    return (fa.series && fb.series) || (fa.fixed && fb.fixed);
}

void NecImporter::AttachLoads(Wire* w, double tag) {
    for (const LoadEntry& e : TakenLoads()) {
        if (!Applies(e) || e.LoadWireTag != tag) continue;
        const int pos = SegmentPosition(e.SegPosL, w->Segments);
        if (pos < 0) continue;
        TLoad kind = INDUCTIVE;
        double Lx = 0.0;
        if (!LumpedLoad(e, kind, Lx)) continue;
        // A segment takes one load: a later card replaces the load of an
        // earlier one there, which is named once the model is built.
        if (const Load* earlier = w->GetLoad(static_cast<WORD>(pos)); earlier != nullptr) {
            const auto line = loadLines_.find(earlier);
            if (line != loadLines_.end()) {
                bool summable = true;
                for (const LoadEntry& x : TakenLoads())
                    if (x.CardLine == line->second) summable = OneCardHoldsBoth(x, e);
                replacedLoads_.push_back({line->second, e.CardLine, static_cast<WORD>(pos + 1), tag,
                                          WireOfLine(w), false, summable});
                loadLines_.erase(line);
            }
        }
        auto* load = new Load{};
        load->tload = kind;
        load->R = e.Rvector;
        load->Lx = Lx;
        w->PutLoad(load, static_cast<WORD>(pos));
        loadLines_[load] = e.CardLine;
    }
}

void NecImporter::AttachLineEnds(Wire* w, double tag) {
    double x = 0.0, y = 0.0, z = 0.0, dx = 0.0, dy = 0.0, dz = 0.0;
    // A line end goes on the first wire in deck order that has its tag and
    // segment; wires of the same tag built later leave it there.
    long long lineCard = 0;
    auto fix = [&](double endTag, double seg, bool& con, Point3Dd& P) {
        if (con || endTag != tag) return;
        const int pos = SegmentPosition(seg, w->Segments);
        if (pos < 0) return;
        // The line end takes the place of a load there, which is named once
        // the model is built.
        if (const Load* earlier = w->GetLoad(static_cast<WORD>(pos)); earlier != nullptr) {
            const auto line = loadLines_.find(earlier);
            if (line != loadLines_.end()) {
                replacedLoads_.push_back(
                    {line->second, lineCard, static_cast<WORD>(pos + 1), tag, WireOfLine(w), true});
                loadLines_.erase(line);
            }
        }
        auto* port = new Load{};
        port->tload = PORT;
        port->R = 0.0;
        port->Lx = 0.0;
        w->PutLoad(port, static_cast<WORD>(pos));
        con = true;
        // The end sits on the node of its segment number, as read.
        w->CurveXYZ(w->Smin + seg * w->Ds, x, y, z, dx, dy, dz);
        P = Point3Dd{x, y, z};
    };
    for (LineEntry& e : tl_) {
        // A line in error is not built, so its ends take no segment.
        if (e.CardLine == 0 || lineErrors_.count(e.CardLine) != 0) continue;
        lineCard = e.CardLine;
        fix(e.TLtag1, e.TLseg1, e.TLcon1, e.TLP1);
        fix(e.TLtag2, e.TLseg2, e.TLcon2, e.TLP2);
    }
}

}  // namespace nec
