// Decks run through the engine: the far-field records and the CSV summary of
// a dipole, a loaded dipole, a monopole on a perfect ground and a dipole over
// a real ground, checked against power balance, known directivities and the
// figures recomputed from the power records.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/TestSupport.h"

namespace {

constexpr double PI = 3.141592653589793;
constexpr double AREA = 4.0 * PI;  // Distance 1 m

struct PowerRecord {
    double freq, Pmax, Pav, PhiMax, ThetaMax, Win, Wloss;
};

std::vector<PowerRecord> ReadPower(const std::filesystem::path& p) {
    const std::string bytes = zt::ReadFile(p);
    std::vector<PowerRecord> out(bytes.size() / sizeof(PowerRecord));
    if (!out.empty()) std::memcpy(out.data(), bytes.data(), out.size() * sizeof(PowerRecord));
    return out;
}

// Counts (n, m) of every pattern record of a .phi or .the file.
std::vector<std::pair<int, int>> PatternDims(const std::filesystem::path& p) {
    const std::string b = zt::ReadFile(p);
    std::vector<std::pair<int, int>> dims;
    size_t pos = 0;
    while (pos + 12 <= b.size()) {
        std::uint16_t n, m;
        std::memcpy(&n, b.data() + pos, 2);
        std::memcpy(&m, b.data() + pos + 2, 2);
        dims.emplace_back(n, m);
        pos += 12 + size_t(n) * m * 16;
    }
    return dims;
}

// Data rows of the CSV summary, each split into its cells.
std::vector<std::vector<std::string>> CsvRows(const std::filesystem::path& p) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream in(zt::ReadFile(p));
    std::string line;
    int k = 0;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (k++ < 3) continue;
        std::vector<std::string> cells;
        size_t start = 0, semi;
        while ((semi = line.find(';', start)) != std::string::npos) {
            cells.push_back(line.substr(start, semi - start));
            start = semi + 1;
        }
        EXPECT_EQ(start, line.size()) << "every cell ends with ';'";
        // No row shows a figure that physics forbids: the efficiency at most
        // 100 %, the gain at most the directivity, at the summary's digits.
        if (cells.size() == 17 && !cells[10].empty()) {
            EXPECT_LE(std::stod(cells[10]), 100.0) << line;
            EXPECT_LE(std::stod(cells[9]), std::stod(cells[8])) << line;
        }
        rows.push_back(cells);
    }
    return rows;
}

enum Col {
    NO,
    FREQ,
    RIN,
    XIN,
    RERHO,
    IMRHO,
    VSWR,
    S11,
    DIR,
    GAIN,
    EFF,
    THETAMAX,
    PHIMAX,
    FRH,
    FBH,
    FRV,
    FBV,
    NCOLS
};

struct DeckRun {
    zt::RunResult result;
    std::vector<PowerRecord> power;
    std::vector<std::pair<int, int>> dims;
    std::vector<std::vector<std::string>> csv;
};

DeckRun RunDeck(const std::string& deck) {
    zt::TempDir dir;
    zt::SetupDeck(dir.path(), dir / "ant.nec", deck);
    DeckRun r;
    r.result = zt::RunEngine(dir.path());
    r.power = ReadPower(dir / "ant.pwr");
    r.dims = PatternDims(dir / "ant.phi");
    r.csv = CsvRows(dir / "ant_Results.csv");
    return r;
}

double Cell(const std::vector<std::string>& row, Col c) { return std::stod(row.at(c)); }

// Directivity, gain and efficiency as the summary forms them from a power
// record, with the radiated power of a free-space or perfect-ground run
// (Win - Wloss) or of a real ground (the pattern integral).
void ExpectCsvMatchesRecord(const std::vector<std::string>& row, const PowerRecord& p, double Wrad) {
    ASSERT_EQ(row.size(), size_t(NCOLS));
    EXPECT_NEAR(Cell(row, FREQ), p.freq * 1e-6, 1e-9);
    EXPECT_NEAR(Cell(row, DIR), 10.0 * std::log10(AREA * p.Pmax / Wrad), 1e-4);
    EXPECT_NEAR(Cell(row, GAIN), 10.0 * std::log10(AREA * p.Pmax / p.Win), 1e-4);
    EXPECT_NEAR(Cell(row, EFF), 100.0 * Wrad / p.Win, 1e-3);
    EXPECT_NEAR(Cell(row, THETAMAX), p.ThetaMax * 180.0 / PI, 1e-4);
    EXPECT_NEAR(Cell(row, PHIMAX), p.PhiMax * 180.0 / PI, 1e-4);
}

