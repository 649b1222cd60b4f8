// A half-wave dipole raised over lossy grounds, run through the engine. Over
// GN 2 its currents see a perfect image: low down its pattern over the soil
// carries more power than the currents deliver, which ends in the model
// error when the excess passes what sound models show, and a raised wire
// below about 0.3 wavelength is named once its currents are solved, with
// the advice on the ground models for each structure that carries the run's
// current. Over GN 0 its currents take the soil's reflection and none of
// this applies.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/CaseNames.h"
#include "support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

constexpr double kMHz = 14.1;
constexpr double kWavelength = 299.792458 / kMHz;  // m

const char* const kCautionHead = "\nCAUTION\n----------------------------\n";
const char* const kSolveStart = "Processing: Calculating the current distribution...";

// The caution of structures low over the ground: the one that follows the
// solve, up to the line that closes the solve; empty without one.
std::string GroundCautionOf(const std::string& out) {
    const auto solve = out.find(kSolveStart);
    if (solve == std::string::npos) return std::string();
    const auto head = out.find(kCautionHead, solve);
    if (head == std::string::npos) return std::string();
    return out.substr(head, out.find("\nCompleted: The current distribution", head) - head);
}

// The verdicts of the advice, each with the README row it points to.
const char* const kGn0Closer = "GN 0 comes closer";
const char* const kGn0OverSoil =
    "GN 0 comes closer over this soil; measured figures: README, ground models, \"horizontal wires over "
    "soil\".";
const char* const kEither =
    "neither lossy model is known to come closer; measured figures: README, ground models, \"horizontal "
    "wires over water\".";
const char* const kVerticalEither =
    "neither lossy model is known to come closer; measured figures: README, ground models, \"verticals on "
    "raised radials\".";
const char* const kMixed =
    "neither lossy model is known to come closer; measured figures: README, ground models, \"sloping "
    "structures\".";
const char* const kBoth =
    "neither lossy model is known to come closer; measured figures: README, ground models, \"loops fed "
    "low\".";
const char* const kNoFamily =
    "neither lossy model is known to come closer; none of the measured families fits.";
const char* const kVerdicts[] = {kGn0Closer, kEither, kVerticalEither, kMixed, kBoth, kNoFamily};

// The dipole (0.48 wavelength, radius 1 mm per wavelength, 21 pieces, fed
// at its middle) on the third line of the deck, `height` wavelengths over
// the ground of the GN card `ground`, at 14.1 MHz or over the sweep `fr`.
std::string DipoleDeck(double height, const std::string& ground, const std::string& fr = "") {
    const double z = height * kWavelength, y = 0.24 * kWavelength, r = 0.001 * kWavelength;
    char wire[160];
    std::snprintf(wire, sizeof wire, "GW 1 21 0 %.6f %.6f 0 %.6f %.6f %.6f\n", -y, z, y, z, r);
    char sweep[64];
    std::snprintf(sweep, sizeof sweep, "FR 0 0 0 0 %g 0\n", kMHz);
    return std::string("CM raised dipole\nCE\n") + wire + "GE 1\n" + ground + "\nEX 0 1 11 0 1 0\n" +
           (fr.empty() ? std::string(sweep) : fr + "\n") + "RP 0 19 73 1000 0 0 5 5 1\nEN\n";
}

struct DipoleRun {
    zt::RunResult result;
    std::vector<std::string> row;  // the CSV's first frequency row, split at ';'
    bool pattern = false;          // the far-field records were kept
};

// A quarter-wave vertical (11 segments) on four flat quarter-wave radials
// of the given segments, its foot z up, all of radius r: tags 1 to 5.
std::string RaisedRadialVertical(double z, double q, double r, int radialSegments) {
    char wires[512];
    std::snprintf(wires, sizeof wires,
                  "GW 1 11 0 0 %.6f 0 0 %.6f %.6f\nGW 2 %d 0 0 %.6f %.6f 0 %.6f %.6f\n"
                  "GW 3 %d 0 0 %.6f 0 %.6f %.6f %.6f\nGW 4 %d 0 0 %.6f %.6f 0 %.6f %.6f\n"
                  "GW 5 %d 0 0 %.6f 0 %.6f %.6f %.6f\n",
                  z, z + q, r, radialSegments, z, q, z, r, radialSegments, z, q, z, r, radialSegments, z, -q,
                  z, r, radialSegments, z, -q, z, r);
    return wires;
}

DipoleRun RunDeck(const std::string& deck) {
    zt::TempDir dir;
    zt::SetupDeck(dir.path(), dir / "dip.nec", deck);
    DipoleRun run;
    run.result = zt::RunEngine(dir.path());
    run.pattern = fs::exists(dir / "dip.pwr");
    std::stringstream csv(zt::ReadFile(dir / "dip_Results.csv"));
    std::string line;
    while (std::getline(csv, line)) {
        if (line.rfind("1;", 0) != 0) continue;
        std::stringstream cells(line);
        std::string cell;
        while (std::getline(cells, cell, ';')) run.row.push_back(cell);
        break;
    }
    return run;
}

// Columns of the CSV row.
constexpr std::size_t DIR = 8, GAIN = 9, EFF = 10;

// The share (%) by which the Error: line says the pattern exceeds the input
// power less the losses; negative when it says none.
double StatedExcess(const std::string& out) {
    const std::string lead = "the pattern carries ";
    const auto at = out.find(lead);
    if (at == std::string::npos) return -1.0;
    return std::stod(out.substr(at + lead.size()));
}

// A dipole low over average soil: its pattern carries far more than the
// input power (a fifth more at 0.07 wavelength), which no ground can give:
// the model error, naming the excess, the perfect image and GN 0, over which
// the same dipole runs. The records stay; the CSV row has no pattern figures.
TEST(LowWiresOverGround, PatternFarAboveTheInputIsRefused) {
    const DipoleRun r = RunDeck(DipoleDeck(0.07, "GN 2 0 0 0 13 0.005"));
    EXPECT_EQ(r.result.exitCode, 1) << r.result.out;
    EXPECT_TRUE(r.pattern);
    ASSERT_GE(r.row.size(), 17u) << r.result.out;
    for (std::size_t k = DIR; k < 17; ++k) EXPECT_EQ(r.row[k], "") << k;
    const auto error = r.result.out.find("Error: Model error leading to inaccurate power calculations.");
    ASSERT_NE(error, std::string::npos) << r.result.out;
    const std::string line = r.result.out.substr(error, r.result.out.find('\n', error) - error);
    EXPECT_NE(line.find("At 14.1 MHz the pattern carries "), std::string::npos) << line;
    EXPECT_GT(StatedExcess(line), 1.0) << line;
    EXPECT_NE(line.find("more power than the input less the losses."), std::string::npos) << line;
    EXPECT_NE(line.find("solved over a perfect image"), std::string::npos) << line;
    EXPECT_NE(line.find(kGn0OverSoil), std::string::npos) << line;

    // The advice holds: over GN 0, whose currents take the soil's
    // reflection, the same dipole runs, and the soil absorbs.
    const DipoleRun g = RunDeck(DipoleDeck(0.07, "GN 0 0 0 0 13 0.005"));
    EXPECT_EQ(g.result.exitCode, 0) << g.result.out;
    ASSERT_GT(g.row.size(), EFF) << g.result.out;
    EXPECT_LT(std::stod(g.row[EFF]), 60.0);
    EXPECT_LT(std::stod(g.row[GAIN]), std::stod(g.row[DIR]));
}

