// The power check judges every frequency of a sweep on its own: a frequency
// whose pattern does not add up to its input keeps its records but gives no
// pattern figures, and every other frequency gives what it gives run alone.
// The Error: line names the failing frequencies and the cause a user can act
// on; a pattern that is zero on the whole grid is a result, not an error.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/CaseNames.h"
#include "support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

const char* const kModelError = "Error: Model error leading to inaccurate power calculations.";

struct DeckRun {
    zt::RunResult result;
    std::vector<std::vector<std::string>> rows;  // the CSV's frequency rows, split at ';'
    std::uintmax_t powerBytes = 0;               // size of the .pwr records, 0 without them
    bool pattern = false;                        // .phi and .the kept
};

DeckRun RunDeck(const std::string& deck) {
    zt::TempDir dir;
    zt::SetupDeck(dir.path(), dir / "ant.nec", deck);
    DeckRun run;
    run.result = zt::RunEngine(dir.path());
    run.pattern = fs::exists(dir / "ant.phi") && fs::exists(dir / "ant.the");
    if (fs::exists(dir / "ant.pwr")) run.powerBytes = fs::file_size(dir / "ant.pwr");
    std::stringstream csv(zt::ReadFile(dir / "ant_Results.csv"));
    std::string line;
    for (int k = 0; std::getline(csv, line); ++k) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (k >= 3) run.rows.push_back(zt::CsvCells(line));
    }
    return run;
}

// The Error: line of a run, or "".
std::string ErrorLine(const std::string& out) {
    const auto at = out.find("Error: ");
    return at == std::string::npos ? std::string() : out.substr(at, out.find('\n', at) - at);
}

constexpr std::size_t FREQ = 1, DIR = 8, NCOLS = 17;
// A power record: the frequency and six figures, eight bytes each.
constexpr std::uintmax_t kPowerRecordBytes = 7 * 8;

// A 7 MHz dipole (20.5 m, 41 segments) 10 m over average soil over GN 2,
// over the sweep `fr`: at 3 MHz, 0.1 wavelength up, its pattern over the
// soil carries more than its currents (solved over a perfect image) take in.
std::string LowDipole(const std::string& fr) {
    return "CM 7 MHz dipole 10 m up\nCE\nGW 1 41 0 -10.25 10 0 10.25 10 0.001\nGE 1\nGN 2 0 0 0 13 0.005\n"
           "EX 0 1 21 0 1 0\n" +
           fr + "\nRP 0 19 73 1000 0 0 5 5 0 0\nEN\n";
}

// The sweep of 3 to 30 MHz fails at 3 MHz alone: its records stay, its row
// has no pattern figures, and every other row carries the figures of that
// frequency run alone, to the byte.
TEST(PowerCheckPerFrequency, AFailingFrequencyLosesNothingOfTheOthers) {
    const DeckRun sweep = RunDeck(LowDipole("FR 0 27 0 0 3 1"));
    EXPECT_EQ(sweep.result.exitCode, 1) << sweep.result.out;
    const std::string error = ErrorLine(sweep.result.out);
    EXPECT_EQ(error.rfind(kModelError, 0), 0u) << sweep.result.out;
    EXPECT_NE(error.find("At 3 MHz the pattern carries "), std::string::npos) << error;
    EXPECT_EQ(error.find("at 4 MHz"), std::string::npos) << error;
    EXPECT_NE(error.find("the other 27 frequencies keep theirs"), std::string::npos) << error;
    // One Error: line.
    EXPECT_EQ(sweep.result.out.find("Error: ", sweep.result.out.find("Error: ") + 1), std::string::npos);
    EXPECT_TRUE(sweep.pattern);
    EXPECT_EQ(sweep.powerBytes, 28 * kPowerRecordBytes);
    ASSERT_EQ(sweep.rows.size(), 28u);

    for (std::size_t k = DIR; k < NCOLS; ++k) EXPECT_EQ(sweep.rows[0].at(k), "") << k;
    for (int mhz = 4; mhz <= 30; ++mhz) {
        char fr[64];
        std::snprintf(fr, sizeof fr, "FR 0 0 0 0 %d 0", mhz);
        const DeckRun alone = RunDeck(LowDipole(fr));
        EXPECT_EQ(alone.result.exitCode, 0) << mhz << " MHz\n" << alone.result.out;
        ASSERT_EQ(alone.rows.size(), 1u) << mhz;
        const std::vector<std::string>& row = sweep.rows.at(mhz - 3);
        ASSERT_EQ(row.size(), NCOLS) << mhz;
        EXPECT_EQ(row[FREQ], std::to_string(mhz));
        for (std::size_t k = FREQ; k < NCOLS; ++k)
            EXPECT_EQ(row[k], alone.rows[0].at(k)) << mhz << " MHz, column " << k;
    }
}

