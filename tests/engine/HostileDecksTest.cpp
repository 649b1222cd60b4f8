// Hostile decks run through the engine: each ends in a clear error line or a
// run that is right, never in a crash, an allocation failure, temporary files
// left behind, or a success line over figures that are not finite numbers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

// A half-wave dipole in free space, fed in its middle.
const std::string kDipole = "GW 1 21 0 0 -0.25 0 0 0.25 0.001\nGE 0\nEX 0 1 11 0 1 0\n";

// Two parallel half-wave dipoles, the first fed; with a frequency and a
// pattern of 10-degree steps.
const std::string kTwoDipoles = "GW 1 21 0 0 -0.25 0 0 0.25 0.001\nGW 2 21 0.3 0 -0.25 0.3 0 0.25 0.001\n";
const std::string kTwoDipolesRun = "GE 0\nEX 0 1 11 0 1 0\nFR 0 1 0 0 299.8 0\nRP 0 19 37 1000 0 0 10 10 1\n";

const char* const kPowerInconsistent = "Error: Model error leading to inaccurate power calculations.";
const char* const kCurrentsDone = "Completed: The current distribution has been successfully calculated.";
const char* const kFarFieldDone = "Completed: The far-field has been successfully calculated.";
const char* const kNearFieldDone = "Completed: The near E-field has been successfully calculated.";

enum Field { NONE, FAR, NEAR };

struct Deck {
    const char* name;
    std::string text;
    const char* message;  // a line the run must print ("" for none in particular)
    bool solved;          // the currents are computed and reported
    Field field;          // the field reported as computed
    double firstMHz;      // the frequency of the first CSV row when solved
};

void PrintTo(const Deck& d, std::ostream* os) { *os << d.name; }

bool NotFinite(std::string cell) {
    for (char& c : cell) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return cell.find("INF") != std::string::npos || cell.find("NAN") != std::string::npos;
}

// The figures of a summary row that must be finite after a success line:
// all but VSWR and S11 (cells 6 and 7), which are unbounded by nature for a
// port that reflects all of its power or none of it.
bool AnyFigureNotFinite(const std::vector<std::string>& cells) {
    for (std::size_t k = 0; k < cells.size(); ++k)
        if (k != 6 && k != 7 && NotFinite(cells[k])) return true;
    return false;
}

// The exit status of a deck's outcome: 1 when the run ends without its
// results or with an error, 2 for results of a deck with reported lines
// ("Line ..."), 0 for a right run.
int ExitStatus(const Deck& d) {
    const std::string message = d.message;
    if (!d.solved || (!message.empty() && message.rfind("Line ", 0) != 0)) return 1;
    return message.empty() ? 0 : 2;
}

class HostileDeck : public ::testing::TestWithParam<Deck> {};