// Over sea water, which absorbs little, the pattern of a dipole 0.15
// wavelength up comes within the currents' own error of the input: the run
// ends well, with the efficiency capped at 100 % and the gain at the
// directivity, after the caution.
TEST(LowWiresOverGround, PatternWithinTheCurrentsErrorShowsFullEfficiency) {
    const DipoleRun r = RunDeck(DipoleDeck(0.15, "GN 2 0 0 0 80 5"));
    EXPECT_EQ(r.result.exitCode, 0) << r.result.out;
    EXPECT_TRUE(r.pattern);
    ASSERT_GT(r.row.size(), EFF) << r.result.out;
    EXPECT_EQ(r.row[EFF], "100");
    EXPECT_EQ(r.row[GAIN], r.row[DIR]);
    EXPECT_NE(
        r.result.out.find(std::string(kCautionHead) + "Line 3: the wire of tag 1 in GW is 0.15 wavelength"),
        std::string::npos)
        << r.result.out;
}

// The caution once the currents are solved: a line under its heading for a
// raised wire over GN 2 lower than 0.3 wavelength at the lowest frequency,
// then the advice for it; none for a high wire or over another ground.
struct CautionCase {
    const char* name;
    std::string deck;
    const char* height;              // as the caution states it; nullptr: no caution
    const char* mhz = "14.1";        // the frequency it names
    const char* card = "GN 2 card";  // the ground's card as it names it
    // What it advises for this ground and structure.
    const char* advice = kGn0OverSoil;
};

class Caution : public ::testing::TestWithParam<CautionCase> {};

TEST_P(Caution, NamesTheLowestRaisedWireOnceSolved) {
    const CautionCase& c = GetParam();
    const DipoleRun r = RunDeck(c.deck);
    // A caution is no error: the run ends well.
    EXPECT_EQ(r.result.exitCode, 0) << r.result.out;
    const std::string& out = r.result.out;
    const auto head = out.find(kCautionHead);
    if (c.height == nullptr) {
        EXPECT_EQ(head, std::string::npos) << out;
        return;
    }
    ASSERT_NE(head, std::string::npos) << out;
    EXPECT_GT(head, out.find(kSolveStart));
    const auto start = head + std::string(kCautionHead).size();
    const std::string line = out.substr(start, out.find('\n', start) - start);
    EXPECT_EQ(
        line.rfind(std::string("Line 3: the wire of tag 1 in GW is ") + c.height + " wavelength above", 0),
        0u)
        << line;
    EXPECT_EQ(line.find("GN 2 ground"), std::string::npos) << line;
    EXPECT_NE(line.find(std::string("at ") + c.mhz + " MHz"), std::string::npos) << line;
    EXPECT_NE(line.find(std::string("above the ground of the ") + c.card), std::string::npos) << line;
    // No direction: the image's efficiency was measured on both sides of
    // a Sommerfeld ground's, low down too.
    EXPECT_EQ(out.find("optimistic"), std::string::npos) << out;
    EXPECT_NE(line.find("the input impedance it has over a perfect ground"), std::string::npos) << line;
    // The advice follows on a line of its own, naming the structure, and
    // the solve's closing line after it.
    const auto next = out.find('\n', start) + 1;
    const std::string advice = out.substr(next, out.find('\n', next) - next);
    EXPECT_EQ(advice,
              std::string("Line 3: the wire of tag 1 in GW (") + c.height + " wavelength up): " + c.advice)
        << out;
    EXPECT_EQ(out.find("Completed: The current distribution", next), out.find('\n', next) + 1) << out;
}

const std::string kAverage = "GN 2 0 0 0 13 0.005";
const char* const kGn0WithoutRadials =
    "GN 0 without radials comes closer over this soil; measured figures: README, ground models, "
    "\"horizontal wires over soil\".";

// What the caution says of a raised horizontal wire over GN 2: its
// currents see a perfect image, so its input impedance is the one it has
// over a perfect ground (image theory), whatever the soil.
TEST(LowWiresOverGround, RaisedHorizontalWireHasThePerfectGroundImpedanceOverGn2) {
    const DipoleRun perfect = RunDeck(DipoleDeck(0.1, "GN 1"));
    ASSERT_GE(perfect.row.size(), 4u) << perfect.result.out;
    for (const std::string& soil : {kAverage, std::string("GN 2 0 0 0 80 5")}) {
        const DipoleRun lossy = RunDeck(DipoleDeck(0.1, soil));
        ASSERT_GE(lossy.row.size(), 4u) << lossy.result.out;
        EXPECT_EQ(lossy.row[2], perfect.row[2]) << soil;
        EXPECT_EQ(lossy.row[3], perfect.row[3]) << soil;
    }
    // Over GN 0 the soil enters the currents: the impedance moves.
    const DipoleRun gn0 = RunDeck(DipoleDeck(0.1, "GN 0 0 0 0 13 0.005"));
    ASSERT_GE(gn0.row.size(), 4u) << gn0.result.out;
    EXPECT_GT(std::stod(gn0.row[2]), 1.5 * std::stod(perfect.row[2]));
}

// The caution of a sweep is judged at its lowest frequency, where a wire is
// lowest in wavelengths: a dipole 15 m up swept from 3.5 to 7 MHz is 0.175
// wavelength up at 3.5 MHz and 0.35 at 7.
TEST(LowWiresOverGround, CautionAtTheLowestFrequencyOfASweep) {
    const DipoleRun r =
        RunDeck("CM 40 m dipole 15 m up\nCE\nGW 1 41 0 -10.25 15 0 10.25 15 0.001\nGE 1\n" + kAverage +
                "\nEX 0 1 21 0 1 0\nFR 0 10 0 0 3.5 0.35\nRP 0 19 73 1000 0 0 5 5 0 0\nEN\n");
    const std::string& out = r.result.out;
    const auto head = out.find(kCautionHead);
    ASSERT_NE(head, std::string::npos) << out;
    const auto start = head + std::string(kCautionHead).size();
    const std::string line = out.substr(start, out.find('\n', start) - start);
    EXPECT_EQ(
        line.rfind("Line 3: the wire of tag 1 in GW is 0.175 wavelength above the ground of the GN 2 card "
                   "at 3.5 MHz, the lowest frequency of the run.",
                   0),
        0u)
        << line;
}

