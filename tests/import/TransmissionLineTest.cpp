// TL cards: line ends fixed on the wires, and lines built only from a deck
// without errors.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ImportTestSupport.h"

namespace {

const char* const TwoWires =
    "GW 1 9 0 0 0 0 0 1 0.001\n"
    "GW 2 9 1 0 0 1 0 1 0.001\n";

Load* LoadAt(const Wire* w, WORD pos) {
    for (Load* l = w->Load1; l != nullptr; l = l->Next)
        if (l->Pos == pos) return l;
    return nullptr;
}

TEST(TransmissionLine, SixFieldCardJoinsTwoSegmentsByTheirDistance) {
    for (const char* eol : {"\n", "\r\n"}) {
        std::string deck = std::string("TL 1 5 2 5 50 0") + eol + TwoWires;
        it::Import imp(deck);
        ASSERT_EQ(imp.Errors(), "");
        const auto lines = imp.m.LineVector();
        ASSERT_EQ(lines.size(), 1u);
        const TransLine* l = lines[0];
        // segment 5 of 9 is the middle node: z = 0.5 on both wires, 1 m apart
        EXPECT_NEAR(l->P1.z, 0.5, 1e-15);
        EXPECT_NEAR(l->P2.x, 1.0, 1e-15);
        EXPECT_NEAR(l->P2.z, 0.5, 1e-15);
        EXPECT_NEAR(l->Length, 1.0, 1e-15);
        EXPECT_TRUE(l->Connected1);
        EXPECT_TRUE(l->Connected2);
        EXPECT_EQ(l->Z0, 50.0);
        EXPECT_EQ(l->Type, 2);
        EXPECT_EQ(l->VF, 1.0);
        EXPECT_EQ(l->K0, 0.0);
        EXPECT_EQ(l->Y1.r, 0.0);
        EXPECT_EQ(l->Y2.i, 0.0);
        EXPECT_EQ(imp.m.lines.AllTransLines, 1);
        EXPECT_EQ(imp.m.lines.ConnectedTLs, 1);
        for (const Wire* w : imp.m.WireVector()) {
            const Load* port = LoadAt(w, 4);
            ASSERT_NE(port, nullptr);
            EXPECT_EQ(port->tload, PORT);
            EXPECT_EQ(port->R, 0.0);
            EXPECT_EQ(port->Lx, 0.0);
        }
    }
}

TEST(TransmissionLine, AdmittancesAndSignOfTheImpedanceAreKept) {
    it::Import imp(std::string("TL 1 5 2 5 -50 3 0.01 0 0 -0.02\n") + TwoWires);
    ASSERT_EQ(imp.Errors(), "");
    const TransLine* l = imp.m.LineVector().at(0);
    EXPECT_EQ(l->Z0, -50.0);
    EXPECT_EQ(l->Length, 3.0);
    EXPECT_EQ(l->Y1.r, 0.01);
    EXPECT_EQ(l->Y1.i, 0.0);
    EXPECT_EQ(l->Y2.r, 0.0);
    EXPECT_EQ(l->Y2.i, -0.02);
}

// A line is left out only when its own card is in error: an error anywhere
// else keeps the valid line, and the report names each line left out, with
// its reason, only when there is one.
TEST(TransmissionLine, OnlyALineInErrorIsLeftOut) {
    struct Case {
        const char* bad;      // line 4 of the deck
        const char* leftOut;  // the closing sentence of the report, "" for none
    };
    for (const Case& c :
         {Case{"GW 3 5 0 0 0 0 0 1 0\n", ""}, Case{"EX 0 1 1 0\n", ""}, Case{"RP 0 1 1 1000 90 0 0 0\n", ""},
          Case{"FR 0 1 0 0 x\n", ""},
          Case{"TL 1 5 2 5 0 0\n", "TL lines not built: Line 4 (null characteristic impedance in TL)."},
          Case{"TL 1 5 2 5 50 0 1 2\n", "TL lines not built: Line 4 (incomplete TL command)."},
          Case{"TL 1 5 9 5 50 0\n", "TL lines not built: Line 4 (no wire has tag 9 in TL)."}}) {
        it::Import imp(std::string("TL 1 5 2 5 50 0\n") + TwoWires + c.bad);
        EXPECT_TRUE(imp.importer.HasError()) << c.bad;
        ASSERT_EQ(imp.m.LineVector().size(), 1u) << c.bad;
        EXPECT_EQ(imp.m.LineVector()[0]->Z0, 50.0) << c.bad;
        EXPECT_TRUE(imp.m.LineVector()[0]->Connected1 && imp.m.LineVector()[0]->Connected2) << c.bad;
        for (const Wire* w : imp.m.WireVector()) {
            ASSERT_NE(LoadAt(w, 4), nullptr) << c.bad;
            EXPECT_EQ(LoadAt(w, 4)->tload, PORT) << c.bad;
        }
        const std::string& report = imp.m.CMlines;
        if (*c.leftOut == '\0') {
            EXPECT_EQ(report.find("TL lines not built"), std::string::npos) << c.bad;
            EXPECT_EQ(report.substr(report.size() - 2), "\r\n") << c.bad;
        } else {
            EXPECT_EQ(report.substr(report.size() - std::string(c.leftOut).size()), c.leftOut) << c.bad;
        }
        EXPECT_EQ(report.find("If 'TL' lines are present"), std::string::npos) << c.bad;
    }
}

TEST(TransmissionLine, LineEndReplacesALoadOnItsSegment) {
    it::Import imp(std::string("LD 0 1 5 0 10 1e-6\nTL 1 5 2 5 50 0\n") + TwoWires);
    ASSERT_EQ(imp.Errors(), "");
    const Wire* w = imp.m.WireVector()[0];
    ASSERT_NE(w->Load1, nullptr);
    EXPECT_EQ(w->Load1->tload, PORT);
    EXPECT_EQ(w->Load1->Next, nullptr);
}

TEST(TransmissionLine, EndOnTheLastSegmentLiesOneStepBeforeTheWireEnd) {
    it::Import imp("TL 1 4 1 1 75 0\nGW 1 4 0 0 0 0 0 1 0.001\n");
    ASSERT_EQ(imp.Errors(), "");
    const TransLine* l = imp.m.LineVector().at(0);
    EXPECT_NEAR(l->P1.z, 0.8, 1e-15);  // Ds = 1/5
    EXPECT_NEAR(l->P2.z, 0.2, 1e-15);
    EXPECT_NEAR(l->Length, 0.6, 1e-15);
}

TEST(TransmissionLine, SameTagOnTwoWiresTakesTheFirstWireWithTheSegment) {
    const std::string wires =
        "GW 1 10 0 0 0 0 0 1 0.001\n"
        "GW 1 5 2 0 0 2 0 1 0.001\n"
        "GW 2 5 5 0 0 5 0 1 0.001\n";
    // segment 8 exists only on the first wire of tag 1
    it::Import a("TL 1 8 2 3 50 0\n" + wires);
    ASSERT_EQ(a.Errors(), "");
    auto w = a.m.WireVector();
    EXPECT_NE(LoadAt(w[0], 7), nullptr);
    EXPECT_EQ(w[1]->Load1, nullptr);
    EXPECT_NEAR(a.m.LineVector().at(0)->P1.x, 0.0, 1e-15);
    EXPECT_NEAR(a.m.LineVector().at(0)->P1.z, 8.0 / 11.0, 1e-15);
    // segment 4 exists on both: the end goes on the first in deck order alone
    it::Import b("TL 1 4 2 3 50 0\n" + wires);
    w = b.m.WireVector();
    EXPECT_NE(LoadAt(w[0], 3), nullptr);
    EXPECT_EQ(w[1]->Load1, nullptr);
    EXPECT_NEAR(b.m.LineVector().at(0)->P1.x, 0.0, 1e-15);
    EXPECT_NEAR(b.m.LineVector().at(0)->P1.z, 4.0 / 11.0, 1e-15);
}

TEST(TransmissionLine, EndOnATagWithoutWiresIsReported) {
    // The end would float at the origin, joined to nothing: no line is built.
    it::Import imp("TL 1 5 7 1 50 0\nGW 1 9 3 4 0 3 4 1 0.001\n");
    EXPECT_EQ(imp.Errors(), "Line 1: no wire has tag 7 in TL\r\n");
    EXPECT_TRUE(imp.m.LineVector().empty());
}

TEST(TransmissionLine, LinesKeepTheCardOrder) {
    it::Import imp(std::string("TL 1 1 2 1 50 0\nTL 1 2 2 2 75 0\nTL 1 3 2 3 300 0\n") + TwoWires);
    ASSERT_EQ(imp.Errors(), "");
    const auto lines = imp.m.LineVector();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]->Z0, 50.0);
    EXPECT_EQ(lines[1]->Z0, 75.0);
    EXPECT_EQ(lines[2]->Z0, 300.0);
    EXPECT_EQ(imp.m.lines.AllTransLines, 3);
    EXPECT_EQ(imp.m.lines.ConnectedTLs, 3);
}

TEST(TransmissionLine, HundredCardsAreBuiltAndOneMoreIsAnError) {
    std::string deck = TwoWires;
    for (int i = 0; i < 100; ++i) deck += "TL 1 1 2 1 50 0\n";
    it::Import full(deck);
    EXPECT_EQ(full.Errors(), "");
    EXPECT_EQ(full.m.lines.AllTransLines, 100);
    it::Import over(deck + "TL 1 2 2 2 50 0\n");
    EXPECT_EQ(over.Errors(), "Line 103: too many TL commands\r\n");
    // the hundred valid lines stay; the one beyond capacity is named
    EXPECT_EQ(over.m.lines.AllTransLines, 100);
    EXPECT_NE(over.m.CMlines.find("TL lines not built: Line 103 (too many TL commands)."), std::string::npos);
    // the card beyond capacity fixed no end on a wire
    EXPECT_EQ(LoadAt(over.m.WireVector()[0], 1), nullptr);
}

}  // namespace
