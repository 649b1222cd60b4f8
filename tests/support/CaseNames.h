#pragma once
// Names for the cases of parameterised tests, made from what a case holds (a
// deck, a card, numbers), so that a failing case says which one it is. A test
// name may hold only letters, digits and '_': everything else is spelled out.
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/Complex.h"

namespace zt {

// Deck or card text: letters and digits stand; a blank is '_', a line end
// "__" (one line end at the very end is dropped), '.' is 'p' (0p5), '-' is
// 'm' (m3), '+' "plus", ',' "Comma", a tab "Tab", a carriage return "Cr" and
// any other byte "x" and its two hex digits. No text at all is "Empty".
inline std::string CaseName(std::string_view text) {
    if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
    if (text.empty()) return "Empty";
    std::string name;
    for (const char ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
            name += ch;
            continue;
        }
        switch (c) {
            case ' ':
                name += '_';
                break;
            case '\n':
                name += "__";
                break;
            case '.':
                name += 'p';
                break;
            case '-':
                name += 'm';
                break;
            case '+':
                name += "plus";
                break;
            case ',':
                name += "Comma";
                break;
            case '\t':
                name += "Tab";
                break;
            case '\r':
                name += "Cr";
                break;
            default: {
                char hex[4];
                std::snprintf(hex, sizeof hex, "x%02X", c);
                name += hex;
            }
        }
    }
    return name;
}

// A number with six significant digits in the same spelling: 0.25 is 0p25,
// -1e-06 is m1em06 (an exponent's '+' is dropped: 1e+06 is 1e06).
inline std::string NumberName(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    std::string plain;
    for (const char* p = text; *p != '\0'; ++p)
        if (*p != '+') plain += *p;
    return CaseName(plain);
}

// An impedance as its real part, "_j" and its imaginary part: 20_jm35.
inline std::string ImpedanceName(const dComplex& z) { return NumberName(z.Re) + "_j" + NumberName(z.Im); }

}  // namespace zt