const char* kDipole =
    "CM half-wave dipole in free space\n"
    "GW 1 21 0 0 -0.25 0 0 0.25 0.001\n"
    "GE 0\n"
    "EX 0 1 11 0 1 0\n"
    "FR 0 2 0 0 290 10\n"
    "RP 0 37 73 1000 0 0 5 5 1\n"
    "EN\n";

TEST(EndToEndTest, DipolePowerBalanceDirectivityAndCsv) {
    const DeckRun r = RunDeck(kDipole);
    EXPECT_EQ(r.result.exitCode, 0);
    EXPECT_NE(r.result.out.find("Completed: The far-field has been successfully calculated."),
              std::string::npos);
    ASSERT_EQ(r.power.size(), 3u);
    ASSERT_EQ(r.dims.size(), 3u);
    ASSERT_EQ(r.csv.size(), 3u);
    for (size_t k = 0; k < 3; ++k) {
        const PowerRecord& p = r.power[k];
        EXPECT_EQ(r.dims[k], std::make_pair(73, 37));
        EXPECT_EQ(p.Wloss, 0.0);
        // Lossless in free space: the pattern integral carries the input power.
        EXPECT_NEAR(AREA * p.Pav, p.Win, 0.01 * p.Win) << p.freq;
        // A half-wave dipole: 1.64 (2.15 dBi), broadside.
        EXPECT_NEAR(p.Pmax / p.Pav, 1.64, 0.02 * 1.64) << p.freq;
        EXPECT_NEAR(p.ThetaMax, PI / 2, 1e-9);
        ExpectCsvMatchesRecord(r.csv[k], p, std::fabs(p.Win - p.Wloss));
        EXPECT_EQ(Cell(r.csv[k], NO), double(k + 1));
        EXPECT_NEAR(Cell(r.csv[k], EFF), 100.0, 1e-9);
        // Round pattern in azimuth, symmetric about the broadside plane.
        EXPECT_NEAR(Cell(r.csv[k], FRH), 0.0, 1e-6);
        EXPECT_NEAR(Cell(r.csv[k], FBV), 0.0, 1e-6);
    }
}

// A resistive load on the wire: the input power is the radiated power plus the load loss.
TEST(EndToEndTest, LoadedDipolePowerBudget) {
    const DeckRun r = RunDeck(
        "CM dipole with a 50 ohm load off centre\n"
        "GW 1 21 0 0 -0.25 0 0 0.25 0.001\n"
        "GE 0\n"
        "EX 0 1 11 0 1 0\n"
        "LD 0 1 6 6 50 0 0\n"
        "FR 0 1 0 0 300 0\n"
        "RP 0 37 73 1000 0 0 5 5 1\n"
        "EN\n");
    ASSERT_EQ(r.power.size(), 1u);
    const PowerRecord& p = r.power[0];
    EXPECT_GT(p.Wloss, 0.05 * p.Win);
    EXPECT_NEAR(AREA * p.Pav + p.Wloss, p.Win, 0.01 * p.Win);
    ASSERT_EQ(r.csv.size(), 1u);
    ExpectCsvMatchesRecord(r.csv[0], p, std::fabs(p.Win - p.Wloss));
    EXPECT_NEAR(Cell(r.csv[0], EFF), 100.0 * AREA * p.Pav / p.Win, 1.0);
}

