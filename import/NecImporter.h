#pragma once
// The deck reader's working state: the card tables, the error list and the
// card passes. ImportWiresNEC runs one NecImporter over the deck text; the
// tests drive it directly to look at the tables.
#include <cfloat>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "EMMath64/PiConstants.h"
#include "EMMath64/Point3D.h"
#include "import/DeckScanner.h"
#include "import/ImportWiresNEC.h"
#include "model/Wire.h"
#include "platform/AnsiString.h"
#include "platform/Complex.h"
#include "platform/Types.h"

class Wire;
struct Load;
class WireList;
class ConnectList;
class TransLineList;

namespace nec {

// Capacity of the EX and TL tables, and of the LD and IS tables.
constexpr std::size_t Max = 100;
constexpr std::size_t MaxLoads = 10000;

// The source voltage on an EX card is scaled by this ten-decimal constant
// (peak to RMS), not by the exact 1/sqrt(2).
constexpr double EX_RMS_FACTOR = 0.7071067812;

// pi as the automatic segment counts use it.

// The smallest source value (volts, or amperes for a current source) that
// counts as a source. The input power grows with its square, which must stay
// a normal double for the impedance and the power figures to keep their full
// precision; anything smaller is a null source.
constexpr double MIN_SOURCE_VALUE = 1e-150;
// The largest source value. The solve multiplies it by the entries of the
// inverse impedance matrix and the power check by the conjugate current:
// values close to the overflow of a double leave no room for either.
constexpr double MAX_SOURCE_VALUE = 1e300;

struct SourceEntry {
    double SourceType = 0.0;
    double SourceWireTag = 0.0;
    double SegPosU = 0.0;
    complexd Uvector{0.0, 0.0};  // RMS source value, rounded to the significant digits
    long long CardLine = 0;      // line of the complete card that took the entry; 0 for none
    bool Rejected = false;       // the card was reported: the entry builds nothing
};

struct LoadEntry {
    double LoadType = 0.0;
    double LoadWireTag = 0.0;
    double SegPosL = 0.0;
    double Rvector = 0.0;    // R in ohms; for type 5 the conductivity in S/m
    double Lvector = 0.0;    // L in henries; for type 4 the reactance in ohms
    double Cvector = 0.0;    // C in farads
    long long CardLine = 0;  // line of the complete card that took the entry; 0 for none
    bool Rejected = false;   // the card was reported: the entry builds nothing
};

struct InsulationEntry {
    double InsuWireTag = -1.0;  // -1 matches no wire; 0 stands for every wire
    double InsuEpsilon = 1.0;
    double InsuRadius = 0.0;  // outer radius of the coating, metres
    long long CardLine = 0;   // line of the complete card that took the entry; 0 for none
    bool Rejected = false;    // the card was reported: the entry builds nothing
};

struct LineEntry {
    double TLtag1 = 0.0;
    double TLseg1 = 0.0;
    double TLtag2 = 0.0;
    double TLseg2 = 0.0;
    double TLZc = 0.0;   // ohms; 0 ends the list of lines to build
    double TLlen = 0.0;  // metres; 0 asks for the distance of the end points
    complexd TLY1{0.0, 0.0};
    complexd TLY2{0.0, 0.0};
    Point3Dd TLP1{0.0, 0.0, 0.0};
    Point3Dd TLP2{0.0, 0.0, 0.0};
    bool TLcon1 = false;
    bool TLcon2 = false;
    long long CardLine = 0;  // line of the complete card that took the entry; 0 for none
};

// The twenty control values of the deck, owned by the caller.
struct ControlValues {
    double* FreqType;
    double* FreqSteps;
    double* Freq;
    double* FreqInc;
    double* GE;
    double* GNtype;
    double* GNscreen;
    double* Epsilon;
    double* Sigma;
    double* RadialsLength;
    double* RadialsRadius;
    double* RP;
    double* Ntheta;
    double* Nphi;
    double* Theta0;
    double* Phi0;
    double* ThetaInc;
    double* PhiInc;
    double* Rdist;
    double* XQ;
};

// A deck value as the shortest text that reads back to it, with "." as the
// decimal separator whatever the user's locale.
std::string ValueText(double v);

// Whether a source value is too small to excite the model.
bool NullSource(const complexd& U);

// The kind and the second value (Lx) of the load record that an LD entry of
// type 0, 1 or 4 builds, its R being the entry's; false for the types that
// build no lumped load.
bool LumpedLoad(const LoadEntry& e, TLoad& kind, double& Lx);

// The single-precision value of x, in which a series R-L-C load keeps its L
// and C; beyond the float range the IEEE result (an infinity of the same
// sign) without relying on an out-of-range cast.
float ToFloat(double x);

// Whether a table entry was taken by a complete card that was not reported:
// only such an entry builds anything.
template <class Entry>
bool Applies(const Entry& e) {
    return e.CardLine > 0 && !e.Rejected;
}

// Whether the wire's ends and every node between them are finite points.
bool FiniteNodes(const Wire* w);
// Whether every two neighbouring nodes of the wire (its ends included) lie so
// far apart that the square of their distance is a normal double.
bool DistinctNodes(const Wire* w);

// The box that holds a set of points, and whether the square of its
// diagonal, the farthest that two of them can lie apart, is a finite double:
// the kernels square the distance between any two pieces of the model.
class Extent {
public:
    void Add(const Point3Dd& p);
    void AddNodes(const Wire* w);
    bool SquareUsable() const;

private:
    Point3Dd lo_{DBL_MAX, DBL_MAX, DBL_MAX};
    Point3Dd hi_{-DBL_MAX, -DBL_MAX, -DBL_MAX};
};

// Runs card on every line of the deck that is a card of the given name, in
// deck order, with the card's line number and a fresh ok flag.
template <class Card>
void ForEachCard(const DeckText& deck, const char* name, long long& iLine, bool& FlagOk, Card card) {
    for (std::size_t n = 1; n <= deck.LineCount(); ++n) {
        if (!deck.IsCard(n, name)) continue;
        iLine = static_cast<long long>(n);
        FlagOk = true;
        FieldReader r = deck.Fields(n);
        card(r);
    }
}

class NecImporter {
public:
    // The lowest and highest frequency (Hz) of a run; both 0 when the deck
    // gives none and the run takes the default one.
    struct FrequencySpan {
        double lowest = 0.0;
        double highest = 0.0;
    };

