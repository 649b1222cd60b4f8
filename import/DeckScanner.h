#pragma once
// The deck held in memory, cut into lines, and the field reader that every
// card kind shares.
//
// A line ends at LF, at CR LF (one line end) or at a lone CR; the last line
// may lack its line end. Every read stays inside the deck text: a field never
// takes a character of the next line nor one beyond the end of the deck.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace nec {

// One line of the deck: the characters from begin up to, not including, its line end.
struct DeckLine {
    std::size_t begin;
    std::size_t end;
};

class DeckText {
public:
    DeckText() = default;
    explicit DeckText(std::string text);

    // Number of lines; an empty deck has none. Lines are numbered from 1.
    std::size_t LineCount() const { return lines_.size(); }
    // The text of line number n (1-based), without its line end.
    std::string_view Line(std::size_t n) const;
    // Whether line n is a card of the given two-letter name: its first two
    // characters equal the name exactly (case-sensitive).
    bool IsCard(std::size_t n, const char* name) const;

private:
    std::string text_;
    std::vector<DeckLine> lines_;
};

// One field of a card as the reader found it.
struct Field {
    std::string text;         // the field's characters; empty when missing
    bool missing = true;      // the field would begin at or after the end of its line
    bool endedByLine = true;  // the end of the line (not a separator) ended it
};

inline bool IsSeparator(char c) { return c == ' ' || c == ',' || c == '\t'; }

// Reads the fields of one card line in order. The first field begins at the
// third character of the line (a comma or tab there counts as a blank); each
// later field begins right after the character that ended the field before.
// The character at which a field begins is always part of its text.
class FieldReader {
public:
    explicit FieldReader(std::string_view line);

    // The next field, ended by a separator or the end of the line.
    Field Next();
    // The next field, ended only by the end of the line: the rest of the line.
    Field Rest();
    // Whether the field read last was ended by the end of its line (or was
    // missing): an optional field after it is then absent.
    bool AtLineEnd() const { return atLineEnd_; }

private:
    Field Take(bool restOfLine);

    std::string_view line_;
    std::size_t pos_;
    bool atLineEnd_;
};

// The deck's number conversion: optional blanks, an optional sign, digits with
// an optional fraction after ".", an optional exponent, optional blanks. Any
// other character (a tab, a comma, a letter, a NUL byte, a line end) fails, as
// does a value outside the range of a double. The decimal separator is "."
// whatever the user's locale, so a deck reads the same everywhere.
bool DeckNumber(std::string_view text, double& value);

// value rounded to the given count of significant digits the way printf's
// "%.*G" writes it, read back as a number; independent of the locale.
double RoundSignificant(double value, int digits);

}  // namespace nec
