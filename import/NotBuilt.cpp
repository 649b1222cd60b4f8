// Lines of the deck that no card pass reads, and fields of read cards that ask
// for what this engine does not build. Decks written for other NEC engines
// hold such cards; each is named with what the model or the run goes
// without, so that no card vanishes unsaid. None of this changes the model.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "import/NecImporter.h"
#include "model/WireList.h"
#include "records/Configuration.h"
#include "records/PatternGrid.h"

namespace nec {

namespace {

// Card names that some pass reads, and the comment and end cards, which ask
// for nothing.
const char* const kReadNames[] = {"CM", "CE", "EN", "EX", "LD", "IS", "TL", "GW", "GH", "GA",
                                  "GB", "GM", "GS", "FR", "IW", "GE", "GN", "RP", "NF", "XQ"};

struct UnreadCard {
    const char* name;
    const char* lacks;
};

// The other cards of the common NEC card set, with what goes without them.
const UnreadCard kUnreadCards[] = {
    {"GR", "the model lacks the copies of the wires turned about the z axis"},
    {"GX", "the model lacks the mirror images of the wires"},
    {"GC", "the wire above keeps equal segments and one radius, without a taper"},
    {"GF", "the model lacks the structure of the Green's function file"},
    {"GD", "the ground lacks the further medium"},
    {"SP", "the model lacks the surface patch"},
    {"SM", "the model lacks the surface patches"},
    {"SC", "the model lacks the surface patch"},
    {"NE", "the run computes no near electric field for it; only an NF card gives a near-field grid"},
    {"NH", "the run computes no near magnetic field"},
    {"ZO", "the reflection figures of the CSV stay referred to 50 ohms"},
    {"EK", "the run keeps the thin-wire kernel, without the extended kernel"},
    {"KH", "every interaction is computed in full, without the approximation range"},
    {"NT", "the model lacks the two-port network"},
    {"CP", "the run computes no coupling between the segments"},
    {"PQ", "the run prints no charge densities"},
    {"PT", "the run prints no current table; the currents are in the .cur file"},
    {"PL", "no plot file is written"},
    {"WG", "no Green's function file is written"},
    {"NX", "the cards after it are read into the same model, not into a next structure"},
    {"SY", "symbols are not defined, so a field that names one is no number"},
};

bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }

// A field's number and its text as written; the number is NAN for a field
// that is missing or no number.
struct FieldValue {
    double value;
    std::string text;
};

std::vector<FieldValue> FieldValues(FieldReader& r, std::size_t count) {
    std::vector<FieldValue> v;
    for (std::size_t i = 0; i < count; ++i) {
        const Field f = r.Next();
        double d = 0.0;
        v.push_back({DeckNumber(f.text, d) ? d : std::nan(""), f.text});
    }
    return v;
}

// A number with a fraction, where the card asks for a whole number.
bool Fractional(double v) { return std::isfinite(v) && v != std::trunc(v); }

}  // namespace

void NecImporter::PassUnreadLines() {
    for (std::size_t n = 1; n <= deck_.LineCount(); ++n) {
        const std::string_view line = deck_.Line(n);
        // A line of nothing but blanks and tabs holds nothing to read.
        if (line.find_first_not_of(" \t") == std::string_view::npos) continue;
        bool read = false;
        for (const char* name : kReadNames) read = read || deck_.IsCard(n, name);
        if (read) continue;
        const long long lineNo = static_cast<long long>(n);
        if (line.size() >= 2 && IsUpper(line[0]) && IsUpper(line[1])) {
            const std::string name(line.substr(0, 2));
            std::string lacks = "no such card is known here, and the line is left out";
            for (const UnreadCard& c : kUnreadCards)
                if (name == c.name) lacks = c.lacks;
            AddNote(lineNo, name + " card not read: " + lacks);
        } else if (line.size() >= 2 && std::isalpha(static_cast<unsigned char>(line[0])) &&
                   std::isalpha(static_cast<unsigned char>(line[1]))) {
            AddNote(lineNo, "line not read: card names are upper case, and '" +
                                std::string(line.substr(0, 2)) + "' is none");
        } else {
            AddNote(lineNo, "line not read: it begins with no card name");
        }
    }
}