    NecImporter(WireList* wirelist, ConnectList* connectlist, TransLineList* translinelist,
                AnsiString& CMlines, bool& FlagWireAdded, const ControlValues& values);

    // Runs the thirteen card passes over the deck text, then either appends
    // the error report to CMlines or builds the transmission lines.
    void Run(std::string deckText);
    // The deck could not be read: reports it and builds nothing.
    void RunUnreadable();

    bool HasError() const { return bError_; }
    // Why the model as the deck gives it has no solution, naming the deck
    // line of the card at fault; empty when it has one.
    const std::string& Refusal() const { return refusal_; }
    // Lines about the model that are no errors and change no status: the
    // wires that lie on each other, solved as one conductor, and those whose
    // surfaces overlap.
    const std::vector<std::string>& Cautions() const { return cautions_; }
    // The structures that no wire end joins to the ground plane, the lowest
    // first, each named by its lowest wire with its height and judged by the
    // current it carries near the ground (DeckReport::raised); empty
    // without a ground or such a structure.
    const std::vector<RaisedStructure>& RaisedStructures() const { return raised_; }
    // The low run of each structure standing on the ground that has one,
    // the lowest first (DeckReport::groundedRuns).
    const std::vector<GroundedRun>& GroundedRuns() const { return groundedRuns_; }
    // The type of the last GN card that gave a lossy ground as the card
    // wrote it (0 or 2, also under a radial screen); -1 without one.
    int GroundCardType() const { return groundCardType_; }
    // Every wire, by its deck line, with the length of its segments (m: its
    // length over the number of segments of its card): the wires of one name
    // once, with their longest.
    const std::vector<std::pair<std::string, double>>& WireSegments() const { return wireSegments_; }
    // The card line of every load of the model as read, by the load: a load
    // that stands for the loads of wires lying on each other has the line of
    // each.
    std::vector<std::pair<const Load*, long long>> LoadLines() const;
    // The loads of the model as read that have a resistance below zero.
    std::vector<const Load*> LoadsGivingPower() const;
    const std::string& ErrorLines() const { return ErrorLines_; }
    // Entries of the error list.
    std::size_t ErrorCount() const { return errorCount_; }
    // The lines of the deck that ask for what this engine does not build, in
    // line order, each "Line n: " and what the model or the run lacks. They
    // are no errors: the deck is read and run as it is without them.
    std::vector<std::string> NotBuilt() const;
    const std::vector<SourceEntry>& ExTable() const { return ex_; }
    const std::vector<LoadEntry>& LdTable() const { return ld_; }
    const std::vector<InsulationEntry>& IsTable() const { return is_; }
    const std::vector<LineEntry>& TlTable() const { return tl_; }

private:
    // Frame shared by every card.
    void AddError(const char* message);
    // An entry of the error list on behalf of another line than the card's.
    void AddErrorAt(long long line, const std::string& message);
    // The entry of an incomplete card: the first field that is no number,
    // with its text, or else the card's incomplete message.
    void Incomplete(const char* card);
    // A field of the card being read is missing or no number.
    void FieldFailed(const Field& f);
    // A note of what a line asks for and is not built; with explainsError it
    // is kept for a line in error too, as the cause of that error.
    void AddNote(long long line, const std::string& text, bool explainsError = false);
    bool ConvertLocale(const Field& f, double& value);
    bool ConvertToDouble(const Field& f, double& value);
    void ReadLocale(const Field& f, double& value);
    void ReadToDouble(const Field& f, double& value);
    double Rounded(double value) const;