// A quarter-wave vertical on four radials 0.05 wavelength over average soil:
// over GN 2 its efficiency comes within a few points of a Sommerfeld ground,
// over GN 0 tens of points above it; higher up over very poor soil GN 0
// came nearer. Nothing names either model the closer.
TEST(LowWiresOverGround, VerticalOnRaisedRadialsIsSentToNoModel) {
    const double lambda = 299.792458 / 7.0, z = 0.05 * lambda, q = 0.25 * lambda, r = 0.001 * lambda;
    const std::string wires = RaisedRadialVertical(z, q, r, 11);
    const DipoleRun run =
        RunDeck(std::string("CM vertical on raised radials\nCE\n") + wires + "GE 1\n" + kAverage +
                "\nEX 0 1 1 0 1 0\nFR 0 0 0 0 7 0\nRP 0 19 73 1000 0 0 5 5 0 0\nEN\n");
    const std::string& out = run.result.out;
    EXPECT_EQ(run.result.exitCode, 0) << out;
    const auto head = out.find(kCautionHead);
    ASSERT_NE(head, std::string::npos) << out;
    // No model is named; the row of its family is.
    EXPECT_EQ(out.find("comes closer"), std::string::npos) << out;
    EXPECT_EQ(out.find("optimistic"), std::string::npos) << out;
    EXPECT_NE(out.find(kVerticalEither, head), std::string::npos) << out;
}

INSTANTIATE_TEST_SUITE_P(
    Decks, Caution,
    ::testing::Values(
        CautionCase{"LowOverAverageSoil", DipoleDeck(0.2, kAverage), "0.2"},
        CautionCase{"QuarterWavelengthUp", DipoleDeck(0.25, kAverage), "0.25"},
        CautionCase{"OneWavelengthUp", DipoleDeck(1.0, kAverage), nullptr},
        CautionCase{"JustAboveTheThreshold", DipoleDeck(0.31, kAverage), nullptr},
        CautionCase{"UnderRadials", DipoleDeck(0.2, "GN 2 16 0 0 13 0.005 5 0.001"), "0.2", "14.1",
                    "GN 2 card with 16 radials", kGn0WithoutRadials},
        // A GN 0 card with radials is solved over the perfect
        // image under its screen: the caution names that card.
        CautionCase{"GN0UnderRadials", DipoleDeck(0.2, "GN 0 4 0 0 13 0.005 5 0.001"), "0.2", "14.1",
                    "GN 0 card with 4 radials", kGn0WithoutRadials},
        // At 7.05 MHz the dipole is 0.125 wavelength up, at
        // the highest frequency 0.25: it is judged where it is
        // lowest.
        CautionCase{"Sweep", DipoleDeck(0.25, kAverage, "FR 0 1 0 0 7.05 7.05"), "0.125", "7.05",
                    "GN 2 card"},
        // The advice follows the soil: fresh water is as
        // soil; over sea water, under radials too, and over
        // brackish water no model is named.
        CautionCase{"OverFreshWater", DipoleDeck(0.2, "GN 2 0 0 0 80 0.001"), "0.2", "14.1", "GN 2 card"},
        CautionCase{"OverSeaWater", DipoleDeck(0.2, "GN 2 0 0 0 80 5"), "0.2", "14.1", "GN 2 card", kEither},
        CautionCase{"OverSeaWaterUnderRadials", DipoleDeck(0.2, "GN 2 16 0 0 80 5 5 0.001"), "0.2", "14.1",
                    "GN 2 card with 16 radials", kEither},
        CautionCase{"OverBrackishWater", DipoleDeck(0.2, "GN 2 0 0 0 80 0.5"), "0.2", "14.1", "GN 2 card",
                    kEither},
        // Just below the threshold, the height does not read as
        // the threshold itself.
        CautionCase{"JustBelowTheThreshold", DipoleDeck(0.2999, kAverage), "0.2999"},
        // A tenth of a wavelength up, short of it by the rounding of its
        // coordinates, reads as 0.1.
        CautionCase{"ATenthShortByRounding", DipoleDeck(0.09999996, kAverage), "0.1"},
        CautionCase{"GN0", DipoleDeck(0.2, "GN 0 0 0 0 13 0.005"), nullptr},
        CautionCase{"PerfectGround", DipoleDeck(0.2, "GN 1"), nullptr}),
    [](const auto& info) { return zt::CaseName(info.param.name); });

// A Beverage at 1.8 MHz: a run of 0.9 wavelength (45 pieces, radius 0.0001
// wavelength) 0.005 wavelength over the ground of `ground`, on line 4 of the
// deck, grounded at both ends by wires of two pieces, fed at the foot of one
// and loaded at the foot of the other with the run's impedance over a
// perfect ground ("open": without that load, grounded at its far end); or,
// for "monopole", a quarter-wave vertical standing on the ground with no
// run.
std::string GroundedDeck(const std::string& shape, const std::string& ground) {
    const double lambda = 299.792458 / 1.8, z = 0.005 * lambda, l = 0.9 * lambda, r = 0.0001 * lambda;
    const bool terminated = shape != "open";
    char wires[400];
    if (shape == "monopole")
        std::snprintf(wires, sizeof wires, "GW 1 11 0 0 0 0 0 %.6f %.6f\n", 0.25 * lambda, 10 * r);
    else
        std::snprintf(wires, sizeof wires,
                      "GW 1 2 0 0 0 0 0 %.6f %.6f\nGW 2 45 0 0 %.6f %.6f 0 %.6f %.6f\n"
                      "GW 3 2 %.6f 0 %.6f %.6f 0 0 %.6f\nLD 4 3 2 2 %.1f 0\n",
                      z, r, z, l, z, r, l, z, l, r, 60.0 * std::log(2.0 * z / r));
    // Unterminated: the load taken out (left at no impedance).
    if (!terminated) std::strstr(wires, "LD 4 3 2 2")[0] = '\0';
    return std::string("CM grounded structure\nCE\n") + wires + "GE 1\n" + ground +
           "\nEX 0 1 1 0 1 0\nFR 0 1 0 0 1.8 0\nRP 0 19 73 1000 0 0 5 5 0 0\nEN\n";
}

// A Beverage stands on the ground by its end wires, yet its run, 0.005
// wavelength up, is solved over the perfect image as a raised wire is: the
// caution names the run and says what is known (only the image solves it;
// GN 0 refuses a grounded structure), and points to a Beverage's row. A
// vertical standing on the ground with no run gets no caution.
TEST(LowWiresOverGround, LowRunOfAGroundedStructureIsCautioned) {
    const DipoleRun beverage = RunDeck(GroundedDeck("beverage", "GN 2 0 0 0 80 0.001"));
    const std::string& out = beverage.result.out;
    EXPECT_EQ(beverage.result.exitCode, 0) << out;
    const std::string caution = GroundCautionOf(out);
    EXPECT_EQ(
        caution.rfind(std::string(kCautionHead) +
                          "Line 4: the wire of tag 2 in GW is 0.005 wavelength above the ground of the GN "
                          "2 card at 1.8 MHz.",
                      0),
        0u)
        << out;
    EXPECT_NE(caution.find("\nLine 4: the wire of tag 2 in GW (0.005 wavelength up): only the perfect image "
                           "solves it (GN 0 refuses a structure joined to the ground); measured figures: "
                           "README, ground models, \"Beverages\"."),
              std::string::npos)
        << caution;
    EXPECT_EQ(caution.find("comes closer"), std::string::npos) << caution;

    // Over GN 0 the same Beverage is refused: the caution sends no one
    // there.
    const DipoleRun gn0 = RunDeck(GroundedDeck("beverage", "GN 0 0 0 0 80 0.001"));
    EXPECT_NE(gn0.result.exitCode, 0) << gn0.result.out;

    const DipoleRun monopole = RunDeck(GroundedDeck("monopole", "GN 2 0 0 0 80 0.001"));
    EXPECT_EQ(monopole.result.exitCode, 0) << monopole.result.out;
    EXPECT_EQ(monopole.result.out.find(kCautionHead), std::string::npos) << monopole.result.out;
}

