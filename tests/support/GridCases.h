#pragma once
// Grid axes given as a deck gives them, in decimal: a start, a step and a stop
// with the number of grid points they mean. In most of them the stop is a
// whole number of steps from the start, but the quotient (stop - start) /
// step, formed in binary, lies a rounding below that number (0.3 / 0.1 is
// 2.9999999999999996); in the last two the stop lies between grid points.
// The near-field card and the far-field pattern grid count them alike.
#include <string>
#include <vector>

namespace zt {

struct GridAxisCase {
    std::string start, step, stop;
    int count;
};

inline const std::vector<GridAxisCase>& GridAxisCases() {
    static const std::vector<GridAxisCase> cases = {
        {"0", "0.1", "0.3", 4},   {"0", "0.1", "0.7", 8},  {"0.1", "0.1", "0.3", 3},
        {"1.1", "0.1", "1.4", 4}, {"-0.3", "0.1", "0", 4}, {"0.3", "-0.1", "0", 4},
        {"0", "0.05", "0.15", 4}, {"0", "0.1", "0.35", 4}, {"0", "2", "5", 3},
    };
    return cases;
}

}  // namespace zt
