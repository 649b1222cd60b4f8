// Two wires in one place carry one current between them. Where neither
// carries a source or a line end, the run solves them as one conductor, names
// both card lines under CAUTION and keeps its status: the figures are those of
// the deck without the copy. Where one carries a source, the other shorts it:
// the run ends with an error naming both card lines, status 1 and no result
// file, instead of figures that mean nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

struct Deck {
    const char* name;
    std::string cards;  // between the comment and the run cards
    const char* error;  // the start of the error line
};

void PrintTo(const Deck& d, std::ostream* os) { *os << d.name; }

const std::string kDipole = "GW 1 21 0 0 -0.25 0 0 0.25 0.001\n";

class CoincidentWiresRun : public ::testing::TestWithParam<Deck> {};

TEST_P(CoincidentWiresRun, EndsInAnErrorNamingBothLines) {
    const Deck& d = GetParam();
    zt::TempDir dir;
    zt::SetupDeck(dir.path(), dir / "m.nec",
                  "CM coincident\nCE\n" + d.cards + "GE 0\nEX 0 1 11 0 1 0\nFR 0 1 0 0 299.8 0\nEN\n");
    const zt::RunResult r = zt::RunEngine(dir.path());
    EXPECT_EQ(r.exitCode, 1) << r.out;
    const std::string line = std::string("Error: ") + d.error;
    EXPECT_NE(r.out.find(line), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("lie on each other along their whole length"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("shorts the source (EX)"), std::string::npos) << r.out;
    for (const auto& e : fs::directory_iterator(dir.path())) {
        const std::string name = e.path().filename().string();
        EXPECT_TRUE(name == "m.nec" || name == "input_file_path.txt" || name == "m.lock") << name;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Decks, CoincidentWiresRun,
    ::testing::Values(Deck{"FedWireTwice", kDipole + kDipole,
                           "Lines 3 and 4: the wire of tag 1 in GW and the wire of tag 1 in GW"},
                      Deck{"FedWireTwiceReversed", kDipole + "GW 2 21 0 0 0.25 0 0 -0.25 0.001\n",
                           "Lines 3 and 4: the wire of tag 1 in GW and the wire of tag 2 in GW"},
                      Deck{"CopyThatIsNotTurned", kDipole + "GM 0 1 0 0 45 0 0 0\n",
                           "Lines 3 and 4: the wire of tag 1 in GW and the copy of the wire of tag 1 in GW "
                           "of line 3 made by GM"}),
    [](const ::testing::TestParamInfo<Deck>& info) { return std::string(info.param.name); });

// The figures of a run of the cards, at 299.8 MHz.
struct Figures {
    int status = -1;
    std::string out;
    double R = NAN, X = NAN, efficiency = NAN;
};

Figures RunDeck(const std::string& cards) {
    zt::TempDir dir;
    zt::SetupDeck(dir.path(), dir / "m.nec", "CM copies\nCE\n" + cards + "FR 0 1 0 0 299.8 0\nEN\n");
    const zt::RunResult r = zt::RunEngine(dir.path());
    Figures f;
    f.status = r.exitCode;
    f.out = r.out;
    if (!fs::exists(dir / "m_Results.csv")) return f;
    std::istringstream csv(zt::ReadFile(dir / "m_Results.csv"));
    for (std::string line; std::getline(csv, line);)
        if (line.rfind("1;", 0) == 0) {
            const std::vector<std::string> cells = zt::CsvCells(line);
            f.R = std::stod(cells.at(2));
            f.X = std::stod(cells.at(3));
            f.efficiency = std::stod(cells.at(10));
        }
    return f;
}

// ---------------------------------------------------------------------------
// A plate wire written twice: a dipole of a fed centre wire and two arms, the
// lower arm written a second time. The run matches the deck without the copy.

// A centre wire of 5 unknowns, fed on its middle one, and two arms.
const std::string kArms =
    "GW 1 5 0 0 -0.05 0 0 0.05 0.001\n"
    "GW 2 9 0 0 0.05 0 0 0.25 0.001\n"
    "GW 3 9 0 0 -0.05 0 0 -0.25 0.001\n";
const std::string kPlateFeed = "GE 0\nEX 0 1 3 0 1 0\n";

struct Twice {
    const char* name;
    std::string copy;    // the second writing of the lower arm, with its cards
    std::string common;  // cards of both decks
    const char* caution;
};

void PrintTo(const Twice& t, std::ostream* os) { *os << t.name; }

class PlateWireTwice : public ::testing::TestWithParam<Twice> {};

TEST_P(PlateWireTwice, RunsWithACautionAndMatchesTheDeckWithoutTheCopy) {
    const Twice& t = GetParam();
    const Figures once = RunDeck(kArms + t.common + kPlateFeed);
    const Figures twice = RunDeck(kArms + t.copy + t.common + kPlateFeed);
    ASSERT_EQ(once.status, 0) << once.out;
    // The caution is no error: the power check passes and the status stays.
    EXPECT_EQ(twice.status, 0) << twice.out;
    EXPECT_NE(twice.out.find("CAUTION\n----------------------------\n" + std::string(t.caution)),
              std::string::npos)
        << twice.out;
    EXPECT_EQ(twice.out.find("Error"), std::string::npos) << twice.out;
    const double dz = std::hypot(twice.R - once.R, twice.X - once.X);
    EXPECT_LT(dz, 0.01 * std::hypot(once.R, once.X))
        << twice.R << " " << twice.X << " / " << once.R << " " << once.X;
    EXPECT_NEAR(twice.efficiency, once.efficiency, 0.01 * once.efficiency);
}

const char* const kCaution =
    "Lines 5 and 6: the wire of tag 3 in GW and the wire of tag 4 in GW lie on each other along their whole "
    "length (within the larger wire radius): the two carry one current between them and are solved as one "
    "conductor, the ";

INSTANTIATE_TEST_SUITE_P(
    Decks, PlateWireTwice,
    ::testing::Values(
        Twice{"Reversed", "GW 4 9 0 0 -0.25 0 0 -0.05 0.001\n", "", kCaution},
        Twice{"SameWay", "GW 4 9 0 0 -0.05 0 0 -0.25 0.001\n", "", kCaution},
        // Pieces that do not match leave the pair's near-null modes free.
        Twice{"OtherPieces", "GW 4 4 0 0 -0.25 0 0 -0.05 0.001\n", "", kCaution},
        // One conductor of lossy metal loses what one wire does, not half.
        Twice{"Lossy", "GW 4 9 0 0 -0.25 0 0 -0.05 0.001\n", "LD 5 0 0 0 1e3\n", kCaution},
        // A load on the copy is bypassed by the wire it lies on.
        Twice{"LoadedCopy", "GW 4 9 0 0 -0.25 0 0 -0.05 0.001\nLD 0 4 5 5 300 0 0\n", "",
              "Lines 5 and 6: the wire of tag 3 in GW and the wire of tag 4 in GW lie on each other along "
              "their whole length (within the larger wire radius): the two carry one current between them "
              "and are solved as one conductor, the "}),
    [](const ::testing::TestParamInfo<Twice>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// A wire written twice, the copies not alike: offset, thicker, joined at
// different ends, loaded. Whichever card comes first, the run gives the same
// figures; where only one copy is joined, the joint holds and the figures are
// those of the deck without the copy.

struct Copies {
    const char* name;
    std::string before;  // cards before the two copies
    std::string first;   // the original
    std::string second;  // the copy
    std::string after;   // cards after them (loads, ground, source)
    std::string once;    // the deck without the copy; empty: not compared
    const char* named;   // a part of the caution; empty: none looked for
};

void PrintTo(const Copies& c, std::ostream* os) { *os << c.name; }

class WireWrittenTwice : public ::testing::TestWithParam<Copies> {};

TEST_P(WireWrittenTwice, GivesTheSameFiguresInEitherOrderAndKeepsItsJoints) {
    const Copies& c = GetParam();
    const Figures ab = RunDeck(c.before + c.first + c.second + c.after);
    const Figures ba = RunDeck(c.before + c.second + c.first + c.after);
    ASSERT_EQ(ab.status, 0) << ab.out;
    ASSERT_EQ(ba.status, 0) << ba.out;
    EXPECT_NEAR(ab.R, ba.R, 1e-9 * std::hypot(ab.R, ab.X));
    EXPECT_NEAR(ab.X, ba.X, 1e-9 * std::hypot(ab.R, ab.X));
    EXPECT_NEAR(ab.efficiency, ba.efficiency, 1e-9 * 100.0);
    if (c.named[0] != '\0') {
        EXPECT_NE(ab.out.find(c.named), std::string::npos) << ab.out;
        EXPECT_NE(ba.out.find(c.named), std::string::npos) << ba.out;
    }
    if (c.once.empty()) return;
    const Figures once = RunDeck(c.before + c.once + c.after);
    ASSERT_EQ(once.status, 0) << once.out;
    EXPECT_LT(std::hypot(ab.R - once.R, ab.X - once.X), 0.01 * std::hypot(once.R, once.X))
        << ab.R << " " << ab.X << " / " << once.R << " " << once.X;
    EXPECT_NEAR(ab.efficiency, once.efficiency, 0.01 * once.efficiency);
}

// A dipole of a fed centre wire and two arms of 2 mm radius.
const std::string kFed = "GW 1 3 0 0 -0.05 0 0 0.05 0.002\nGW 2 9 0 0 0.05 0 0 0.25 0.002\n";
const std::string kArm = "GW 3 9 0 0 -0.05 0 0 -0.25 0.002\n";
// The arm again, 0.5 mm off and 0.1 mm thicker: its end misses the feed wire's.
const std::string kArmOff = "GW 4 9 0.0005 0 -0.05 0.0005 0 -0.25 0.0021\n";
const std::string kFreeSpace = "GE 0\nEX 0 1 2 0 1 0\n";
// A monopole and a grounded parasitic of 2 mm radius over a perfect ground;
// the parasitic again with its foot 0.5 mm up.
const std::string kMonopole = "GW 1 9 0 0 0 0 0 0.25 0.002\n";
const std::string kParasitic = "GW 2 9 0.2 0 0 0.2 0 0.24 0.002\n";
const std::string kRaised = "GW 3 9 0.2 0 0.0005 0.2 0 0.24 0.002\n";
const std::string kGround = "GE 1\nGN 1\nEX 0 1 1 0 1 0\n";

INSTANTIATE_TEST_SUITE_P(
    Decks, WireWrittenTwice,
    ::testing::Values(
        Copies{"ArmOffsetAndThicker", kFed, kArm, kArmOff, kFreeSpace, kArm, "kept, with the joints of both"},
        Copies{"FootRaised", kMonopole, kParasitic, kRaised, kGround, kParasitic, "kept, with the joints"},
        // Each copy joined at one end: the thicker is kept and its loose end
        // moved onto the other's joint.
        Copies{"EachJoinedAtOneEnd",
               "GW 1 3 0 0 -0.05 0 0 0.05 0.002\nGW 5 5 0.0005 0 -0.25 0 0 -0.45 0.002\n",
               "GW 2 9 0 0 0.05 0 0 0.25 0.002\nGW 3 9 0 0 -0.05 0 0 -0.25 0.002\n",
               "GW 4 9 0.0005 0 -0.05 0.0005 0 -0.25 0.0021\n", kFreeSpace,
               "GW 2 9 0 0 0.05 0 0 0.25 0.002\nGW 3 9 0 0 -0.05 0.0005 0 -0.25 0.0021\n", "kept"},
        // The arm and its copy each joined at the top to a wire of its own,
        // the two 0.5 mm apart, within the 2 mm radius: the straight wire's
        // end moves onto the other's and both stay joined.
        Copies{"EachJoinedToAWireOfItsOwnWithinTheRadius", kFed + "GW 5 3 0.0005 0 -0.05 0.1 0 -0.05 0.002\n",
               kArm, "GW 4 9 0.0005 0 -0.05 0.0005 0 -0.25 0.002\n", kFreeSpace,
               kArm + "GW 5 3 0 0 -0.05 0.1 0 -0.05 0.002\n", "kept"},
        // The conductivity of either copy is that of the one conductor.
        Copies{"ConductivityOnTheCopy", kMonopole, kParasitic, kRaised, "LD 5 3 0 0 3.5e6\n" + kGround, "",
               "(LD 5) of the wire of tag 3 in GW"},
        Copies{"ConductivityOnTheOriginal", kMonopole, kParasitic, kRaised, "LD 5 2 0 0 3.5e6\n" + kGround,
               kParasitic, ""},
        // A coating on either copy covers the one conductor.
        Copies{"CoatingOnTheCopy", kMonopole, kParasitic, kRaised, "IS 0 3 0 0 3 0 0.004\n" + kGround, "",
               "the coating of line "},
        // A lumped load on one copy is bypassed by the other, whichever.
        Copies{"LoadOnTheCopy", kMonopole, kParasitic, kRaised, "LD 0 3 5 5 300 0 0\n" + kGround, "",
               "Left out: the load of line "},
        // The same load on both stands in parallel: half of it on the one.
        Copies{"LoadOnBoth", kMonopole, kParasitic, kRaised,
               "LD 0 3 5 5 300 0 0\nLD 0 2 5 5 300 0 0\n" + kGround, "", "in parallel at one place"}),
    [](const ::testing::TestParamInfo<Copies>& info) { return std::string(info.param.name); });

// Unlike loads at one place on the two copies stand in parallel; where one
// load record of their kind stands exactly for the combination, the run gives
// the figures of the deck without the copy that carries that one load.
struct UnlikeLoads {
    const char* name;
    std::string onOriginal, onCopy;  // LD cards for tags 2 and 3
    std::string equivalent;          // the one load on tag 2
};

void PrintTo(const UnlikeLoads& c, std::ostream* os) { *os << c.name; }

class UnlikeLoadsOnCopies : public ::testing::TestWithParam<UnlikeLoads> {};

// The LD card with its tag (the third field) set to the given one.
std::string OnTag(const std::string& card, int tag) {
    std::istringstream fields(card);
    std::string ld, kind, oldTag;
    fields >> ld >> kind >> oldTag;
    std::string tail;
    std::getline(fields, tail);
    return ld + " " + kind + " " + std::to_string(tag) + tail + "\n";
}

TEST_P(UnlikeLoadsOnCopies, GiveTheFiguresOfTheOneWireWithTheirParallelCombination) {
    const UnlikeLoads& c = GetParam();
    const Figures once = RunDeck(kMonopole + kParasitic + c.equivalent + kGround);
    ASSERT_EQ(once.status, 0) << once.out;
    // Either wire first, and either load on either copy.
    for (const bool copyFirst : {false, true})
        for (const bool swapped : {false, true}) {
            const std::string wires = copyFirst ? kRaised + kParasitic : kParasitic + kRaised;
            const std::string loads = swapped ? OnTag(c.onCopy, 2) + OnTag(c.onOriginal, 3)
                                              : OnTag(c.onOriginal, 2) + OnTag(c.onCopy, 3);
            const Figures twice = RunDeck(kMonopole + wires + loads + kGround);
            ASSERT_EQ(twice.status, 0) << twice.out;
            const double scale = std::hypot(once.R, once.X);
            EXPECT_NEAR(twice.R, once.R, 1e-9 * scale) << copyFirst << swapped;
            EXPECT_NEAR(twice.X, once.X, 1e-9 * scale) << copyFirst << swapped;
            EXPECT_NEAR(twice.efficiency, once.efficiency, 1e-9 * 100.0) << copyFirst << swapped;
            // Both loads named with their lines.
            EXPECT_NE(twice.out.find("in parallel at one place"), std::string::npos) << twice.out;
            for (const int line : {6, 7})
                EXPECT_NE(twice.out.find("load of line " + std::to_string(line)), std::string::npos)
                    << line << twice.out;
        }
}

INSTANTIATE_TEST_SUITE_P(
    Decks, UnlikeLoadsOnCopies,
    ::testing::Values(
        // Fixed impedances: Z1 Z2 / (Z1 + Z2).
        UnlikeLoads{"FixedImpedances", "LD 4 2 5 5 50 30\n", "LD 4 3 5 5 100 -60\n",
                    "LD 4 2 5 5 43.589743589743591 8.7179487179487172\n"},
        UnlikeLoads{"Resistances", "LD 0 2 5 5 30 0 0\n", "LD 0 3 5 5 60 0 0\n", "LD 0 2 5 5 20 0 0\n"},
        UnlikeLoads{"Inductances", "LD 0 2 5 5 0 3e-6 0\n", "LD 0 3 5 5 0 6e-6 0\n", "LD 0 2 5 5 0 2e-6 0\n"},
        UnlikeLoads{"Capacitances", "LD 0 2 5 5 0 0 1e-12\n", "LD 0 3 5 5 0 0 2e-12\n",
                    "LD 0 2 5 5 0 0 3e-12\n"},
        // Parallel circuits: the admittances add. The values are exact in
        // single precision, as the circuits hold them.
        UnlikeLoads{"ParallelCircuits", "LD 1 2 5 5 300 2.86102294921875e-06 9.0949470177292824e-13\n",
                    "LD 1 3 5 5 600 5.7220458984375e-06 4.5474735088646412e-13\n",
                    "LD 1 2 5 5 200 1.9073486328125e-06 1.3642420526593924e-12\n"},
        // An element given as 0 is left out of its parallel circuit.
        UnlikeLoads{"ParallelCircuitsWithElementsLeftOut", "LD 1 2 5 5 300 2.86102294921875e-06 0\n",
                    "LD 1 3 5 5 0 5.7220458984375e-06 9.0949470177292824e-13\n",
                    "LD 1 2 5 5 300 1.9073486328125e-06 9.0949470177292824e-13\n"},
        // A single element of any kind is also a parallel circuit of one
        // element: beside a parallel R and L, an R of LD 0 or of LD 4 (no
        // reactance) is 1/R = 1/100 + 1/50.
        UnlikeLoads{"ParallelRLBesideSeriesR", "LD 1 2 5 5 100 1e-6 0\n", "LD 0 3 5 5 50 0 0\n",
                    "LD 1 2 5 5 33.333333333333336 1e-6 0\n"},
        UnlikeLoads{"ParallelRLBesideFixedR", "LD 1 2 5 5 100 1e-6 0\n", "LD 4 3 5 5 50 0\n",
                    "LD 1 2 5 5 33.333333333333336 1e-6 0\n"},
        UnlikeLoads{"RBesideL", "LD 0 2 5 5 50 0 0\n", "LD 0 3 5 5 0 9.5367431640625e-07 0\n",
                    "LD 1 2 5 5 50 9.5367431640625e-07 0\n"},
        UnlikeLoads{"LBesideC", "LD 0 2 5 5 0 9.5367431640625e-07 0\n",
                    "LD 1 3 5 5 0 0 9.094947017729282e-13\n",
                    "LD 1 2 5 5 0 9.5367431640625e-07 9.094947017729282e-13\n"},
        // A fixed impedance beside a resistor is a fixed impedance:
        // (50 + j30) 100 / (150 + j30).
        UnlikeLoads{"FixedImpedanceBesideR", "LD 4 2 5 5 50 30\n", "LD 0 3 5 5 100 0 0\n",
                    "LD 4 2 5 5 35.897435897435898 12.820512820512821\n"},
        // Series circuits, one three times the other: Z0 / (1 + 1/3).
        UnlikeLoads{"SeriesCircuitThriceAnother",
                    "LD 0 2 5 5 10 9.5367431640625e-07 6.8212102632969618e-13\n",
                    "LD 0 3 5 5 30 2.86102294921875e-06 2.2737367544323206e-13\n",
                    "LD 0 2 5 5 7.5 7.152557373046875e-07 9.094947017729282e-13\n"},
        // A short beside a series circuit is a short: the wire unloaded.
        UnlikeLoads{"ShortBesideSeriesCircuit", "LD 0 2 5 5 0 0 0\n", "LD 0 3 5 5 10 1e-6 1e-12\n", ""}),
    [](const ::testing::TestParamInfo<UnlikeLoads>& info) { return std::string(info.param.name); });

TEST(WireWrittenTwice, UnlikeSeriesCircuitsThatNoOneLoadStandsForAreRefusedNamingBothLoads) {
    const Figures r = RunDeck(kMonopole + kParasitic + kRaised +
                              "LD 0 2 5 5 10 1e-6 1e-12\nLD 0 3 5 5 20 2e-6 3e-12\n" + kGround);
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find("load of line 6"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("load of line 7"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("no one load stands for loads in parallel there"), std::string::npos) << r.out;
}

// Loads on the two writings of the lower arm (lines 7 and 8) whose parallel
// combination lies at the edge of what a load record holds: formed without
// overflow or underflow, and checked as a card of its value is. The figures
// are those of the arm written once with the circuit the pair stands for:
// an open (a load of 1e300 ohm) or a short (no load). Loads whose
// admittances cancel are the open they stand for, never a short. A
// combination that no record holds is named at every line it stands for and
// builds nothing, as such a card does: the arm is left whole.
struct ExtremePair {
    const char* name;
    std::string loads;       // on tags 3 and 4
    std::string equivalent;  // on tag 3 of the arm written once
    bool named;              // "load value out of range" at lines 7 and 8, status 2
};

void PrintTo(const ExtremePair& c, std::ostream* os) { *os << c.name; }

class ExtremeLoadsOnCopies : public ::testing::TestWithParam<ExtremePair> {};

TEST_P(ExtremeLoadsOnCopies, GiveTheCircuitTheyStandForOrAreNamedAtEveryLine) {
    const ExtremePair& c = GetParam();
    const std::string copy = "GW 4 9 0 0 -0.05 0 0 -0.25 0.001\n";
    const Figures once = RunDeck(kArms + c.equivalent + kPlateFeed);
    const Figures other =
        RunDeck(kArms + (c.equivalent.empty() ? "LD 0 3 5 5 1e300 0 0\n" : "") + kPlateFeed);
    ASSERT_EQ(once.status, 0) << once.out;
    // An open and a short there give far apart figures.
    const double scale = std::hypot(once.R, once.X);
    ASSERT_GT(std::hypot(other.R - once.R, other.X - once.X), 0.1 * scale);
    const Figures twice = RunDeck(kArms + copy + c.loads + kPlateFeed);
    EXPECT_EQ(twice.status, c.named ? 2 : 0) << twice.out;
    EXPECT_NEAR(twice.R, once.R, 1e-9 * scale) << twice.out;
    EXPECT_NEAR(twice.X, once.X, 1e-9 * scale) << twice.out;
    for (const int line : {7, 8})
        EXPECT_EQ(twice.out.find("Line " + std::to_string(line) + ": load value out of range in LD") !=
                      std::string::npos,
                  c.named)
            << twice.out;
}

INSTANTIATE_TEST_SUITE_P(
    Decks, ExtremeLoadsOnCopies,
    ::testing::Values(
        // 1e200 || 2e200 ohm in series: an open, whose product overflows.
        ExtremePair{"SeriesResistorsOfAnOpen", "LD 0 3 5 5 1e200 0 0\nLD 0 4 5 5 2e200 0 0\n",
                    "LD 0 3 5 5 1e300 0 0\n", false},
        // 1e-300 || 2e-300 ohm in parallel: a short, whose product underflows.
        ExtremePair{"ParallelResistorsOfAShort", "LD 1 3 5 5 1e-300 0 0\nLD 1 4 5 5 2e-300 0 0\n", "", false},
        // Two parallel inductances of 1e-45 H halve below single precision:
        // a short that the record would leave open.
        ExtremePair{"ParallelInductancesBelowSinglePrecision", "LD 1 3 5 5 0 1e-45 0\nLD 1 4 5 5 0 1e-45 0\n",
                    "", true},
        // Admittances that cancel: an open, not the arm left unloaded.
        ExtremePair{"OppositeFixedImpedances", "LD 4 3 5 5 50 30\nLD 4 4 5 5 -50 -30\n",
                    "LD 0 3 5 5 1e300 0 0\n", false},
        ExtremePair{"OppositeReactances", "LD 4 3 5 5 0 -30\nLD 4 4 5 5 0 30\n", "LD 0 3 5 5 1e300 0 0\n",
                    false},
        ExtremePair{"OppositeResistors", "LD 0 3 5 5 50 0 0\nLD 0 4 5 5 -50 0 0\n", "LD 0 3 5 5 1e300 0 0\n",
                    false},
        // So nearly opposite that the impedance of the pair lies beyond the
        // range of a double.
        ExtremePair{"NearlyOppositeHugeReactances",
                    "LD 4 3 5 5 0 1e300\nLD 4 4 5 5 0 -1.0000000000000002e300\n", "LD 0 3 5 5 1e300 0 0\n",
                    false}),
    [](const ::testing::TestParamInfo<ExtremePair>& info) { return std::string(info.param.name); });

TEST(WireWrittenTwice, LoadsThatGivePowerAreNamedByEveryLineTheyStandFor) {
    // -300 ohm on both writings of the arm: the one load of -150 ohm gives
    // power, and the power check names both of its lines.
    zt::TempDir dir;
    zt::SetupDeck(dir.path(), dir / "m.nec",
                  "CM copies\nCE\n" + kArms +
                      "GW 4 9 0 0 -0.05 0 0 -0.25 0.001\nLD 4 3 5 5 -300 0\nLD 4 4 5 5 -300 0\n" +
                      kPlateFeed + "FR 0 1 0 0 299.8 0\nEN\n");
    const zt::RunResult r = zt::RunEngine(dir.path());
    EXPECT_EQ(r.exitCode, 1) << r.out;
    EXPECT_NE(r.out.find("Lines 7 and 8: the loads (LD) have a resistance below zero, which gives power"),
              std::string::npos)
        << r.out;
}

TEST(WireWrittenTwice, ConductivityOnEitherCopyGivesTheLossOfTheDeckWithoutTheCopy) {
    const Figures lossy = RunDeck(kMonopole + kParasitic + "LD 5 2 0 0 3.5e6\n" + kGround);
    const Figures onCopy = RunDeck(kMonopole + kParasitic + kRaised + "LD 5 3 0 0 3.5e6\n" + kGround);
    ASSERT_EQ(onCopy.status, 0) << onCopy.out;
    EXPECT_LT(lossy.efficiency, 99.9);
    EXPECT_NEAR(onCopy.efficiency, lossy.efficiency, 1e-6 * 100.0);
}

TEST(WireWrittenTwice, JointsThatOneConductorCannotMeetAreRefusedNamingBothLines) {
    // The arm and its copy, 0.5 mm apart at the top, each joined there to an
    // arc: a curved wire's end cannot move without changing its shape, and
    // no one end meets both arcs.
    const Figures r = RunDeck(kFed + kArm + "GW 4 9 0 0 -0.0505 0 0 -0.25 0.002\n" +
                              "GA 5 5 0.0505 180 270 0.002\nGA 6 5 0.05 270 360 0.002\n" + kFreeSpace);
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find("Error: Lines 5 and 6: the wire of tag 3 in GW and the wire of tag 4 in GW"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("meet joints that one conductor cannot meet at once"), std::string::npos) << r.out;
}

// A grid of 3 x 3 squares of 0.1 m, each written as its four edges, so
// that every inner edge is written twice; each square shifted by up to
// 0.3 mm, as rounding leaves them, where the wires are 1 mm thick. A vertical
// fed at its base stands on one corner. The squares' GW cards in the order
// `order` gives (an index into the 36 edges), or the 24 edges once, unshifted.
std::string Grid(bool shifted, const std::vector<int>& order) {
    struct Edge {
        double x1, y1, x2, y2;
    };
    std::vector<Edge> edges;
    const double h = 0.1;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            // A shift of each square, the same for its four edges.
            const double dx = shifted ? 0.0001 * ((i * 3 + j * 7) % 7 - 3) : 0.0;
            const double dy = shifted ? 0.0001 * ((i * 5 + j * 2) % 7 - 3) : 0.0;
            const double x0 = i * h + dx, y0 = j * h + dy;
            const Edge square[4] = {{x0, y0, x0 + h, y0},
                                    {x0 + h, y0, x0 + h, y0 + h},
                                    {x0 + h, y0 + h, x0, y0 + h},
                                    {x0, y0 + h, x0, y0}};
            for (const Edge& e : square) {
                bool twice = false;
                for (const Edge& o : edges)
                    twice = twice || (std::fabs(o.x1 - e.x2) < 1e-12 && std::fabs(o.y1 - e.y2) < 1e-12 &&
                                      std::fabs(o.x2 - e.x1) < 1e-12 && std::fabs(o.y2 - e.y1) < 1e-12);
                if (shifted || !twice) edges.push_back(e);
            }
        }
    std::string cards;
    char line[160];
    for (std::size_t n = 0; n < edges.size(); ++n) {
        const Edge& e = edges[shifted ? static_cast<std::size_t>(order[n]) : n];
        std::snprintf(line, sizeof line, "GW %zu 3 %.5f %.5f 0.3 %.5f %.5f 0.3 0.001\n", n + 1, e.x1, e.y1,
                      e.x2, e.y2);
        cards += line;
    }
    // The vertical on the corner of the first square, wherever it lies.
    std::snprintf(line, sizeof line, "GW 99 5 %.5f %.5f 0.3 %.5f %.5f 0.6 0.001\n", edges[0].x1, edges[0].y1,
                  edges[0].x1, edges[0].y1);
    return cards + line + "GE 0\nEX 0 99 1 0 1 0\n";
}

TEST(WireWrittenTwice, GridWhoseSquaresAreShiftedByLessThanARadiusKeepsItsJoints) {
    const Figures exact = RunDeck(Grid(false, {}));
    ASSERT_EQ(exact.status, 0) << exact.out;
    std::vector<int> inOrder(36), reversed(36), strided(36);
    for (int n = 0; n < 36; ++n) {
        inOrder[n] = n;
        reversed[n] = 35 - n;
        strided[n] = (n * 7) % 36;
    }
    std::vector<Figures> runs;
    for (const std::vector<int>& order : {inOrder, reversed, strided}) {
        const Figures f = RunDeck(Grid(true, order));
        ASSERT_EQ(f.status, 0) << f.out;
        EXPECT_LT(std::hypot(f.R - exact.R, f.X - exact.X), 0.01 * std::hypot(exact.R, exact.X))
            << f.R << " " << f.X << " / " << exact.R << " " << exact.X;
        runs.push_back(f);
    }
    // The same conductor whichever card comes first.
    for (const Figures& f : runs) {
        EXPECT_NEAR(f.R, runs[0].R, 1e-9 * std::hypot(runs[0].R, runs[0].X));
        EXPECT_NEAR(f.X, runs[0].X, 1e-9 * std::hypot(runs[0].R, runs[0].X));
    }
}

TEST(WireWrittenTwice, PartialOverlapIsNamedWithBothLinesAndTheRunGoesOn) {
    const Figures r = RunDeck(
        "GW 1 9 0 0 0 0 0 0.25 0.001\nGW 5 11 0.2 0 -0.24 0.2 0 0.24 0.001\n"
        "GW 6 12 0.2 0 -0.24 0.2 0 0.23 0.001\nGE 0\nEX 0 1 1 0 1 0\n");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(
        r.out.find("CAUTION\n----------------------------\nLines 4 and 5: the wire of tag 5 in GW and the "
                   "wire of tag 6 in GW: their surfaces overlap along "),
        std::string::npos)
        << r.out;
    EXPECT_NE(
        r.out.find("does not hold where surfaces overlap. Remove one of them, move them apart, or write "
                   "them as one wire."),
        std::string::npos)
        << r.out;
}

TEST(WireWrittenTwice, CopyWhoseSurfaceOverlapsAlongItsWholeLengthIsNamed) {
    // An arm written again with its axis 1.2 mm from the first, both 1 mm
    // thick: too far apart to be one conductor, their surfaces overlap all
    // along. Named with both lines; the run goes on.
    const Figures r = RunDeck(
        "GW 1 10 0 0 -0.25 0 0 0 0.001\nGW 2 10 0 0 0 0 0 0.25 0.001\n"
        "GW 3 10 0.0012 0 0 0.0012 0 0.25 0.001\nGE 0\nEX 0 1 10 0 1 0\n");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(
        r.out.find("CAUTION\n----------------------------\nLines 4 and 5: the wire of tag 2 in GW and the "
                   "wire of tag 3 in GW: their surfaces overlap along 0.25 m (their axes closer than the "
                   "sum of the two radii), and the thin-wire kernel"),
        std::string::npos)
        << r.out;
}

TEST(WireWrittenTwice, RadialsLeavingOneHubAtASmallAngleAreNotNamed) {
    // Two radials of 1 cm and 2 m leaving the feed point 2.4 degrees apart:
    // their surfaces overlap along the first 0.48 m, as at any joint, and
    // they part.
    const Figures r = RunDeck(
        "GW 1 40 0 0 0 0 0 2 0.01\nGW 2 40 0 0 0 2 0 0 0.01\nGW 3 40 0 0 0 1.998246 0.083751 0 0.01\n"
        "GE 0\nEX 0 1 1 0 1 0\n");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out.find("CAUTION"), std::string::npos) << r.out;
}

TEST(WireWrittenTwice, AnEndOnAParallelWireItOverlapsIsNotNamedAsAJoint) {
    // The shorter wire's upper end lies on the boundary between segments 6
    // and 7 of the longer one, which it lies along: an overlap, not a joint.
    const Figures r = RunDeck(
        "GW 1 9 0 0 0 0 0 0.25 0.001\nGW 5 12 0.2 0 -0.24 0.2 0 0.24 0.001\n"
        "GW 6 6 0.2 0 -0.24 0.2 0 0 0.001\nGE 0\nEX 0 1 1 0 1 0\n");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find(": their surfaces overlap along "), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("on the boundary between segments"), std::string::npos) << r.out;
}

}  // namespace
