#pragma once
// Narrow text with printf-style formatting and a strict number conversion.
#include <string>

class AnsiString : public std::string {
public:
    using std::string::string;
    AnsiString() = default;
    AnsiString(const std::string& s) : std::string(s) {}
    AnsiString(std::string&& s) : std::string(std::move(s)) {}

    // Replaces the text by the formatted arguments. Numbers are written with
    // "." as the decimal separator whatever the locale.
    AnsiString& sprintf(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // 1-based position of the first occurrence of sub, 0 when absent.
    int Pos(const std::string& sub) const;

    // Strict conversion with "." as decimal separator: optional blanks around
    // one decimal number (sign, digits, fraction, exponent). Hex forms,
    // "inf", "nan", out-of-range values and trailing text are refused.
    bool TryToDouble(double& value) const;
};

// Formats like std::sprintf into a new text, with "." as the decimal
// separator whatever the locale: every figure on the console reads as the
// deck is written, and a list of coordinates "(0.25, 0, 1)" stays readable.
AnsiString FormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The same; the name marks a figure that is part of a message's fixed text
// (a measured bound, a limit).
AnsiString FormatPointText(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The decimal separator of the user's numeric locale, as the environment
// sets it (LC_ALL, LC_NUMERIC, LANG); "." when it names none that is
// installed. Only the CSV summary takes it.
std::string UserDecimalSeparator();
// text with every "." turned into separator: numbers written by FormatText
// as the user's locale writes them.
std::string WithDecimalSeparator(std::string text, const std::string& separator);

// The strict conversion of AnsiString::TryToDouble on a character range.
bool ParseDecimal(const char* begin, const char* end, double& value);
