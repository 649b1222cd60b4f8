#pragma once
// Narrow text with printf-style formatting and a strict number conversion.
#include <string>

class AnsiString : public std::string {
public:
    using std::string::string;
    AnsiString() = default;
    AnsiString(const std::string& s) : std::string(s) {}
    AnsiString(std::string&& s) : std::string(std::move(s)) {}

    // Replaces the text by the formatted arguments. Numbers follow the
    // process's numeric locale (the user's decimal separator after start-up).
    AnsiString& sprintf(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // 1-based position of the first occurrence of sub, 0 when absent.
    int Pos(const std::string& sub) const;

    // Strict conversion with "." as decimal separator: optional blanks around
    // one decimal number (sign, digits, fraction, exponent). Hex forms,
    // "inf", "nan", out-of-range values and trailing text are refused.
    bool TryToDouble(double& value) const;
};

// Formats like std::sprintf into a new text (numeric locale as above).
AnsiString FormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The same with "." as the decimal separator whatever the locale: for the
// figures that are part of a message's fixed text (a measured bound, a
// limit), which read alike in every locale.
AnsiString FormatPointText(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The strict conversion of AnsiString::TryToDouble on a character range.
bool ParseDecimal(const char* begin, const char* end, double& value);