// A quarter-wave monopole on a perfect ground: half the dipole's input
// impedance and twice its directivity (+3 dB), all power in the upper half-space.
TEST(EndToEndTest, MonopoleOnPerfectGround) {
    const DeckRun dipole = RunDeck(
        "GW 1 21 0 0 -0.25 0 0 0.25 0.001\nGE 0\nEX 0 1 11 0 1 0\nFR 0 1 0 0 300 0\nRP 0 37 73 1000 0 0 5 5 "
        "1\nEN\n");
    const DeckRun mono =
        RunDeck("GW 1 10 0 0 0 0 0 0.25 0.001\nGE 1\nEX 0 1 1 0 1 0\nFR 0 1 0 0 300 0\nEN\n");
    ASSERT_EQ(dipole.csv.size(), 1u);
    ASSERT_EQ(mono.csv.size(), 1u);
    ASSERT_EQ(mono.power.size(), 1u);
    EXPECT_EQ(mono.dims[0], std::make_pair(73, 19));
    const PowerRecord& p = mono.power[0];
    EXPECT_NEAR(AREA * p.Pav, p.Win, 0.01 * p.Win);
    EXPECT_NEAR(Cell(mono.csv[0], DIR) - Cell(dipole.csv[0], DIR), 3.01, 0.1);
    EXPECT_NEAR(Cell(mono.csv[0], RIN) / Cell(dipole.csv[0], RIN), 0.5, 0.05);
    ExpectCsvMatchesRecord(mono.csv[0], p, std::fabs(p.Win - p.Wloss));
    // Over a ground the vertical cut is a half circle: no front-to-back figure.
    EXPECT_EQ(Cell(mono.csv[0], FBV), 0.0);
}

// Over a real ground the pattern integral gives the radiated power; the
// default full-sphere grid must give the same figure as the upper half and
// pass the power check (the lower half-space carries no field).
TEST(EndToEndTest, RealGroundFullSphereAndUpperHalfAgree) {
    const std::string body =
        "GW 1 21 -0.25 0 0.3 0.25 0 0.3 0.001\n"
        "GE 1\n"
        "GN 0 0 0 0 13 0.005\n"
        "EX 0 1 11 0 1 0\n"
        "FR 0 1 0 0 300 0\n";
    const DeckRun full = RunDeck(body + "RP 0 37 73 1000 0 0 5 5 1\nEN\n");
    const DeckRun upper = RunDeck(body + "RP 0 19 73 1000 0 0 5 5 1\nEN\n");
    ASSERT_EQ(full.power.size(), 1u);
    ASSERT_EQ(upper.power.size(), 1u);
    EXPECT_EQ(full.dims[0], std::make_pair(73, 37));
    EXPECT_EQ(upper.dims[0], std::make_pair(73, 19));
    EXPECT_NEAR(full.power[0].Pav, upper.power[0].Pav, 1e-9 * upper.power[0].Pav);
    EXPECT_EQ(full.result.out.find("Model error"), std::string::npos);
    ASSERT_EQ(full.csv.size(), 1u);
    const PowerRecord& p = full.power[0];
    // The ground absorbs part of the input: efficiency below 100 %.
    EXPECT_LT(AREA * p.Pav, p.Win);
    EXPECT_GT(AREA * p.Pav, 0.3 * p.Win);
    ExpectCsvMatchesRecord(full.csv[0], p, AREA * p.Pav);
}

// A pattern axis with a negative step is the mirrored grid run backwards:
// the same number of angles, the same maximum and the same cut figures.
TEST(EndToEndTest, NegativeStepsMirrorThePositiveGrid) {
    const std::string body =
        "GW 1 21 0 0 -0.25 0 0 0.25 0.001\n"
        "GE 0\n"
        "EX 0 1 11 0 1 0\n"
        "FR 0 1 0 0 300 0\n";
    const DeckRun down = RunDeck(body + "RP 0 10 1 1000 90 0 -10 0 1\nEN\n");
    const DeckRun up = RunDeck(body + "RP 0 10 1 1000 0 0 10 0 1\nEN\n");
    ASSERT_EQ(down.dims.size(), 1u);
    EXPECT_EQ(down.dims[0], std::make_pair(1, 10));
    EXPECT_EQ(up.dims[0], std::make_pair(1, 10));
    ASSERT_EQ(down.csv.size(), 1u);
    ASSERT_EQ(up.csv.size(), 1u);
    ASSERT_EQ(down.power.size(), 1u);
    EXPECT_NEAR(down.power[0].Pmax, up.power[0].Pmax, 1e-12 * up.power[0].Pmax);
    EXPECT_NEAR(down.power[0].ThetaMax, up.power[0].ThetaMax, 1e-12);
    // The broadside maximum over the axial null: a finite front-to-back ratio.
    EXPECT_GT(Cell(up.csv[0], FBV), 1.0);
    for (Col c : {DIR, FRV, FBV}) EXPECT_NEAR(Cell(down.csv[0], c), Cell(up.csv[0], c), 1e-5) << c;
}

