// A quarter-wave monopole deck over every kind of ground, run through the
// engine: the ground cards reach the solver, the ground junction is an
// unknown of the currents record, and the input impedance in the summary
// orders the grounds as their losses do.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/TestSupport.h"

namespace {

constexpr int kNodes = 9;

struct DeckRun {
    bool ran = false;
    std::size_t records = 0;  // currents per record
    double R = 0.0, X = 0.0;
};

// The monopole: 0.24 m high, radius 2 mm, fed at its lowest node, at 299.792458 MHz
// (wavelength 1 m); the ground cards are given. Other NEC engines join an end
// to the ground under GE 1 alone: under any other ground card the foot joined
// here is named, and the run ends with status 2.
DeckRun RunMonopole(const std::string& groundCards) {
    const bool joinedHereOnly = groundCards.find("GE 1") == std::string::npos && groundCards != "GE 0\n";
    zt::TempDir dir;
    zt::SetupDeck(dir.path(), dir / "mono.nec",
                  "CM quarter-wave monopole\n"
                  "GW 1 9 0 0 0 0 0 0.24 0.002\n" +
                      groundCards +
                      "EX 0 1 1 0 1 0\n"
                      "FR 0 1 0 0 299.792458 0\n"
                      "XQ 0\n"
                      "EN\n");
    const zt::RunResult r = zt::RunEngine(dir.path());
    DeckRun out;
    EXPECT_EQ(r.exitCode, joinedHereOnly ? 2 : 0) << groundCards << r.out << r.err;
    EXPECT_EQ(r.out.find("other NEC engines leave it open") != std::string::npos, joinedHereOnly)
        << groundCards << r.out;
    EXPECT_EQ(r.out.find("Failure"), std::string::npos) << groundCards << r.out;
    EXPECT_EQ(r.out.find("Error"), std::string::npos) << groundCards << r.out;
    const std::string cur = zt::ReadFile(dir / "mono.cur");
    if (cur.size() < 12) return out;
    out.records = (cur.size() - 12) / 16;
    std::stringstream csv(zt::ReadFile(dir / "mono_Results.csv"));
    std::string line;
    while (std::getline(csv, line)) {
        if (line.rfind("1;", 0) != 0) continue;
        const std::vector<std::string> cells = zt::CsvCells(line);
        if (cells.size() < 4) break;
        out.R = std::stod(cells[2]);
        out.X = std::stod(cells[3]);
        out.ran = true;
    }
    return out;
}

TEST(GroundDeck, MonopoleOverEveryGround) {
    const std::map<std::string, std::string> decks = {
        {"free", "GE 0\n"},
        {"perfect", "GE 1\n"},
        {"perfect by GN", "GE 0\nGN 1\n"},
        {"perfect, losses kept", "GE -1\n"},
        {"Wait, zero-ohm", "GE 1\nGN 2 0 0 0 13 0.005\n"},
        {"Wait", "GE -1\nGN 2 0 0 0 13 0.005\n"},
        {"sea", "GE -1\nGN 2 0 0 0 81 5\n"},
        {"4 radials", "GE -1\nGN 2 4 0 0 13 0.005 0.25 0.001\n"},
        {"120 radials", "GE -1\nGN 2 120 0 0 13 0.005 0.25 0.001\n"},
    };
    std::map<std::string, DeckRun> run;
    for (const auto& [name, cards] : decks) {
        run[name] = RunMonopole(cards);
        EXPECT_TRUE(run[name].ran) << name;
        // Over a ground the grounded end is one more unknown.
        EXPECT_EQ(run[name].records, name == "free" ? kNodes : kNodes + 1) << name;
    }
    const DeckRun& pec = run["perfect"];
    // A quarter-wave monopole on a perfect ground: half a dipole's impedance.
    EXPECT_GT(pec.R, 30.0);
    EXPECT_LT(pec.R, 45.0);
    EXPECT_LT(std::abs(pec.X), 30.0);
    // In free space the same wire is a short dipole fed off centre.
    EXPECT_GT(std::abs(run["free"].X - pec.X), 50.0);
    // Every way of asking for the perfect ground gives its impedance.
    for (const char* same : {"perfect by GN", "perfect, losses kept"}) {
        EXPECT_EQ(run[same].R, pec.R) << same;
        EXPECT_EQ(run[same].X, pec.X) << same;
    }
    // Ground losses add resistance: less over sea water, less with more
    // radials, and less without the ground junction's share (GE 1), which
    // still keeps the soil's loss under the wire.
    EXPECT_GT(run["Wait"].R, run["Wait, zero-ohm"].R);
    EXPECT_GT(run["Wait, zero-ohm"].R, pec.R + 1.0);
    EXPECT_GT(run["Wait"].R, run["4 radials"].R);
    EXPECT_GT(run["4 radials"].R, run["120 radials"].R);
    EXPECT_GT(run["120 radials"].R, pec.R);
    EXPECT_GT(run["Wait"].R, run["sea"].R);
    EXPECT_GT(run["sea"].R, pec.R);
}

// The first row of the summary of a deck, split into its cells (empty when
// the run wrote none).
std::vector<std::string> SummaryCells(const std::string& deck) {
    zt::TempDir dir;
    zt::SetupDeck(dir.path(), dir / "ant.nec", deck);
    const zt::RunResult r = zt::RunEngine(dir.path());
    EXPECT_EQ(r.out.find("Error"), std::string::npos) << deck << r.out;
    std::stringstream csv(zt::ReadFile(dir / "ant_Results.csv"));
    std::string line;
    while (std::getline(csv, line)) {
        if (line.rfind("1;", 0) != 0) continue;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        return zt::CsvCells(line);
    }
    return {};
}

// The impedance and efficiency cells of that row, as numbers.
std::vector<double> SummaryRow(const std::string& deck) {
    const std::vector<std::string> cells = SummaryCells(deck);
    std::vector<double> row;
    for (const std::string& cell : cells) row.push_back(std::strtod(cell.c_str(), nullptr));
    return row;
}

// Columns of the summary.
constexpr std::size_t kRin = 2, kXin = 3, kEff = 10;

// A quarter-wave monopole at 7 MHz on average soil, with and without the
// ground junction's loss (GE -1 and GE 1), under screens of 0 to 120 radials
// as long as the monopole: more radials never lower the efficiency, and a
// dense screen brings Zin towards that over the perfect ground. GE 1 leaves
// out the loss at the foot only: the soil under the wire and the screen act
// as they do with GE -1.
TEST(GroundDeck, RadialScreenActsWithAndWithoutTheGroundJunctionsLoss) {
    const std::string wire = "GW 1 21 0 0 0 0 0 10.7069 0.001\nEX 0 1 1 0 1 0\n";
    const std::string tail = "FR 0 1 0 0 7 0\nEN\n";
    const std::vector<double> pec = SummaryRow(wire + "GE 1\n" + tail);
    ASSERT_EQ(pec.size(), 17u);
    const auto gap = [&](const std::vector<double>& row) {
        return std::hypot(row[kRin] - pec[kRin], row[kXin] - pec[kXin]);
    };
    std::vector<double> eff[2];
    for (int ge : {1, -1}) {
        std::vector<double> previous;
        for (int radials : {0, 8, 16, 60, 120}) {
            const std::string gn = "GN 2 " + std::to_string(radials) + " 0 0 13 0.005" +
                                   (radials > 0 ? " 10.7069 0.001\n" : "\n");
            const std::vector<double> row = SummaryRow(wire + "GE " + std::to_string(ge) + "\n" + gn + tail);
            ASSERT_EQ(row.size(), 17u) << ge << " " << radials;
            eff[ge == 1 ? 0 : 1].push_back(row[kEff]);
            EXPECT_LE(row[kEff], 100.0);
            if (!previous.empty()) {
                EXPECT_GT(row[kEff], previous[kEff]) << "GE " << ge << ", " << radials << " radials";
                EXPECT_LT(gap(row), gap(previous)) << "GE " << ge << ", " << radials << " radials";
            }
            previous = row;
        }
        // 120 radials take back most of the soil's loss of Zin.
        EXPECT_LT(gap(previous), 0.2 * gap(SummaryRow(wire + "GE " + std::to_string(ge) +
                                                      "\nGN 2 0 0 0 13 0.005\n" + tail)));
    }
    // The ground junction's loss counts only with GE -1.
    for (std::size_t k = 0; k < eff[0].size(); ++k) EXPECT_GT(eff[0][k], eff[1][k]) << k;
}

// Antennas without a ground junction (a horizontal dipole, an inverted V and a
// vertical dipole, low over the ground) give the same digits with GE 1 and
// GE -1 over every lossy ground: GE 1 leaves out only the ground junctions'
// loss.
TEST(GroundDeck, WithoutAGroundJunctionGE1AndGEMinus1Agree) {
    const char* antennas[] = {
        "GW 1 21 0 -0.24 0.15 0 0.24 0.15 0.001\nEX 0 1 11 0 1 0\n",
        "GW 1 10 0 0 0.35 0.17 0 0.15 0.001\nGW 2 10 0 0 0.35 -0.17 0 0.15 0.001\nEX 0 1 1 0 1 0\n",
        "GW 1 21 0 0 0.05 0 0 0.53 0.001\nEX 0 1 11 0 1 0\n"};
    const char* grounds[] = {"GN 2 0 0 0 5 0.001\n", "GN 2 0 0 0 13 0.005\n", "GN 2 0 0 0 80 5\n",
                             "GN 2 16 0 0 13 0.005 0.25 0.001\n", "GN 0 0 0 0 13 0.005\n"};
    for (const char* antenna : antennas)
        for (const char* ground : grounds) {
            const std::string tail = std::string(ground) + "FR 0 0 0 0 299.792458 0\nEN\n";
            const std::vector<std::string> one = SummaryCells(std::string(antenna) + "GE 1\n" + tail);
            const std::vector<std::string> minusOne = SummaryCells(std::string(antenna) + "GE -1\n" + tail);
            ASSERT_EQ(one.size(), 17u) << antenna << ground;
            EXPECT_EQ(one, minusOne) << antenna << ground;
        }
}

// A conductivity so large that the soil's surface impedance overflows leaves
// non-finite matrix entries: the run fails with the singular-matrix message
// and keeps no currents, never reports a solution.
TEST(GroundDeck, OverflowingGroundFailsTheRun) {
    // Over the reflection-coefficient ground the wire stands a little above
    // it: a wire connected to that ground is refused before the solve.
    const char* decks[][2] = {{"GW 1 9 0 0 0 0 0 0.24 0.002\n", "GE -1\nGN 2 0 0 0 13 1e308\n"},
                              {"GW 1 9 0 0 0.01 0 0 0.25 0.002\n", "GE -1\nGN 0 0 0 0 13 1e308\n"}};
    for (const auto& [wire, cards] : decks) {
        zt::TempDir dir;
        zt::SetupDeck(dir.path(), dir / "mono.nec",
                      std::string(wire) + cards + "EX 0 1 1 0 1 0\nFR 0 1 0 0 299.792458 0\nXQ 0\nEN\n");
        const zt::RunResult r = zt::RunEngine(dir.path());
        EXPECT_EQ(r.exitCode, 1) << r.err;
        EXPECT_NE(r.out.find("Failure in Process: Matrix [Z] is singular."), std::string::npos)
            << cards << r.out;
        EXPECT_EQ(r.out.find("successfully"), std::string::npos) << cards << r.out;
        EXPECT_FALSE(std::filesystem::exists(dir / "mono.cur")) << cards;
        EXPECT_FALSE(std::filesystem::exists(dir / "mono_Results.csv")) << cards;
    }
}

}  // namespace