TEST_P(HostileDeck, EndsInAClearErrorOrARightRun) {
    const Deck& d = GetParam();
    zt::TempDir dir;
    zt::SetupDeck(dir.path(), dir / "deck.nec", d.text);
    const zt::RunResult r = zt::RunEngine(dir.path());
    EXPECT_EQ(r.exitCode, ExitStatus(d)) << r.out << r.err;
    EXPECT_EQ(r.out.find("Allocation failure"), std::string::npos) << r.out;
    if (*d.message) {
        EXPECT_NE(r.out.find(d.message), std::string::npos) << r.out;
    }
    for (const auto& e : fs::directory_iterator(dir.path()))
        EXPECT_NE(e.path().extension(), ".tmp") << "left behind: " << e.path();

    const bool currentsDone = r.out.find(kCurrentsDone) != std::string::npos;
    const bool farDone = r.out.find(kFarFieldDone) != std::string::npos;
    const bool nearDone = r.out.find(kNearFieldDone) != std::string::npos;
    EXPECT_EQ(currentsDone, d.solved) << r.out;
    EXPECT_EQ(farDone, d.field == FAR) << r.out;
    EXPECT_EQ(nearDone, d.field == NEAR) << r.out;
    EXPECT_EQ(fs::exists(dir / "deck.nef"), d.field == NEAR);
    // The model error keeps the pattern records, without the CSV's figures.
    const bool modelError = std::string(d.message) == kPowerInconsistent;
    EXPECT_EQ(fs::exists(dir / "deck.phi"), d.field == FAR || modelError);

    // Whatever a summary reports after a success line is a finite number.
    const fs::path csv = dir / "deck_Results.csv";
    EXPECT_EQ(fs::exists(csv), d.solved) << r.out;
    if (!fs::exists(csv)) return;
    const std::string text = zt::ReadFile(csv);
    std::vector<std::string> lines;
    for (std::size_t from = 0, at; (at = text.find("\r\n", from)) != std::string::npos; from = at + 2)
        lines.push_back(text.substr(from, at - from));
    ASSERT_GE(lines.size(), 4u) << text;
    const std::vector<std::string> first = zt::CsvCells(lines[3]);
    ASSERT_GE(first.size(), 8u) << lines[3];
    EXPECT_EQ(first.size(), d.field == FAR || modelError ? 17u : 8u) << lines[3];
    EXPECT_EQ(first.size() == 17u && !first[8].empty(), d.field == FAR) << lines[3];
    EXPECT_DOUBLE_EQ(std::stod(first[1]), d.firstMHz) << lines[3];
    for (std::size_t k = 3; k < lines.size(); ++k)
        EXPECT_FALSE(AnyFigureNotFinite(zt::CsvCells(lines[k]))) << lines[k];
}

// The property alone, for decks whose outcome the method decides: a run may
// fail, but no success line stands over a figure that is not a finite number.
class EdgeDeck : public ::testing::TestWithParam<Deck> {};

TEST_P(EdgeDeck, NoSuccessLineOverFiguresThatAreNotFinite) {
    const Deck& d = GetParam();
    zt::TempDir dir;
    zt::SetupDeck(dir.path(), dir / "deck.nec", d.text);
    const zt::RunResult r = zt::RunEngine(dir.path());
    // No line of these decks is reported: a failure is the only other outcome.
    const bool failed =
        r.out.find("Error: ") != std::string::npos || r.out.find("Failure in Process: ") != std::string::npos;
    EXPECT_EQ(r.exitCode, failed ? 1 : 0) << r.out << r.err;
    const bool currentsDone = r.out.find(kCurrentsDone) != std::string::npos;
    const bool farDone = r.out.find(kFarFieldDone) != std::string::npos;
    const fs::path csv = dir / "deck_Results.csv";
    EXPECT_EQ(fs::exists(csv), currentsDone) << r.out;
    if (!fs::exists(csv)) {
        EXPECT_NE(r.out.find("Error: "), std::string::npos) << r.out;
        EXPECT_FALSE(fs::exists(dir / "deck.cur")) << r.out;
        return;
    }
    const std::string text = zt::ReadFile(csv);
    for (std::size_t from = 0, at, row = 0; (at = text.find("\r\n", from)) != std::string::npos;
         from = at + 2, ++row) {
        if (row < 3) continue;
        const std::vector<std::string> cells = zt::CsvCells(text.substr(from, at - from));
        // A frequency that failed the power check has no pattern figures.
        EXPECT_EQ(cells.size() == 17u && !cells[8].empty(), farDone) << text;
        EXPECT_FALSE(AnyFigureNotFinite(cells)) << text;
    }
}

