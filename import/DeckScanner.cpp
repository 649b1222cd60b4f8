#include "import/DeckScanner.h"

#include <charconv>
#include <cmath>
#include <utility>

#include "platform/AnsiString.h"

namespace nec {

DeckText::DeckText(std::string text) : text_(std::move(text)) {
    const std::size_t n = text_.size();
    std::size_t begin = 0;
    std::size_t i = 0;
    while (i < n) {
        const char c = text_[i];
        if (c == '\n' || c == '\r') {
            lines_.push_back({begin, i});
            // CR LF is one line end; a lone CR ends the line by itself.
            if (c == '\r' && i + 1 < n && text_[i + 1] == '\n') ++i;
            begin = ++i;
        } else {
            ++i;
        }
    }
    // A last line without its line end is still a line.
    if (begin < n) lines_.push_back({begin, n});
    fieldsRead_.assign(lines_.size(), 0);
}

std::string_view DeckText::Line(std::size_t n) const {
    const DeckLine& l = lines_.at(n - 1);
    return std::string_view(text_).substr(l.begin, l.end - l.begin);
}

bool DeckText::IsCard(std::size_t n, const char* name) const {
    const std::string_view line = Line(n);
    return line.size() >= 2 && line[0] == name[0] && line[1] == name[1];
}

FieldReader DeckText::Fields(std::size_t n) const { return FieldReader(Line(n), &fieldsRead_.at(n - 1)); }

std::size_t DeckText::FieldsRead(std::size_t n) const { return fieldsRead_.at(n - 1); }

FieldReader::FieldReader(std::string_view line, std::size_t* fieldsRead) : FieldReader(line) {
    fieldsRead_ = fieldsRead;
}

FieldReader::FieldReader(std::string_view line)
    : line_(line), pos_(2), emptyFieldDue_(false), atLineEnd_(true) {
    while (!line_.empty() && IsBlank(line_.back())) line_.remove_suffix(1);
    if (pos_ >= line_.size()) return;
    // The separator after the card name, if any, is taken like any other.
    emptyFieldDue_ = SkipSeparator() && pos_ >= line_.size();
    atLineEnd_ = pos_ >= line_.size() && !emptyFieldDue_;
}

bool FieldReader::SkipSeparator() {
    const std::size_t n = line_.size();
    while (pos_ < n && IsBlank(line_[pos_])) ++pos_;
    if (pos_ >= n || line_[pos_] != ',') return false;
    ++pos_;
    while (pos_ < n && IsBlank(line_[pos_])) ++pos_;
    return true;
}

Field FieldReader::Next() {
    Field f;
    f.index = ++count_;
    const std::size_t n = line_.size();
    if (pos_ > n || (pos_ == n && !emptyFieldDue_)) {
        // Nothing of this line is left: the field is missing, and so is every
        // field after it.
        pos_ = n + 1;
        atLineEnd_ = true;
        return f;
    }
    std::size_t end = pos_;
    while (end < n && !IsSeparator(line_[end])) ++end;
    f.text.assign(line_.substr(pos_, end - pos_));
    f.missing = false;
    if (fieldsRead_ != nullptr && *fieldsRead_ < count_) *fieldsRead_ = count_;
    emptyFieldDue_ = false;
    if (end >= n) {
        f.endedByLine = true;
        pos_ = n + 1;
    } else {
        f.endedByLine = false;
        pos_ = end;
        f.commaAfter = SkipSeparator();
        auto digit = [](char c) { return c >= '0' && c <= '9'; };
        f.loneCommaBetweenDigits = pos_ == end + 1 && line_[end] == ',' && end > 0 && digit(line_[end - 1]) &&
                                   pos_ < n && digit(line_[pos_]);
        // Trailing blanks are cut off, so a separator reaches the line end
        // only through a comma, which leaves one empty field to come.
        emptyFieldDue_ = f.commaAfter && pos_ >= n;
    }
    atLineEnd_ = f.endedByLine;
    return f;
}

bool DeckNumber(std::string_view text, double& value) {
    std::size_t b = 0;
    std::size_t e = text.size();
    while (b < e && text[b] == ' ') ++b;
    while (e > b && text[e - 1] == ' ') --e;
    if (b == e) return false;
    // Only blanks may surround the number: the platform's parser would also
    // skip tabs and line ends, which the deck does not allow inside a field.
    for (std::size_t i = b; i < e; ++i) {
        const char c = text[i];
        if (c == '\t' || c == '\r' || c == '\n' || c == ' ') return false;
    }
    return ParseDecimal(text.data() + b, text.data() + e, value);
}

double RoundSignificant(double value, int digits) {
    // printf treats a negative precision as absent (6) and 0 as 1.
    if (digits < 0) digits = 6;
    if (digits == 0) digits = 1;
    if (digits > 17) digits = 17;
    if (!std::isfinite(value)) return value;
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, digits);
    double out = value;
    if (r.ec == std::errc()) std::from_chars(buf, r.ptr, out);
    return out;
}

}  // namespace nec