// Over a lossy ground the radiated power is the upper half-space's whatever
// the pattern shows: a patch of the sky or a single direction report the
// efficiency of the full grid (here the grid of the power integral itself)
// and a directivity that agrees with their own maximum.
TEST(EndToEndTest, PartialPatternsOverLossyGroundKeepThePowerBudget) {
    const std::string body =
        "GW 1 21 -0.25 0 0.25 0.25 0 0.25 0.001\n"
        "GE 1\n"
        "GN 0 0 0 0 10 0.01\n"
        "EX 0 1 11 0 1 0\n"
        "FR 0 1 0 0 300 0\n";
    const DeckRun full = RunDeck(body + "RP 0 37 73 1000 0 0 2.5 5 1\nEN\n");
    const DeckRun patch = RunDeck(body + "RP 0 10 10 1000 0 0 5 5 1\nEN\n");
    const DeckRun one = RunDeck(body + "RP 0 1 1 1000 45 90 0 0 1\nEN\n");
    for (const DeckRun* r : {&full, &patch, &one}) {
        ASSERT_EQ(r->power.size(), 1u);
        ASSERT_EQ(r->csv.size(), 1u);
        EXPECT_EQ(r->result.out.find("Model error"), std::string::npos);
        EXPECT_NEAR(r->power[0].Pav, full.power[0].Pav, 1e-12 * full.power[0].Pav);
        EXPECT_NEAR(Cell(r->csv[0], EFF), Cell(full.csv[0], EFF), 1e-4);
        ExpectCsvMatchesRecord(r->csv[0], r->power[0], AREA * full.power[0].Pav);
    }
    EXPECT_EQ(one.dims[0], std::make_pair(1, 1));
    // The ground absorbs a sizeable part of the input.
    EXPECT_LT(Cell(full.csv[0], EFF), 90.0);
    EXPECT_GT(Cell(full.csv[0], EFF), 40.0);
}