    void PassComments();
    void PassSources();
    void PassLoads();
    void PassInsulation();
    void PassLines();
    void PassGeometry();
    void PassFrequency();
    // The wave number (rad/m) of the deck's highest frequency, read from its
    // FR cards without reporting them; 0 when they give no frequency.
    double DeckWaveNumber();
    // The frequencies of the run as the deck's FR cards give them, read
    // without reporting them.
    FrequencySpan DeckFrequencies();
    // The band over which a load must be held by its record: the deck's, or
    // the default frequency without one.
    FrequencySpan LoadBand();
    void PassIncidentWave();
    void PassGroundPlane();
    void PassGround();
    // Tags and segment numbers of the EX, LD, IS and TL cards that lie on no
    // wire; runs once every wire has been built.
    void PassSegmentNumbers();
    // Names each load that a later LD card replaced on its segment.
    void PassReplacedLoads();
    // Reports a card on a tag that no wire of the model has.
    void NoWireOfTag(long long line, const char* card, double tag);
    // Wires with a point below the ground plane; runs once the ground is known.
    void PassWiresAboveGround();
    // Wires connected to a ground given by reflection coefficients alone.
    void PassWiresOnReflectionGround();
    // Two wires that lie on each other along their whole length.
    void PassCoincidentWires();
    // "Lines m and n: " and the names of the wires a and b, the lower line
    // first.
    std::string PairName(const Wire* a, const Wire* b) const;
    // The same, and that the coincident wires lie on each other.
    std::string PairText(const Wire* a, const Wire* b) const;
    // The refusal of the coincident wires a and b when one of them carries a
    // source or a line end, which the other shorts.
    std::string ShortedText(const Wire* a, const Wire* b) const;
    // The line of the card that made a wire of the deck; 0 for another wire.
    long long WireLine(const Wire* w) const;
    // "the wire of tag t in GW", or for a copy "the copy of the wire of tag t
    // in GW of line n made by GM", which tells the copies of one card apart,
    // for a wire of the deck; "a wire" for another.
    std::string WireName(const Wire* w) const;
    // The name of the card's wires: "the wire of tag t in GW", or "the wire
    // copied by GM" for every copy of one card.
    std::string CardWireName(const Wire* w) const;
    // "Line n: " and the wire's name for a wire of the deck, "A wire" for another.
    std::string WireLineName(const Wire* w) const;
    // Wire ends that lie on a segment boundary in the middle of another wire
    // or inside it (within the larger of the two radii), and wires that
    // cross at a segment boundary of each on or inside each other, where
    // they are not joined: wires are joined at their ends only.
    void PassMiddleJoints();
    // Wires whose surfaces overlap along a stretch.
    void PassOverlappingWires();
    // The line of the LD card that put the lumped load at node pos of the
    // wire (as recorded when the load was attached), of its LD 5 and of its
    // IS card; 0 when none is known.
    long long LoadLine(const Wire* w, WORD pos) const;
    long long ConductivityLine(const Wire* w) const;
    long long CoatingLine(const Wire* w) const;
    // The wire's name and " of line n".
    std::string WireOfLine(const Wire* w) const;
    // The lowest wire of the structures raised above the ground plane.
    void PassRaisedWires();
    // The wire of the longest segments.
    void PassWireSegments();
    // Whether the cards give a ground plane in z = 0.
    bool GroundPlane() const;
    void PassPattern();
    void PassNearField();
    void PassRun();
    // Lines that no pass reads: cards of other engines and other text.
    void PassUnreadLines();
    // Fields of read cards that ask for what this engine does not build.
    void PassFieldsNotBuilt();
    // Cards that a later card of their kind replaced, cards of which a wire
    // takes only the first, and control cards that the run as a whole does
    // not carry out.
    void PassCardsReplaced();
    // The conductivity and coating cards that a wire takes only the first of,
    // and conductivity cards whose segment range the whole wire takes.
    void PassWireMaterialsReplaced();
    // Figures written with a comma between digits in a card whose fields
    // are parted by blanks: the comma parts them into fields.
    void PassDecimalCommas();
    // Fields of whole numbers written with a fraction, and pattern counts
    // beyond what the pattern holds.
    void PassWholeNumbers();

