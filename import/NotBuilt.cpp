// Lines of the deck that no card pass reads, and fields of read cards that ask
// for what this engine does not build. Decks written for other NEC engines
// hold such cards; each is named with what the model or the run goes
// without, so that no card vanishes unsaid. None of this changes the model.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include "import/NecImporter.h"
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

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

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
        std::string_view line = deck_.Line(n);
        while (!line.empty() && IsBlank(line.back())) line.remove_suffix(1);
        // The separators between the fields (the one after the card name
        // aside): a lone comma between two digits, or any other.
        std::vector<std::size_t> tight;
        std::size_t others = 0;
        bool otherComma = false;
        for (std::size_t i = 2; i < line.size();) {
            if (!IsSeparator(line[i])) {
                ++i;
                continue;
            }
            const std::size_t b = i;
            bool comma = false;
            for (; i < line.size() && IsSeparator(line[i]); ++i)
                if (line[i] == ',') comma = true;
            if (b == 2) continue;
            if (i - b == 1 && line[b] == ',' && IsDigit(line[b - 1]) && i < line.size() && IsDigit(line[i])) {
                tight.push_back(b);
            } else {
                ++others;
                otherComma = otherComma || comma;
            }
        }
        // A deck that parts its fields by commas writes them so throughout;
        // a comma between digits among blanks is a figure written with a
        // decimal comma (or a thousands separator), which is read as fields.
        if (tight.empty() || others == 0 || otherComma) continue;
        const long long lineNo = static_cast<long long>(n);
        // A GS factor so read is refused with this cause already.
        const auto error = lineErrors_.find(lineNo);
        if (error != lineErrors_.end() && error->second.find("not ','") != std::string::npos) continue;
        std::vector<std::string> figures;
        std::vector<std::string> parts;
        std::size_t end = 0;
        for (const std::size_t at : tight) {
            if (at < end) continue;  // part of the figure found before
            std::size_t b = at;
            while (b > 2 && !IsBlank(line[b - 1])) --b;
            end = at;
            while (end < line.size() && !IsBlank(line[end])) ++end;
            figures.emplace_back(line.substr(b, end - b));
        }
        for (std::size_t p = 0, q = 0; p <= figures[0].size(); p = q + 1) {
            q = figures[0].find(',', p);
            if (q == std::string::npos) q = figures[0].size();
            parts.push_back(figures[0].substr(p, q - p));
        }
        auto list = [](const std::vector<std::string>& items) {
            std::string text;
            for (std::size_t k = 0; k < items.size(); ++k)
                text += (k == 0 ? "" : k + 1 == items.size() ? " and " : ", ") + items[k];
            return text;
        };
        AddNote(lineNo,
                std::string(line.substr(0, 2)) + " card writes " + list(figures) +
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
        if (Fractional(v[0].value))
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
        const double taken = std::trunc(type.value);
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
        if ((v[0] == 0.0 || v[0] == 1.0 || v[0] == 4.0) && v[2] > 0.0 && v[3] > v[2])
            AddNote(iLine_, "LD card loads segments " + ValueText(v[2]) + " to " + ValueText(v[3]) +
                                ": only segment " + ValueText(v[2]) + " is loaded");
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
    // A coating's conductivity.
    ForEachCard(deck_, "IS", iLine_, FlagOk_, [&](FieldReader& r) {
        const std::vector<double> v = fields(r, 6);
        if (v[5] != 0.0 && !std::isnan(v[5]))
            AddNote(iLine_, "IS card gives the coating a conductivity of " + ValueText(v[5]) +
                                " S/m: the coating is built without loss");
    });
    // A lossy ground without radials whose further fields describe a second
    // medium beyond a given distance.
    ForEachCard(deck_, "GN", iLine_, FlagOk_, [&](FieldReader& r) {
        const std::vector<double> v = fields(r, 10);
        if (!(v[0] == 0.0 || v[0] == 2.0) || v[1] != 0.0) return;
        for (std::size_t i = 6; i < 10; ++i)
            if (v[i] != 0.0 && !std::isnan(v[i])) {
                AddNote(iLine_,
                        "GN card describes a second ground medium: the ground is built of the first alone");
                return;
            }
    });
}

}  // namespace nec