void NecImporter::PassDecimalCommas() {
    for (std::size_t n = 1; n <= deck_.LineCount(); ++n) {
        bool read = false;
        for (const char* name : kReadNames) read = read || deck_.IsCard(n, name);
        if (!read || deck_.IsCard(n, "CM") || deck_.IsCard(n, "CE") || deck_.IsCard(n, "EN")) continue;
        // Only the fields the card reads are judged, parted as it parts
        // them: text after them (a comment) is no part of the card.
        const std::size_t count = deck_.FieldsRead(n);
        FieldReader r(deck_.Line(n));
        std::vector<Field> fields;
        for (std::size_t k = 0; k < count; ++k) fields.push_back(r.Next());
        // The separators between the fields read: a lone comma between two
        // digits, or any other. A lone comma after the last field read cut
        // that field short, and counts too.
        std::size_t tight = 0;
        std::size_t others = 0;
        bool otherComma = false;
        for (std::size_t k = 0; k < count; ++k) {
            if (fields[k].loneCommaBetweenDigits)
                ++tight;
            else if (k + 1 < count) {
                ++others;
                otherComma = otherComma || fields[k].commaAfter;
            }
        }
        // A deck that parts its fields by commas writes them so throughout;
        // a comma between digits among blanks is a figure written with a
        // decimal comma (or a thousands separator), which is read as fields.
        if (tight == 0 || others == 0 || otherComma) continue;
        const long long lineNo = static_cast<long long>(n);
        // A GS factor so read is refused with this cause already.
        const auto error = lineErrors_.find(lineNo);
        if (error != lineErrors_.end() && error->second.find("not ','") != std::string::npos) continue;
        // Each figure: the fields joined by lone commas, the first of them
        // read by the card.
        std::vector<std::string> figures;
        std::vector<std::string> parts;
        for (std::size_t k = 0; k < count; ++k) {
            if (!fields[k].loneCommaBetweenDigits) continue;
            std::string figure = fields[k].text;
            std::vector<std::string> figureParts = {fields[k].text};
            while (fields[k].loneCommaBetweenDigits) {
                if (++k >= fields.size()) fields.push_back(r.Next());
                figure += "," + fields[k].text;
                figureParts.push_back(fields[k].text);
            }
            if (figures.empty()) parts = figureParts;
            figures.push_back(figure);
        }
        auto list = [](const std::vector<std::string>& items) {
            std::string text;
            for (std::size_t k = 0; k < items.size(); ++k)
                text += (k == 0 ? "" : k + 1 == items.size() ? " and " : ", ") + items[k];
            return text;
        };
        AddNote(lineNo,
                std::string(deck_.Line(n).substr(0, 2)) + " card writes " + list(figures) +
                    " among fields parted by blanks: a comma parts fields too, so " +
                    (figures.size() == 1 ? "it is read as the fields " + list(parts)
                                         : std::string("each is read as fields parted at its commas")) +
                    " (decimals are written with '.', not ',')",
                true);
    }
}

