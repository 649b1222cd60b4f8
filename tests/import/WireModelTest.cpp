// GW cards with their sources, loads, materials and line ends become the
// expected wire model.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "EMMath64/Geometry.h"
#include "ImportTestSupport.h"

namespace {

constexpr double PI = 3.141592653589793;

// Unknowns that ten per wavelength at the default highest frequency give a
// straight wire of length L.
int TenPerWavelength(double L) {
    // Without a frequency above 300 MHz the count is that of the default wave
    // number of 300 MHz; it is spelt out so that the oracle does not depend on
    // which test happened to store the defaults first.
    const double lambda = 2.0 * PI / 6.2875350658549065;
    return static_cast<int>(std::ceil(10.0 * L / lambda));
}

std::vector<Load*> Loads(const Wire* w) {
    std::vector<Load*> v;
    for (Load* l = w->Load1; l != nullptr; l = l->Next) v.push_back(l);
    return v;
}
std::vector<Source*> Sources(const Wire* w) {
    std::vector<Source*> v;
    for (Source* s = w->Source1; s != nullptr; s = s->Next) v.push_back(s);
    return v;
}

TEST(StraightWire, DipoleWithSourceBecomesTheExpectedModel) {
    it::Import imp(
        "CM half-wave dipole fed in the middle\n"
        "GW 1 11 0 0 -0.25 0 0 0.25 0.001\n"
        "GW 2 5 0 0 0.25 0 0 0.75 0.001\n"
        "EX 0 1 6 0 1\n"
        "EN\n");
    EXPECT_EQ(imp.Errors(), "");
    EXPECT_TRUE(imp.m.FlagWireAdded);
    const auto wires = imp.m.WireVector();
    ASSERT_EQ(wires.size(), 2u);
    EXPECT_EQ(imp.m.wires.AllSeg, 16);
    // the second wire starts where the first ends: one junction
    EXPECT_EQ(imp.m.connects.AllConnects, 1);
    const Wire* w = wires[0];
    EXPECT_EQ(w->twire, LINE);
    EXPECT_EQ(w->Segments, 11);
    EXPECT_EQ(w->radius, 0.001);
    EXPECT_EQ(w->Resistivity, 0.0);
    EXPECT_EQ(w->CoatingThickness, 0.0);
    EXPECT_DOUBLE_EQ(w->p1.z, -0.25);
    EXPECT_DOUBLE_EQ(w->p2.z, 0.25);
    const auto src = Sources(w);
    ASSERT_EQ(src.size(), 1u);
    EXPECT_EQ(src[0]->Pos, 5);  // segment 6 is the middle node of 11
    EXPECT_EQ(src[0]->tsource, VOLTAGE);
    EXPECT_EQ(src[0]->tload, INDUCTIVE);
    EXPECT_EQ(src[0]->R, 0.0);
    EXPECT_EQ(src[0]->Lx, 0.0);
    // 1 V peak becomes its RMS value with six significant digits
    EXPECT_EQ(src[0]->Amplitude, 0.707107);
    EXPECT_EQ(src[0]->Phase, 0.0);
    // the source node lies at the middle of the wire
    double x, y, z, dx, dy, dz;
    w->CurveXYZ(w->Smin + (src[0]->Pos + 1) * w->Ds, x, y, z, dx, dy, dz);
    EXPECT_NEAR(z, 0.0, 1e-15);
    EXPECT_TRUE(Sources(wires[1]).empty());
    EXPECT_TRUE(imp.m.LineVector().empty());
}

TEST(StraightWire, AutomaticCountGivesTenUnknownsPerWavelength) {
    struct Case {
        const char* count;
        double length;
        int expected;
    };
    for (const Case& c : {Case{"0", 1.0, 11}, Case{"0", 0.5, 6}, Case{"-3", 1.0, 11}, Case{"7.9", 1.0, 7},
                          Case{"12", 0.01, 12}, Case{"0", 3.3, TenPerWavelength(3.3)}}) {
        const std::string deck =
            std::string("GW 1 ") + c.count + " 0 0 0 " + std::to_string(c.length) + " 0 0 0.001\n";
        it::Import imp(deck);
        ASSERT_EQ(imp.Errors(), "") << deck;
        ASSERT_EQ(imp.m.WireVector().size(), 1u);
        EXPECT_EQ(imp.m.WireVector()[0]->Segments, c.expected) << deck;
        if (c.count[0] == '0') {
            EXPECT_EQ(c.expected, TenPerWavelength(c.length)) << deck;
        }
    }
}

// Ten unknowns a wavelength of wire at the frequency f (Hz), rounded up.
int TenPerWavelengthAt(double length, double f) {
    const double c0 = 299792458.0;
    return static_cast<int>(std::ceil(10.0 * length * f / c0));
}

TEST(AutomaticCount, TenUnknownsPerWavelengthAtTheDecksHighestFrequency) {
    const double helixLength = (0.5 / 0.067) * std::hypot(2.0 * PI * 0.043, 0.067);
    struct Case {
        const char* deck;
        int expected;
    };
    const Case cases[] = {
        // A half-wave dipole at 1.2 GHz: five pieces a half wavelength, not 2 unknowns.
        {"GW 1 0 0 0 -0.0625 0 0 0.0625 0.001\nFR 0 1 0 0 1200 0\n", TenPerWavelengthAt(0.125, 1.2e9)},
        {"FR 0 1 0 0 1200 0\nGW 1 0 0 0 -0.0625 0 0 0.0625 0.001\n", TenPerWavelengthAt(0.125, 1.2e9)},
        // Sweeps: the last frequency of a rising linear sweep, the largest of a ratio sweep.
        {"GW 1 0 0 0 0 0 0 0.5 0.001\nFR 0 5 0 0 300 200\n", TenPerWavelengthAt(0.5, 1.3e9)},
        {"GW 1 0 0 0 0 0 0 0.5 0.001\nFR 1 3 0 0 200 2\n", TenPerWavelengthAt(0.5, 1.6e9)},
        // The run takes the last FR card: at 146 MHz the count of 300 MHz stays.
        {"GW 1 0 0 0 0 0 0 1 0.001\nFR 0 1 0 0 1200 0\nFR 0 1 0 0 146 0\n", TenPerWavelength(1.0)},
        {"GW 1 0 0 0 0 0 0 1 0.001\nFR 0 1 0 0 146 0\n", TenPerWavelength(1.0)},
        {"GW 1 0 0 0 0 0 0 1 0.001\nFR 0 1 0 0 300.5 0\n", TenPerWavelengthAt(1.0, 300.5e6)},
        // The other wire cards take the same wavelength.
        {"GH 1 0 0.067 0.5 0.043 0 0 0 0.003\nFR 0 1 0 0 1300 0\n", TenPerWavelengthAt(helixLength, 1.3e9)},
        {"GA 1 0 0.2 10 150 0.001\nFR 0 1 0 0 900 0\n", TenPerWavelengthAt(0.2 * 140.0 * PI / 180.0, 9e8)},
        // GB counts along the chord from the first to the third point.
        {"GB 1 0 0 1 0 0 0.6 0 0.8 0 0 1 0.001\nFR 0 1 0 0 2000 0\n",
         TenPerWavelengthAt(std::sqrt(2.0), 2e9)},
        // A given count stays as given.
        {"GW 1 7 0 0 0 0 0 1 0.001\nFR 0 1 0 0 2000 0\n", 7},
    };
    for (const Case& c : cases) {
        it::Import imp(c.deck);
        ASSERT_EQ(imp.Errors(), "") << c.deck;
        ASSERT_EQ(imp.m.WireVector().size(), 1u) << c.deck;
        EXPECT_EQ(imp.m.WireVector()[0]->Segments, c.expected) << c.deck;
    }
}

TEST(AutomaticCount, FrequencyCardsReportedAreReportedOnceAndTheFrequencyTheyLeaveCounts) {
    // An FR card in error changes nothing: a frequency out of range and one
    // that is not above zero both leave that of the card above it.
    it::Import kept("GW 1 0 0 0 0 0 0 1 0.001\nFR 0 1 0 0 1200 0\nFR 0 1 0 0 1e300 0\n");
    EXPECT_EQ(kept.Errors(), "Line 3: frequency out of range in FR\r\n");
    ASSERT_EQ(kept.m.WireVector().size(), 1u);
    EXPECT_EQ(kept.m.WireVector()[0]->Segments, TenPerWavelengthAt(1.0, 1.2e9));
    it::Import fallen("GW 1 0 0 0 0 0 0 1 0.001\nFR 0 1 0 0 1200 0\nFR 0 1 0 0 -1200 0\n");
    EXPECT_EQ(fallen.Errors(), "Line 3: invalid frequency in FR\r\n");
    ASSERT_EQ(fallen.m.WireVector().size(), 1u);
    EXPECT_EQ(fallen.m.WireVector()[0]->Segments, TenPerWavelengthAt(1.0, 1.2e9));
}

TEST(StraightWire, ResistivityFromItsOwnConductivityOrFromEveryWire) {
    it::Import imp(
        "LD 5 0 0 0 5.8e7\n"
        "LD 5 3 0 0 1e6 0\n"
        "GW 3 5 0 0 0 0 0 1 0.001\n"
        "GW 4 5 1 0 0 1 0 1 0.001\n");
    ASSERT_EQ(imp.Errors(), "");
    const auto wires = imp.m.WireVector();
    ASSERT_EQ(wires.size(), 2u);
    EXPECT_EQ(wires[0]->Resistivity, 1e-6);
    EXPECT_EQ(wires[1]->Resistivity, 1.72414e-08);  // 1/5.8e7 with six significant digits
    EXPECT_EQ(Loads(wires[0]).size(), 0u);          // a conductivity is no load
}

TEST(StraightWire, RefusedConductivityGivesNoResistivity) {
    it::Import imp(
        "LD 5 3 0 0 0 0\n"
        "GW 3 5 0 0 0 0 0 1 0.001\n");
    EXPECT_EQ(imp.Errors(), "Line 1: invalid conductivity in LD\r\n");
    ASSERT_EQ(imp.m.WireVector().size(), 1u);
    EXPECT_EQ(imp.m.WireVector()[0]->Resistivity, 0.0);
    it::Import both("LD 5 3 0 0 -1 0\nLD 5 0 0 0 5.8e7\nGW 3 5 0 0 0 0 0 1 0.001\n");
    EXPECT_EQ(both.m.WireVector()[0]->Resistivity, 1.72414e-08);
    // a refused conductivity builds nothing: the first valid one of the
    // wire's own tag decides
    it::Import later("LD 5 3 0 0 0 0\nLD 5 3 0 0 1e6 0\nLD 5 0 0 0 5.8e7\nGW 3 5 0 0 0 0 0 1 0.001\n");
    EXPECT_EQ(later.Errors(), "Line 1: invalid conductivity in LD\r\n");
    EXPECT_EQ(later.m.WireVector()[0]->Resistivity, 1e-6);
    // and with two valid ones the first stands
    it::Import two("LD 5 3 0 0 1e6 0\nLD 5 3 0 0 2e6 0\nGW 3 5 0 0 0 0 0 1 0.001\n");
    EXPECT_EQ(two.m.WireVector()[0]->Resistivity, 1e-6);
}

TEST(StraightWire, CoatingOfItsOwnOrOfEveryWire) {
    struct Case {
        const char* cards;
        double eps;
        double ths;
        const char* errors;
    };
    const char* const inside =
        "Line 1: insulation radius 5e-04 is not above the radius 0.001 of the wire of line 3 in IS\r\n";
    for (const Case& c :
         {Case{"", 1.0, 0.0, ""}, Case{"IS 0 1 0 0 2.5 0 0.003\n", 2.5, 0.002, ""},
          Case{"IS 0 0 0 0 3 0 0.004\nIS 0 1 0 0 2.5 0 0.003\n", 2.5, 0.002, ""},
          // its own radius is below the wire's: reported, and the coating of every wire is taken
          Case{"IS 0 1 0 0 2.5 0 0.0005\nIS 0 0 0 0 3 0 0.004\n", 3.0, 0.003, inside},
          // without one for every wire the wire stays bare, its permittivity untouched
          Case{"IS 0 1 0 0 2.5 0 0.0005\nCM\n", 1.0, 0.0, inside},
          // a coating of every wire that does not clear it coats nothing either
          Case{"IS 0 0 0 0 2.5 0 0.001\nCM\n", 1.0, 0.0,
               "Line 1: insulation radius 0.001 is not above the radius 0.001 of the wire of line 3 in "
               "IS\r\n"},
          // a refused permittivity builds nothing
          Case{"IS 0 1 0 0 -3 0 0.002\nCM\n", 1.0, 0.0,
               "Line 1: permittivity must be greater than zero in IS\r\n"},
          Case{"IS 0 1 0 0 0 0 0.002\nCM\n", 1.0, 0.0,
               "Line 1: permittivity must be greater than zero in IS\r\n"}}) {
        it::Import imp(std::string(c.cards) + "GW 1 5 0 0 0 0 0 1 0.001\n");
        ASSERT_EQ(imp.Errors(), c.errors) << c.cards;
        const Wire* w = imp.m.WireVector().at(0);
        EXPECT_EQ(w->Permittivity, c.eps) << c.cards;
        EXPECT_DOUBLE_EQ(w->CoatingThickness, c.ths) << c.cards;
        EXPECT_EQ(w->Permeability, 1.0);
    }
}

TEST(StraightWire, LoadKindsFollowTheLoadType) {
    struct Case {
        const char* card;
        bool made;
        TLoad kind;
        double R;
        double L;  // inductance, reactance or capacitance for the unpacked kinds
        double C;
    };
    const Case cases[] = {
        {"LD 0 1 2 0 10 1e-6 0", true, INDUCTIVE, 10, 1e-6, 0},
        {"LD 0 1 2 0 10 0 1e-12", true, CAPACITIVE, 10, 1e-12, 0},
        {"LD 0 1 2 0 10 1e-6 1e-12", true, RLC_SERIES, 10, 1e-6, 1e-12},
        {"LD 0 1 2 0 0 0 0", true, INDUCTIVE, 0, 0, 0},  // a pure resistance of 0
        // type 1 is R, L and C in parallel, an element given as 0 left out
        {"LD 1 1 2 0 1000 1e-6 1e-12", true, RLC_PARALLEL, 1000, 1e-6, 1e-12},
        {"LD 1 1 2 0 0 1e-6 1e-12", true, RLC_PARALLEL, 0, 1e-6, 1e-12},
        {"LD 1 1 2 0 1000 0 1e-12", true, RLC_PARALLEL, 1000, 0, 1e-12},
        // type 6 is reported, and a reported card builds nothing
        {"LD 4 1 2 0 50 -25", true, IMPEDANCE, 50, -25, 0},
        {"LD 6 1 2 0 2 1e-6 1e-12", false, INDUCTIVE, 0, 0, 0},
        {"LD 6 1 2 0 0 0 1e-12", false, INDUCTIVE, 0, 0, 0},
        {"LD 7 1 2 0 1 1 1", false, INDUCTIVE, 0, 0, 0},
        {"LD 0 1 6 0 10 1e-6", false, INDUCTIVE, 0, 0, 0},  // segment beyond the wire: no load
        {"LD 0 1 2 0 10 1e-6", true, INDUCTIVE, 10, 1e-6, 0},
    };
    for (const Case& c : cases) {
        it::Import imp(std::string(c.card) + "\nGW 1 5 0 0 0 0 0 1 0.001\n");
        const auto loads = Loads(imp.m.WireVector().at(0));
        if (!c.made) {
            EXPECT_TRUE(loads.empty()) << c.card;
            continue;
        }
        ASSERT_EQ(loads.size(), 1u) << c.card;
        const Load* l = loads[0];
        EXPECT_EQ(l->Pos, 1) << c.card;
        EXPECT_EQ(l->tload, c.kind) << c.card;
        EXPECT_EQ(l->R, c.R) << c.card;
        if (c.kind == RLC_SERIES || c.kind == RLC_PARALLEL || c.kind == RLC_TRAP) {
            float L = 0, C = 0;
            unpackFloats(l->Lx, L, C);
            EXPECT_EQ(L, static_cast<float>(c.L)) << c.card;
            EXPECT_EQ(C, static_cast<float>(c.C)) << c.card;
        } else {
            EXPECT_EQ(l->Lx, c.L) << c.card;
        }
    }
}

TEST(StraightWire, SourcePositionsAndReplacement) {
    it::Import imp(
        "EX 0 1 0 0 1\n"    // segment 0: reported, and no place for a source
        "EX 6 2 4 0 2 2\n"  // a current source
        "EX 0 3 2 0 1\n"
        "EX 0 3 2 0 0 3\n"  // same tag and segment: the later one wins
        "EX 0 4 2 0 0 0\n"  // a zero source makes nothing
        "EX 0 1 9 0 1\n"    // beyond the wire: reported, not moved onto it
        "GW 1 5 0 0 0 0 0 1 0.001\n"
        "GW 2 5 1 0 0 1 0 1 0.001\n"
        "GW 3 5 2 0 0 2 0 1 0.001\n"
        "GW 4 5 3 0 0 3 0 1 0.001\n");
    EXPECT_EQ(imp.Errors(),
              "Line 1: invalid segment position in EX\r\n"
              "Line 5: null voltage source in EX\r\n"
              "Line 6: segment 9 lies outside the wires of tag 1 in EX (the largest segment is 5)\r\n");
    const auto w = imp.m.WireVector();
    ASSERT_EQ(w.size(), 4u);
    EXPECT_TRUE(Sources(w[0]).empty());
    const auto s2 = Sources(w[1]);
    ASSERT_EQ(s2.size(), 1u);
    EXPECT_EQ(s2[0]->Pos, 3);
    EXPECT_EQ(s2[0]->tsource, CURRENT);
    EXPECT_EQ(s2[0]->R, 1000000.0);
    EXPECT_DOUBLE_EQ(s2[0]->Amplitude, std::hypot(1.41421, 1.41421));
    EXPECT_DOUBLE_EQ(s2[0]->Phase, PI / 4);
    const auto s3 = Sources(w[2]);
    ASSERT_EQ(s3.size(), 1u);
    EXPECT_EQ(s3[0]->Pos, 1);
    EXPECT_DOUBLE_EQ(s3[0]->Amplitude, 2.12132);
    EXPECT_DOUBLE_EQ(s3[0]->Phase, PI / 2);
    EXPECT_TRUE(Sources(w[3]).empty());
}

// What the error report names has no effect on the model: a card reported
// for its type, value or fields adds no source, load, conductivity or
// coating, and what an incomplete card converted does not pass to the card
// that takes its entry next.
TEST(StraightWire, ReportedCardsBuildNothing) {
    struct Case {
        const char* cards;  // put before a 1 m wire of tag 1, five unknowns
        std::size_t sources;
        std::size_t loads;
        double resistivity;
        bool reported;
    };
    for (const Case& c : {
             Case{"EX 1 1 2 0 1\n", 0, 0, 0.0, true},                  // a type of no source
             Case{"EX 7 1 2 0 1\n", 0, 0, 0.0, true},                  //
             Case{"EX 0 1 2 0 1e308 1e308\n", 0, 0, 0.0, true},        // beyond the solvable range
             Case{"EX 0 1 2 0 1 x\n", 0, 0, 0.0, true},                // incomplete
             Case{"EX 0 1 3 0 2 x\nEX 0 1 1 0 1\n", 1, 0, 0.0, true},  // the second card is built alone
             Case{"LD 0 1 3 0 100\n", 0, 0, 0.0, true},                // incomplete
             Case{"LD 6 1 3 0 2 1e-6 1e-12\n", 0, 0, 0.0, true},       // a type of no load
             Case{"LD 1 1 3 0 0 0 0\n", 0, 0, 0.0, true},              // a parallel load of nothing
             Case{"LD 1 1 3 0 100 1e-6 1e-12\n", 0, 1, 0.0, false},
             Case{"LD 4 1 3 0 50 x\nLD 4 1 3 0 50\n", 0, 0, 0.0, true},
             Case{"LD 5 1 0 0 -1\n", 0, 0, 0.0, true},  // no conductivity
             Case{"LD 0 1 3 0 100 0\n", 0, 1, 0.0, false},
             // a conductivity needs no L or C, whatever its tag
             Case{"LD 5 1 0 0 1e5\n", 0, 0, 1e-5, false},
             Case{"LD 5 0 0 0 1e5\n", 0, 0, 1e-5, false},
         }) {
        it::Import imp(std::string(c.cards) + "GW 1 5 0 0 0 0 0 1 0.001\n");
        const Wire* w = imp.m.WireVector().at(0);
        EXPECT_EQ(Sources(w).size(), c.sources) << c.cards;
        EXPECT_EQ(Loads(w).size(), c.loads) << c.cards;
        EXPECT_EQ(w->Resistivity, c.resistivity) << c.cards;
        // a card that builds nothing is reported, one that builds is not
        EXPECT_EQ(imp.importer.HasError(), c.reported) << c.cards;
    }
    // the source that is built after an incomplete card has its own value alone
    it::Import after("EX 0 1 3 0 2 x\nEX 0 1 1 0 1\nGW 1 5 0 0 0 0 0 1 0.001\n");
    const Source* s = after.m.WireVector().at(0)->Source1;
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->Phase, 0.0);
}

