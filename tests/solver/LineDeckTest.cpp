// Decks with TL cards through the engine: the currents record carries the
// source-port current, and the CSV impedance is that of the line network.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Complex.h"
#include "support/TestSupport.h"

namespace {

constexpr char kDipoleA[] = "GW 1 21 0 0 -0.24 0 0 0.24 0.001\n";
constexpr char kDipoleB[] = "GW 2 21 1000 0 -0.2 1000 0 0.2 0.001\n";
// 299.792458 MHz: a wavelength of 1 m.
constexpr char kTail[] = "FR 0 1 0 0 299.792458 0\n";

struct DeckRun {
    zt::RunResult run;
    std::string cur;
    std::vector<std::vector<std::string>> rows;  // CSV rows of the frequencies
};

DeckRun RunDeck(const std::string& body) {
    zt::TempDir dir;
    zt::SetupDeck(dir.path(), dir / "lines.nec", "CM lines\n" + body + "EN\n");
    DeckRun r;
    r.run = zt::RunEngine(dir.path());
    r.cur = zt::ReadFile(dir / "lines.cur");
    std::stringstream csv(zt::ReadFile(dir / "lines_Results.csv"));
    std::string line;
    while (std::getline(csv, line)) {
        if (line.empty() || line[0] < '1' || line[0] > '9') continue;
        const std::vector<std::string> cells = zt::CsvCells(line);
        r.rows.push_back(cells);
    }
    return r;
}

// Input impedance of the first source, from the first CSV row.
dComplex Impedance(const DeckRun& r) {
    if (r.rows.empty() || r.rows[0].size() < 4) return dComplex{NAN, NAN};
    return dComplex{std::stod(r.rows[0][2]), std::stod(r.rows[0][3])};
}

// A TL card joining the centres of the two dipoles.
std::string FormatLine(double Z0, double length) {
    std::ostringstream card;
    card << "TL 1 11 2 11 " << Z0 << " " << length << "\n";
    return card.str();
}

double RelErr(dComplex a, dComplex b) { return cabs(a - b) / cabs(b); }

// Dipole A fed at its centre, joined there by a line to the centre of dipole
// B a thousand wavelengths away: the source sees A in parallel with the line's
// transformation of B, computed from the lone dipoles' impedances.
TEST(LineDeck, SourceSeesTheTransformedLoad) {
    const dComplex ZA =
        Impedance(RunDeck(std::string(kDipoleA) + "GE 0\nEX 0 1 11 0 1 0\n" + kTail + "XQ 0\n"));
    const dComplex ZB =
        Impedance(RunDeck(std::string(kDipoleB) + "GE 0\nEX 0 2 11 0 1 0\n" + kTail + "XQ 0\n"));
    ASSERT_TRUE(std::isfinite(ZA.Re) && std::isfinite(ZB.Re));

    struct Case {
        double Z0, length;
    };
    for (const Case c : {Case{50.0, 0.25}, Case{300.0, 0.5}, Case{75.0, 0.1}}) {
        const DeckRun r = RunDeck(std::string(kDipoleA) + kDipoleB + "GE 0\n" + FormatLine(c.Z0, c.length) +
                                  "EX 0 1 11 0 1 0\n" + kTail + "XQ 0\n");
        ASSERT_EQ(r.run.exitCode, 0) << r.run.out << r.run.err;
        EXPECT_EQ(r.run.out.find("Failure"), std::string::npos) << r.run.out;
        // One record: the 42 wire currents and the source port's current.
        EXPECT_EQ(r.cur.size(), 12u + (42u + 1u) * 16u);

        const double t = std::tan(2.0 * 3.141592653589793 * c.length);
        const dComplex j{0.0, 1.0};
        const dComplex Zline = c.Z0 * (ZB + j * (c.Z0 * t)) / (dComplex{c.Z0, 0.0} + j * ZB * t);
        const dComplex expected = ZA * Zline / (ZA + Zline);
        const dComplex z = Impedance(r);
        EXPECT_LT(RelErr(z, expected), 2e-3) << c.Z0 << " " << c.length << ": " << z.Re << " " << z.Im;
    }
}

// A current source (EX type 6) on a line port, with the far field: the run
// completes its power check, and the source sees the same impedance as a
// voltage source at that port.
TEST(LineDeck, CurrentSourceOnLinePortWithFarField) {
    const std::string lines = std::string(kDipoleA) + kDipoleB + "GE 0\nTL 1 11 2 11 75 0.3\n";
    const std::string pattern = std::string(kTail) + "RP 0 19 37 1000 0 0 10 10 1\n";
    const DeckRun byVoltage = RunDeck(lines + "EX 0 1 11 0 1 0\n" + pattern);
    const DeckRun byCurrent = RunDeck(lines + "EX 6 1 11 0 0.01 0\n" + pattern);
    for (const DeckRun* r : {&byVoltage, &byCurrent}) {
        ASSERT_EQ(r->run.exitCode, 0) << r->run.out << r->run.err;
        EXPECT_EQ(r->run.out.find("Failure"), std::string::npos) << r->run.out;
        EXPECT_NE(r->run.out.find("far-field has been successfully calculated"), std::string::npos);
        EXPECT_EQ(r->cur.size(), 12u + (42u + 1u) * 16u);
    }
    const dComplex zv = Impedance(byVoltage);
    const dComplex zi = Impedance(byCurrent);
    EXPECT_LT(RelErr(zi, zv), 1e-4) << zi.Re << " " << zi.Im << " vs " << zv.Re << " " << zv.Im;
}

}  // namespace
