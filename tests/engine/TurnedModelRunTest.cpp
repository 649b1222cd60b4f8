// A model turned in place by a GM card in free space is the same antenna:
// its input impedance cannot change, and its pattern only turns, so the
// largest gain stays (up to where the turned lobe falls between the
// directions of the pattern grid).
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "support/TestSupport.h"

namespace {

struct Antenna {
    const char* name;
    const char* wires;  // geometry and source cards
};

const Antenna kAntennas[] = {
    {"Dipole", "GW 1 21 0 0 -0.25 0 0 0.25 0.001\nEX 0 1 11 0 1 0\n"},
    // A bent half-wave wire: an arc of 0.2 m radius in the xz plane, fed at its middle.
    {"Arc", "GA 1 21 0.2 10 150 0.001\nEX 0 1 11 0 1 0\n"},
    // An axial-mode helix with its feed wire, seven and a half turns at 1300 MHz.
    {"Helix",
     "GH 1 60 0.067 0.5 0.043 0.043 0.043 0.043 0.003\nGW 2 3 0 0 0 0.043 0 0 0.003\n"
     "EX 0 2 2 0 1 0\n"},
};

struct Turn {
    const char* name;
    const char* gm;
};

const Turn kTurns[] = {{"X90", "GM 0 0 90 0 0 0 0 0 0\n"},
                       {"X30", "GM 0 0 30 0 0 0 0 0 0\n"},
                       {"Y90", "GM 0 0 0 90 0 0 0 0 0\n"},
                       {"Z90", "GM 0 0 0 0 90 0 0 0 0\n"},
                       {"Z30", "GM 0 0 0 0 30 0 0 0 0\n"},
                       {"XYZ", "GM 0 0 20 -35 70 0 0 0 0\n"},
                       {"ZThenY", "GM 0 0 0 0 30 0 0 0 0\nGM 0 0 0 50 0 0 0 0 0\n"}};

struct Case {
    Antenna antenna;
    Turn turn;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.antenna.name << c.turn.name; }

std::vector<Case> AllCases() {
    std::vector<Case> cases;
    for (const Antenna& a : kAntennas)
        for (const Turn& t : kTurns) cases.push_back({a, t});
    return cases;
}

struct Summary {
    double Rin = 0, Xin = 0, gain = 0;
};

// Runs the deck at 1300 MHz over the whole sphere in 5-degree steps and reads
// Zin and the largest gain from the summary.
Summary RunDeck(const std::string& cards) {
    zt::TempDir dir;
    zt::SetupDeck(
        dir.path(), dir / "ant.nec",
        "CM turned model\nCE\n" + cards + "GE 0\nFR 0 1 0 0 1300 0\nRP 0 37 72 1000 0 0 5 5 0 0\nEN\n");
    const zt::RunResult r = zt::RunEngine(dir.path());
    EXPECT_EQ(r.exitCode, 0) << r.out;
    const std::string csv = zt::ReadFile(dir / "ant_Results.csv");
    const std::vector<std::string> lines = zt::TextLines(csv);
    Summary s;
    if (lines.size() < 4) {
        ADD_FAILURE() << "no summary row:\n" << r.out;
        return s;
    }
    const std::vector<std::string> cells = zt::CsvCells(lines[3]);
    if (cells.size() < 10) {
        ADD_FAILURE() << "short summary row: " << lines[3];
        return s;
    }
    s.Rin = std::stod(cells[2]);
    s.Xin = std::stod(cells[3]);
    s.gain = std::stod(cells[9]);
    return s;
}

class TurnedModel : public ::testing::TestWithParam<Case> {};

TEST_P(TurnedModel, KeepsZinAndTheLargestGain) {
    const Case& c = GetParam();
    const Summary before = RunDeck(c.antenna.wires);
    const Summary after = RunDeck(std::string(c.antenna.wires) + c.turn.gm);
    const double Z = std::hypot(before.Rin, before.Xin);
    EXPECT_NEAR(after.Rin, before.Rin, 1e-4 * Z);
    EXPECT_NEAR(after.Xin, before.Xin, 1e-4 * Z);
    // A lobe that falls between grid directions reads a little lower.
    EXPECT_NEAR(after.gain, before.gain, 0.05);
}

INSTANTIATE_TEST_SUITE_P(EveryKindAndAxis, TurnedModel, ::testing::ValuesIn(AllCases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.antenna.name) + info.param.turn.name;
                         });

}  // namespace
