#include "AnsiString.h"

#include <locale.h>

#include <cctype>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <vector>

namespace {

// The C locale for this thread alone, while a text is formatted: the
// process may hold another (a library may set it), and the figures keep the
// point all the same.
class PointLocale {
public:
    PointLocale() : previous_(uselocale(CLocale())) {}
    ~PointLocale() { uselocale(previous_); }
    PointLocale(const PointLocale&) = delete;
    PointLocale& operator=(const PointLocale&) = delete;

private:
    static locale_t CLocale() {
        static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
        return c;
    }
    locale_t previous_;
};

std::string VFormat(const char* format, va_list args) {
    const PointLocale point;
    va_list copy;
    va_copy(copy, args);
    const int size = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (size <= 0) return std::string();
    std::vector<char> buf(static_cast<std::size_t>(size) + 1);
    std::vsnprintf(buf.data(), buf.size(), format, args);
    return std::string(buf.data(), static_cast<std::size_t>(size));
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

AnsiString& AnsiString::sprintf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    assign(VFormat(format, args));
    va_end(args);
    return *this;
}

int AnsiString::Pos(const std::string& sub) const {
    const auto at = find(sub);
    return at == npos ? 0 : static_cast<int>(at) + 1;
}

bool AnsiString::TryToDouble(double& value) const { return ParseDecimal(data(), data() + size(), value); }

AnsiString FormatText(const char* format, ...) {
    va_list args;
    va_start(args, format);
    AnsiString s(VFormat(format, args));
    va_end(args);
    return s;
}

AnsiString FormatPointText(const char* format, ...) {
    va_list args;
    va_start(args, format);
    AnsiString s(VFormat(format, args));
    va_end(args);
    return s;
}

std::string UserDecimalSeparator() {
    // The process's numeric locale is switched to the user's for the look-up
    // and back: glibc's newlocale keeps a block of the locale path for good
    // whenever LOCPATH is set, where setlocale releases it.
    const char* current = std::setlocale(LC_NUMERIC, nullptr);
    const std::string saved = current != nullptr ? current : "C";
    std::string separator = ".";
    if (std::setlocale(LC_NUMERIC, "") != nullptr) {
        const char* point = std::localeconv()->decimal_point;
        if (point != nullptr && *point != '\0') separator = point;
    }
    std::setlocale(LC_NUMERIC, saved.c_str());
    return separator;
}

std::string WithDecimalSeparator(std::string text, const std::string& separator) {
    if (separator == ".") return text;
    std::string out;
    for (const char c : text) out += c == '.' ? separator : std::string(1, c);
    return out;
}

bool ParseDecimal(const char* begin, const char* end, double& value) {
    while (begin < end && IsBlank(*begin)) ++begin;
    while (end > begin && IsBlank(end[-1])) --end;
    if (begin < end && *begin == '+') {
        ++begin;
        if (begin < end && (*begin == '-' || *begin == '+')) return false;
    }
    if (begin == end) return false;
    // Only digits, one sign, a point and an exponent may appear: this keeps
    // out "inf", "nan" and hexadecimal forms before from_chars sees them.
    for (const char* p = begin; p < end; ++p) {
        const char c = *p;
        if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '+' || c == 'e' ||
              c == 'E'))
            return false;
    }
    double v = 0.0;
    const auto r = std::from_chars(begin, end, v, std::chars_format::general);
    if (r.ec != std::errc() || r.ptr != end || !std::isfinite(v)) return false;
    value = v;
    return true;
}
