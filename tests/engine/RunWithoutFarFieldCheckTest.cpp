// A run without a far field (a near-field run, or one of the currents alone)
// checks the power of its currents as a far-field run does: the same
// frequencies fail, with the same finding, and every frequency keeps its
// results. The power check names the criterion that failed (a load that
// gives power by its card line). Wires whose segments are longer than the
// method carries are named under CAUTION, the status unchanged.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

const char* const kModelError = "Error: Model error leading to inaccurate power calculations.";
const char* const kPatternLeftOut = "the power check leaves out the pattern's power";

struct DeckRun {
    zt::RunResult result;
    std::size_t csvRows = 0;  // frequency rows of the CSV
    bool nearField = false;   // .nef kept
    std::uintmax_t nearFieldBytes = 0;
};

DeckRun RunDeck(const std::string& deck) {
    zt::TempDir dir;
    zt::SetupDeck(dir.path(), dir / "ant.nec", deck);
    DeckRun run;
    run.result = zt::RunEngine(dir.path(), 120.0);
    run.nearField = fs::exists(dir / "ant.nef");
    if (run.nearField) run.nearFieldBytes = fs::file_size(dir / "ant.nef");
    std::stringstream csv(zt::ReadFile(dir / "ant_Results.csv"));
    std::string line;
    for (int k = 0; std::getline(csv, line); ++k)
        if (k >= 3 && !line.empty()) ++run.csvRows;
    return run;
}

// The centre-fed wire of 301 segments from z = -half to half (m) at
// 299.792458 MHz, with its far field.
std::string FormatDeck(double half) {
    std::ostringstream deck;
    deck.precision(9);
    deck << "CM long wire\nCE\nGW 1 301 0 0 " << -half << " 0 0 " << half
         << " 0.001\nGE 0\nEX 0 1 151 0 1 0\nFR 0 0 0 0 299.792458 0\n"
         << "RP 0 19 37 1000 0 0 10 10 0 0\nEN\n";
    return deck.str();
}

// The Error: line of a run, or "".
std::string ErrorLine(const std::string& out) {
    const auto at = out.find("Error: ");
    return at == std::string::npos ? std::string() : out.substr(at, out.find('\n', at) - at);
}

