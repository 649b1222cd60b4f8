/*
 * Writes engine output to standard output, flushing after each write, and remembers once any line
 * it writes begins with "Error:"; that flag is never cleared. Progress lines are rewritten in
 * place with a carriage return, and their percentage is kept to two significant digits.
 */
#include "Console.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "AnsiString.h"

namespace {

std::atomic<bool> errorShown{false};

bool HasErrorLine(const std::string& text) {
    static const std::string kError = "Error:";
    for (std::size_t from = 0;; ++from) {
        if (text.compare(from, kError.size(), kError) == 0) return true;
        // Jumps to the next newline; the loop's increment then steps past it so the next line's
        // start is tested.
        from = text.find('\n', from);
        if (from == std::string::npos) return false;
    }
}

}  // namespace

void ConsoleLine(const std::string& text) {
    if (HasErrorLine(text)) errorShown = true;
    std::fputs(text.c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void ConsoleWrite(const std::string& text) {
    std::fputs(text.c_str(), stdout);
    std::fflush(stdout);
}

void WaitForEnter() { (void)std::getchar(); }

bool ConsoleErrorShown() { return errorShown; }

std::string ProgressPercent(double percentage) {
    // Two significant digits: as many decimals as the leading digit's place
    // leaves (none from 10 up). Beyond 20 decimals a share shows as 0.
    int decimals = 0;
    if (percentage > 0.0 && std::isfinite(percentage))
        decimals = std::max(0, std::min(20, 1 - static_cast<int>(std::floor(std::log10(percentage)))));
    std::string text = FormatText("%.*f", decimals, percentage);
    if (decimals > 0) {
        // Trailing zeros go, and a decimal point left last.
        while (!text.empty() && text.back() == '0') text.pop_back();
        // Rounding can carry into a new place: 9.96 with one decimal prints "10.0", which ends as
        // "10".
        if (!text.empty() && !std::isdigit(static_cast<unsigned char>(text.back()))) text.pop_back();
    }
    return text;
}

void ConsoleProgress(double percentage) {
    ConsoleWrite("\rProgress: " + ProgressPercent(percentage) + "%   ");
}

void ConsoleProgressDone() { ConsoleWrite("\rProgress: 100%   \n"); }