void NecImporter::PassWholeNumbers() {
    // A tag is matched as written, a fraction too.
    auto tag = [&](const char* card, const FieldValue& f, bool wireCard) {
        if (!Fractional(f.value)) return;
        AddNote(iLine_, std::string(card) + " card gives tag " + f.text +
                            ", no whole number: tags are matched as written, so " +
                            (wireCard ? "only cards of tag " + f.text + " reach its wire"
                                      : "it names the wires of tag " + f.text + " alone"));
    };
    // A segment number k > 0 names the segment of the whole part of k, and
    // segment 1 below 1.
    auto segment = [&](const char* card, const FieldValue& f, const char* what) {
        if (!Fractional(f.value) || !(f.value > 0.0)) return;
        const double taken = std::max(1.0, std::trunc(f.value));
        AddNote(iLine_, std::string(card) + " card gives segment " + f.text + ", no whole number: " + what +
                            " segment " + ValueText(taken));
    };
    auto count = [&](const char* card, const FieldValue& f) {
        if (!Fractional(f.value) || !(f.value >= 1.0)) return;
        AddNote(iLine_, std::string(card) + " card gives " + f.text +
                            " segments, no whole number: " + ValueText(std::trunc(f.value)) + " are built");
    };
    ForEachCard(deck_, "EX", iLine_, FlagOk_, [&](FieldReader& r) {
        const std::vector<FieldValue> v = FieldValues(r, 3);
        tag("EX", v[1], false);
        segment("EX", v[2], "the source is put on");
    });
    ForEachCard(deck_, "LD", iLine_, FlagOk_, [&](FieldReader& r) {
        const std::vector<FieldValue> v = FieldValues(r, 3);
        tag("LD", v[1], false);
        // A conductivity names no segment.
        if (v[0].value != 5.0) segment("LD", v[2], "the load is put on");
    });
    ForEachCard(deck_, "IS", iLine_, FlagOk_,
                [&](FieldReader& r) { tag("IS", FieldValues(r, 2)[1], false); });
    ForEachCard(deck_, "TL", iLine_, FlagOk_, [&](FieldReader& r) {
        const std::vector<FieldValue> v = FieldValues(r, 3);
        tag("TL", v[0], false);
        tag("TL", v[2], false);
    });
    for (const char* card : {"GW", "GH", "GA", "GB"})
        ForEachCard(deck_, card, iLine_, FlagOk_, [&](FieldReader& r) {
            const std::vector<FieldValue> v = FieldValues(r, 3);
            tag(card, v[0], true);
            count(card, v[1]);
            if (card[1] == 'B' && Fractional(v[2].value))
                AddNote(iLine_, "GB card gives form " + v[2].text +
                                    ", no whole number: it is read as a form other than 0, as 1 is");
        });
    ForEachCard(deck_, "FR", iLine_, FlagOk_, [&](FieldReader& r) {
        const std::vector<FieldValue> v = FieldValues(r, 6);
        // The type matters only to a sweep of more than one frequency.
        if (Fractional(v[0].value) && std::trunc(v[1].value) >= 1.0)
            AddNote(iLine_, "FR card gives type " + v[0].text +
                                ", no whole number: it is read as a type other than 0, stepping by a "
                                "factor as type 1 does");
        // The count matters only to a sweep, one with a step.
        if (Fractional(v[1].value) && v[1].value > 0.0 && v[5].value > 0.0)
            AddNote(iLine_, "FR card gives " + v[1].text + " steps, no whole number: it is read as " +
                                ValueText(std::trunc(v[1].value)) + " steps after the first frequency");
    });
    ForEachCard(deck_, "RP", iLine_, FlagOk_, [&](FieldReader& r) {
        const std::vector<FieldValue> v = FieldValues(r, 3);
        if (v[0].value != 0.0) return;  // other modes take the default grid, as noted
        for (std::size_t i = 1; i <= 2; ++i) {
            const double n = v[i].value;
            const std::string what = i == 1 ? " polar angles" : " azimuths";
            if (n > 65535.0)
                AddNote(iLine_, "RP card gives " + v[i].text + what +
                                    ": the pattern holds at most 65535 of them, and it is read as 65535");
            else if (Fractional(n) && n > 1.0)
                // The grid's last angle lies n - 1 steps on, and the pattern
                // takes the angles whole steps reach.
                AddNote(iLine_, "RP card gives " + v[i].text + what + ", no whole number: it is read as " +
                                    ValueText(GridSteps(0.0, n - 1.0, 1.0) + 1.0));
        }
    });
    ForEachCard(deck_, "NF", iLine_, FlagOk_, [&](FieldReader& r) {
        const FieldValue type = FieldValues(r, 1)[0];
        if (!Fractional(type.value)) return;
        // A type above -1 reads as 0, never as "-0".
        const double taken = std::trunc(type.value) + 0.0;
        const char* grid = taken == 1.0 ? "cylindrical" : taken == 2.0 ? "spherical" : "Cartesian";
        AddNote(iLine_, "NF card gives type " + type.text + ", no whole number: it is read as type " +
                            ValueText(taken) + ", a " + grid + " grid");
    });
    ForEachCard(deck_, "XQ", iLine_, FlagOk_, [&](FieldReader& r) {
        const FieldValue v = FieldValues(r, 1)[0];
        if (Fractional(v.value))
            AddNote(iLine_,
                    "XQ card gives " + v.text +
                        ", no whole number: it is read as neither 1 nor 2, and selects neither field");
    });
}