// A grid that spans the radiating directions more coarsely than 5 degrees in
// azimuth and 2.5 in polar angle does not give the radiated power: the power
// figures must be those of a 1-degree grid, within 1 %, over a lossy ground
// and in free space with a lossy line shunt (where the pattern integral is
// the radiated power too).
TEST(EndToEndTest, CoarseGridsSpanningTheSkyKeepThePowerOfAFineGrid) {
    struct Case {
        const char* body;
        const char* fine;
        std::vector<const char*> coarse;
    };
    const Case cases[] = {
        {"GW 1 21 -0.25 0 0.25 0.25 0.05 0.3 0.001\n"
         "GW 2 11 0.3 0.2 0.1 0.3 0.2 0.4 0.001\n"
         "GE 1\n"
         "GN 0 0 0 0 10 0.01\n"
         "EX 0 1 11 0 1 0\n"
         "FR 0 1 0 0 299.7925 0\n",
         "RP 0 91 361 1001 0 0 1 1 1\n",
         {"RP 0 2 2 1001 0 0 90 360 1\n", "RP 0 2 73 1001 0 0 90 5 1\n", "RP 0 19 2 1001 0 0 5 360 1\n",
          "RP 0 3 5 1001 0 0 45 90 1\n"}},
        {"GW 1 21 0 0 -0.25 0 0 0.25 0.001\n"
         "GW 2 21 0.3 0 -0.25 0.3 0 0.25 0.001\n"
         "TL 1 11 2 11 50 0 0.01 0 0.002 0\n"
         "GE 0\n"
         "EX 0 1 11 0 1 0\n"
         "FR 0 1 0 0 299.8 0\n",
         "RP 0 181 361 1000 0 0 1 1 1\n",
         {"RP 0 2 2 1000 0 0 180 360 1\n", "RP 0 3 2 1000 0 0 90 360 1\n"}},
    };
    for (const Case& c : cases) {
        const DeckRun fine = RunDeck(std::string(c.body) + c.fine + "EN\n");
        ASSERT_EQ(fine.power.size(), 1u) << c.fine;
        ASSERT_EQ(fine.csv.size(), 1u) << c.fine;
        const double Wrad = AREA * fine.power[0].Pav;
        // Part of the input is absorbed (by the ground or the shunt).
        EXPECT_LT(Wrad, 0.9 * fine.power[0].Win);
        for (const char* rp : c.coarse) {
            const DeckRun r = RunDeck(std::string(c.body) + rp + "EN\n");
            EXPECT_EQ(r.result.out.find("Model error"), std::string::npos) << rp << r.result.out;
            ASSERT_EQ(r.power.size(), 1u) << rp;
            ASSERT_EQ(r.csv.size(), 1u) << rp;
            EXPECT_NEAR(AREA * r.power[0].Pav, Wrad, 0.01 * Wrad) << rp;
            EXPECT_NEAR(Cell(r.csv[0], EFF), Cell(fine.csv[0], EFF), 0.01 * Cell(fine.csv[0], EFF)) << rp;
            // Directivity of the coarse grid's own maximum (a null on the
            // axis for some), over the radiated power of the fine grid.
            const double dir = 10.0 * std::log10(AREA * r.power[0].Pmax / Wrad);
            EXPECT_NEAR(Cell(r.csv[0], DIR), dir, 0.05 + 1e-5 * std::fabs(dir)) << rp;
        }
    }
}

// A half-wave dipole on a mast over a lossy ground, with the default 5-degree
// pattern: the lobes of a wire h wavelengths up lie about 1 / (2 h) rad apart
// in elevation, far finer than the grid, yet the efficiency of a high dipole
// hardly depends on its height (the ground takes its share of the power
// radiated downwards, the same at every height): every height must report
// the figure of the lowest, within half a point.
TEST(EndToEndTest, DipoleOnAMastKeepsItsEfficiencyAtEveryHeight) {
    const auto deck = [](double h, const char* ground) {
        std::ostringstream d;
        d << "GW 1 21 0 -0.24 " << h << " 0 0.24 " << h << " 0.001\n"
          << "EX 0 1 11 0 1 0\nGE 1\n"
          << ground << "FR 0 0 0 0 299.792458 0\nRP 0 19 73 1000 0 0 5 5 1\nEN\n";
        return d.str();
    };
    for (const char* ground : {"GN 2 0 0 0 13 0.005\n", "GN 2 0 0 0 80 5\n"}) {
        const DeckRun low = RunDeck(deck(4.0, ground));
        ASSERT_EQ(low.csv.size(), 1u) << low.result.out;
        const double eff = Cell(low.csv[0], EFF);
        for (double h : {13.0, 16.0, 25.0, 46.0, 59.3}) {
            const DeckRun r = RunDeck(deck(h, ground));
            EXPECT_EQ(r.result.out.find("Model error"), std::string::npos) << h << r.result.out;
            ASSERT_EQ(r.csv.size(), 1u) << h;
            EXPECT_NEAR(Cell(r.csv[0], EFF), eff, 0.5) << ground << "h = " << h;
            EXPECT_LT(Cell(r.csv[0], EFF), 100.0) << h;
        }
    }
}