// An inverted L standing on average soil at 7 MHz, its top 0.2 wavelength
// up (0.3 wavelength in all, fed at its foot): against a Sommerfeld ground
// it is off far beyond a Beverage's figures (about 100 % in impedance and
// 6 dB in gain). The caution points to the row of inverted Ls and Ts, not
// a Beverage's; a terminated Beverage to its own, an unterminated one
// (measured 74 % off in impedance and 19.5 dB high over sea water) to
// none.
TEST(LowWiresOverGround, GroundedStructuresGetTheirOwnFigures) {
    const double lambda = 299.792458 / 7.0, z = 0.2 * lambda, r = 0.001 * lambda;
    char wires[200];
    std::snprintf(wires, sizeof wires, "GW 1 11 0 0 0 0 0 %.6f %.6f\nGW 2 6 0 0 %.6f %.6f 0 %.6f %.6f\n", z,
                  r, z, 0.1 * lambda, z, r);
    const DipoleRun l = RunDeck(std::string("CM inverted L\nCE\n") + wires + "GE 1\n" + kAverage +
                                "\nEX 0 1 1 0 1 0\nFR 0 1 0 0 7 0\nRP 0 19 73 1000 0 0 5 5 0 0\nEN\n");
    const std::string& out = l.result.out;
    EXPECT_EQ(l.result.exitCode, 0) << out;
    const auto head = out.find(kCautionHead);
    ASSERT_NE(head, std::string::npos) << out;
    const std::string caution = GroundCautionOf(out);
    EXPECT_NE(caution.find("Line 4: the wire of tag 2 in GW is 0.2 wavelength above"), std::string::npos)
        << caution;
    EXPECT_NE(caution.find("\"inverted Ls and Ts\""), std::string::npos) << caution;
    EXPECT_EQ(caution.find("Beverage"), std::string::npos) << caution;

    const std::string beverage =
        GroundCautionOf(RunDeck(GroundedDeck("beverage", "GN 2 0 0 0 80 5")).result.out);
    EXPECT_NE(beverage.find("\"Beverages\""), std::string::npos) << beverage;
    EXPECT_EQ(beverage.find("inverted L"), std::string::npos) << beverage;
    const std::string open = GroundCautionOf(RunDeck(GroundedDeck("open", "GN 2 0 0 0 80 5")).result.out);
    EXPECT_NE(open.find("only the perfect image solves it"), std::string::npos) << open;
    EXPECT_NE(open.find("none of the measured families fits"), std::string::npos) << open;
    EXPECT_EQ(open.find("Beverages"), std::string::npos) << open;
}

// A terminated Beverage at 14 MHz (wavelength 21.4137 m), its run 0.9
// wavelength long at 0.21413 m and at 0.21414 m: both read "0.01
// wavelength above", and both are judged as the family's bound of 0.01
// wavelength, not by the fifth digit.
TEST(LowWiresOverGround, BeverageHeightBoundIsNotDecidedByTheLastDigit) {
    for (const char* z : {"0.21413", "0.21414"}) {
        const std::string wires = std::string("GW 1 2 0 0 0 0 0 ") + z + " 0.002\nGW 2 45 0 0 " + z +
                                  " 19.2723 0 " + z + " 0.002\nGW 3 2 19.2723 0 " + z +
                                  " 19.2723 0 0 0.002\nLD 4 3 2 2 400 0\n";
        const DipoleRun run =
            RunDeck("CM Beverage\nCE\n" + wires + "GE 1\nGN 2 0 0 0 80 5\nEX 0 1 1 0 1 0\n" +
                    "FR 0 1 0 0 14 0\nRP 0 19 73 1000 0 0 5 5 0 0\nEN\n");
        const std::string caution = GroundCautionOf(run.result.out);
        EXPECT_NE(caution.find("is 0.01 wavelength above"), std::string::npos) << caution;
        EXPECT_NE(caution.find("\"Beverages\""), std::string::npos) << z << "\n" << caution;
    }
}

