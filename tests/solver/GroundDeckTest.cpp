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
// (wavelength 1 m); the ground cards are given.
DeckRun RunMonopole(const std::string& groundCards) {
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
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_EQ(r.out.find("Failure"), std::string::npos) << groundCards << r.out;
    EXPECT_EQ(r.out.find("Error"), std::string::npos) << groundCards << r.out;
    const std::string cur = zt::ReadFile(dir / "mono.cur");
    if (cur.size() < 12) return out;
    out.records = (cur.size() - 12) / 16;
    std::stringstream csv(zt::ReadFile(dir / "mono_Results.csv"));
    std::string line;
    while (std::getline(csv, line)) {
        if (line.rfind("1;", 0) != 0) continue;
        std::vector<std::string> cells;
        std::stringstream in(line);
        std::string cell;
        while (std::getline(in, cell, ';')) cells.push_back(cell);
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
        {"reflection coefficients", "GE -1\nGN 0 0 0 0 13 0.005\n"},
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
    // Every way of asking for the perfect ground, and the lossy grounds whose
    // losses GE 1 leaves out, give the perfect ground's impedance.
    for (const char* same : {"perfect by GN", "perfect, losses kept", "Wait, zero-ohm"}) {
        EXPECT_EQ(run[same].R, pec.R) << same;
        EXPECT_EQ(run[same].X, pec.X) << same;
    }
    // Ground losses add resistance: less over sea water, less with more radials.
    EXPECT_GT(run["Wait"].R, run["4 radials"].R);
    EXPECT_GT(run["4 radials"].R, run["120 radials"].R);
    EXPECT_GT(run["120 radials"].R, pec.R);
    EXPECT_GT(run["Wait"].R, run["sea"].R);
    EXPECT_GT(run["sea"].R, pec.R);
    // The reflection-coefficient ground fills another matrix and adds no
    // diagonal losses.
    EXPECT_NE(run["reflection coefficients"].X, pec.X);
}

// A conductivity so large that the soil's surface impedance overflows leaves
// non-finite matrix entries: the run fails with the singular-matrix message
// and keeps no currents, never reports a solution.
TEST(GroundDeck, OverflowingGroundFailsTheRun) {
    for (const char* cards : {"GE -1\nGN 2 0 0 0 13 1e308\n", "GE -1\nGN 0 0 0 0 13 1e308\n"}) {
        zt::TempDir dir;
        zt::SetupDeck(dir.path(), dir / "mono.nec",
                      std::string("GW 1 9 0 0 0 0 0 0.24 0.002\n") + cards +
                          "EX 0 1 1 0 1 0\nFR 0 1 0 0 299.792458 0\nXQ 0\nEN\n");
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