// Sound models whose lobes are narrower than a 5-degree grid: a dipole many
// wavelengths over a perfect ground and a long array in free space. The
// pattern must carry the input power (no losses here) and the run succeed.
TEST(EndToEndTest, NarrowLobesKeepThePowerBalance) {
    std::ostringstream array;
    for (int d = 0; d < 24; ++d)
        array << "GW " << d + 1 << " 21 " << d << " 0 -0.25 " << d << " 0 0.25 0.001\n";
    array << "GE 0\n";
    for (int d = 0; d < 24; ++d) array << "EX 0 " << d + 1 << " 11 0 1 0\n";
    array << "FR 0 0 0 0 299.8 0\nRP 0 19 73 1000 0 0 5 5 1\nEN\n";
    const std::string decks[] = {
        "GW 1 21 0 -0.165 8.1 0 0.165 8.1 0.002\nEX 0 1 11 0 1 0\nGE 1\nFR 0 0 0 0 435 0\n"
        "RP 0 19 73 1000 0 0 5 5 1\nEN\n",
        "GW 1 21 0 0 30 0 0 30.48 0.001\nEX 0 1 11 0 1 0\nGE 1\nFR 0 0 0 0 299.792458 0\n"
        "RP 0 19 73 1000 0 0 5 5 1\nEN\n",
        array.str()};
    for (const std::string& deck : decks) {
        const DeckRun r = RunDeck(deck);
        EXPECT_EQ(r.result.out.find("Model error"), std::string::npos) << deck << r.result.out;
        ASSERT_EQ(r.power.size(), 1u);
        const PowerRecord& p = r.power[0];
        EXPECT_NEAR(AREA * p.Pav, p.Win - p.Wloss, 0.01 * p.Win) << deck;
    }
}

// A half-wave dipole low over sea water, where the ground absorbs less than
// the currents' own error adds to the pattern: the pattern integral exceeds
// the input power, yet the summary shows at most 100 % and a gain no higher
// than the directivity, as it does for the same currents in free space.
TEST(EndToEndTest, PatternAboveTheInputShowsNoEfficiencyAbove100Percent) {
    const DeckRun r = RunDeck(
        "GW 1 21 0 -0.24 0.14 0 0.24 0.14 0.001\nEX 0 1 11 0 1 0\nGE 1\nGN 2 0 0 0 80 5\n"
        "FR 0 0 0 0 299.792458 0\nRP 0 19 73 1000 0 0 5 5 1\nEN\n");
    ASSERT_EQ(r.power.size(), 1u);
    ASSERT_EQ(r.csv.size(), 1u) << r.result.out;
    const PowerRecord& p = r.power[0];
    EXPECT_GT(AREA * p.Pav, p.Win);
    EXPECT_EQ(r.csv[0][EFF], "100");
    EXPECT_EQ(r.csv[0][GAIN], r.csv[0][DIR]);
    ExpectCsvMatchesRecord(r.csv[0], p, p.Win - p.Wloss);
}

// A transmission line from a feed piece to itself shorts the feed: the
// currents radiate only rounding noise. Over every ground, the absorbing ones
// included, the pattern falls short of the input power by orders of
// magnitude, and the run ends in the model error.
TEST(EndToEndTest, FeedShortedByALineEndsInTheModelError) {
    const char* grounds[] = {"GE 0\n",
                             "GE 1\n",
                             "GE 1\nGN 2 0 0 0 13 0.005\n",
                             "GE 1\nGN 0 0 0 0 13 0.005\n",
                             "GE 1\nGN 2 0 0 0 80 5\n",
                             "GE 1\nGN 2 16 0 0 13 0.005 0.25 0.001\n"};
    const char* dipole = "GW 1 21 0 -0.24 2 0 0.24 2 0.001\nEX 0 1 11 0 1 0\nTL 1 11 1 11 50 0\n";
    const char* monopole = "GW 1 11 0 0 0 0 0 0.25 0.001\nEX 0 1 1 0 1 0\nTL 1 1 1 1 50 0\n";
    for (const char* ground : grounds)
        for (const char* antenna : {dipole, monopole}) {
            // A monopole stands on a ground, and not on one of reflection
            // coefficients alone, which refuses it.
            if (antenna == monopole &&
                (std::string(ground) == "GE 0\n" || std::string(ground).find("GN 0 0") != std::string::npos))
                continue;
            const std::string deck =
                std::string(antenna) + ground + "FR 0 0 0 0 299.792458 0\nRP 0 19 73 1000 0 0 5 5 1\nEN\n";
            EXPECT_NE(RunDeck(deck).result.out.find("Model error leading to inaccurate power calculations."),
                      std::string::npos)
                << deck;
        }
}

