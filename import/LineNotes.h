#pragma once
// Notes that name places of the deck one line each, the first few in line
// order and the rest counted, shared by the checks that run on the whole
// model.
#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

namespace nec {

// Pairs of wires named one line each under the caution, and joints named
// one line each, before the rest are counted.
inline constexpr std::size_t NAMED_LINES = 5;

// A line of the deck and what is said of it.
struct LineNote {
    long long line;
    std::string text;
};

// The first NAMED_LINES notes in line order, each given to `add`; the rest
// counted on the line of the first of them, worded by `rest`.
template <class Add, class Rest>
void NoteInLineOrder(std::vector<LineNote>& found, Add add, Rest rest) {
    std::stable_sort(found.begin(), found.end(),
                     [](const LineNote& a, const LineNote& b) { return a.line < b.line; });
    for (std::size_t n = 0; n < found.size() && n < NAMED_LINES; ++n) add(found[n].line, found[n].text);
    if (found.size() > NAMED_LINES) add(found[NAMED_LINES].line, rest(found.size() - NAMED_LINES));
}

}  // namespace nec
