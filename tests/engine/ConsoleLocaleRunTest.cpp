// One rule for the figures of a run in a locale that writes decimals with a
// comma: every figure on the console keeps the point, as the deck is read,
// and only the CSV takes the locale's separator. The binary results are the
// same in every locale.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include "support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

// A 2 m dipole of three segments swept from 299.8 to 300.55 MHz: its segments of
// 0.667 m are named with their length and the highest frequency.
const char* const kLongSegments = "GW 1 3 0 0 -1 0 0 1 0.001\nEX 0 1 2 0 1 0\nFR 0 3 0 0 299.8 0.25\nEN\n";

// The CSV with the decimal points of its rows (after the SEP, header and
// unit lines) turned into commas.
std::string RowsWithCommas(const std::string& csv) {
    std::string out;
    std::size_t line = 0;
    for (const char c : csv) {
        out += line >= 3 && c == '.' ? ',' : c;
        if (c == '\n') ++line;
    }
    return out;
}

TEST(ConsoleLocaleRun, FiguresKeepThePointAndOnlyTheCsvTakesTheComma) {
    zt::TempDir scratch;
    zt::CommaLocale comma(scratch.path());
    if (!comma.active()) GTEST_SKIP() << "no locale with a decimal comma";
    zt::TempDir c, local;
    zt::SetupDeck(c.path(), c / "ant.nec", kLongSegments);
    zt::SetupDeck(local.path(), local / "ant.nec", kLongSegments);
    const zt::RunResult rc = zt::RunEngine(c.path());
    const zt::RunResult rl = zt::RunEngine(local.path(), 0.0, comma.name());
    ASSERT_EQ(rc.exitCode, rl.exitCode) << rl.out;
    EXPECT_NE(rl.out.find("segments of 0.667 m, 0.668 wavelength at 300.55 MHz"), std::string::npos)
        << rl.out;
    EXPECT_FALSE(std::regex_search(rl.out, std::regex("[0-9],[0-9]"))) << rl.out;
    // The same words and figures as in the C locale, the progress line
    // aside (its steps follow the threads' timing).
    const std::regex progress("Progress: [0-9.]+%   ");
    EXPECT_EQ(std::regex_replace(rl.out, progress, ""), std::regex_replace(rc.out, progress, ""));
    const std::string csv = zt::ReadFile(local / "ant_Results.csv");
    EXPECT_NE(csv.find(";299,8;"), std::string::npos) << csv;
    EXPECT_EQ(csv, RowsWithCommas(zt::ReadFile(c / "ant_Results.csv")));
    for (const char* suffix : {".cur", ".phi", ".the", ".pwr"})
        EXPECT_EQ(zt::ReadFile(local / (std::string("ant") + suffix)),
                  zt::ReadFile(c / (std::string("ant") + suffix)))
            << suffix;
}

}  // namespace