// A raised structure at `mhz`, its lowest point `height` wavelengths over
// the ground of the GN card `ground`, of radius 0.001 wavelength: a
// half-wave dipole ("dipole", 21 pieces fed in the middle), an inverted V
// ("invv": legs of 0.23 wavelength drooping 30 degrees from a fed piece of
// 0.02 wavelength at the apex, their ends at the height), a loop of 1.05
// wavelength standing in a vertical plane ("delta", a triangle on its base,
// or "quad", a square; 11 pieces a side, fed in the middle of the low wire,
// or with "side" in the middle of a side that rises), the dipole sloping
// at 45 degrees ("sloper") or a quarter-wave vertical on four quarter-wave
// radials ("vertical", fed at its base; "droop": the radials drooping 45
// degrees, their ends at the height); and the shapes described where they
// are built.
std::string StructureDeck(const std::string& shape, double mhz, double height, const std::string& ground) {
    const double lambda = 299.792458 / mhz, z = height * lambda, r = 0.001 * lambda;
    char wires[640];
    const char* feed = "EX 0 1 11 0 1 0";
    if (shape == "dipole") {
        std::snprintf(wires, sizeof wires, "GW 1 21 0 %.6f %.6f 0 %.6f %.6f %.6f\n", -0.24 * lambda, z,
                      0.24 * lambda, z, r);
    } else if (shape == "sloper") {
        const double run = 0.48 * lambda * std::cos(M_PI / 4), rise = 0.48 * lambda * std::sin(M_PI / 4);
        std::snprintf(wires, sizeof wires, "GW 1 21 0 0 %.6f %.6f 0 %.6f %.6f\n", z, run, z + rise, r);
    } else if (shape == "delta") {
        const double side = 0.35 * lambda, a = side / 2, top = z + side * std::sqrt(3.0) / 2;
        std::snprintf(wires, sizeof wires,
                      "GW 1 11 %.6f 0 %.6f %.6f 0 %.6f %.6f\nGW 2 11 %.6f 0 %.6f 0 0 %.6f %.6f\n"
                      "GW 3 11 0 0 %.6f %.6f 0 %.6f %.6f\n",
                      -a, z, a, z, r, a, z, top, r, top, -a, z, r);
        feed = "EX 0 1 6 0 1 0";
    } else if (shape == "quad" || shape == "quadside") {
        const double a = 1.05 * lambda / 8, top = z + 1.05 * lambda / 4;
        std::snprintf(wires, sizeof wires,
                      "GW 1 11 %.6f 0 %.6f %.6f 0 %.6f %.6f\nGW 2 11 %.6f 0 %.6f %.6f 0 %.6f %.6f\n"
                      "GW 3 11 %.6f 0 %.6f %.6f 0 %.6f %.6f\nGW 4 11 %.6f 0 %.6f %.6f 0 %.6f %.6f\n",
                      -a, z, a, z, r, a, z, a, top, r, a, top, -a, top, r, -a, top, -a, z, r);
        feed = shape == "quad" ? "EX 0 1 6 0 1 0" : "EX 0 2 6 0 1 0";
    } else if (shape == "droop") {
        const double q = 0.25 * lambda, d = q / std::sqrt(2.0), b = z + d;
        std::snprintf(wires, sizeof wires,
                      "GW 1 11 0 0 %.6f 0 0 %.6f %.6f\nGW 2 6 0 0 %.6f %.6f 0 %.6f %.6f\n"
                      "GW 3 6 0 0 %.6f 0 %.6f %.6f %.6f\nGW 4 6 0 0 %.6f %.6f 0 %.6f %.6f\n"
                      "GW 5 6 0 0 %.6f 0 %.6f %.6f %.6f\n",
                      b, b + q, r, b, d, z, r, b, d, z, r, b, -d, z, r, b, -d, z, r);
        feed = "EX 0 1 1 0 1 0";
    } else if (shape == "invv45" || shape == "invvleg45") {
        // Legs of 0.24 wavelength drooping 45 degrees, fed through a piece
        // of 0.02 wavelength at the apex, or meeting there and fed on the
        // apex segment of one.
        const double c = shape == "invv45" ? 0.01 * lambda : 0.0, d = 0.24 * lambda / std::sqrt(2.0),
                     apex = z + d;
        if (c > 0.0)
            std::snprintf(wires, sizeof wires,
                          "GW 1 10 0 %.6f %.6f 0 %.6f %.6f %.6f\nGW 2 1 0 %.6f %.6f 0 %.6f %.6f %.6f\n"
                          "GW 3 10 0 %.6f %.6f 0 %.6f %.6f %.6f\n",
                          -c - d, z, -c, apex, r, -c, apex, c, apex, r, c, apex, c + d, z, r);
        else
            std::snprintf(wires, sizeof wires,
                          "GW 1 10 0 %.6f %.6f 0 0 %.6f %.6f\nGW 3 10 0 0 %.6f 0 %.6f %.6f %.6f\n", -d, z,
                          apex, r, apex, d, z, r);
        feed = c > 0.0 ? "EX 0 2 1 0 1 0" : "EX 0 1 10 0 1 0";
    } else if (shape == "yagi2") {
        // A reflector 0.2 wavelength behind the dipole.
        std::snprintf(wires, sizeof wires,
                      "GW 1 21 0 %.6f %.6f 0 %.6f %.6f %.6f\nGW 2 21 %.6f %.6f %.6f %.6f %.6f %.6f %.6f\n",
                      -0.24 * lambda, z, 0.24 * lambda, z, r, -0.2 * lambda, -0.25 * lambda, z, -0.2 * lambda,
                      0.25 * lambda, z, r);
    } else if (shape == "sloper30" || shape == "sloper30up") {
        // The dipole rising 30 degrees, as two decks may write it: a hair
        // under (29.99999995) or over (30.0000048).
        const double a = (shape == "sloper30" ? 29.99999995 : 30.0000048) * M_PI / 180.0;
        std::snprintf(wires, sizeof wires, "GW 1 21 0 0 %.10f %.10f 0 %.10f %.10f\n", z,
                      0.48 * lambda * std::cos(a), z + 0.48 * lambda * std::sin(a), r);
    } else if (shape == "hv" || shape == "vh") {
        // The dipole and a vertical dipole a wavelength away, both fed,
        // their lowest points at the height, in either card order.
        char h[160], v[160];
        std::snprintf(h, sizeof h, "GW 1 21 0 %.6f %.6f 0 %.6f %.6f %.6f\n", -0.24 * lambda, z, 0.24 * lambda,
                      z, r);
        std::snprintf(v, sizeof v, "GW 2 21 %.6f 0 %.6f %.6f 0 %.6f %.6f\n", lambda, z, lambda,
                      z + 0.48 * lambda, r);
        std::snprintf(wires, sizeof wires, "%s%s", shape == "hv" ? h : v, shape == "hv" ? v : h);
        feed = "EX 0 1 11 0 1 0\nEX 0 2 11 0 1 0";
    } else if (shape == "invv") {
        const double c = 0.01 * lambda, dy = 0.23 * lambda * std::cos(M_PI / 6),
                     apex = z + 0.23 * lambda * std::sin(M_PI / 6);
        std::snprintf(wires, sizeof wires,
                      "GW 1 10 0 %.6f %.6f 0 %.6f %.6f %.6f\nGW 2 1 0 %.6f %.6f 0 %.6f %.6f %.6f\n"
                      "GW 3 10 0 %.6f %.6f 0 %.6f %.6f %.6f\n",
                      -c - dy, z, -c, apex, r, -c, apex, c, apex, r, c, apex, c + dy, z, r);
        feed = "EX 0 2 1 0 1 0";
    } else {
        std::snprintf(wires, sizeof wires, "%s", RaisedRadialVertical(z, 0.25 * lambda, r, 6).c_str());
        feed = "EX 0 1 1 0 1 0";
    }
    char fr[64];
    std::snprintf(fr, sizeof fr, "FR 0 1 0 0 %g 0\n", mhz);
    return std::string("CM raised structure\nCE\n") + wires + "GE 1\n" + ground + "\n" + feed + "\n" + fr +
           "RP 0 19 73 1000 0 0 5 5 0 0\nEN\n";
}

// What the engine tells of the ground models for a structure over a soil,
// against a Sommerfeld ground of the same soil (bench/compare-ground.sh): over
// soil GN 0 is the closer for horizontal wires; over sea water the perfect
// image of GN 2 is (an inverted V 0.02 wavelength up at 7 MHz: 99.5 % over
// it, 89.9 % over GN 0, 97.3 % over the Sommerfeld ground), and where the
// image fails its check GN 0 is no closer (a dipole 0.02 wavelength up at 3.5
// MHz: 23.2 % against 42.1 %): neither model comes close. A vertical on
// radials is closer over the image on every soil.
struct AdviceCase {
    const char* name;
    std::string deck;
    const char* caution;  // the verdict the caution gives before the run
    const char* refusal;  // the one the Error: line gives; nullptr: the run passes its check
};

class GroundAdvice : public ::testing::TestWithParam<AdviceCase> {};

TEST_P(GroundAdvice, FitsTheSoilAndTheStructure) {
    const AdviceCase& c = GetParam();
    const DipoleRun r = RunDeck(c.deck);
    const std::string& out = r.result.out;
    EXPECT_EQ(r.result.exitCode, c.refusal == nullptr ? 0 : 1) << out;
    const std::string caution = GroundCautionOf(out);
    ASSERT_FALSE(caution.empty()) << out;
    const auto error = out.find("Error: Model error");
    const std::string line =
        error == std::string::npos ? "" : out.substr(error, out.find('\n', error) - error);
    // Each message gives one verdict, the one for this soil.
    for (const char* verdict : kVerdicts)
        EXPECT_EQ(caution.find(verdict) != std::string::npos, std::string(verdict) == c.caution)
            << verdict << "\n"
            << caution;
    if (c.refusal == nullptr) {
        EXPECT_EQ(error, std::string::npos) << out;
        return;
    }
    ASSERT_NE(error, std::string::npos) << out;
    EXPECT_NE(line.find(c.refusal), std::string::npos) << line;
    for (const char* verdict : {kGn0Closer, kEither, kVerticalEither}) {
        if (std::string(verdict) != c.refusal) {
            EXPECT_EQ(line.find(verdict), std::string::npos) << line;
        }
    }
}