std::string Name(const ::testing::TestParamInfo<Deck>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(
    Decks, HostileDeck,
    ::testing::Values(
        // A refused near-field grid is not computed on the default grid instead.
        Deck{"NearFieldGridThatNeverArrives",
             kDipole + "FR 0 1 0 0 299.8\nNF 0 0 0 0 0 0 0 0 1 1 5 1 1\nXQ 2\n",
             "Line 5: invalid near-field grid in NF", true, NONE, 299.8},
        Deck{"NearFieldGridTooLargeToHold",
             kDipole + "FR 0 1 0 0 299.8\nNF 0 0 0 0 0 0 0 1 1 1 65534 65534 65534\nXQ 2\n",
             "Line 5: near-field grid too large in NF", true, NONE, 299.8},
        // An incomplete card names no grid either.
        Deck{"IncompleteNearFieldCard", kDipole + "FR 0 1 0 0 299.8\nNF 0 1 1 1 0.1 0.2 0.3 0 0 0\nXQ 2\n",
             "Line 5: incomplete NF command", true, NONE, 299.8},
        // Points too far out for double precision give no near field, and say where.
        Deck{"NearFieldAtOneE300Metres",
             kDipole + "FR 0 1 0 0 299.8\nNF 0 0 0 0 1e300 1e300 1e300 1 1 1 1e300 1e300 1e300\nXQ 2\n",
             "gives a near-field Ex at x 1E+300 m, y 1E+300 m, z 1E+300 m at 299.8 MHz that is not a finite "
             "number.",
             true, NONE, 299.8},
        Deck{"NearFieldAtOneE160Metres",
             kDipole + "FR 0 1 0 0 299.8\nNF 0 0 0 0 1e160 0 0 1 1 1 1e160 0 0\nXQ 2\n",
             "gives a near-field Ex at x 1E+160 m, y 0 m, z 0 m at 299.8 MHz that is not a finite number.",
             true, NONE, 299.8},
        Deck{"SphericalNearFieldAtOneE300Metres",
             kDipole + "FR 0 1 0 0 299.8\nNF 2 0 0 0 1e300 0 0 1 10 15 1e300 90 345\nXQ 2\n",
             "gives a near-field E_r at radius 1E+300 m, theta 0 deg, phi 0 deg at 299.8 MHz that is not a "
             "finite "
             "number.",
             true, NONE, 299.8},
        Deck{"NearFieldOnAGoodGrid", kDipole + "FR 0 1 0 0 299.8\nNF 0 0 0 0 0.1 0 0 0.1 1 1 0.3 0 0\nXQ 2\n",
             "", true, NEAR, 299.8},
        // A pattern grid that cannot be held, or counts below one, leave the default grid.
        Deck{"PatternGridTooLargeToHold",
             kDipole + "FR 0 1 0 0 299.8\nRP 0 65535 65535 0 0 0 0.001 0.001 1\n",
             "Line 5: pattern grid too large in RP", true, FAR, 299.8},
        Deck{"PatternCountsBelowOne", kDipole + "FR 0 1 0 0 299.8\nRP 0 -5 -3 0 0 0 5 5 1\n",
             "Line 5: invalid number of angles in RP", true, FAR, 299.8},
        // Frequencies no kernel can take leave the default frequency.
        Deck{"FrequencyThatOverflows", kDipole + "FR 0 1 0 0 1e303\n", "Line 4: frequency out of range in FR",
             true, FAR, 299.8},
        Deck{"SweepThatOverflows", kDipole + "FR 1 2 0 0 100 1e300\n", "Line 4: frequency out of range in FR",
             true, FAR, 299.8},
        Deck{"FrequencyThatUnderflows", kDipole + "FR 0 1 0 0 1e-300\n",
             "Line 4: frequency out of range in FR", true, FAR, 299.8},
        // Helices whose nodes double precision cannot place build no wire.
        Deck{"HelixOfTinyPitch", "GH 1 50 1e-300 1 0.1 0 0 0 0.001\nGE 0\nEX 0 1 25 0 1 0\nFR 0 1 0 0 100\n",
             "Line 1: too many turns in GH", false, NONE, 0},
        Deck{"HelixOfATrillionTurns",
             "GH 1 50 1e-12 1 0.1 0 0 0 0.001\nGE 0\nEX 0 1 25 0 1 0\nFR 0 1 0 0 100\n",
             "Line 1: too many turns in GH", false, NONE, 0},
        Deck{"WireOfUnderflowingPieces",
             "GW 1 5 0 0 0 0 0 1e-300 0.001\nGE 0\nEX 0 1 3 0 1 0\nFR 0 1 0 0 100\n",
             "Line 1: segments too short in GW", false, NONE, 0},
        // A subnormal source is a null source.
        Deck{"SubnormalSource",
             "GW 1 21 0 0 -0.25 0 0 0.25 0.001\nGE 0\nEX 0 1 11 0 1e-320 0\nFR 0 1 0 0 299.8\n",
             "Line 3: null voltage source in EX", false, NONE, 0},
        // A source on a segment that its wire lacks feeds nothing: with no
        // other source the run ends for want of one.
        Deck{"SourceBeyondItsWire",
             "GW 1 21 0 0 -0.25 0 0 0.25 0.001\nGE 0\nEX 0 1 31 0 1 0\nFR 0 1 0 0 299.8\n",
             "Line 3: segment 31 lies outside the wires of tag 1 in EX (the largest segment is 21)", false,
             NONE, 0},
        // A wire under the ground is left out of the model, so that its image
        // does not radiate above the ground; one standing on it is a monopole.
        Deck{"DipoleBelowAPerfectGround",
             "GW 1 21 0 -0.25 -1 0 0.25 -1 0.001\nGE 1\nEX 0 1 11 0 1 0\nFR 0 1 0 0 299.8\n",
             "Line 1: wire of tag 1 in GW lies below the ground", false, NONE, 0},
        Deck{"DipoleBelowALossyGround",
             "GW 1 21 0 -0.25 -1 0 0.25 -1 0.001\nGN 2 0 0 0 13 0.005\nEX 0 1 11 0 1 0\nFR 0 1 0 0 299.8\n",
             "Line 1: wire of tag 1 in GW lies below the ground", false, NONE, 0},
        Deck{"MonopoleOnAPerfectGround",
             "GW 1 10 0 0 0 0 0 0.25 0.001\nGE 1\nEX 0 1 1 0 1 0\nFR 0 1 0 0 299.8\n", "", true, FAR, 299.8},
        // The pattern must radiate the input power less the losses: a line
        // from a piece to itself (which shorts the feed) and an insulation a
        // million metres thick make currents whose pattern does not.
        Deck{"TwoDipolesBalance", kTwoDipoles + kTwoDipolesRun, "", true, FAR, 299.8},
        Deck{"LineFromAPieceToItself", kTwoDipoles + "TL 1 11 1 11 50 0\n" + kTwoDipolesRun,
             kPowerInconsistent, true, NONE, 299.8},
        Deck{"InsulationOfAMillionMetres", kTwoDipoles + "IS 0 1 0 0 4 0 1e6\n" + kTwoDipolesRun,
             kPowerInconsistent, true, NONE, 299.8},
        // An arc just short of half a turn is built and solved.
        Deck{"ArcJustBelowHalfATurn",
             "GA 1 21 0.25 0 179.99999999999 0.001\nGE 0\nEX 0 1 11 0 1 0\nFR 0 1 0 0 200\n", "", true, FAR,
             200}),
    Name);

INSTANTIATE_TEST_SUITE_P(
    Decks, EdgeDeck,
    ::testing::Values(
        // 1e100 MHz is a usable frequency, but a 0.5 m dipole spans 1e94 wavelengths there.
        Deck{"HugeElectricalSize", kDipole + "FR 0 1 0 0 1e100\n", "", false, NONE, 0},
        Deck{"TinyElectricalSize", kDipole + "FR 0 1 0 0 1e-100\n", "", false, NONE, 0},
        Deck{"HelixOfManyTurnsPerPiece",
             "GH 1 50 1e-9 1 0.1 0 0 0 0.001\nGE 0\nEX 0 1 25 0 1 0\nFR 0 1 0 0 100\n", "", false, NONE, 0},
        Deck{"TinySourceOnATinyWire",
             "GW 1 5 0 0 0 0 0 1e-150 1e-152\nGE 0\nEX 0 1 3 0 1e-149 0\nFR 0 1 0 0 100\n", "", false, NONE,
             0}),
    Name);

}  // namespace