void NecImporter::PassFieldsNotBuilt() {
    // The numbers of a card's fields, NAN for a field that is missing or no number.
    auto fields = [](FieldReader& r, std::size_t count) {
        std::vector<double> v(count, std::nan(""));
        for (double& x : v) {
            double d = 0.0;
            if (DeckNumber(r.Next().text, d)) x = d;
        }
        return v;
    };
    // A voltage source at a current-slope discontinuity.
    ForEachCard(deck_, "EX", iLine_, FlagOk_, [&](FieldReader& r) {
        if (fields(r, 1)[0] == 5.0)
            AddNote(iLine_,
                    "EX card of type 5 asks for a voltage source at a current-slope discontinuity: it is "
                    "built as "
                    "the applied-field voltage source of type 0");
    });
    // A load on segments m to n of its tag.
    ForEachCard(deck_, "LD", iLine_, FlagOk_, [&](FieldReader& r) {
        const std::vector<double> v = fields(r, 4);
        // The segment loaded is that of the whole part of the first number
        // (segment 1 below 1), as a fraction of it is read.
        if ((v[0] == 0.0 || v[0] == 1.0 || v[0] == 4.0) && v[2] > 0.0 && v[3] > v[2])
            AddNote(iLine_, "LD card loads segments " + ValueText(v[2]) + " to " + ValueText(v[3]) +
                                ": only segment " + ValueText(std::max(1.0, std::trunc(v[2]))) +
                                " is loaded");
    });
    // A left-handed helix: its start, and with it the place of every segment
    // number and of a wire joined to its ends, lies a quarter turn from
    // where other engines put it.
    ForEachCard(deck_, "GH", iLine_, FlagOk_, [&](FieldReader& r) {
        const std::vector<double> v = fields(r, 5);
        if (!(v[2] > 0.0 && v[3] < 0.0 && v[4] > 0.0)) return;
        const std::string A = ValueText(v[4]);
        AddNote(iLine_, "GH card of a negative length builds a left-handed helix that starts at (" + A +
                            ", 0, 0) and winds clockwise seen from +z through (0, -" + A +
                            ", 0); other NEC engines start it at (0, " + A +
                            ", 0), a quarter turn counter-clockwise, and its segments and the wires joined "
                            "to its ends lie that quarter turn apart");
    });
    // A tapered or elliptical helix: fields 5 to 8 give its radius along x
    // and along y at its start and at its end. Only field 5 is built; a 0 in
    // fields 6 to 8 counts as a radius not written.
    ForEachCard(deck_, "GH", iLine_, FlagOk_, [&](FieldReader& r) {
        for (int i = 0; i < 4; ++i) r.Next();
        std::string text[4];
        double v[4] = {0.0, 0.0, 0.0, 0.0};
        bool other = false;
        for (int i = 0; i < 4; ++i) {
            const Field f = r.Next();
            text[i] = f.text;
            const bool number = !f.missing && DeckNumber(f.text, v[i]);
            if (i == 0 && !(number && v[0] > 0.0)) return;
            if (i > 0 && number && v[i] != 0.0 && v[i] != v[0]) other = true;
        }
        if (!other) return;
        AddNote(iLine_, "GH card gives the helix the radii " + text[0] + ", " + text[1] + ", " + text[2] +
                            " and " + text[3] +
                            " in fields 5 to 8 (a tapered or elliptical helix): it is built circular, of "
                            "radius " +
                            ValueText(v[0]) + " m from end to end");
    });
    // A coating's conductivity.
    ForEachCard(deck_, "IS", iLine_, FlagOk_, [&](FieldReader& r) {
        const std::vector<double> v = fields(r, 6);
        if (v[5] != 0.0 && !std::isnan(v[5]))
            AddNote(iLine_, "IS card gives the coating a conductivity of " + ValueText(v[5]) +
                                " S/m: the coating is built without loss");
    });
    // A lossy ground without radials whose further fields describe a second
    // medium beyond a given distance.
    ForEachCard(deck_, "GN", iLine_, FlagOk_, [&](FieldReader&) {
        // Fields 9 and 10 lie beyond what the card reads: they are looked at
        // to say so, and are not taken for fields of the card.
        FieldReader look(deck_.Line(static_cast<std::size_t>(iLine_)));
        const std::vector<double> v = fields(look, 10);
        if (!(v[0] == 0.0 || v[0] == 2.0) || v[1] != 0.0) return;
        // The fields are read up to the first that is no number: text after
        // the card (a comment) is none of them.
        for (std::size_t i = 6; i < 10 && !std::isnan(v[i]); ++i)
            if (v[i] != 0.0) {
                AddNote(iLine_,
                        "GN card describes a second ground medium: the ground is built of the first alone");
                return;
            }
    });
}