const std::string kSea = "GN 2 0 0 0 80 5", kPoor = "GN 2 0 0 0 5 0.001";

INSTANTIATE_TEST_SUITE_P(
    Structures, GroundAdvice,
    ::testing::Values(
        AdviceCase{"InvertedVOverSeaWater", StructureDeck("invv", 7.0, 0.02, kSea), kEither, nullptr},
        AdviceCase{"InvertedVOverPoorSoil", StructureDeck("invv", 7.0, 0.02, kPoor), kGn0Closer, nullptr},
        AdviceCase{"FailingDipoleOverSeaWater", StructureDeck("dipole", 3.5, 0.02, kSea), kEither, kEither},
        // The same under a radial screen.
        AdviceCase{"FailingDipoleOverSeaWaterUnderRadials",
                   StructureDeck("dipole", 3.5, 0.02, "GN 2 8 0 0 80 5 5 0.001"), kEither, kEither},
        AdviceCase{"FailingDipoleOverPoorSoil", StructureDeck("dipole", 3.5, 0.05, kPoor), kGn0Closer,
                   kGn0Closer},
        // Marsh (30, 0.1 S/m) at 3.5 MHz, between soil and
        // sea water.
        AdviceCase{"FailingDipoleOverMarsh", StructureDeck("dipole", 3.5, 0.02, "GN 2 0 0 0 30 0.1"), kEither,
                   kEither},
        AdviceCase{"VerticalOverSeaWater", StructureDeck("vertical", 7.0, 0.05, kSea), kVerticalEither,
                   nullptr},
        AdviceCase{"VerticalOverPoorSoil", StructureDeck("vertical", 7.0, 0.05, kPoor), kVerticalEither,
                   nullptr},
        // Below the heights the family was measured at, none fits.
        AdviceCase{"VerticalTooLowForItsFamily", StructureDeck("vertical", 7.0, 0.02, kPoor), kNoFamily,
                   nullptr},
        // A delta loop and a quad stand in a vertical plane, but fed in
        // the low wire they carry their current along the ground: over
        // soil GN 0 is the closer (the delta 0.03 wavelength over average
        // soil at 50 MHz: 109.2 - j35.3 ohms over the Sommerfeld ground,
        // 96.2 - j63.4 over GN 0, 27.3 - j52.3 over GN 2).
        AdviceCase{"DeltaFedLowOverAverageSoil", StructureDeck("delta", 50.0, 0.03, kAverage), kGn0Closer,
                   nullptr},
        AdviceCase{"QuadFedLowOverPoorSoil", StructureDeck("quad", 7.0, 0.05, kPoor), kGn0Closer, nullptr},
        // Below 0.06 wavelength such a loop is nearer over GN 0 over sea and
        // brackish water too, where the perfect image is for flat wires (the
        // delta 0.03 wavelength over sea water at 7 MHz: 28.1 - j44.7 ohms
        // over the Sommerfeld ground, 29.0 - j49.9 over GN 0, 26.0 - j52.4
        // over GN 2).
        AdviceCase{"DeltaFedLowOverSeaWater", StructureDeck("delta", 7.0, 0.03, kSea), kGn0Closer, nullptr},
        AdviceCase{"QuadFedLowOverBrackishWater", StructureDeck("quad", 7.0, 0.05, "GN 2 0 0 0 80 0.5"),
                   kGn0Closer, nullptr},
        // From 0.15 wavelength up over fresh water, and from 0.06 up over
        // sea water, both models come within the two engines' own
        // difference: neither is named. Over poor soil GN 0 stays the
        // closer.
        AdviceCase{"QuadFedLowHighOverFreshWater", StructureDeck("quad", 7.0, 0.2, "GN 2 0 0 0 80 0.001"),
                   kBoth, nullptr},
        AdviceCase{"DeltaFedLowHigherOverSeaWater", StructureDeck("delta", 7.0, 0.1, kSea), kBoth, nullptr},
        AdviceCase{"QuadFedLowHighOverPoorSoil", StructureDeck("quad", 7.0, 0.2, kPoor), kGn0Closer, nullptr},
        // Fed in a side, the quad carries its current up and down the
        // sides and along its low wire: neither model is the closer, and
        // the caution names none. Nor for a dipole sloping at 45 degrees,
        // nor for a vertical on drooping radials.
        AdviceCase{"QuadFedInASideOverPoorSoil", StructureDeck("quadside", 7.0, 0.05, kPoor), kMixed,
                   nullptr},
        AdviceCase{"SloperOverAverageSoil", StructureDeck("sloper", 7.0, 0.05, kAverage), kMixed, nullptr},
        AdviceCase{"VerticalOnDroopingRadialsOverPoorSoil", StructureDeck("droop", 7.0, 0.03, kPoor), kMixed,
                   nullptr},
        // A ground plane 0.1 wavelength over very poor soil came nearer over
        // GN 0 (efficiency +1.9 to +4.0 points from a Sommerfeld ground's,
        // the image -3.0 to -6.3): no model is named.
        AdviceCase{"GroundPlaneOverVeryPoorSoil", StructureDeck("vertical", 14.0, 0.1, "GN 2 0 0 0 3 0.001"),
                   kVerticalEither, nullptr},
        // A two-element Yagi 0.12 wavelength over sea water came nearer over
        // GN 0 too (-0.9 points against the image's +4.6 at 14 MHz).
        AdviceCase{"TwoElementYagiOverSeaWater", StructureDeck("yagi2", 14.0, 0.12, kSea), kEither, nullptr}),
    [](const auto& info) { return zt::CaseName(info.param.name); });

// The same structures written two ways get the same advice: the verdicts
// the caution gives, and the wires it names with each.
struct SameAdviceCase {
    const char* name;
    std::string deck, other;
    std::vector<const char*> verdicts;  // each, with the wire it names first
    std::vector<const char*> wires;     // none: one advice, naming no structure
};

class SameAdvice : public ::testing::TestWithParam<SameAdviceCase> {};