    void CardSource(FieldReader& r);
    void CardLoad(FieldReader& r);
    void CardInsulation(FieldReader& r);
    void CardLine(FieldReader& r);
    void CardStraightWire(FieldReader& r);
    void CardHelix(FieldReader& r);
    void CardArc(FieldReader& r);
    void CardArcThreePoints(FieldReader& r);
    void CardMove(FieldReader& r);
    void CardScale(FieldReader& r);
    // Notes a GS card whose fields 1 and 2 ask for a range of tags.
    void NoteScaleNotBuilt(const Field& first, const Field& last);
    // Notes what a complete GM card asks for beyond one unturned copy of
    // every wire, or beyond moving every wire.
    void NoteMoveNotBuilt(const Field& increment, double copy, bool turn, const Field& startTag);

    // The wire-building tail. countGiven is the card's segment count field,
    // autoCount the unrounded automatic count used when that field is not
    // above zero. create makes the bare wire, shape gives it its geometry
    // after Wire::Put and says whether that geometry is a curve at all;
    // shapeError is the message when it is not. Reports and builds nothing
    // when the count, the geometry or the model size is out of range.
    void BuildWire(const char* card, double tag, double countGiven, double autoCount, double radius,
                   const std::function<Wire*()>& create, const std::function<bool(Wire*)>& shape,
                   const char* shapeError);
    // Whether the model can take n more wires of count unknowns in all,
    // reporting on behalf of card when it cannot.
    bool ModelHasRoom(const char* card, double count, std::size_t n);
    double WireResistivity(double tag) const;
    // A coating whose outer radius does not clear the wire it was to coat:
    // the line of its card (0 for none) and that radius.
    struct CoatingMisfit {
        long long line = 0;
        double radius = 0.0;
    };
    // The coating of a new wire of the given tag and radius, and the first
    // coating found that does not clear it, to be reported once the wire is
    // built.
    CoatingMisfit WireCoating(double tag, double radius, double& eps, double& ths) const;
    // Whether the square of the farthest distance between two nodes of the
    // model with w added is a finite double.
    bool ModelExtentUsable(const Wire* w);
    void AttachSources(Wire* w, double tag);
    void AttachLoads(Wire* w, double tag);
    // Whether one LD card holds the loads of the cards a and b in series.
    static bool OneCardHoldsBoth(const LoadEntry& a, const LoadEntry& b);
    void AttachLineEnds(Wire* w, double tag);
    // Whether every node of every wire and every line end point stays a finite
    // point under map, every piece keeps a length whose square is a normal
    // double, and every radius and coating stays finite under radiusFactor;
    // reports on behalf of card when not.
    // With keepOriginals the mapped points join the model (copies) rather
    // than replace it.
    bool ModelStaysFinite(const char* card, const std::function<Point3Dd(const Point3Dd&)>& map,
                          double radiusFactor, bool keepOriginals = false);
    // Empties the junction list and refills it from the whole wire list.
    void RebuildJunctions(const char* card);
    // Records card as the origin of every listed wire that has none yet (the
    // copies of a GM card).
    void NoteWireOrigins(const char* card, double tag);
    void BuildLines();
    // The TL lines left out of the model, each by its line with the reason;
    // empty when every TL line is built.
    std::string LinesLeftOut() const;
    // Cuts the deck at its first EN line: what follows is not read.
    void EndAtEN();

