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

// One field of a card as the reader found it.
struct Field {
    std::string text;         // the field's characters; empty when missing or empty
    bool missing = true;      // the line ended before the field
    bool endedByLine = true;  // the end of the line (not a separator) ended it
    std::size_t index = 0;    // the field's number on its card, from 1
    // The separator after the field (none when the line ended it): whether
    // it holds a comma, and whether it is one comma alone between a digit of
    // this field and a digit of the next, as in a figure written "12,5".
    bool commaAfter = false;
    bool loneCommaBetweenDigits = false;
};

inline bool IsSeparator(char c) { return c == ' ' || c == ',' || c == '\t'; }
inline bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Reads the fields of one card line in order, as decks are written by hand
// and by editors that align their columns. The first field begins right
// after the two-character card name. Fields are parted by separators: a run
// of blanks and tabs, with at most one comma in it, is one separator, so two
// commas in a row leave an empty field between them (a value left out).
// Blanks and tabs at the end of the line are no field; a comma there is
// followed by one empty field.
class FieldReader {
public:
    explicit FieldReader(std::string_view line);
    // The same, raising *fieldsRead to the number of every field it reads.
    FieldReader(std::string_view line, std::size_t* fieldsRead);

    // The next field, ended by a separator or the end of the line.
    Field Next();
    // Whether the field read last was ended by the end of its line (or was
    // missing): an optional field after it is then absent.
    bool AtLineEnd() const { return atLineEnd_; }

private:
    // Moves past the separator that begins at pos_, if any; whether it held
    // a comma.
    bool SkipSeparator();

    std::string_view line_;  // the line without its trailing blanks and tabs
    std::size_t pos_;        // where the next field begins
    bool emptyFieldDue_;     // a comma ended the line: one empty field follows
    bool atLineEnd_;
    std::size_t count_ = 0;  // fields read so far
    std::size_t* fieldsRead_ = nullptr;
};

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
    // A reader of the fields of line n that the deck follows: every pass
    // that reads a card takes its reader here, so that the deck knows which
    // fields some card reads. Text after them (a comment) is no field of the
    // card and is never judged.
    FieldReader Fields(std::size_t n) const;
    // The most fields that a reader from Fields(n) has taken of line n.
    std::size_t FieldsRead(std::size_t n) const;

private:
    std::string text_;
    std::vector<DeckLine> lines_;
    // Fields read of each line so far; a record of the reading, not of the text.
    mutable std::vector<std::size_t> fieldsRead_;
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