namespace {

// "FR on line 3", the card of line n of the deck.
std::string CardOnLine(const DeckText& deck, std::size_t n) {
    return std::string(deck.Line(n).substr(0, 2)) + " on line " + std::to_string(n);
}

// What a run selector computes, as the run takes it.
const char* Selects(double XQ) {
    return XQ == 1.0 ? "the far field" : XQ == 2.0 ? "the near field" : "neither field";
}

}  // namespace

void NecImporter::PassCardsReplaced() {
    // The lines of the cards of a kind that the run took: a card reported as
    // an error changes nothing, so it is replaced by nothing and replaces
    // nothing.
    auto taken = [&](const char* name) {
        std::vector<long long> lines;
        for (std::size_t n = 1; n <= deck_.LineCount(); ++n)
            if (deck_.IsCard(n, name) && lineErrors_.count(static_cast<long long>(n)) == 0)
                lines.push_back(static_cast<long long>(n));
        return lines;
    };
    auto lastReplaces = [&](const std::vector<long long>& lines, const std::string& rest) {
        for (std::size_t i = 0; i + 1 < lines.size(); ++i)
            AddNote(lines[i],
                    std::string(deck_.Line(static_cast<std::size_t>(lines[i])).substr(0, 2)) +
                        " card replaced by the " +
                        std::string(deck_.Line(static_cast<std::size_t>(lines.back())).substr(0, 2)) +
                        " card on line " + std::to_string(lines.back()) + ": " + rest);
    };

    // One frequency list, one incident wave, one ground plane card and one
    // near-field grid: the last card of each kind stands.
    lastReplaces(taken("FR"), "the run takes one set of frequencies, that of the last card");
    const std::vector<long long> waves = taken("IW");
    lastReplaces(waves, "the model is excited by one plane wave, that of the last card");
    lastReplaces(taken("GE"), "of several GE cards the last one stands");
    lastReplaces(taken("GN"), "the run takes one ground, that of the last card");
    const std::vector<long long> grids = taken("NF");
    lastReplaces(grids, "the run takes one near-field grid, that of the last card");

    // A model excited by a plane wave is driven by the wave alone.
    if (!waves.empty() && EMSetup::Config.IncWave)
        for (const SourceEntry& e : ex_)
            if (Applies(e) && !NullSource(e.Uvector) && lineErrors_.count(e.CardLine) == 0)
                AddNote(e.CardLine, "EX card not built: the IW card on line " + std::to_string(waves.back()) +
                                        " excites the model by a plane wave, and a model so excited "
                                        "carries no source");

    // The run selectors, each as its card reads.
    std::vector<std::pair<long long, double>> runs;
    ForEachCard(deck_, "XQ", iLine_, FlagOk_, [&](FieldReader& r) {
        double v = 0.0;
        runs.push_back({iLine_, ConvertLocale(r.Next(), v) ? v : 0.0});
    });
    // The deck is run once, as a whole: an XQ card runs nothing at its place,
    // and the cards after it that change the model, its excitation, its
    // ground or its frequencies change that one run.
    static const char* const kChanging[] = {"EX", "LD", "IS", "TL", "GW", "GH", "GA",
                                            "GB", "GM", "GS", "FR", "IW", "GE", "GN"};
    // The lines of such cards, in deck order, found once for every XQ card.
    std::vector<std::size_t> changing;
    if (!runs.empty())
        for (std::size_t n = 1; n <= deck_.LineCount(); ++n) {
            if (lineErrors_.count(static_cast<long long>(n)) != 0) continue;
            for (const char* name : kChanging)
                if (deck_.IsCard(n, name)) {
                    changing.push_back(n);
                    break;
                }
        }
    for (const auto& [line, XQ] : runs) {
        const auto first = std::upper_bound(changing.begin(), changing.end(), static_cast<std::size_t>(line));
        const std::size_t count = static_cast<std::size_t>(changing.end() - first);
        if (count == 0) continue;
        std::string cards;
        for (std::size_t i = 0; i < count && i < 3; ++i)
            cards += (i == 0 ? "" : ", ") + CardOnLine(deck_, first[static_cast<std::ptrdiff_t>(i)]);
        if (count > 3) cards += " and " + std::to_string(count - 3) + " more";
        AddNote(line, "XQ card starts no run of its own: the deck is run once, as a whole, so the " +
                          std::string(count == 1 ? "card after it (" : "cards after it (") + cards +
                          (count == 1 ? ") changes" : ") change") +
                          " that one run rather than start a second");
    }
    if (runs.empty()) {
        // Without an XQ card the run computes the far field.
        if (!grids.empty())
            AddNote(grids.back(),
                    "NF card not run: without an XQ card the run computes the far field, not the near field");
        return;
    }
    const auto& [lastRun, XQ] = runs.back();
    for (std::size_t i = 0; i + 1 < runs.size(); ++i)
        if (std::string(Selects(runs[i].second)) != Selects(XQ))
            AddNote(runs[i].first, "XQ card replaced by the XQ card on line " + std::to_string(lastRun) +
                                       ": the run computes what the last XQ card selects, " + Selects(XQ));
    const std::string by = "the XQ card on line " + std::to_string(lastRun) + " selects " + Selects(XQ);
    if (XQ != 2.0 && !grids.empty()) AddNote(grids.back(), "NF card not run: " + by);
    const std::vector<long long> patterns = taken("RP");
    if (XQ != 1.0 && !patterns.empty()) AddNote(patterns.back(), "RP card not run: " + by);
    // Without any NF card the near field is taken on the default grid.
    bool anyGrid = false;
    for (std::size_t n = 1; n <= deck_.LineCount(); ++n) anyGrid = anyGrid || deck_.IsCard(n, "NF");
    if (XQ == 2.0 && !anyGrid)
        AddNote(lastRun,
                "XQ card asks for the near field, and no NF card gives a grid: it is computed at one "
                "point, (1, 1, 1) m, that of the default grid");
}

