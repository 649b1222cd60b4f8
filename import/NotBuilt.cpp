// Lines of the deck that no card pass reads, and fields of read cards that ask
// for what this engine does not build. Decks written for other NEC engines
// hold such cards; each is named with what the model or the run goes
// without, so that no card vanishes unsaid. None of this changes the model.
#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include "import/NecImporter.h"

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