// The lines under the CAUTION heading, or "".
std::string CautionText(const std::string& out) {
    const auto at = out.find("CAUTION\n");
    if (at == std::string::npos) return std::string();
    const auto end = out.find("Processing:", at);
    return out.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

// The findings of the power check in the Error: line, up to the first cause
// (". " ends the list of frequencies): "At f MHz ...; at g MHz ...".
std::string Findings(const std::string& error) {
    if (error.rfind(kModelError, 0) != 0) return std::string();
    std::string rest = error.substr(std::string(kModelError).size());
    const auto end = rest.find(". ");
    return end == std::string::npos ? rest : rest.substr(0, end + 1);
}

// A deck with its field cards: the far field of an RP card, or a near field
// (XQ 2) or the currents alone (XQ 0).
struct CheckedDeck {
    const char* name;
    const char* model;  // the cards before the field cards, EX and FR included
    bool fails;         // the far-field run fails its power check
};

const char* const kFarField = "RP 0 19 37 1000 0 0 10 10 0 0\nEN\n";
const char* const kNearField = "NF 0 0 0 0 1 0 0 0.5 0 0 1 0 0\nXQ 2\nEN\n";
const char* const kCurrentsOnly = "XQ 0\nEN\n";

class RunWithoutFarField : public ::testing::TestWithParam<CheckedDeck> {};

// The near-field run and the run of the currents alone fail exactly where
// the far-field run of the same model fails, with the same findings; their
// results stay, one record and one CSV row per frequency.
TEST_P(RunWithoutFarField, FailsWhereTheFarFieldRunFails) {
    const CheckedDeck& c = GetParam();
    const DeckRun far = RunDeck(std::string(c.model) + kFarField);
    ASSERT_EQ(far.result.exitCode, c.fails ? 1 : 0) << far.result.out;
    const std::string farFindings = Findings(ErrorLine(far.result.out));
    ASSERT_EQ(farFindings.empty(), !c.fails) << far.result.out;
    for (const char* fields : {kNearField, kCurrentsOnly}) {
        const DeckRun run = RunDeck(std::string(c.model) + fields);
        SCOPED_TRACE(fields);
        EXPECT_EQ(run.result.exitCode, far.result.exitCode) << run.result.out;
        const std::string error = ErrorLine(run.result.out);
        EXPECT_EQ(Findings(error), farFindings) << run.result.out;
        // The pattern's power entered the check.
        EXPECT_EQ(run.result.out.find(kPatternLeftOut), std::string::npos) << run.result.out;
        EXPECT_EQ(run.csvRows, far.csvRows);
        if (fields == kNearField) {
            EXPECT_TRUE(run.nearField);
            EXPECT_EQ(run.result.out.find("Completed: The near E-field") == std::string::npos, c.fails)
                << run.result.out;
        }
        if (c.fails) {
            // One Error: line, which says that the results are written.
            EXPECT_EQ(run.result.out.find("Error: ", run.result.out.find("Error: ") + 1), std::string::npos);
            EXPECT_EQ(error.find("row of the CSV"), std::string::npos) << error;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Models, RunWithoutFarField,
    ::testing::Values(
        // 10 m in 21 segments: 0.16 wavelength a segment at 100 MHz, 0.48
        // at 300 MHz, where the input resistance is negative.
        CheckedDeck{"LongSegmentsAtTheTop",
                    "CM 10 m wire\nCE\nGW 1 21 0 0 -5 0 0 5 0.001\nGE 0\nEX 0 1 11 0 1 0\n"
                    "FR 0 2 0 0 100 100\n",
                    true},
        // 0.1 wavelength over average soil at 3 MHz: the pattern carries
        // more than the currents, solved over a perfect image, take in.
        CheckedDeck{"LowDipoleOverSoil",
                    "CM 7 MHz dipole 10 m up\nCE\nGW 1 41 0 -10.25 10 0 10.25 10 0.001\nGE 1\n"
                    "GN 2 0 0 0 13 0.005\nEX 0 1 21 0 1 0\nFR 0 2 0 0 3 4\n",
                    true},
        // A wire of 5 wavelengths (101 segments) 0.02 wavelength over sea
        // water at 7 MHz: its pattern carries 20.8 % more than the input
        // less the losses, and its rule costs less than its solve.
        CheckedDeck{"LongWireLowOverSea",
                    "CM 5-wavelength wire\nCE\nGW 1 101 -107.0687 0 0.8565 107.0687 0 0.8565 0.043\nGE 1\n"
                    "GN 2 0 0 0 80 5\nEX 0 1 51 0 1 0\nFR 0 1 0 0 7 0\n",
                    true},
        CheckedDeck{"NegativeLoad",
                    "CM dipole\nCE\nGW 1 21 0 0 -0.25 0 0 0.25 0.001\nGE 0\nLD 0 1 11 11 -30 0 0\n"
                    "EX 0 1 11 0 1 0\nFR 0 0 0 0 299.8 0\n",
                    true},
        CheckedDeck{"HalfWaveDipole",
                    "CM dipole\nCE\nGW 1 21 0 0 -0.25 0 0 0.25 0.001\nGE 0\nEX 0 1 11 0 1 0\n"
                    "FR 0 3 0 0 280 20\n",
                    false},
        CheckedDeck{"MonopoleOverSoil",
                    "CM monopole\nCE\nGW 1 11 0 0 0 0 0 0.25 0.001\nGE 1\nGN 2 0 0 0 13 0.005\n"
                    "EX 0 1 1 0 1 0\nFR 0 0 0 0 299.8 0\n",
                    false}),
    [](const auto& info) { return std::string(info.param.name); });

// The 10 m wire in its sweep: the failing frequencies are named with the
// wire of the long segments, the frequency that passes is not, and the
// near field of every frequency is written.
TEST(RunWithoutFarFieldCheck, NamesTheFailingFrequenciesAndTheLongSegments) {
    const DeckRun r =
        RunDeck("CM 10 m wire\nCE\nGW 1 21 0 0 -5 0 0 5 0.001\nGE 0\nEX 0 1 11 0 1 0\nFR 0 2 0 0 100 100\n" +
                std::string(kNearField));
    EXPECT_EQ(r.result.exitCode, 1) << r.result.out;
    const std::string error = ErrorLine(r.result.out);
    EXPECT_EQ(error.rfind(kModelError, 0), 0u) << r.result.out;
    EXPECT_NE(error.find("300 MHz the input power is -"), std::string::npos) << error;
    EXPECT_EQ(error.find("100 MHz"), std::string::npos) << error;
    EXPECT_NE(error.find("Line 3: the wire of tag 1 in GW has segments of 0.477 wavelength at 300 MHz"),
              std::string::npos)
        << error;
    EXPECT_NE(error.find("Use shorter segments."), std::string::npos) << error;
    EXPECT_NE(error.find("the other 2 frequencies pass the check"), std::string::npos) << error;
    ASSERT_TRUE(r.nearField);
    EXPECT_EQ(r.csvRows, 3u);
    // The same grid at one frequency: a third of the records.
    const DeckRun one =
        RunDeck("CM 10 m wire\nCE\nGW 1 21 0 0 -5 0 0 5 0.001\nGE 0\nEX 0 1 11 0 1 0\nFR 0 0 0 0 100 0\n" +
                std::string(kNearField));
    EXPECT_EQ(one.result.exitCode, 0) << one.result.out;
    EXPECT_EQ(r.nearFieldBytes, 3 * one.nearFieldBytes);
}

// Where the rule of the pattern's power would cost more than the
// frequency's share of the run's solve, or needs more directions than a rule
// may take, a run without a far field checks the input power and the losses
// alone, and says so under CAUTION with the frequencies and the reason; the
// status is not changed.
struct LeftOutCase {
    const char* name;
    const char* model;
    const char* at;      // the frequencies the caution names
    const char* reason;  // the caution's reason
};

class PatternLeftOut : public ::testing::TestWithParam<LeftOutCase> {};

TEST_P(PatternLeftOut, NamedUnderCautionWithItsReason) {
    const LeftOutCase& c = GetParam();
    for (const char* fields : {kNearField, kCurrentsOnly}) {
        SCOPED_TRACE(fields);
        const DeckRun r = RunDeck(std::string(c.model) + fields);
        EXPECT_EQ(r.result.exitCode, 0) << r.result.out;
        const std::string line = std::string(c.at) + " " + kPatternLeftOut +
                                 ", checking the input power and the losses alone: " + c.reason + ".";
        // Under a CAUTION heading of its own (a ground's advice may come
        // under one before the solve).
        const auto at = r.result.out.find(line);
        ASSERT_NE(at, std::string::npos) << r.result.out;
        EXPECT_GT(at, r.result.out.find("Processing: Calculating the current distribution"));
        EXPECT_NE(r.result.out.rfind("CAUTION\n", at), std::string::npos);
        EXPECT_LT(r.result.out.find(line), r.result.out.find("Completed: The current distribution"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Models, PatternLeftOut,
    ::testing::Values(
        // 300 wavelengths apart: 1.9 million directions where the solve of
        // 42 unknowns takes a few milliseconds.
        LeftOutCase{"FarApart",
                    "CM\nCE\nGW 1 21 0 0 -0.25 0 0 0.25 0.001\nGW 2 21 300 0 -0.25 300 0 0.25 0.001\nGE 0\n"
                    "EX 0 1 11 0 1 0\nFR 0 0 0 0 299.8 0\n",
                    "At 299.8 MHz",
                    "its rule would cost more than the solve of the frequency. A far-field run (an RP card) "
                    "checks it"},
        // The wire over sea water that fails at one frequency, in a sweep of
        // twelve: its rules, refined twice over the sea, would cost more
        // than the solve, whose setup the frequencies share.
        LeftOutCase{"LongWireLowOverSeaInASweep",
                    "CM 5-wavelength wire\nCE\nGW 1 101 -107.0687 0 0.8565 107.0687 0 0.8565 0.043\nGE 1\n"
                    "GN 2 0 0 0 80 5\nEX 0 1 51 0 1 0\nFR 0 11 0 0 6 0.2\n",
                    "At 6, 6.2, 6.4, 6.6 MHz and 8 more frequencies",
                    "its rule would cost more than the solve of the frequency. A far-field run (an RP card) "
                    "checks it"},
        // 3000 wavelengths apart: more directions than any rule may take.
        LeftOutCase{"TooFarApartForAnyRule",
                    "CM\nCE\nGW 1 21 0 0 -0.25 0 0 0.25 0.001\nGW 2 21 3000 0 -0.25 3000 0 0.25 0.001\n"
                    "GE 0\nEX 0 1 11 0 1 0\nFR 0 0 0 0 299.8 0\n",
                    "At 299.8 MHz",
                    "the model, with its height above the ground, spans too many wavelengths for its rule"}),
    [](const auto& info) { return std::string(info.param.name); });

// A load of negative resistance gives power: the check names that criterion
// (the losses below zero, not the pattern against the balance, which the
// radiated power of the loads' gift matches) and the load's card line.
struct GivingLoad {
    const char* name;
    const char* load;     // LD card on line 5
    const char* finding;  // what the Error: line finds
};

class LoadsThatGivePower : public ::testing::TestWithParam<GivingLoad> {};

TEST_P(LoadsThatGivePower, TheErrorNamesTheCriterionAndTheLoadLine) {
    const GivingLoad& c = GetParam();
    const DeckRun r =
        RunDeck(std::string("CM dipole\nCE\nGW 1 21 0 0 -0.25 0 0 0.25 0.001\nGE 0\n") + c.load +
                "\nLD 0 1 3 3 5 0 0\nEX 0 1 11 0 1 0\nFR 0 0 0 0 299.8 0\n" + kFarField);
    EXPECT_EQ(r.result.exitCode, 1) << r.result.out;
    const std::string error = ErrorLine(r.result.out);
    EXPECT_NE(error.find(c.finding), std::string::npos) << error;
    EXPECT_EQ(error.find("the pattern carries"), std::string::npos) << error;
    // Line 6 holds a load that takes power: it is not named.
    EXPECT_NE(error.find(" Line 5: the load (LD) has a resistance below zero"), std::string::npos) << error;
    EXPECT_EQ(error.find("Line 6"), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Loads, LoadsThatGivePower,
    ::testing::Values(GivingLoad{"SeriesAtTheFeed", "LD 0 1 11 11 -30 0 0", "At 299.8 MHz the losses are -"},
                      GivingLoad{"SeriesOffTheFeed", "LD 0 1 5 5 -10 0 0", "At 299.8 MHz the losses are -"},
                      GivingLoad{"SeriesRL", "LD 0 1 11 11 -30 1e-9 0", "At 299.8 MHz the losses are -"},
                      GivingLoad{"Impedance", "LD 4 1 11 11 -30 5 0", "At 299.8 MHz the losses are -"},
                      // In parallel with the feed it takes the input power below zero.
                      GivingLoad{"ParallelAtTheFeed", "LD 1 1 11 11 -300 0 0",
                                 "At 299.8 MHz the input power is -"}),
    [](const auto& info) { return std::string(info.param.name); });

// Wires whose segments are longer than the method carries at the highest
// frequency are named under CAUTION with their line and segment length; the
// run and its status go on as before.
struct LongSegmentCase {
    const char* name;
    const char* deck;
    std::vector<const char*> named;     // texts the caution holds
    std::vector<const char*> notNamed;  // texts it does not
    int status = 0;                     // 2 where the deck reader reports a line
};

class LongSegmentCaution : public ::testing::TestWithParam<LongSegmentCase> {};

TEST_P(LongSegmentCaution, NamesTheWiresOfLongSegments) {
    const LongSegmentCase& c = GetParam();
    const DeckRun r = RunDeck(c.deck);
    EXPECT_EQ(r.result.exitCode, c.status) << r.result.out;
    const std::string caution = CautionText(r.result.out);
    for (const char* text : c.named)
        EXPECT_NE(caution.find(text), std::string::npos) << text << "\n" << r.result.out;
    for (const char* text : c.notNamed)
        EXPECT_EQ(caution.find(text), std::string::npos) << text << "\n" << r.result.out;
    // Each named once.
    for (const char* text : c.named)
        EXPECT_EQ(caution.find(text, caution.find(text) + 1), std::string::npos) << text;
}

INSTANTIATE_TEST_SUITE_P(
    Decks, LongSegmentCaution,
    ::testing::Values(
        // A 2 m wire in one segment beside a short fed wire: the power check
        // passes, the impedance is far from that of the wire in 41 segments.
        LongSegmentCase{
            "OneSegmentBesideAFedWire",
            "CM\nCE\nGW 1 11 0 0 -0.25 0 0 0.25 0.001\nGW 2 1 0.3 0 -1 0.3 0 1 0.001\nGE 0\n"
            "EX 0 1 6 0 1 0\nFR 0 0 0 0 299.8 0\nRP 0 19 37 1000 0 0 10 10 0 0\nEN\n",
            {"Line 4: the wire of tag 2 in GW has segments of 2 m, 2 wavelength at 299.8 MHz: longer "
             "than the method carries (about 0.15 wavelength)"},
            {"Line 3", "highest frequency"}},
        // The same in a near-field run.
        LongSegmentCase{"NearField",
                        "CM\nCE\nGW 1 11 0 0 -0.25 0 0 0.25 0.001\nGW 2 1 0.3 0 -1 0.3 0 1 0.001\nGE 0\n"
                        "EX 0 1 6 0 1 0\nFR 0 0 0 0 299.8 0\nNF 0 0 0 0 1 0 0 0.5 0 0 1 0 0\nXQ 2\nEN\n",
                        {"Line 4: the wire of tag 2 in GW has segments of 2 m, 2 wavelength"},
                        {"Line 3"}},
        // The length at the highest frequency of a sweep: 0.1 wavelength at
        // 150 MHz, 0.2 at 300 MHz.
        LongSegmentCase{
            "HighestFrequencyOfASweep",
            "CM\nCE\nGW 1 11 0 0 -0.25 0 0 0.25 0.001\nGW 2 10 0.3 0 -1 0.3 0 1 0.001\nGE 0\n"
            "EX 0 1 6 0 1 0\nFR 0 1 0 0 149.896 149.896\nRP 0 19 37 1000 0 0 10 10 0 0\nEN\n",
            {"Line 4: the wire of tag 2 in GW has segments of 0.2 m, 0.2 wavelength at 299.792 MHz, "
             "the highest frequency of the run"},
            {"Line 3"}},
        // Seven such wires: five named, two counted.
        LongSegmentCase{"FiveNamedTheRestCounted",
                        "CM\nCE\nGW 1 1 0 0 -1 0 0 1 0.001\nGW 2 1 0.3 0 -1 0.3 0 1 0.001\n"
                        "GW 3 1 0.6 0 -1 0.6 0 1 0.001\nGW 4 1 0.9 0 -1 0.9 0 1 0.001\n"
                        "GW 5 1 1.2 0 -1 1.2 0 1 0.001\nGW 6 1 1.5 0 -1 1.5 0 1 0.001\n"
                        "GW 7 1 1.8 0 -1 1.8 0 1 0.001\nGW 20 11 -1 0 -0.25 -1 0 0.25 0.001\nGE 0\n"
                        "EX 0 20 6 0 1 0\nFR 0 0 0 0 299.8 0\nRP 0 19 37 1000 0 0 10 10 0 0\nEN\n",
                        {"Line 3: the wire of tag 1", "Line 7: the wire of tag 5",
                         "And 2 more wires have segments longer than 0.15 wavelength at 299.8 MHz."},
                        {"Line 8", "Line 9", "Line 10"}},
        // The copies of one GM card: one line for the card, however many
        // wires it copies.
        LongSegmentCase{"CopiesNamedOnceByTheirCard",
                        "CM\nCE\nGW 1 1 0 0 -1 0 0 1 0.001\nGW 2 1 0.3 0 -1 0.3 0 1 0.001\n"
                        "GM 0 1 0 0 0 0.6 0 0\nGW 20 11 -1 0 -0.25 -1 0 0.25 0.001\nGE 0\nEX 0 20 6 0 1 0\n"
                        "FR 0 0 0 0 299.8 0\nRP 0 19 37 1000 0 0 10 10 0 0\nEN\n",
                        {"Line 3: the wire of tag 1 in GW has segments of 2 m",
                         "Line 4: the wire of tag 2 in GW has segments of 2 m",
                         "Line 5: the wire copied by GM has segments of 2 m"},
                        {"more wire", "Line 6"},
                        // A copying GM is named under NOT BUILT.
                        2},
        // Segments of a tenth of a wavelength, automatic counts, short wires:
        // no caution.
        LongSegmentCase{"ShortSegmentsNone",
                        "CM\nCE\nGW 1 0 0 0 -0.25 0 0 0.25 0.001\nGW 2 20 0.3 0 -1 0.3 0 1 0.001\n"
                        "GW 3 3 1 0 0 1.1 0 0 0.001\nGW 4 1 1 0.1 0 1.1 0.1 0 0.001\nGE 0\nEX 0 1 3 0 1 0\n"
                        "FR 0 3 0 0 250 16.6\nRP 0 19 37 1000 0 0 10 10 0 0\nEN\n",
                        {},
                        {"CAUTION"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The caution before the solve and the Error line after it judge long
// segments alike: a wire of 301 segments, centre-fed, fails the power check
// from about 0.15 wavelength a segment, and is named for its segments in
// both places or in neither, whatever the rounding of its length.
class LongSegmentsJudgedOnce : public ::testing::TestWithParam<double> {};

TEST_P(LongSegmentsJudgedOnce, TheCautionAndTheErrorLineAgree) {
    const double segment = GetParam();  // wavelengths, at 299.792458 MHz (1 m)
    const double half = 301 * segment / 2;
    const DeckRun r = RunDeck(FormatDeck(half));
    EXPECT_EQ(r.result.exitCode, 1) << r.result.out;
    const std::string error = ErrorLine(r.result.out);
    ASSERT_EQ(error.rfind(kModelError, 0), 0u) << r.result.out;
    const std::string wire = "Line 3: the wire of tag 1 in GW has segments of ";
    const bool cautioned = CautionText(r.result.out).find(wire) != std::string::npos;
    EXPECT_EQ(error.find(wire) != std::string::npos, cautioned) << r.result.out;
    // Well past the limit, both name it.
    if (segment > 0.151) {
        EXPECT_TRUE(cautioned) << r.result.out;
    }
}

INSTANTIATE_TEST_SUITE_P(Lengths, LongSegmentsJudgedOnce,
                         ::testing::Values(0.1496, 0.1501, 0.1504, 0.1506, 0.16), [](const auto& info) {
                             return "Wavelengths0_" + std::to_string(std::lround(info.param * 1e4));
                         });

// The example decks, models of segments a method carries, get no caution.
TEST(LongSegmentCautionExamples, ExamplesGetNone) {
    for (const char* name : {"dipole.nec", "monopole-ground.nec", "yagi-3el.nec"}) {
        const DeckRun r = RunDeck(zt::ReadFile(fs::path(ZELNOR_SOURCE_DIR) / "examples" / name));
        EXPECT_EQ(r.result.exitCode, 0) << name << "\n" << r.result.out;
        EXPECT_EQ(r.result.out.find("CAUTION"), std::string::npos) << name << "\n" << r.result.out;
    }
}

}  // namespace
