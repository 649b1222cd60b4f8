#include "import/NecImporter.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <utility>

#include "EMMath64/Geometry.h"
#include "model/LoadImpedance.h"
#include "model/NumberText.h"
#include "model/TransLine.h"
#include "model/WireList.h"
#include "records/Configuration.h"

namespace nec {

NecImporter::NecImporter(WireList* wirelist, ConnectList* connectlist, TransLineList* translinelist,
                         AnsiString& CMlines, bool& FlagWireAdded, const ControlValues& values)
    : wirelist_(wirelist),
      connectlist_(connectlist),
      translinelist_(translinelist),
      CMlines_(CMlines),
      FlagWireAdded_(FlagWireAdded),
      values_(values),
      ex_(Max),
      ld_(MaxLoads),
      is_(MaxLoads),
      tl_(Max) {
    FlagWireAdded_ = false;
    if (wirelist_ != nullptr)
        for (const Wire* w = wirelist_->location; w != nullptr; w = w->Next) ++wireCount_;
}

void NecImporter::Run(std::string deckText) {
    // Editors that save UTF-8 may put a byte-order mark first; it is no part
    // of the first card.
    if (deckText.starts_with("\xEF\xBB\xBF")) deckText.erase(0, 3);
    deck_ = DeckText(std::move(deckText));
    EndAtEN();
    PassComments();
    PassSources();
    PassLoads();
    PassInsulation();
    PassLines();
    autoBeta_ = std::max(EMSetup::Config.BetaMax, DeckWaveNumber());
    PassGeometry();
    PassSegmentNumbers();
    PassReplacedLoads();
    PassFrequency();
    PassIncidentWave();
    PassGroundPlane();
    PassGround();
    PassWiresAboveGround();
    PassWiresOnReflectionGround();
    PassCoincidentWires();
    PassOverlappingWires();
    PassMiddleJoints();
    PassRaisedWires();
    PassWireSegments();
    PassPattern();
    PassNearField();
    PassRun();
    PassUnreadLines();
    PassFieldsNotBuilt();
    PassWireMaterialsReplaced();
    PassCardsReplaced();
    PassDecimalCommas();
    PassWholeNumbers();

    // A line in error is left out of the model; every other TL line is built.
    BuildLines();
    if (bError_) {
        CMlines_ += "\r\n";
        CMlines_ += "NEC ERROR REPORT\r\n";
        CMlines_ += "----------------------------\r\n";
        CMlines_ += ErrorLines_;
        const std::string leftOut = LinesLeftOut();
        if (!leftOut.empty()) {
            CMlines_ += "\r\n";
            CMlines_ += leftOut;
        }
    }
}

void NecImporter::EndAtEN() {
    std::size_t end = 0;
    for (std::size_t n = 1; n <= deck_.LineCount() && end == 0; ++n)
        if (deck_.IsCard(n, "EN")) end = n;
    if (end == 0) return;
    // Lines of nothing but blanks after the end card hold nothing to miss.
    std::size_t unread = 0;
    for (std::size_t n = end + 1; n <= deck_.LineCount(); ++n)
        if (deck_.Line(n).find_first_not_of(" \t") != std::string_view::npos) ++unread;
    if (unread > 0)
        AddNote(static_cast<long long>(end),
                "EN ends the deck: " +
                    (unread == 1 ? std::string("the line after it is")
                                 : std::to_string(unread) + " lines after it are") +
                    " not read (lines " + std::to_string(end + 1) + " to " +
                    std::to_string(deck_.LineCount()) + ")");
    std::string kept;
    for (std::size_t n = 1; n <= end; ++n) {
        kept += deck_.Line(n);
        kept += '\n';
    }
    deck_ = DeckText(std::move(kept));
}

void NecImporter::RunUnreadable() {
    iLine_ = 0;
    AddError("Line %d: the deck file could not be read");
    Run(std::string());
}

// ---------------------------------------------------------------------------
// Frame shared by every card

void NecImporter::AddError(const char* message) {
    // Every message begins with "Line %d: "; the number is the card's line.
    std::string text(message);
    const std::size_t at = text.find("%d");
    if (at != std::string::npos) text.replace(at, 2, std::to_string(iLine_));
    ErrorLines_ += text;
    ErrorLines_ += "\r\n";
    ++errorCount_;
    bError_ = true;
    const std::size_t colon = text.find(": ");
    lineErrors_.try_emplace(iLine_, colon == std::string::npos ? text : text.substr(colon + 2));
}

void NecImporter::AddErrorAt(long long line, const std::string& message) {
    const long long card = iLine_;
    iLine_ = line;
    AddError(message.c_str());
    iLine_ = card;
}

void NecImporter::FieldFailed(const Field& f) {
    FlagOk_ = false;
    // A field that is there but no number is named with its text; a missing
    // or empty one leaves the card merely incomplete.
    if (f.missing || f.text.empty() || badFieldLine_ == iLine_) return;
    badFieldLine_ = iLine_;
    badFieldIndex_ = f.index;
    // Control characters (a NUL byte above all) are shown by their code.
    badFieldText_.clear();
    for (const unsigned char c : f.text) {
        if (c < 0x20 || c == 0x7F) {
            static const char hex[] = "0123456789ABCDEF";
            badFieldText_ += std::string("\\x") + hex[c >> 4] + hex[c & 15];
        } else {
            badFieldText_ += static_cast<char>(c);
        }
    }
}

void NecImporter::Incomplete(const char* card) {
    if (badFieldLine_ == iLine_)
        AddError(("Line %d: field " + std::to_string(badFieldIndex_) + " of " + card + " is '" +
                  badFieldText_ + "', not a number")
                     .c_str());
    else
        AddError(("Line %d: incomplete " + std::string(card) + " command").c_str());
}

void NecImporter::AddNote(long long line, const std::string& text, bool explainsError) {
    notes_.push_back({line, text, explainsError});
}

std::vector<std::string> NecImporter::NotBuilt() const {
    // A line in error is reported as such, not also as a line not built.
    std::vector<Note> sorted;
    for (const Note& n : notes_)
        if (lineErrors_.count(n.line) == 0 || n.explainsError) sorted.push_back(n);
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Note& a, const Note& b) { return a.line < b.line; });
    std::vector<std::string> lines;
    for (const Note& n : sorted) lines.push_back("Line " + std::to_string(n.line) + ": " + n.text);
    return lines;
}