// A vertical cut over a lossy ground whose rear is the horizon, where the
// direct and reflected waves of a horizontal dipole cancel to rounding: the
// rear is a null and no front-to-rear figure is formed from it.
TEST(EndToEndTest, GrazingNullGivesNoFrontToRearFigure) {
    const DeckRun r = RunDeck(
        "GW 1 21 -0.25 0 0.1 0.25 0 0.1 0.001\n"
        "GE 1\n"
        "GN 0 0 0 0 10 0.01\n"
        "EX 0 1 11 0 1 0\n"
        "FR 0 1 0 0 300 0\n"
        "RP 0 2 1 1000 0 90 90 0 1\n"
        "EN\n");
    ASSERT_EQ(r.csv.size(), 1u);
    EXPECT_EQ(r.dims[0], std::make_pair(1, 2));
    EXPECT_EQ(r.csv[0].at(FRV), "0");
    EXPECT_EQ(r.csv[0].at(FBV), "0");
}

// A horizontal cut at the horizon over a lossy ground, where the direct and
// reflected waves cancel: every value is some 1e-30 of the pattern's maximum,
// so the cut is a null as a whole and gives no front-to-rear or front-to-back
// figure. A cut above the horizon keeps its figures.
TEST(EndToEndTest, CutThatIsAllNullGivesNoFrontToBackFigure) {
    const std::string body =
        "GW 1 21 0 0 0.1 0 0 0.6 0.001\n"
        "GW 2 21 -0.25 0 0.8 0.25 0.1 0.8 0.001\n"
        "GE 1\n"
        "GN 2 0 0 0 13 0.005\n"
        "EX 0 1 11 0 1 0\n"
        "FR 0 1 0 0 300 0\n";
    const DeckRun horizon = RunDeck(body + "RP 0 1 73 1000 90 0 0 5 1\nEN\n");
    const DeckRun above = RunDeck(body + "RP 0 1 73 1000 60 0 0 5 1\nEN\n");
    ASSERT_EQ(horizon.csv.size(), 1u);
    ASSERT_EQ(horizon.power.size(), 1u);
    // The cut is null: its maximum lies far below the mean over the sphere.
    EXPECT_LT(horizon.power[0].Pmax, 1e-20 * horizon.power[0].Pav);
    EXPECT_EQ(horizon.csv[0].at(FRH), "0");
    EXPECT_EQ(horizon.csv[0].at(FBH), "0");
    ASSERT_EQ(above.csv.size(), 1u);
    EXPECT_GT(Cell(above.csv[0], FRH), 0.0);
    EXPECT_GT(Cell(above.csv[0], FBH), 0.0);
}

// The first pattern record of a .phi or .the file: entry [azimuth][polar angle].
std::vector<std::vector<std::complex<double>>> FirstPattern(const std::filesystem::path& p) {
    const std::string b = zt::ReadFile(p);
    std::vector<std::vector<std::complex<double>>> M;
    if (b.size() < 12) return M;
    std::uint16_t n, m;
    std::memcpy(&n, b.data(), 2);
    std::memcpy(&m, b.data() + 2, 2);
    if (b.size() < 12 + size_t(n) * m * 16) return M;
    M.assign(n, std::vector<std::complex<double>>(m));
    for (size_t i = 0; i < n; ++i)
        for (size_t j = 0; j < m; ++j) {
            double re, im;
            std::memcpy(&re, b.data() + 12 + (i * m + j) * 16, 8);
            std::memcpy(&im, b.data() + 12 + (i * m + j) * 16 + 8, 8);
            M[i][j] = {re, im};
        }
    return M;
}