// Many failing frequencies: the first few named with their excess, the
// rest counted.
TEST(PowerCheckPerFrequency, ManyFailingFrequenciesAreNamedAndCounted) {
    // 0.05 wavelength over average soil at 14.1 MHz, lower still below it.
    const DeckRun r = RunDeck(
        "CM low dipole\nCE\nGW 1 21 0 -5.1 1.06 0 5.1 1.06 0.02\nGE 1\nGN 2 0 0 0 13 0.005\nEX 0 1 11 0 1 0\n"
        "FR 0 5 0 0 13.6 0.1\nRP 0 19 73 1000 0 0 5 5 0 0\nEN\n");
    EXPECT_EQ(r.result.exitCode, 1) << r.result.out;
    const std::string error = ErrorLine(r.result.out);
    EXPECT_NE(error.find("At 13.6 MHz the pattern carries "), std::string::npos) << error;
    EXPECT_NE(error.find("; at 13.7 MHz "), std::string::npos) << error;
    EXPECT_NE(error.find("; at 13.9 MHz "), std::string::npos) << error;
    EXPECT_EQ(error.find("at 14 MHz"), std::string::npos) << error;
    EXPECT_NE(error.find("; and at 2 more frequencies."), std::string::npos) << error;
    EXPECT_NE(error.find("No row of the CSV has pattern figures."), std::string::npos) << error;
    ASSERT_EQ(r.rows.size(), 6u);
    for (const auto& row : r.rows) EXPECT_EQ(row.at(DIR), "");
}

// A centre-fed wire of 1 mm radius in 21 segments at 299.8 MHz: its
// currents carry the input power to the pattern up to about 0.3 wavelength
// per segment, and no further. The failure names the wire, its segment
// length and what to do; a wire of short segments that fails for another
// cause is not sent to shorter segments.
struct LongSegmentCase {
    const char* name;
    double length;        // m
    const char* segment;  // wavelength per segment, as the Error: line states it
};

class LongSegments : public ::testing::TestWithParam<LongSegmentCase> {};

TEST_P(LongSegments, TheErrorNamesTheWireAndItsSegmentLength) {
    const LongSegmentCase& c = GetParam();
    char wire[96];
    std::snprintf(wire, sizeof wire, "GW 1 21 0 0 %g 0 0 %g 0.001\n", -c.length / 2, c.length / 2);
    const DeckRun r =
        RunDeck(std::string("CM long segments\nCE\n") + wire +
                "GE 0\nEX 0 1 11 0 1 0\nFR 0 0 0 0 299.8 0\nRP 0 19 37 1000 0 0 10 10 0 0\nEN\n");
    EXPECT_EQ(r.result.exitCode, 1) << r.result.out;
    const std::string error = ErrorLine(r.result.out);
    EXPECT_EQ(error.rfind(kModelError, 0), 0u) << r.result.out;
    EXPECT_NE(error.find(std::string("Line 3: the wire of tag 1 in GW has segments of ") + c.segment +
                         " wavelength at 299.8 MHz"),
              std::string::npos)
        << error;
    EXPECT_NE(error.find("Use shorter segments."), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(Wires, LongSegments,
                         ::testing::Values(LongSegmentCase{"EightMetres", 8.0, "0.381"},
                                           // Its input resistance is negative: the
                                           // check, not a figure, names the fault.
                                           LongSegmentCase{"TenMetres", 10.0, "0.476"},
                                           LongSegmentCase{"TwelveMetres", 12.0, "0.571"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PowerCheckPerFrequency, ShortSegmentsAreNotNamedAsTheCause) {
    const DeckRun r = RunDeck(LowDipole("FR 0 0 0 0 3 0"));
    EXPECT_EQ(r.result.exitCode, 1) << r.result.out;
    EXPECT_EQ(ErrorLine(r.result.out).find("segments"), std::string::npos) << r.result.out;
    // The same wire at 4 m (0.19 wavelength per segment) passes.
    const DeckRun shortWire = RunDeck(
        "CM wire\nCE\nGW 1 21 0 0 -2 0 0 2 0.001\nGE 0\nEX 0 1 11 0 1 0\nFR 0 0 0 0 299.8 0\n"
        "RP 0 19 37 1000 0 0 10 10 0 0\nEN\n");
    EXPECT_EQ(shortWire.result.exitCode, 0) << shortWire.result.out;
}

// A vertical dipole radiates nothing towards the zenith: the azimuth cut
// there is zero at every point. Its directivity and gain in dB have no
// finite value; they read -999.99 as NEC engines print them, and the run
// ends well. The efficiency comes from the power integral, not the cut.
TEST(PowerCheckPerFrequency, ACutInANullIsAResult) {
    const DeckRun r = RunDeck(
        "CM vertical dipole\nCE\nGW 1 21 0 0 -0.25 0 0 0.25 0.001\nGE 0\nEX 0 1 11 0 1 0\n"
        "FR 0 0 0 0 299.8 0\nRP 0 1 73 1000 0 0 5 5 0 0\nEN\n");
    EXPECT_EQ(r.result.exitCode, 0) << r.result.out;
    EXPECT_EQ(r.result.out.find("Error: "), std::string::npos) << r.result.out;
    ASSERT_EQ(r.rows.size(), 1u);
    ASSERT_EQ(r.rows[0].size(), NCOLS);
    EXPECT_EQ(r.rows[0][DIR], "-999.99");
    EXPECT_EQ(r.rows[0][DIR + 1], "-999.99");
    EXPECT_EQ(r.rows[0][DIR + 2], "100");
}

}  // namespace