bool NecImporter::ConvertLocale(const Field& f, double& value) {
    return !f.missing && DeckNumber(f.text, value);
}

bool NecImporter::ConvertToDouble(const Field& f, double& value) {
    if (f.missing) return false;
    // Same character rules as the plain conversion; To_Double then applies
    // the comma-decimal setting of the configuration.
    for (const char c : f.text)
        if (c == '\t' || c == '\r' || c == '\n') return false;
    AnsiString s(f.text);
    try {
        value = To_Double(s);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void NecImporter::ReadLocale(const Field& f, double& value) {
    double v = 0.0;
    if (ConvertLocale(f, v))
        value = v;
    else
        FieldFailed(f);
}

void NecImporter::ReadToDouble(const Field& f, double& value) {
    double v = 0.0;
    if (ConvertToDouble(f, v))
        value = v;
    else
        FieldFailed(f);
}

double NecImporter::Rounded(double value) const {
    return RoundSignificant(value, EMSetup::Config.SignificantDigits);
}

// ---------------------------------------------------------------------------
// CM: comments

void NecImporter::PassComments() {
    for (std::size_t n = 1; n <= deck_.LineCount(); ++n) {
        if (!deck_.IsCard(n, "CM")) continue;
        const std::string_view line = deck_.Line(n);
        CMlines_.append(line.substr(2));
        CMlines_ += "\r\n";
    }
}

// ---------------------------------------------------------------------------
// EX, LD, IS: the source, load and insulation tables

bool NullSource(const complexd& U) { return !(std::hypot(U.r, U.i) >= MIN_SOURCE_VALUE); }

bool LumpedLoad(const LoadEntry& e, TLoad& kind, double& Lx) {
    const double L = e.Lvector;
    const double C = e.Cvector;
    if (e.LoadType == 0.0) {
        // R, L and C in series; an L or a C given as 0 is left out.
        if (C == 0.0) {
            kind = INDUCTIVE;
            Lx = L;
        } else if (L == 0.0) {
            kind = CAPACITIVE;
            Lx = C;
        } else {
            kind = RLC_SERIES;
            Lx = packFloats(ToFloat(L), ToFloat(C));
        }
    } else if (e.LoadType == 1.0) {
        // R, L and C in parallel; an element given as 0 is left out.
        kind = RLC_PARALLEL;
        Lx = packFloats(ToFloat(L), ToFloat(C));
    } else if (e.LoadType == 4.0) {
        kind = IMPEDANCE;
        Lx = L;
    } else {
        return false;  // type 5 is a conductivity; other types are reported
    }
    return true;
}

float ToFloat(double x) { return SinglePrecision(x); }

namespace {

// Whether the load of an LD card of type 0, 1 or 4 is held by the record it
// builds at every frequency of the run, by the rule of the load formula.
bool LoadValuesHeld(const LoadEntry& e, NecImporter::FrequencySpan run) {
    if (!std::isfinite(e.Rvector) || !std::isfinite(e.Lvector) || !std::isfinite(e.Cvector)) return false;
    TLoad kind = INDUCTIVE;
    double Lx = 0.0;
    if (!LumpedLoad(e, kind, Lx)) return true;
    // The circuit as the record holds it, before L and C are rounded.
    LoadCircuit c{kind, e.Rvector, e.Lvector, e.Cvector};
    if (kind == INDUCTIVE || kind == IMPEDANCE) c.C = 0.0;
    if (kind == CAPACITIVE) c = {kind, e.Rvector, e.Cvector, 0.0};
    return LoadCircuitHeld(c, run.lowest, run.highest);
}

}  // namespace

NecImporter::FrequencySpan NecImporter::LoadBand() {
    const FrequencySpan run = DeckFrequencies();
    if (!(run.lowest > 0.0)) return {DEFAULT_FREQUENCY_HZ, DEFAULT_FREQUENCY_HZ};
    return run;
}

void NecImporter::PassSources() {
    std::size_t count = 0;
    ForEachCard(deck_, "EX", iLine_, FlagOk_, [&](FieldReader& r) {
        if (count >= Max) {
            AddError("Line %d: too many EX commands");
            return;
        }
        SourceEntry& e = ex_[count];
        ReadLocale(r.Next(), e.SourceType);
        ReadLocale(r.Next(), e.SourceWireTag);
        ReadLocale(r.Next(), e.SegPosU);
        r.Next();  // not used
        // A source value is scaled to RMS and rounded to the significant digits.
        double v = 0.0;
        const Field real = r.Next();
        const bool realOk = ConvertToDouble(real, v);
        if (realOk)
            e.Uvector.r = Rounded(v * EX_RMS_FACTOR);
        else
            FieldFailed(real);
        if (realOk && !r.AtLineEnd()) {
            const Field imag = r.Next();
            if (ConvertToDouble(imag, v))
                e.Uvector.i = Rounded(v * EX_RMS_FACTOR);
            else
                FieldFailed(imag);
        }
        if (!FlagOk_) {
            // What an incomplete card converted must not pass to the next card.
            e = SourceEntry{};
            Incomplete("EX");
            return;
        }
        ++count;
        e.CardLine = iLine_;
        const std::size_t errorsBefore = errorCount_;
        if (e.SourceType != 0.0 && e.SourceType != 5.0 && e.SourceType != 6.0)
            AddError("Line %d: source type must be 0, 5 or 6 in EX");
        else if (NullSource(e.Uvector))
            AddError("Line %d: null voltage source in EX");
        else if (!(std::hypot(e.Uvector.r, e.Uvector.i) <= MAX_SOURCE_VALUE))
            // Near the overflow of a double the solve itself would overflow.
            AddError("Line %d: source value out of range in EX");
        else if (!(e.SegPosU > 0.0))
            AddError("Line %d: invalid segment position in EX");
        e.Rejected = errorCount_ != errorsBefore;
    });
}

void NecImporter::PassLoads() {
    const FrequencySpan run = LoadBand();
    std::size_t count = 0;
    ForEachCard(deck_, "LD", iLine_, FlagOk_, [&](FieldReader& r) {
        if (count >= MaxLoads) {
            AddError("Line %d: too many LD commands");
            return;
        }
        LoadEntry& e = ld_[count];
        ReadLocale(r.Next(), e.LoadType);
        ReadLocale(r.Next(), e.LoadWireTag);
        ReadLocale(r.Next(), e.SegPosL);
        r.Next();  // not used
        ReadToDouble(r.Next(), e.Rvector);
        // A conductivity (type 5), and any entry for every wire (tag 0),
        // needs no second or third value.
        const bool onlyFirstValue = e.LoadWireTag == 0.0 || e.LoadType == 5.0;
        const Field f6 = r.Next();
        bool sixthFailed = false;
        if (!onlyFirstValue) {
            double v = 0.0;
            if (ConvertToDouble(f6, v))
                e.Lvector = v;
            else
                sixthFailed = true;
        }
        if (sixthFailed) FieldFailed(f6);
        if (!sixthFailed && !r.AtLineEnd()) {
            const Field f7 = r.Next();
            if (!onlyFirstValue) ReadToDouble(f7, e.Cvector);
        }
        if (!FlagOk_) {
            e = LoadEntry{};
            Incomplete("LD");
            return;
        }
        ++count;
        e.CardLine = iLine_;
        const std::size_t errorsBefore = errorCount_;
        if (e.LoadType != 0.0 && e.LoadType != 1.0 && e.LoadType != 4.0 && e.LoadType != 5.0)
            AddError("Line %d: load type must be 0, 1, 4 or 5 in LD");
        else if (e.LoadType != 5.0 && !(e.SegPosL > 0.0))
            AddError("Line %d: invalid segment position in LD");
        else if (e.LoadType == 1.0 && e.Rvector == 0.0 && e.Lvector == 0.0 && e.Cvector == 0.0)
            // A parallel circuit of no element would cut the wire open.
            AddError("Line %d: a parallel load needs a non-zero R, L or C in LD");
        else if (e.LoadType == 5.0 && !(e.Rvector > 0.0 && std::isfinite(1.0 / e.Rvector)))
            // A zero or negative conductivity has no resistivity, and one whose
            // reciprocal overflows would carry an infinity into the solver.
            AddError("Line %d: invalid conductivity in LD");
        else if (!LoadValuesHeld(e, run))
            // Its impedance would overflow the matrix at some frequency of the run.
            AddError("Line %d: load value out of range in LD");
        e.Rejected = errorCount_ != errorsBefore;
    });
    ldTaken_ = count;
}

void NecImporter::PassInsulation() {
    std::size_t count = 0;
    ForEachCard(deck_, "IS", iLine_, FlagOk_, [&](FieldReader& r) {
        if (count >= MaxLoads) {
            AddError("Line %d: too many IS commands");
            return;
        }
        InsulationEntry& e = is_[count];
        r.Next();  // not used
        ReadLocale(r.Next(), e.InsuWireTag);
        r.Next();
        r.Next();
        ReadToDouble(r.Next(), e.InsuEpsilon);
        r.Next();
        ReadToDouble(r.Next(), e.InsuRadius);
        if (!FlagOk_) {
            e = InsulationEntry{};
            Incomplete("IS");
            return;
        }
        ++count;
        e.CardLine = iLine_;
        const std::size_t errorsBefore = errorCount_;
        if (!(e.InsuEpsilon > 0.0))
            AddError("Line %d: permittivity must be greater than zero in IS");
        else if (!(e.InsuRadius > 0.0))
            AddError("Line %d: insulation radius must be greater than zero in IS");
        e.Rejected = errorCount_ != errorsBefore;
    });
    isTaken_ = count;
}

// ---------------------------------------------------------------------------
// TL: the transmission-line table and the lines built from it

void NecImporter::PassLines() {
    std::size_t count = 0;
    ForEachCard(deck_, "TL", iLine_, FlagOk_, [&](FieldReader& r) {
        if (count >= Max) {
            AddError("Line %d: too many TL commands");
            return;
        }
        LineEntry& e = tl_[count];
        ReadLocale(r.Next(), e.TLtag1);
        ReadLocale(r.Next(), e.TLseg1);
        ReadLocale(r.Next(), e.TLtag2);
        ReadLocale(r.Next(), e.TLseg2);
        ReadToDouble(r.Next(), e.TLZc);
        ReadToDouble(r.Next(), e.TLlen);
        if (r.AtLineEnd()) {
            // Six fields: a line without shunt admittances.
            e.TLY1 = complexd{0.0, 0.0};
            e.TLY2 = complexd{0.0, 0.0};
        } else {
            // The four admittance fields come as a group.
            ReadToDouble(r.Next(), e.TLY1.r);
            ReadToDouble(r.Next(), e.TLY1.i);
            ReadToDouble(r.Next(), e.TLY2.r);
            ReadToDouble(r.Next(), e.TLY2.i);
        }
        if (!FlagOk_) {
            e = LineEntry{};
            Incomplete("TL");
            return;
        }
        ++count;
        e.CardLine = iLine_;
        if (e.TLZc == 0.0) {
            AddError("Line %d: null characteristic impedance in TL");
        } else {
            // A line end sits on the node of its segment number: a fraction
            // would put it between nodes, where no line can join the wire.
            for (const double seg : {e.TLseg1, e.TLseg2})
                if (seg != std::trunc(seg)) {
                    AddError(("Line %d: segment " + ValueText(seg) + " is no whole number in TL").c_str());
                    break;
                }
        }
    });
}

void NecImporter::BuildLines() {
    if (translinelist_ == nullptr) return;
    for (LineEntry& e : tl_) {
        // The stored cards come first, in deck order; a line in error is left
        // out, and LinesLeftOut names it.
        if (e.CardLine == 0) break;
        if (lineErrors_.count(e.CardLine) != 0) continue;
        const Point3Dd& P1 = e.TLP1;
        const Point3Dd& P2 = e.TLP2;
        if (e.TLlen == 0.0)
            e.TLlen = std::sqrt((P2.x - P1.x) * (P2.x - P1.x) + (P2.y - P1.y) * (P2.y - P1.y) +
                                (P2.z - P1.z) * (P2.z - P1.z));
        auto* line = new TransLine();
        // Line model 2 (three loss coefficients, all zero), velocity factor 1.
        line->Put(P1, P2, e.TLcon1, e.TLcon2, 2, e.TLZc, 1.0, e.TLlen, 0.0, 0.0, 0.0, 0.0, e.TLY1, e.TLY2);
        if (!translinelist_->AddTransLine(line)) {
            line->Delete();
            break;
        }
    }
}

std::string NecImporter::LinesLeftOut() const {
    std::string text;
    for (std::size_t n = 1; n <= deck_.LineCount(); ++n) {
        if (!deck_.IsCard(n, "TL")) continue;
        const auto error = lineErrors_.find(static_cast<long long>(n));
        if (error == lineErrors_.end()) continue;
        text += text.empty() ? "TL lines not built: " : "; ";
        text += "Line " + std::to_string(n) + " (" + error->second + ")";
    }
    return text.empty() ? text : text + ".";
}

}  // namespace nec

namespace nec {

// ---------------------------------------------------------------------------
// The geometry pass: wire cards build their wires at once, GM and GS edit the
// wires built above them, all in deck order.

void NecImporter::PassGeometry() {
    for (std::size_t n = 1; n <= deck_.LineCount(); ++n) {
        void (NecImporter::*card)(FieldReader&) = nullptr;
        if (deck_.IsCard(n, "GW"))
            card = &NecImporter::CardStraightWire;
        else if (deck_.IsCard(n, "GH"))
            card = &NecImporter::CardHelix;
        else if (deck_.IsCard(n, "GA"))
            card = &NecImporter::CardArc;
        else if (deck_.IsCard(n, "GB"))
            card = &NecImporter::CardArcThreePoints;
        else if (deck_.IsCard(n, "GM"))
            card = &NecImporter::CardMove;
        else if (deck_.IsCard(n, "GS"))
            card = &NecImporter::CardScale;
        if (card == nullptr) continue;
        iLine_ = static_cast<long long>(n);
        FlagOk_ = true;
        FieldReader r = deck_.Fields(n);
        (this->*card)(r);
    }
}

}  // namespace nec