    WireList* wirelist_;
    ConnectList* connectlist_;
    TransLineList* translinelist_;
    AnsiString& CMlines_;
    bool& FlagWireAdded_;
    ControlValues values_;

    DeckText deck_;
    long long iLine_ = 0;
    bool FlagOk_ = true;
    bool bError_ = false;
    std::string ErrorLines_;
    std::size_t errorCount_ = 0;
    // The first entry of the error list for each line, without "Line n: ".
    std::map<long long, std::string> lineErrors_;
    // The first field of the card being read that was no number.
    long long badFieldLine_ = 0;
    std::size_t badFieldIndex_ = 0;
    std::string badFieldText_;
    struct Note {
        long long line;
        std::string text;
        bool explainsError = false;
    };
    std::vector<Note> notes_;
    std::size_t wireCount_ = 0;
    // Wave number (rad/m) behind the automatic segment counts: ten unknowns
    // a wavelength at the deck's highest frequency, and never fewer than at
    // the configured one.
    double autoBeta_ = 0.0;
    // The last NF card that was read whole described a grid that was refused.
    bool nearFieldRefused_ = false;
    // Some NF card gave a grid.
    bool nearFieldGiven_ = false;
    std::string refusal_;
    std::vector<std::string> cautions_;
    std::vector<RaisedStructure> raised_;
    std::vector<GroundedRun> groundedRuns_;
    int groundCardType_ = -1;
    // The type of the last GE card as written (0 without one): other NEC
    // engines join wire ends to the ground under GE 1 alone, whatever ground
    // a one-field GN card chooses here.
    double geCardType_ = 0.0;
    std::vector<std::pair<std::string, double>> wireSegments_;
    // The line of the LD card that made each load.
    std::unordered_map<const Load*, long long> loadLines_;
    // A load that a later LD card replaced on one segment of a wire: the two
    // card lines, the segment number and the wire, worded when the wire was
    // built.
    struct ReplacedLoad {
        long long replaced;
        long long by;
        WORD segment;
        double tag;
        std::string wire;
        bool byLineEnd = false;  // by the end of the TL card's line, not by an LD card
        // Whether one LD card holds the two loads in series (see
        // OneCardHoldsBoth).
        bool summable = true;
    };
    std::vector<ReplacedLoad> replacedLoads_;
    // The line of the EX card that made each source, and each source that a
    // later EX card replaced on its segment, as for the loads.
    std::unordered_map<const Source*, long long> sourceLines_;
    std::vector<ReplacedLoad> replacedSources_;
    // The lines of the loads of wires merged into a wire lying on them, by
    // the kept wire's load that stands for them.
    std::vector<std::pair<const Load*, long long>> mergedLoadLines_;

    std::vector<SourceEntry> ex_;
    std::vector<LoadEntry> ld_;
    std::vector<InsulationEntry> is_;
    std::vector<LineEntry> tl_;
    // The entries of the load and insulation tables that cards took: every
    // wire looks its loads and coating up among these, not among the whole
    // capacity of the tables.
    std::size_t ldTaken_ = 0;
    std::size_t isTaken_ = 0;
    std::span<const LoadEntry> TakenLoads() const { return {ld_.data(), ldTaken_}; }
    std::span<const InsulationEntry> TakenCoatings() const { return {is_.data(), isTaken_}; }

    // The largest unknown count among the wires built for each tag.
    std::map<double, WORD> tagSegments_;
    // The box of every node of the model, kept up to date as wires are
    // added; GM and GS cards, which move them, make it unknown.
    Extent modelExtent_;
    bool modelExtentKnown_ = false;
    // The card that made each wire of the deck: its line, its name and its
    // tag (0 for a copy, which has no tag of its own).
    struct WireOrigin {
        long long line;
        const char* card;
        double tag;
        // For a copy, the wire it copies as named when it was copied: copies
        // made by one card are told apart by it.
        std::string of;
    };
    std::unordered_map<const Wire*, WireOrigin> wireOrigins_;
    // Both orders of each pair of wires whose surfaces overlap.
    std::set<std::pair<const Wire*, const Wire*>> overlapping_;
    // Whether the search for overlaps went through: it stops where the
    // pieces of wires crowd one place far beyond a buildable model.
    bool overlapSearchComplete_ = true;
};

}  // namespace nec