TEST_P(SameAdvice, HoweverTheDeckWritesIt) {
    const SameAdviceCase& c = GetParam();
    for (const std::string& deck : {c.deck, c.other}) {
        const DipoleRun r = RunDeck(deck);
        const std::string& out = r.result.out;
        const std::string caution = GroundCautionOf(out);
        ASSERT_FALSE(caution.empty()) << out;
        for (const char* verdict : kVerdicts) {
            const bool expected = std::find_if(c.verdicts.begin(), c.verdicts.end(), [&](const char* v) {
                                      return std::string(v) == verdict;
                                  }) != c.verdicts.end();
            EXPECT_EQ(caution.find(verdict) != std::string::npos, expected) << verdict << "\n" << caution;
        }
        // Where they differ, each advice follows the structure it names.
        for (std::size_t k = 0; k < c.wires.size(); ++k) {
            bool found = false;
            std::stringstream lines(caution);
            for (std::string line; std::getline(lines, line);) {
                if (line.find("wavelength up): ") == std::string::npos) continue;
                if (line.find(c.wires[k]) == std::string::npos) continue;
                found = true;
                EXPECT_NE(line.find(c.verdicts[k]), std::string::npos) << line;
            }
            EXPECT_TRUE(found) << c.wires[k] << "\n" << caution;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Structures, SameAdvice,
                         ::testing::Values(
                             // A horizontal and a vertical dipole, both fed, equally low over
                             // average soil: each its own advice, in either card order (the
                             // vertical dipole, on no radials, in no measured family).
                             SameAdviceCase{"TwoStructuresInEitherCardOrder",
                                            StructureDeck("hv", 7.0, 0.05, kAverage),
                                            StructureDeck("vh", 7.0, 0.05, kAverage),
                                            {kGn0Closer, kNoFamily},
                                            {"the wire of tag 1 in GW", "the wire of tag 2 in GW"}},
                             // An inverted V fed on the apex segment of a leg or through a piece
                             // between the legs: its current runs from end to end, horizontal
                             // as a whole (the peer's Sommerfeld ground shows the same picture
                             // for both: GN 0 +3.6 and +4.9 points, the image +21.7 and +23.3).
                             SameAdviceCase{"InvertedVFedEitherWay",
                                            StructureDeck("invvleg45", 7.0, 0.05, kAverage),
                                            StructureDeck("invv45", 7.0, 0.05, kAverage),
                                            {kGn0Closer},
                                            {}},
                             // A dipole rising 30 degrees, a hair either side by rounding.
                             SameAdviceCase{"SloperOnThe30DegreeBound",
                                            StructureDeck("sloper30", 7.0, 0.05, kAverage),
                                            StructureDeck("sloper30up", 7.0, 0.05, kAverage),
                                            {kMixed},
                                            {}}),
                         [](const auto& info) { return zt::CaseName(info.param.name); });

// A deck at 14 MHz (wavelength 21.41 m) over average soil of the wires and
// feeds given, with a pattern.
std::string Deck14(const std::string& wires, const std::string& feeds) {
    return "CM structure\nCE\n" + wires + "GE 1\n" + kAverage + "\n" + feeds +
           "FR 0 1 0 0 14 0\nRP 0 19 73 1000 0 0 5 5 0 0\nEN\n";
}

// The ground caution of a run.
std::string CautionOf(const DipoleRun& run) { return GroundCautionOf(run.result.out); }

// A quarter-wave vertical on four flat radials at (0, 30), its base `z` m
// up, tags 4 to 8, fed at its base by the feed card returned with it.
std::string VerticalAt30(double z) {
    std::string wires;
    char card[200];
    std::snprintf(card, sizeof card, "GW 4 11 0 30 %.4f 0 30 %.4f 0.0214\n", z, z + 5.353);
    wires += card;
    for (int k = 0; k < 4; ++k) {
        std::snprintf(card, sizeof card, "GW %d 5 0 30 %.4f %.4f %.4f %.4f 0.0214\n", k + 5, z,
                      5.353 * std::cos(k * M_PI / 2), 30 + 5.353 * std::sin(k * M_PI / 2), z);
        wires += card;
    }
    return wires;
}

// A three-element Yagi 0.1 wavelength over average soil gets GN 0 alone and
// beside a fed vertical 30 m away: its reflector and director carry a
// quarter and a half of the driven element's current, and are judged by the
// current induced in them, which runs along them, not by the vertical's.
TEST(LowWiresOverGround, EachStructureIsJudgedByItsOwnCurrent) {
    const std::string yagi =
        "GW 1 21 -4.283 -5.621 2.141 -4.283 5.621 2.141 0.0214\n"
        "GW 2 21 0 -5.139 2.141 0 5.139 2.141 0.0214\n"
        "GW 3 21 4.283 -4.818 2.141 4.283 4.818 2.141 0.0214\n";
    const std::string alone = CautionOf(RunDeck(Deck14(yagi, "EX 0 2 11 0 1 0\n")));
    EXPECT_NE(alone.find("\nLine 3: the wire of tag 1 in GW (0.1 wavelength up), the wire of tag 2 in GW of "
                         "line 4 (0.1 wavelength up) and the wire of tag 3 in GW of line 5 (0.1 wavelength "
                         "up): " +
                         std::string(kGn0OverSoil)),
              std::string::npos)
        << alone;
    const std::string beside =
        CautionOf(RunDeck(Deck14(yagi + VerticalAt30(2.141), "EX 0 2 11 0 1 0\nEX 0 4 1 0 1 0\n")));
    EXPECT_EQ(beside.find(kMixed), std::string::npos) << beside;
    // One advice for the three elements, another for the vertical.
    std::stringstream lines(beside);
    int advised = 0;
    for (std::string line; std::getline(lines, line);) {
        if (line.find("wavelength up): ") == std::string::npos) continue;
        ++advised;
        if (line.rfind("Line 3: the wire of tag 1 in GW", 0) == 0) {
            for (const char* tag : {"tag 2 in GW", "tag 3 in GW"})
                EXPECT_NE(line.find(tag), std::string::npos) << line;
            EXPECT_NE(line.find(kGn0OverSoil), std::string::npos) << line;
        } else {
            EXPECT_NE(line.find("tag 4 in GW"), std::string::npos) << line;
            EXPECT_NE(line.find(kVerticalEither), std::string::npos) << line;
        }
    }
    EXPECT_EQ(advised, 2) << beside;
}

// A quarter-wave vertical on four raised radials 0.02 wavelength over poor
// soil at 14 MHz, alone and with an unfed half-wave wire beside it across
// the line to it (its middle on the vertical's plane of symmetry), or an
// unfed two-element Yagi there, lower or higher than the vertical: the
// unfed wires carry below a hundredth of the vertical's current and leave
// its figures the same to four digits, and the caution, word for word, is
// the one of the vertical alone.
TEST(LowWiresOverGround, StructureWithNextToNoCurrentChangesNoAdvice) {
    const double lambda = 299.792458 / 14.0, z = 0.02 * lambda, q = 0.25 * lambda, r = 0.001 * lambda;
    const std::string vertical = RaisedRadialVertical(z, q, r, 6);
    const auto deck = [&](const std::string& beside) {
        return "CM vertical\nCE\n" + vertical + beside +
               "GE 1\nGN 2 0 0 0 5 0.001\nEX 0 1 1 0 1 0\nFR 0 1 0 0 14 0\nRP 0 19 73 1000 0 0 5 5 0 0\nEN\n";
    };
    const auto wireAt = [&](int tag, double x, double half, double height) {
        char card[160];
        std::snprintf(card, sizeof card, "GW %d 21 %.5f %.5f %.5f %.5f %.5f %.5f %.5f\n", tag, x, -half,
                      height, x, half, height, r);
        return std::string(card);
    };
    // At 0.02 wavelength the vertical is below the heights its family was
    // measured at: no model and no row, with the unfed wires or without.
    const std::string alone = CautionOf(RunDeck(deck("")));
    ASSERT_NE(alone.find("\nLine 3: the wire of tag 1 in GW (0.02 wavelength up): " + std::string(kNoFamily)),
              std::string::npos)
        << alone;
    const std::string besides[] = {
        wireAt(9, 10.0, 0.24 * lambda, z + 1.0),
        wireAt(9, 10.0, 0.24 * lambda, 0.5 * z),
        wireAt(9, 10.0, 0.255 * lambda, z + 1.0) + wireAt(10, 10.0 + 0.2 * lambda, 0.24 * lambda, z + 1.0),
    };
    for (const std::string& beside : besides) {
        const DipoleRun run = RunDeck(deck(beside));
        EXPECT_EQ(CautionOf(run), alone) << beside;
    }
}

// A family's measured figures are quoted only for a structure of that
// family; another gets the verdict without them, or no figures, and the
// caution says what makes the family.
struct FamilyAdviceCase {
    const char* name;
    std::string deck;
    std::vector<const char*> said, unsaid;
};

class FamilyAdvice : public ::testing::TestWithParam<FamilyAdviceCase> {};

TEST_P(FamilyAdvice, FiguresOnlyForTheirFamily) {
    const FamilyAdviceCase& c = GetParam();
    const DipoleRun run = RunDeck(c.deck);
    const std::string caution = CautionOf(run);
    ASSERT_FALSE(caution.empty()) << run.result.out;
    for (const char* text : c.said)
        EXPECT_NE(caution.find(text), std::string::npos) << text << "\n" << caution;
    for (const char* text : c.unsaid)
        EXPECT_EQ(caution.find(text), std::string::npos) << text << "\n" << caution;
}

INSTANTIATE_TEST_SUITE_P(
    Structures, FamilyAdvice,
    ::testing::Values(
        // Legs of 0.1 wavelength and a top of half a wavelength, grounded at
        // both ends: no Beverage (measured: 278 % off in impedance, 9.2 dB
        // high), so no Beverage's row.
        FamilyAdviceCase{"HalfLoopGroundedAtBothEnds",
                         Deck14("GW 1 5 0 -5.35 0 0 -5.35 2.14 0.02\nGW 2 21 0 -5.35 2.14 0 5.35 2.14 0.02\n"
                                "GW 3 5 0 5.35 2.14 0 5.35 0 0.02\n",
                                "EX 0 1 1 0 1 0\n"),
                         {"only the perfect image solves it", "none of the measured families fits"},
                         {"Beverages", "dB", "%"}},
        // A vertical of 0.1 wavelength resonated by a coil on radials 0.05
        // wavelength up (measured: GN 0 +44.1 points): not the quarter-wave
        // verticals' row.
        FamilyAdviceCase{"LoadedShortVertical",
                         Deck14("GW 1 10 0 0 1.07 0 0 3.21 0.02\nGW 2 5 0 0 1.07 5.35 0 1.07 0.02\n"
                                "GW 3 5 0 0 1.07 -5.35 0 1.07 0.02\nGW 4 5 0 0 1.07 0 5.35 1.07 0.02\n"
                                "GW 5 5 0 0 1.07 0 -5.35 1.07 0.02\n",
                                "EX 0 1 1 0 1 0\nLD 4 1 5 5 0 440\n"),
                         {kNoFamily},
                         {"verticals on raised radials", "points"}},
        // A vertical of 0.05 wavelength under a wide top hat (four arms of
        // 0.2 wavelength: 0.25 from the feed to the open ends) on radials
        // 0.05 wavelength up: measured +47.5 to +58.6 points over GN 0, far
        // past the verticals' row; it rises less than 0.15 wavelength.
        FamilyAdviceCase{"ShortVerticalUnderAWideTopHat",
                         Deck14("GW 1 4 0 0 1.07 0 0 2.14 0.02\nGW 6 6 0 0 2.14 4.28 0 2.14 0.02\n"
                                "GW 7 6 0 0 2.14 0 4.28 2.14 0.02\nGW 8 6 0 0 2.14 -4.28 0 2.14 0.02\n"
                                "GW 9 6 0 0 2.14 0 -4.28 2.14 0.02\nGW 2 5 0 0 1.07 5.35 0 1.07 0.02\n"
                                "GW 3 5 0 0 1.07 -5.35 0 1.07 0.02\nGW 4 5 0 0 1.07 0 5.35 1.07 0.02\n"
                                "GW 5 5 0 0 1.07 0 -5.35 1.07 0.02\n",
                                "EX 0 1 1 0 1 0\n"),
                         {kNoFamily},
                         {"verticals on raised radials"}},
        // A bare vertical of 0.246 wavelength on the same radials: short of
        // the quarter wave the row was measured from, to three digits.
        FamilyAdviceCase{"VerticalShortOfAQuarterWave",
                         Deck14("GW 1 10 0 0 1.07 0 0 6.338 0.02\nGW 2 5 0 0 1.07 5.35 0 1.07 0.02\n"
                                "GW 3 5 0 0 1.07 -5.35 0 1.07 0.02\nGW 4 5 0 0 1.07 0 5.35 1.07 0.02\n"
                                "GW 5 5 0 0 1.07 0 -5.35 1.07 0.02\n",
                                "EX 0 1 1 0 1 0\n"),
                         {kNoFamily},
                         {"verticals on raised radials"}},
        // A quarter-wave one is in the family.
        FamilyAdviceCase{"QuarterWaveVertical",
                         Deck14("GW 1 10 0 0 1.07 0 0 6.423 0.02\nGW 2 5 0 0 1.07 5.35 0 1.07 0.02\n"
                                "GW 3 5 0 0 1.07 -5.35 0 1.07 0.02\nGW 4 5 0 0 1.07 0 5.35 1.07 0.02\n"
                                "GW 5 5 0 0 1.07 0 -5.35 1.07 0.02\n",
                                "EX 0 1 1 0 1 0\n"),
                         {kVerticalEither},
                         {kNoFamily}},
        // An inverted delta fed next to its low apex in a rising side (the
        // image measured 2 to 6 points low): no direction, no model named.
        FamilyAdviceCase{"InvertedDeltaFedAtItsApex",
                         Deck14("GW 1 9 0 0 1.07 0 -3.75 7.56 0.02\nGW 2 9 0 -3.75 7.56 0 3.75 7.56 0.02\n"
                                "GW 3 9 0 3.75 7.56 0 0 1.07 0.02\n",
                                "EX 0 1 1 0 1 0\n"),
                         {kNoFamily},
                         {"optimistic", kGn0Closer}},
        // A dipole 0.05 wavelength up lit by a plane wave: no CSV, no input
        // impedance or efficiency to speak of.
        FamilyAdviceCase{"DipoleLitByAPlaneWave",
                         Deck14("GW 1 21 0 -5.139 1.071 0 5.139 1.071 0.0214\n", "IW 1 0 0 0 45 0\n"),
                         {"lit by a plane wave", "names no model"},
                         {"optimistic", "comes closer", "gets the input impedance"}}),
    [](const auto& info) { return zt::CaseName(info.param.name); });

}  // namespace
