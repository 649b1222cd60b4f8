// A wire-and-source deck through the engine: currents record per frequency
// and the impedance summary of a half-wave dipole.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/TestSupport.h"

namespace {

std::vector<std::string> Split(const std::string& line, char sep) {
    std::vector<std::string> cells;
    std::stringstream in(line);
    std::string cell;
    while (std::getline(in, cell, sep)) cells.push_back(cell);
    return cells;
}

TEST(EndToEnd, DipoleDeckGivesCurrentsAndImpedanceSummary) {
    zt::TempDir dir;
    // 0.5 m dipole, radius 1 mm, 39 nodes, fed at the middle; 280, 300 and 320 MHz.
    zt::SetupDeck(dir.path(), dir / "dipole.nec",
                  "CM half-wave dipole\n"
                  "GW 1 39 0 0 -0.25 0 0 0.25 0.001\n"
                  "GE 0\n"
                  "EX 0 1 20 0 1 0\n"
                  "FR 0 2 0 0 280 20\n"
                  "XQ 0\n"
                  "EN\n");
    const zt::RunResult r = zt::RunEngine(dir.path());
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("Progress: 100%   \n"), std::string::npos);
    EXPECT_EQ(r.out.find("Failure in Process"), std::string::npos) << r.out;

    // Three records of 39 currents: 2 + 2 + 8 bytes of head and 39 x 16 bytes each.
    const std::string cur = zt::ReadFile(dir / "dipole.cur");
    EXPECT_EQ(cur.size(), 3u * (12 + 39 * 16));

    std::stringstream csv(zt::ReadFile(dir / "dipole_Results.csv"));
    std::string line;
    std::vector<std::vector<std::string>> rows;
    while (std::getline(csv, line))
        if (!line.empty() && line[0] >= '1' && line[0] <= '9') rows.push_back(Split(line, ';'));
    ASSERT_EQ(rows.size(), 3u);
    // Reactance rises through resonance, which lies between 280 and 300 MHz
    // (a dipole resonates a few per cent below half a wavelength).
    const double x280 = std::stod(rows[0][3]);
    const double r300 = std::stod(rows[1][2]);
    const double x300 = std::stod(rows[1][3]);
    const double x320 = std::stod(rows[2][3]);
    EXPECT_LT(x280, 0.0);
    EXPECT_GT(x300, 0.0);
    EXPECT_GT(x320, x300);
    EXPECT_GT(r300, 70.0);
    EXPECT_LT(r300, 95.0);
}

}  // namespace