void NecImporter::PassWireMaterialsReplaced() {
    // The unknown count of every wire by its tag (0 for the copies of a GM
    // card, which carry none), and of the whole model.
    std::map<double, std::vector<WORD>> wiresOfTag;
    double modelSegments = 0.0;
    for (const Wire* w = wirelist_ != nullptr ? wirelist_->location : nullptr; w != nullptr; w = w->Next) {
        const auto origin = wireOrigins_.find(w);
        wiresOfTag[origin != wireOrigins_.end() ? origin->second.tag : 0.0].push_back(w->Segments);
        modelSegments += w->Segments;
    }
    auto ofTag = [](double tag) {
        return tag == 0.0 ? std::string("tag 0 (every wire)") : "tag " + ValueText(tag);
    };

    // A wire takes the conductivity of the first LD 5 card of its tag (else
    // of tag 0) and the coating of the first IS card of its tag (else of
    // tag 0): a later card of the same tag builds nothing, whatever became
    // of the first.
    std::map<double, long long> firstConductivity, firstCoating;
    for (const LoadEntry& e : TakenLoads()) {
        if (!Applies(e) || e.LoadType != 5.0) continue;
        const auto [first, isFirst] = firstConductivity.try_emplace(e.LoadWireTag, e.CardLine);
        if (!isFirst) {
            AddNote(e.CardLine, "LD card of type 5 not built: of the LD 5 cards of " + ofTag(e.LoadWireTag) +
                                    " a wire takes only the first, that on line " +
                                    std::to_string(first->second));
            continue;
        }
        // Fields 3 and 4 give a range of segments (both 0: every segment);
        // the conductivity is built along the whole of each wire it reaches.
        double v[4] = {0.0, 0.0, 0.0, 0.0};
        FieldReader r = deck_.Fields(static_cast<std::size_t>(e.CardLine));
        for (double& x : v)
            if (!DeckNumber(r.Next().text, x)) x = 0.0;
        if (v[2] == 0.0 && v[3] == 0.0) continue;
        const double from = v[2] > 0.0 ? v[2] : 1.0;
        const double to = v[3] >= from ? v[3] : from;
        double largest = 0.0;
        if (e.LoadWireTag == 0.0)
            largest = modelSegments;
        else if (const auto wires = wiresOfTag.find(e.LoadWireTag); wires != wiresOfTag.end())
            for (const WORD n : wires->second) largest = std::max(largest, static_cast<double>(n));
        if (from <= 1.0 && to >= largest) continue;
        const std::string range = from == to ? "segment " + ValueText(from)
                                             : "segments " + ValueText(from) + " to " + ValueText(to);
        AddNote(e.CardLine, "LD card of type 5 gives the conductivity to " + range +
                                (e.LoadWireTag == 0.0 ? std::string(" of the model")
                                                      : " of tag " + ValueText(e.LoadWireTag)) +
                                ": it is built along the whole of each wire it reaches");
    }
    for (const InsulationEntry& e : TakenCoatings()) {
        if (!Applies(e)) continue;
        const auto [first, isFirst] = firstCoating.try_emplace(e.InsuWireTag, e.CardLine);
        if (!isFirst)
            AddNote(e.CardLine, "IS card not built: of the IS cards of " + ofTag(e.InsuWireTag) +
                                    " a wire takes only the first, that on line " +
                                    std::to_string(first->second));
    }

    // A card of tag 0 gives its conductivity or coating to every wire that
    // has none of its own tag: the wires of a tag that has its own card take
    // that one, wherever it stands in the deck. A card of its own that was
    // reported (a coating that does not clear the wire) leaves the wire to
    // tag 0.
    auto ownTags = [&](const std::map<double, long long>& first, const std::string& card, const char* verb) {
        const auto every = first.find(0.0);
        if (every == first.end()) return;
        std::vector<std::string> tagList, lineList;
        for (const auto& [tag, line] : first) {
            if (tag == 0.0 || wiresOfTag.count(tag) == 0 || lineErrors_.count(line) != 0) continue;
            tagList.push_back(ValueText(tag));
            lineList.push_back(std::to_string(line));
        }
        const std::size_t count = tagList.size();
        if (count == 0) return;
        // "1", "1 and 2", "1, 2 and 3", "1, 2, 3 and 4 more".
        auto list = [count](const std::vector<std::string>& items) {
            std::string text;
            const std::size_t shown = std::min<std::size_t>(count, 3);
            for (std::size_t i = 0; i < shown; ++i)
                text += (i == 0 ? "" : i + 1 == shown && count <= 3 ? " and " : ", ") + items[i];
            if (count > 3) text += " and " + std::to_string(count - 3) + " more";
            return text;
        };
        const std::string tags = list(tagList), lines = list(lineList);
        AddNote(every->second, card + " of tag 0 does not " + verb + " the wires of tag" +
                                   (count == 1 ? " " : "s ") + tags + " (they take the card" +
                                   (count == 1 ? " on line " : "s on lines ") + lines +
                                   "): a wire takes the first such card of its own tag, and that of "
                                   "tag 0 only without one");
    };
    ownTags(firstConductivity, "LD card of type 5", "reach");
    ownTags(firstCoating, "IS card", "coat");

    // A segment takes one source, that of the last EX card on it. A source on
    // a tag that several wires share is named once.
    struct Named {
        const ReplacedLoad* first;
        std::size_t wires;
    };
    std::vector<Named> named;
    for (const ReplacedLoad& r : replacedSources_) {
        if (lineErrors_.count(r.replaced) != 0) continue;
        const auto same = std::find_if(named.begin(), named.end(), [&](const Named& n) {
            return n.first->replaced == r.replaced && n.first->by == r.by && n.first->segment == r.segment;
        });
        if (same != named.end())
            ++same->wires;
        else
            named.push_back({&r, 1});
    }
    for (const Named& n : named) {
        const ReplacedLoad& r = *n.first;
        const std::string where =
            n.wires == 1 ? r.wire
                         : "each of the " + std::to_string(n.wires) + " wires of tag " + ValueText(r.tag);
        AddNote(r.replaced, "EX card's source on segment " + std::to_string(r.segment) + " of " + where +
                                " replaced by the EX card on line " + std::to_string(r.by) +
                                ": a segment takes one source, that of the later card");
    }
}

}  // namespace nec
