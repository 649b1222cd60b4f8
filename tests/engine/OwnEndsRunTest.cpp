// Models that are one conductor however they are written give one
// impedance: a loop written as one arc whose ends meet within the joining
// tolerance and the same loop written as three arcs; a feed gap bridged by
// two short fat pieces in series and by one piece of their length; and a
// feed piece that the margin of the joints shorts is named.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include "support/TestSupport.h"

namespace {

// Zin of the deck's first frequency, read from its summary; the run ends
// with status 0.
std::complex<double> RunZin(const std::string& cards) {
    zt::TempDir dir;
    zt::SetupDeck(dir.path(), dir / "ant.nec", "CM one conductor\nCE\n" + cards + "EN\n");
    const zt::RunResult r = zt::RunEngine(dir.path(), 120.0);
    EXPECT_EQ(r.exitCode, 0) << r.out;
    const std::string csv = zt::ReadFile(dir / "ant_Results.csv");
    const std::vector<std::string> lines = zt::TextLines(csv);
    if (lines.size() < 4) {
        ADD_FAILURE() << "no summary row:\n" << r.out;
        return {};
    }
    const std::vector<std::string> cells = zt::CsvCells(lines[3]);
    if (cells.size() < 4) {
        ADD_FAILURE() << "short summary row: " << lines[3];
        return {};
    }
    return {std::stod(cells[2]), std::stod(cells[3])};
}

// A loop of 0.5 m radius near its first resonance (95 MHz), 24 segments, fed
// on the seventh: as one arc of 359.99 degrees (ends 0.087 mm apart, within
// the 0.1 mm of two 1 mm radii) and as three arcs of 8 segments. Left open,
// the one arc gives 131 - j106 ohms; joined, it is the loop of three arcs.
TEST(OwnEndsRun, LoopOfOneArcIsTheLoopOfThree) {
    const std::string run = "GE 0\nEX 0 1 7 0 1 0\nFR 0 1 0 0 95 0\n";
    const std::complex<double> one = RunZin("GA 1 24 0.5 0 359.99 0.001\n" + run);
    const std::complex<double> three =
        RunZin("GA 1 8 0.5 0 120 0.001\nGA 2 8 0.5 120 240 0.001\nGA 3 8 0.5 240 360 0.001\n" + run);
    EXPECT_LT(std::abs(one - three), 0.01 * std::abs(three)) << one << " against " << three;
}

// Arms of 12.5 mm radius with a 10 mm gap, bridged by two pieces of 5 mm
// length and 5 mm radius in series, fed on the first: the pieces lie end to
// end, not on each other, and the dipole is the one bridged by a single
// piece of 10 mm, fed on it, within 1 %.
TEST(OwnEndsRun, TwoShortPiecesInSeriesAreOnePiece) {
    const std::string arms = "GW 1 10 -5.005 0 0 -0.005 0 0 0.0125\nGW 4 10 0.005 0 0 5.005 0 0 0.0125\n";
    const std::string run = "GE 0\nFR 0 1 0 0 14 0\n";
    const std::complex<double> two = RunZin(arms +
                                            "GW 2 1 -0.005 0 0 0 0 0 0.005\nGW 3 1 0 0 0 0.005 0 0 0.005\n"
                                            "EX 0 2 1 0 1 0\n" +
                                            run);
    const std::complex<double> one =
        RunZin(arms + "GW 2 1 -0.005 0 0 0.005 0 0 0.005\nEX 0 2 1 0 1 0\n" + run);
    EXPECT_LT(std::abs(two - one), 0.01 * std::abs(one)) << two << " against " << one;
}

// Arms of 20 mm radius with a 1 mm feed gap, bridged by one piece of 0.5 mm
// radius fed on it: the margin of the joints (0.05 of the sum of the two
// radii, 2 mm for the arms) joins the arms' ends, so both ends of the piece
// lie on one joint and the source sees a short (an impedance far below an
// ohm, where the open gap gives tens of ohms). The run goes on and names
// the piece at its line.
TEST(OwnEndsRun, FeedPieceShortedByTheMarginIsNamed) {
    // Arms of 20 mm radius 1 mm apart, which the margin of 2 mm joins, bridged
    // by a thin feed piece or by one as thick as the arms (whose own two ends
    // the margin joins too): either way the source sees a short.
    for (const char* piece :
         {"GW 2 1 -0.0005 0 10 0.0005 0 10 0.0005\n", "GW 2 1 -0.0005 0 10 0.0005 0 10 0.02\n"}) {
        zt::TempDir dir;
        zt::SetupDeck(
            dir.path(), dir / "ant.nec",
            std::string("CM feed piece across a gap the margin closes\nCE\n"
                        "GW 1 10 -5.0005 0 10 -0.0005 0 10 0.02\n") +
                piece +
                "GW 3 10 0.0005 0 10 5.0005 0 10 0.02\nGE 0\nEX 0 2 1 0 1 0\nFR 0 1 0 0 14.2 0\nXQ\nEN\n");
        const zt::RunResult r = zt::RunEngine(dir.path(), 120.0);
        EXPECT_NE(r.out.find(
                      "Line 4: the two ends of the wire of tag 2 in GW lie on one joint, whose wire ends lie "
                      "up to 0.001 m apart"),
                  std::string::npos)
            << piece << r.out;
        // The thick piece leaves the solve no port worth the name (a
        // singular matrix or a failed power check); the thin one runs, and
        // its source sees next to no impedance.
        if (std::string(piece).find("0.02\n") != std::string::npos) {
            EXPECT_EQ(r.exitCode, 1) << r.out;
            continue;
        }
        EXPECT_EQ(r.exitCode, 2) << r.out;
        const std::vector<std::string> lines = zt::TextLines(zt::ReadFile(dir / "ant_Results.csv"));
        ASSERT_GE(lines.size(), 4u) << r.out;
        const std::vector<std::string> cells = zt::CsvCells(lines[3]);
        ASSERT_GE(cells.size(), 4u) << lines[3];
        EXPECT_LT(std::abs(std::complex<double>(std::stod(cells[2]), std::stod(cells[3]))), 1.0) << lines[3];
    }
}

}  // namespace
