// Two wires in one place carry one current between them. Where neither
// carries a source or a line end, the run solves them as one conductor, names
// both card lines under CAUTION and keeps its status: the figures are those of
// the deck without the copy. Where one carries a source, the other shorts it:
// the run ends with an error naming both card lines, status 1 and no result
// file, instead of figures that mean nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <ostream>
#include <sstream>
#include <string>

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
                           "Lines 3 and 4: the wire of tag 1 in GW and the wire copied by GM"}),
    [](const ::testing::TestParamInfo<Deck>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// A plate wire written twice: a dipole of a fed centre wire and two arms, the
// lower arm written a second time. The run matches the deck without the copy.

// A centre wire of 5 unknowns, fed on its middle one, and two arms.
const std::string kArms =
    "GW 1 5 0 0 -0.05 0 0 0.05 0.001\n"
    "GW 2 9 0 0 0.05 0 0 0.25 0.001\n"
    "GW 3 9 0 0 -0.05 0 0 -0.25 0.001\n";

struct Twice {
    const char* name;
    std::string copy;    // the second writing of the lower arm, with its cards
    std::string common;  // cards of both decks
    const char* caution;
};

void PrintTo(const Twice& t, std::ostream* os) { *os << t.name; }

struct Figures {
    int status = -1;
    std::string out;
    double R = NAN, X = NAN, efficiency = NAN;
};

Figures RunPlate(const std::string& cards) {
    zt::TempDir dir;
    zt::SetupDeck(dir.path(), dir / "m.nec",
                  "CM plate wire\nCE\n" + cards + "GE 0\nEX 0 1 3 0 1 0\nFR 0 1 0 0 299.8 0\nEN\n");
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

class PlateWireTwice : public ::testing::TestWithParam<Twice> {};

TEST_P(PlateWireTwice, RunsWithACautionAndMatchesTheDeckWithoutTheCopy) {
    const Twice& t = GetParam();
    const Figures once = RunPlate(kArms + t.common);
    const Figures twice = RunPlate(kArms + t.copy + t.common);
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
    "conductor, the first alone.";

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
              "their "
              "whole length (within the larger wire radius): the two carry one current between them and are "
              "solved as one conductor, the first alone. The load (LD) on the second is bypassed by the "
              "first."}),
    [](const ::testing::TestParamInfo<Twice>& info) { return std::string(info.param.name); });

}  // namespace