TEST(StraightWire, NullSourcesExciteNothing) {
    // Only the last source is large enough to act.
    it::Import imp(
        "EX 0 1 1 0 0 0\nEX 0 1 2 0 1e-320\nEX 0 1 3 0 0 1e-160\nEX 0 1 4 0 2\nGW 1 5 0 0 0 0 0 1 0.001\n");
    const Wire* w = imp.m.WireVector().at(0);
    ASSERT_NE(w->Source1, nullptr);
    EXPECT_EQ(w->Source1->Pos, 3);
    EXPECT_EQ(w->Source1->Next, nullptr);
}

TEST(StraightWire, OptionalFieldsOfTheLoadCard) {
    it::Import imp(
        "LD 5 0 0 0 5.8e7\n"
        "LD 0 2 1 0 10 1e-6\n"
        "LD 0 3 1 0 10\n");
    const auto& ld = imp.importer.LdTable();
    EXPECT_EQ(ld[1].Lvector, 1e-6);
    EXPECT_EQ(ld[1].Cvector, 0.0);
    EXPECT_EQ(imp.Errors(), "Line 3: incomplete LD command\r\n");
    // the incomplete card leaves nothing in the entry after the taken ones
    EXPECT_EQ(ld[2].LoadWireTag, 0.0);
    EXPECT_EQ(ld[2].Rvector, 0.0);
    EXPECT_EQ(ld[2].CardLine, 0);
}

}  // namespace