// A wire excited by an incident plane wave has no input power: the run keeps
// its scattering pattern with the success line and writes no summary. The
// pattern obeys reciprocity: the field scattered towards B by a wave from A
// equals the field scattered towards A by a wave from B (both polarised in
// theta). For a wire along z, which is symmetric about its middle and about
// its axis, this holds for the magnitudes whichever way the card counts the
// direction of incidence. A wire along z scatters no E_phi.
TEST(EndToEndTest, PlaneWaveRunKeepsItsScatteringPattern) {
    const std::string body = "GW 1 21 0 0 -0.25 0 0 0.25 0.001\nGE 0\n";
    const std::string run = "FR 0 1 0 0 280 0\nRP 0 37 1 1000 0 0 5 0 1\nEN\n";
    struct Scattering {
        std::vector<std::vector<std::complex<double>>> Ephi, Etheta;
    };
    auto scatter = [&](double incidenceDeg) {
        zt::TempDir dir;
        zt::SetupDeck(dir.path(), dir / "ant.nec",
                      body + "IW 1 0 0 0 " + std::to_string(incidenceDeg) + " 0\n" + run);
        const zt::RunResult r = zt::RunEngine(dir.path());
        EXPECT_NE(r.out.find("Completed: The far-field has been successfully calculated."), std::string::npos)
            << r.out;
        EXPECT_EQ(r.out.find("Error"), std::string::npos) << r.out;
        EXPECT_TRUE(std::filesystem::exists(dir / "ant.pwr"));
        EXPECT_FALSE(std::filesystem::exists(dir / "ant_Results.csv"));
        return Scattering{FirstPattern(dir / "ant.phi"), FirstPattern(dir / "ant.the")};
    };
    const Scattering broadside = scatter(90.0);
    const Scattering oblique = scatter(45.0);
    for (const Scattering* s : {&broadside, &oblique}) {
        ASSERT_EQ(s->Etheta.size(), 1u);
        ASSERT_EQ(s->Etheta[0].size(), 37u);
        ASSERT_EQ(s->Ephi.size(), 1u);
        ASSERT_EQ(s->Ephi[0].size(), 37u);
        for (size_t j = 0; j < 37; ++j) EXPECT_LT(std::abs(s->Ephi[0][j]), 1e-6 * std::abs(s->Etheta[0][18]));
    }
    // Polar angles 45 and 90 degrees are entries 9 and 18 of the cut.
    const double toOblique = std::abs(broadside.Etheta[0][9]);
    const double toBroadside = std::abs(oblique.Etheta[0][18]);
    ASSERT_GT(toOblique, 0.0);
    EXPECT_NEAR(toBroadside, toOblique, 0.01 * toOblique);
    // A half-wave wire scatters most broadside and nothing along its axis.
    EXPECT_LT(std::abs(broadside.Etheta[0][0]), 1e-3 * std::abs(broadside.Etheta[0][18]));
    EXPECT_GT(std::abs(broadside.Etheta[0][18]), toOblique);
}

// A wire lying in a perfect ground plane is shorted by it: its input
// resistance is zero to rounding (a hair either side of it), the reflection
// total, and the standing-wave ratio has no finite value: INF where the
// rounding leaves the resistance negative, else a figure of the size of one
// over the rounding.
TEST(EndToEndTest, ShortedFeedHasNoFiniteVswr) {
    const DeckRun r = RunDeck(
        "GW 1 21 -0.25 0 0 0.25 0 0 0.001\n"
        "GE 1\n"
        "GN 1\n"
        "EX 0 1 11 0 1 0\n"
        "FR 0 1 0 0 300 0\n"
        "RP 0 19 73 1000 0 0 5 5 1\n"
        "EN\n");
    ASSERT_EQ(r.csv.size(), 1u);
    ASSERT_GE(r.csv[0].size(), size_t(S11 + 1));
    EXPECT_LT(std::fabs(Cell(r.csv[0], RIN)), 1e-6);
    const std::string vswr = r.csv[0].at(VSWR);
    if (vswr != "INF") {
        EXPECT_GT(std::stod(vswr), 1e12) << vswr;
    }
}

}  // namespace
