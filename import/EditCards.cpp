// The move, rotate, copy and scale cards: they act on the wires built above
// them and on the end points of the line table.
#include <cctype>
#include <cmath>

#include "EMMath64/Geometry.h"
#include "import/NecImporter.h"
#include "model/Transforms.h"
#include "model/WireList.h"
#include "records/Configuration.h"

namespace nec {

namespace {

// Axis directions as polar angle and azimuth.
struct Axis {
    double theta;
    double phi;
};
constexpr Axis X_AXIS{PI / 2.0, 0.0};
constexpr Axis Y_AXIS{PI / 2.0, PI / 2.0};
constexpr Axis Z_AXIS{0.0, 0.0};

// A turn by an angle (radians) about an axis through the origin, with its
// sines and cosines worked out once for the many points of a model: the same
// operations as RotatePoint about the centre (0, 0, 0), so the same result.
class Turn {
public:
    Turn(const Axis& axis, double angle)
        : Ux_(std::sin(axis.theta) * std::cos(axis.phi)),
          Uy_(std::sin(axis.theta) * std::sin(axis.phi)),
          Uz_(std::cos(axis.theta)),
          ca_(std::cos(angle)),
          sa_(std::sin(angle)) {}

    Point3Dd operator()(const Point3Dd& P) const {
        const double Cx = 0.0, Cy = 0.0, Cz = 0.0;
        const double aux = (P.x - Cx) * Ux_ + (P.y - Cy) * Uy_ + (P.z - Cz) * Uz_;
        const double Vx = Cx + aux * Ux_, Vy = Cy + aux * Uy_, Vz = Cz + aux * Uz_;
        return {ca_ * (P.x - Vx) + sa_ * (Uy_ * (P.z - Vz) - Uz_ * (P.y - Vy)) + Vx,
                ca_ * (P.y - Vy) + sa_ * (Uz_ * (P.x - Vx) - Ux_ * (P.z - Vz)) + Vy,
                ca_ * (P.z - Vz) + sa_ * (Ux_ * (P.y - Vy) - Uy_ * (P.x - Vx)) + Vz};
    }

private:
    double Ux_, Uy_, Uz_, ca_, sa_;
};

}  // namespace

void NecImporter::RebuildJunctions(const char* card) {
    // The wires have moved: the box of the model is found again when needed.
    modelExtentKnown_ = false;
    connectlist_->Clear();
    if (!connectlist_->AddAllConnect(wirelist_))
        AddError(card[1] == 'M' ? "Line %d: too many wire junctions in GM (at most 65535)"
                                : "Line %d: too many wire junctions in GS (at most 65535)");
}

void NecImporter::CardMove(FieldReader& r) {
    double copy = 0.0, ax = 0.0, ay = 0.0, az = 0.0, dx = 0.0, dy = 0.0, dz = 0.0;
    // Fields 1 (a tag increment) and 9 (a starting tag) are not built; they
    // are looked at only to say so.
    const Field increment = r.Next();
    ReadLocale(r.Next(), copy);
    ReadToDouble(r.Next(), ax);
    ReadToDouble(r.Next(), ay);
    ReadToDouble(r.Next(), az);
    ReadToDouble(r.Next(), dx);
    ReadToDouble(r.Next(), dy);
    ReadToDouble(r.Next(), dz);
    const Field startTag = r.Next();
    if (!FlagOk_) {
        Incomplete("GM");
        return;
    }
    if (wirelist_->location == nullptr) return;
    const bool anyTurn = ax != 0.0 || ay != 0.0 || az != 0.0;
    NoteMoveNotBuilt(increment, copy, anyTurn, startTag);
    const bool anyShift = dx != 0.0 || dy != 0.0 || dz != 0.0;
    const double rx = ax * DEG_TO_RAD, ry = ay * DEG_TO_RAD, rz = az * DEG_TO_RAD;

    // The whole motion of a point: turn about x, then y, then z, then shift.
    const Turn turnX(X_AXIS, rx), turnY(Y_AXIS, ry), turnZ(Z_AXIS, rz);
    auto motion = [&](const Point3Dd& from) {
        Point3Dd P = from;
        if (copy == 0.0) {
            if (ax != 0.0) P = turnX(P);
            if (ay != 0.0) P = turnY(P);
            if (az != 0.0) P = turnZ(P);
        }
        return anyShift ? P + Point3Dd{dx, dy, dz} : P;
    };
    // Copies join the wires they copy, which stay where they are.
    if (!ModelStaysFinite("GM", motion, 1.0, copy != 0.0)) return;

    if (copy == 0.0) {
        // Turn about x, then y, then z, then shift: p -> Rz Ry Rx p + t.
        for (Wire* w = wirelist_->location; w != nullptr; w = w->Next) {
            WireList::SelectedWire = w;
            if (ax != 0.0) RotateSelectedWire(rx, X_AXIS.theta, X_AXIS.phi, 0.0, 0.0, 0.0);
            if (ay != 0.0) RotateSelectedWire(ry, Y_AXIS.theta, Y_AXIS.phi, 0.0, 0.0, 0.0);
            if (az != 0.0) RotateSelectedWire(rz, Z_AXIS.theta, Z_AXIS.phi, 0.0, 0.0, 0.0);
            if (anyShift) MoveSelectedWire(dx, dy, dz);
        }
        // The line ends follow the wires they sit on.
        for (LineEntry& e : tl_) {
            e.TLP1 = motion(e.TLP1);
            e.TLP2 = motion(e.TLP2);
        }
    } else {
        // One shifted copy of every wire listed now; copies made here are
        // not copied again.
        std::size_t n = 0;
        for (const Wire* w = wirelist_->location; w != nullptr; w = w->Next) ++n;
        if (!ModelHasRoom("GM", static_cast<double>(wirelist_->AllSeg), n)) {
            WireList::SelectedWire = nullptr;
            return;
        }
        Wire* w = wirelist_->location;
        // Each copy joins the end of the list.
        Wire* last = w;
        while (last != nullptr && last->Next != nullptr) last = last->Next;
        for (std::size_t i = 0; i < n && w != nullptr; ++i) {
            Wire* next = w->Next;
            WireList::SelectedWire = w;
            if (!CopySelectedWire(wirelist_, dx, dy, dz, 0.0, 0.0, 0.0)) {
                AddError("Line %d: too many wire junctions in GM (at most 65535)");
                break;
            }
            ++wireCount_;
            last = last->Next;
            if (last != nullptr) wireOrigins_.try_emplace(last, WireOrigin{iLine_, "GM", 0.0, WireOfLine(w)});
            w = next;
        }
        NoteWireOrigins("GM", 0.0);
    }
    if (anyTurn || anyShift) RebuildJunctions("GM");
    WireList::SelectedWire = nullptr;
}

void NecImporter::NoteMoveNotBuilt(const Field& increment, double copy, bool turn, const Field& startTag) {
    const bool copies = copy != 0.0;
    if (copies && copy != 1.0)
        AddNote(iLine_, "GM card asks for " + ValueText(copy) +
                            " copies of the wires above it: one copy of each is built");
    if (copies && turn) AddNote(iLine_, "GM card turns its copies: they are shifted only, not turned");
    // Copies carry no tag, whatever the increment, 0 included (which would
    // give them the tags of the wires they copy); moved wires keep their tags,
    // which only a non-zero increment would change.
    double step = 0.0;
    if (DeckNumber(increment.text, step) && (copies || step != 0.0))
        AddNote(iLine_, std::string("GM card adds ") + ValueText(step) + " to the tags of the wires it " +
                            (copies ? "copies: the copies carry no tag" : "moves: they keep their tags"));
    // Only wires of this tag and above are to be moved or copied: the card
    // acts on every wire, which differs when some wire lies below the tag.
    // Copies carry no tag, so they always lie below it.
    double first = 0.0;
    if (!DeckNumber(startTag.text, first) || !(first > 0.0)) return;
    bool below = false;
    for (const Wire* w = wirelist_->location; w != nullptr && !below; w = w->Next) {
        const auto origin = wireOrigins_.find(w);
        below = origin == wireOrigins_.end() || origin->second.tag < first;
    }
    if (below)
        AddNote(iLine_, std::string("GM card starts at tag ") + ValueText(first) + ": it " +
                            (copies ? "copies" : "moves") + " every wire above it, those of lower tags too");
}

void NecImporter::NoteScaleNotBuilt(const Field& first, const Field& last) {
    double from = 0.0, to = 0.0;
    const bool fromGiven = DeckNumber(first.text, from) && from != 0.0;
    const bool toGiven = DeckNumber(last.text, to) && to != 0.0;
    if (!fromGiven && !toGiven) return;
    AddNote(iLine_, "GS card asks to scale the wires of tags " + (fromGiven ? ValueText(from) : first.text) +
                        " to " + (toGiven ? ValueText(to) : last.text) +
                        ": every wire above it is scaled, of every tag");
}

void NecImporter::CardScale(FieldReader& r) {
    double factor = 0.0;
    // Fields 1 and 2 (a range of tags to scale) are not built; they are
    // looked at only to say so.
    const Field first = r.Next();
    const Field last = r.Next();
    const Field scale = r.Next();
    ReadToDouble(scale, factor);
    if (!FlagOk_) {
        Incomplete("GS");
        return;
    }
    if (!(factor > 0.0)) {
        // A factor of 0 would shrink the model to a point, and a negative one
        // mirror it through the origin: no scaling of the model. A decimal
        // comma ("0,0254") reads as a 0 and a further field.
        const Field next = r.Next();
        const bool decimalComma =
            !next.missing && !next.text.empty() &&
            deck_.Line(static_cast<std::size_t>(iLine_)).find(scale.text + "," + next.text) !=
                std::string_view::npos;
        AddError(("Line %d: scale factor " + scale.text + " must be greater than zero in GS" +
                  (decimalComma ? " (decimals are written with '.', not ',')" : ""))
                     .c_str());
        return;
    }
    NoteScaleNotBuilt(first, last);
    if (wirelist_->location == nullptr) return;
    if (!ModelStaysFinite(
            "GS", [&](const Point3Dd& p) { return p * factor; }, factor))
        return;
    for (Wire* w = wirelist_->location; w != nullptr; w = w->Next) {
        WireList::SelectedWire = w;
        ScaleSelectedWire(0, factor, true, true, 1.0, 1.0, 1.0);
    }
    RebuildJunctions("GS");
    WireList::SelectedWire = nullptr;
    for (LineEntry& e : tl_) {
        e.TLP1 = e.TLP1 * factor;
        e.TLP2 = e.TLP2 * factor;
    }
}

}  // namespace nec
