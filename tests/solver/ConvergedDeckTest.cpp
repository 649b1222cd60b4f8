// Decks whose integrals a coarse rule gets wrong, run through the engine:
// the input impedance is the one the same method gives with every piece
// integral taken adaptively to 1e-10 (and to 1e-12, which agrees to the
// digits below).
#include <gtest/gtest.h>

#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "support/TestSupport.h"

namespace {

struct DeckCase {
    const char* name;
    std::string deck;
    double R, X;      // converged input impedance (ohm)
    double accuracy;  // ohm
};

std::ostream& operator<<(std::ostream& os, const DeckCase& c) { return os << c.name; }

class ConvergedDeck : public ::testing::TestWithParam<DeckCase> {};

TEST_P(ConvergedDeck, InputImpedanceIsTheConvergedOne) {
    const DeckCase& c = GetParam();
    zt::TempDir dir;
    zt::SetupDeck(dir.path(), dir / "ant.nec", c.deck);
    // A fill that never ends fails here rather than holding the suite.
    const zt::RunResult r = zt::RunEngine(dir.path(), 60.0);
    ASSERT_FALSE(r.timedOut) << "no end within 60 s";
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    std::stringstream csv(zt::ReadFile(dir / "ant_Results.csv"));
    std::string line;
    bool found = false;
    while (std::getline(csv, line)) {
        if (line.rfind("1;", 0) != 0) continue;
        const std::vector<std::string> cells = zt::CsvCells(line);
        ASSERT_GE(cells.size(), 4u) << line;
        EXPECT_NEAR(std::stod(cells[2]), c.R, c.accuracy) << line;
        EXPECT_NEAR(std::stod(cells[3]), c.X, c.accuracy) << line;
        found = true;
    }
    EXPECT_TRUE(found);
}

const DeckCase kDecks[] = {
    // A 2 m piece (a fifth of a wavelength at 30 MHz) meeting short pieces:
    // its far half seen from 1 m by the short ones.
    {"LongPieceBesideShortOnes",
     "CM a 2 m one-piece wire meeting short one-piece wires at a right angle\n"
     "CE\n"
     "GW 1 1 -2 0 0 0 0 0 0.01\n"
     "GW 2 1 0 0 0 0 0.083 0 0.01\n"
     "GW 3 1 0 0.083 0 0 0.166 0 0.01\n"
     "GW 4 1 0 0.166 0 0 0.249 0 0.01\n"
     "GW 5 9 0 0.249 0 0 2.249 0 0.01\n"
     "GE 0\n"
     "EX 0 5 5 0 1 0\n"
     "FR 0 1 0 0 30 0\n"
     "EN\n",
     34.1235, -224.175, 0.002},
    // A centre-fed wire of 30 wavelengths in pieces of a tenth of one: each
    // piece seen from a tenth of a wavelength.
    {"ThirtyWavelengthWire",
     "CM 30 wavelengths\n"
     "CE\n"
     "GW 1 299 0 0 -15 0 0 15 0.001\n"
     "GE 0\n"
     "EX 0 1 150 0 1 0\n"
     "FR 0 1 0 0 299.8 0\n"
     "EN\n",
     727.377, 241.199, 0.01},
    // Centre-fed wires of 16 m and 20 m in 21 segments at 299.8 MHz (0.76
    // and 0.95 wavelength each): pieces that reach farther from the point
    // than the closed form's series serves.
    {"WireOfThreeQuarterWavelengthSegments",
     "CM 16 m\n"
     "CE\n"
     "GW 1 21 0 0 -8 0 0 8 0.001\n"
     "GE 0\n"
     "EX 0 1 11 0 1 0\n"
     "FR 0 1 0 0 299.8 0\n"
     "EN\n",
     182.587, 767.343, 0.01},
    {"WireOfNearlyOneWavelengthSegments",
     "CM 20 m\n"
     "CE\n"
     "GW 1 21 0 0 -10 0 0 10 0.001\n"
     "GE 0\n"
     "EX 0 1 11 0 1 0\n"
     "FR 0 1 0 0 299.8 0\n"
     "EN\n",
     274.987, 1077.01, 0.01},
};

INSTANTIATE_TEST_SUITE_P(Decks, ConvergedDeck, ::testing::ValuesIn(kDecks),
                         [](const ::testing::TestParamInfo<DeckCase>& info) { return info.param.name; });

}  // namespace
