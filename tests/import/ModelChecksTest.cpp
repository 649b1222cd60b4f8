// Checks that need the whole model: segment numbers that lie on no wire of
// their tag, wires that reach below the ground plane, wires connected to a
// ground of reflection coefficients alone, wires that lie on each other, and
// the lowest wire raised above the ground.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "ImportTestSupport.h"

namespace {

template <class Case>
std::string Named(const ::testing::TestParamInfo<Case>& info) {
    return info.param.name;
}

std::vector<const Source*> Sources(const Wire* w) {
    std::vector<const Source*> v;
    for (const Source* s = w->Source1; s != nullptr; s = s->Next) v.push_back(s);
    return v;
}

// ---------------------------------------------------------------------------
// Segment numbers

struct SegmentCase {
    const char* name;
    std::string deck;
    std::string errors;  // the whole error list
};

class SegmentNumbers : public ::testing::TestWithParam<SegmentCase> {};

TEST_P(SegmentNumbers, OnNoWireOfItsTagAreReported) {
    const SegmentCase& c = GetParam();
    it::Import imp(c.deck);
    EXPECT_EQ(imp.Errors(), c.errors);
}

const std::string kFive = "GW 1 5 0 0 0 0 0 1 0.001\n";
const std::string kTwoOfTagOne = "GW 1 10 0 0 0 0 0 1 0.001\nGW 1 5 1 0 0 1 0 1 0.001\n";

INSTANTIATE_TEST_SUITE_P(
    Cards, SegmentNumbers,
    ::testing::Values(
        SegmentCase{
            "SourceBeyondTheWire", "EX 0 1 31 0 1\nGW 1 21 0 0 -0.25 0 0 0.25 0.001\n",
            "Line 1: segment 31 lies outside the wires of tag 1 in EX (the largest segment is 21)\r\n"},
        SegmentCase{"SourceOnTheLastSegment", "EX 0 1 5 0 1\n" + kFive, ""},
        SegmentCase{
            "SourceJustPastTheLastSegment", "EX 0 1 5.5 0 1\n" + kFive,
            "Line 1: segment 5.5 lies outside the wires of tag 1 in EX (the largest segment is 5)\r\n"},
        // Among wires of different counts the longest decides.
        SegmentCase{"SourceOnTheLongerWireOfATag", "EX 0 1 8 0 1\n" + kTwoOfTagOne, ""},
        SegmentCase{
            "SourceBeyondEveryWireOfATag", "EX 0 1 11 0 1\n" + kTwoOfTagOne,
            "Line 1: segment 11 lies outside the wires of tag 1 in EX (the largest segment is 10)\r\n"},
        // A card already reported is not reported twice.
        SegmentCase{"SourceOnSegmentZero", "EX 0 1 0 0 1\n" + kFive,
                    "Line 1: invalid segment position in EX\r\n"},
        SegmentCase{"SourceOfAReportedType", "EX 3 1 9 0 1\n" + kFive,
                    "Line 1: source type must be 0, 5 or 6 in EX\r\n"},
        SegmentCase{"LoadBeyondTheWire", "CM loaded\nLD 0 1 6 0 10 1e-6\n" + kFive,
                    "Line 2: segment 6 lies outside the wires of tag 1 in LD (the largest segment is 5)\r\n"},
        SegmentCase{"ImpedanceBeyondTheWire", "LD 4 1 7 0 50 -25\n" + kFive,
                    "Line 1: segment 7 lies outside the wires of tag 1 in LD (the largest segment is 5)\r\n"},
        // A conductivity names no segment.
        SegmentCase{"ConductivityWithAnySegment", "LD 5 1 99 0 5.8e7 0\n" + kFive, ""},
        SegmentCase{"LineEndBeyondItsWire", "TL 1 3 2 9 50 0\n" + kFive + "GW 2 5 1 0 0 1 0 1 0.001\n",
                    "Line 1: segment 9 lies outside the wires of tag 2 in TL (the largest segment is 5)\r\n"},
        SegmentCase{"BothLineEndsBeyondTheirWire", "TL 1 6 1 7 50 0\n" + kFive,
                    "Line 1: segment 6 lies outside the wires of tag 1 in TL (the largest segment is 5)\r\n"
                    "Line 1: segment 7 lies outside the wires of tag 1 in TL (the largest segment is 5)\r\n"},
        // The wire card may come after the cards that name its tag.
        SegmentCase{
            "WireCardAfterTheSource", kFive + "EX 0 1 6 0 1\n",
            "Line 2: segment 6 lies outside the wires of tag 1 in EX (the largest segment is 5)\r\n"}),
    Named<SegmentCase>);

TEST(SegmentNumbers, SourceBeyondItsWireIsNotMovedToTheWireStart) {
    it::Import imp("EX 0 1 31 0 1\nGW 1 21 0 0 -0.25 0 0 0.25 0.001\n");
    ASSERT_EQ(imp.m.WireVector().size(), 1u);
    EXPECT_TRUE(Sources(imp.m.WireVector()[0]).empty());
}

TEST(SegmentNumbers, SharedTagFeedsOnlyTheWiresThatHaveTheSegment) {
    // Segment 8 exists on the wire of 10 unknowns only; segment 3 on both.
    it::Import imp("EX 0 1 8 0 1\nEX 6 1 3 0 2\n" + kTwoOfTagOne);
    ASSERT_EQ(imp.Errors(), "");
    const auto w = imp.m.WireVector();
    ASSERT_EQ(w.size(), 2u);
    const auto longer = Sources(w[0]);
    ASSERT_EQ(longer.size(), 2u);
    EXPECT_EQ(longer[0]->Pos, 7);
    EXPECT_EQ(longer[1]->Pos, 2);
    const auto shorter = Sources(w[1]);
    ASSERT_EQ(shorter.size(), 1u);
    EXPECT_EQ(shorter[0]->Pos, 2);
    EXPECT_EQ(shorter[0]->tsource, CURRENT);
}

// ---------------------------------------------------------------------------
// Wires below the ground

struct GroundCase {
    const char* name;
    std::string deck;
    std::string errors;  // the whole error list
    std::size_t wires;   // wires left in the model
};

class WiresAndGround : public ::testing::TestWithParam<GroundCase> {};

TEST_P(WiresAndGround, BelowTheGroundAreReportedAndLeftOut) {
    const GroundCase& c = GetParam();
    it::Import imp(c.deck);
    EXPECT_EQ(imp.Errors(), c.errors);
    const auto w = imp.m.WireVector();
    EXPECT_EQ(w.size(), c.wires);
    // The junctions are those of the wires that stay.
    ConnectList fresh;
    fresh.AddAllConnect(&imp.m.wires);
    EXPECT_EQ(imp.m.connects.AllConnects, fresh.AllConnects);
}

const std::string kBelow = "GW 1 21 0 -0.25 -1 0 0.25 -1 0.001\n";
const std::string kAcross = "GW 1 21 0 0 -0.25 0 0 0.25 0.001\n";
const std::string kAbove = "GW 2 21 0 0 0.5 0 0 1 0.001\n";
const std::string kBelowReported = "Line 1: wire of tag 1 in GW lies below the ground\r\n";
// An arc of 140 degrees whose lowest point lies midway between two nodes:
// with the lift 0.48 those nodes are 0.021 m above the ground and the middle
// of the arc 0.02 m below it; with the lift 0.5 it touches the ground.
const std::string kLowArc = "GA 1 2 0.5 200 340 0.001\n";

INSTANTIATE_TEST_SUITE_P(
    Cards, WiresAndGround,
    ::testing::Values(
        GroundCase{"PerfectGround", kBelow + kAbove + "GE 1\n", kBelowReported, 1},
        GroundCase{"PerfectGroundWithoutGroundJunctions", kBelow + kAbove + "GE -1\n", kBelowReported, 1},
        GroundCase{"WireAcrossTheGround", kAcross + kAbove + "GE 1\n", kBelowReported, 1},
        GroundCase{"ReflectionCoefficientGround", kBelow + "GN 0 0 0 0 13 0.005\n", kBelowReported, 0},
        GroundCase{"SommerfeldGround", kBelow + "GE 0\nGN 2 0 0 0 13 0.005\n", kBelowReported, 0},
        GroundCase{"RadialScreen", kBelow + "GN 0 8 0 0 13 0.005 1 0.001\n", kBelowReported, 0},
        GroundCase{"ShortFormPerfectGround", kBelow + "GN 1\n", kBelowReported, 0},
        GroundCase{"FreeSpace", kBelow + "GE 0\n", "", 1}, GroundCase{"NoGroundCard", kBelow, "", 1},
        // The full perfect-ground form changes no setting, and a ground that
        // failed its checks is not applied.
        GroundCase{"FullFormPerfectGroundAlone", kBelow + "GN 1 0 0 0 13 0.005\n", "", 1},
        GroundCase{"RefusedGround", kBelow + "GN 2 0 0 0 -13 0.005\n",
                   "Line 2: invalid relative permittivity in GN\r\n", 1},
        // Wires that end on the ground, or lie on it, are never refused; an
        // end within the ground junctions' margin (0.05 radius) counts as on it.
        GroundCase{"MonopoleOnTheGround", "GW 1 20 0 0 0 0 0 0.25 0.001\nGE 1\n", "", 1},
        GroundCase{"WireLyingOnTheGround", "GW 1 20 0 0 0 1 0 0 0.001\nGE 1\n", "", 1},
        GroundCase{"EndWithinTheJunctionMargin", "GW 1 20 0 0 -0.00004 0 0 0.25 0.001\nGE 1\n", "", 1},
        GroundCase{"EndJustPastTheJunctionMargin", "GW 1 20 0 0 -0.0001 0 0 0.25 0.001\nGE 1\n",
                   kBelowReported, 0},
        GroundCase{"HelixStandingOnTheGround", "GH 1 40 0.1 0.5 0.05 0 0 0 0.001\nGE 1\n", "", 1},
        GroundCase{"LeftHandedHelixStandingOnTheGround", "GH 1 40 0.1 -0.5 0.05 0 0 0 0.001\nGE 1\n", "", 1},
        GroundCase{"ArcTouchingTheGroundBetweenNodes", kLowArc + "GM 0 0 0 0 0 0 0 0.5\nGE 1\n", "", 1},
        GroundCase{"ArcDippingBelowTheGroundBetweenNodes", kLowArc + "GM 0 0 0 0 0 0 0 0.48\nGE 1\n",
                   "Line 1: wire of tag 1 in GA lies below the ground\r\n", 0},
        // The ground card may stand anywhere; the wires are judged where the
        // move cards leave them, and reported with the card that made them.
        GroundCase{"GroundCardFirst", "GE 1\n" + kAbove + kBelow,
                   "Line 3: wire of tag 1 in GW lies below the ground\r\n", 1},
        GroundCase{"WireMovedBelow", kAbove + "GM 0 0 0 0 0 0 0 -2\nGE 1\n",
                   "Line 1: wire of tag 2 in GW lies below the ground\r\n", 0},
        GroundCase{"CopyBelow", kAbove + "GM 0 1 0 0 0 0 0 -2\nGE 1\n",
                   "Line 2: wire copied by GM lies below the ground\r\n", 1}),
    Named<GroundCase>);

TEST(WiresAndGround, SourcesOfAWireBelowTheGroundGoWithIt) {
    it::Import imp(kBelow + kAbove + "EX 0 1 11 0 1\nEX 0 2 11 0 1\nGE 1\n");
    const auto w = imp.m.WireVector();
    ASSERT_EQ(w.size(), 1u);
    EXPECT_EQ(w[0]->p1.z, 0.5);
    EXPECT_EQ(Sources(w[0]).size(), 1u);
    EXPECT_EQ(imp.m.wires.AllSeg, 21);
}

// ---------------------------------------------------------------------------
// Wires connected to a ground of reflection coefficients alone: the deck is
// refused, naming the card that made the first such wire.

struct ReflectionGroundCase {
    const char* name;
    std::string deck;
    std::string refusal;  // "" when the deck is not refused
};

class WiresOnReflectionGround : public ::testing::TestWithParam<ReflectionGroundCase> {};

TEST_P(WiresOnReflectionGround, AreRefused) {
    const ReflectionGroundCase& c = GetParam();
    it::Import imp(c.deck);
    EXPECT_EQ(imp.importer.Refusal(), c.refusal);
    // The refusal is no deck error: the error report is that of the cards.
    EXPECT_EQ(imp.Errors(), "");
}

std::string Refused(const std::string& wire) {
    return wire +
           " is connected to the GN 0 ground, over which the currents of a wire connected to the ground "
           "have no solution; use GN 2 for wires connected to the ground.";
}

const std::string kMonopole = "GW 1 20 0 0 0 0 0 0.25 0.001\n";
const std::string kHigh = "GW 2 21 0 -0.25 0.5 0 0.25 0.5 0.001\n";

INSTANTIATE_TEST_SUITE_P(
    Cards, WiresOnReflectionGround,
    ::testing::Values(
        ReflectionGroundCase{"Monopole", kMonopole + "GE 1\nGN 0 0 0 0 13 0.005\n",
                             Refused("Line 1: the wire of tag 1 in GW")},
        ReflectionGroundCase{"WithoutGE", kHigh + kMonopole + "GN 0 0 0 0 80 5\n",
                             Refused("Line 2: the wire of tag 1 in GW")},
        // The upper end on the ground, within the junctions' margin.
        ReflectionGroundCase{"UpperEndOnTheGround",
                             "GW 3 20 0 0 0.25 0 0 0.00004 0.001\nGN 0 0 0 0 13 0.005\n",
                             Refused("Line 1: the wire of tag 3 in GW")},
        ReflectionGroundCase{"Copy", kHigh + "GM 0 1 0 0 0 0 0 -0.5\nGE -1\nGN 0 0 0 0 13 0.005\n",
                             Refused("Line 2: the copy of the wire of tag 2 in GW of line 1 made by GM")},
        ReflectionGroundCase{"Helix", "GH 1 40 0.1 0.5 0.05 0 0 0 0.001\nGN 0 0 0 0 13 0.005\n",
                             Refused("Line 1: the wire of tag 1 in GH")},
        // A wire clear of the ground, a radial screen, the Sommerfeld-style
        // ground and the perfect one are solved.
        ReflectionGroundCase{"WireAboveTheGround", kHigh + "GE 1\nGN 0 0 0 0 13 0.005\n", ""},
        ReflectionGroundCase{"EndJustAboveTheMargin",
                             "GW 1 20 0 0 0.0001 0 0 0.25 0.001\nGN 0 0 0 0 13 0.005\n", ""},
        ReflectionGroundCase{"RadialScreen", kMonopole + "GE 1\nGN 0 8 0 0 13 0.005 1 0.001\n", ""},
        ReflectionGroundCase{"GN2", kMonopole + "GE 1\nGN 2 0 0 0 13 0.005\n", ""},
        ReflectionGroundCase{"PerfectGround", kMonopole + "GE 1\n", ""},
        // The last ground card counts.
        ReflectionGroundCase{"GN0ThenGN2", kMonopole + "GN 0 0 0 0 13 0.005\nGN 2 0 0 0 13 0.005\n", ""},
        ReflectionGroundCase{"GN0ThenShortGN1", kMonopole + "GN 0 0 0 0 13 0.005\nGN 1\n", ""}),
    Named<ReflectionGroundCase>);

// ---------------------------------------------------------------------------
// Wires that lie on each other along their whole length, within the larger of
// their radii, carry one current between them: each group is solved as one of
// its wires, the others left out of the model, and a caution names both card
// lines. Where a source or a line end lies on one of them, the other shorts it
// and the deck is refused, naming the lines of both cards.

const std::string kLieOnEachOther =
    " lie on each other along their whole length (within the larger wire radius)";

struct CoincidentCase {
    const char* name;
    std::string deck;
    std::string lines;  // the start of the caution, "" when no wire lies on another
    int wiresLeft;      // wires of the model as solved
};

class CoincidentWires : public ::testing::TestWithParam<CoincidentCase> {};

int WireCount(const WireList& list) {
    int n = 0;
    for (const Wire* w = list.location; w != nullptr; w = w->Next) ++n;
    return n;
}

TEST_P(CoincidentWires, AreSolvedAsOneConductorWithACaution) {
    const CoincidentCase& c = GetParam();
    it::Import imp(c.deck);
    EXPECT_EQ(imp.Errors(), "");
    EXPECT_EQ(imp.importer.Refusal(), "");
    EXPECT_EQ(WireCount(imp.m.wires), c.wiresLeft);
    const std::vector<std::string>& cautions = imp.importer.Cautions();
    if (c.lines.empty()) {
        // Not merged: at most named as wires whose surfaces overlap.
        for (const std::string& line : cautions)
            EXPECT_NE(line.find(": their surfaces overlap along "), std::string::npos) << line;
        return;
    }
    ASSERT_EQ(cautions.size(), 1u);
    EXPECT_EQ(
        cautions[0].rfind(c.lines + kLieOnEachOther +
                              ": the two carry one current between them and are solved as one conductor",
                          0),
        0u)
        << cautions[0];
}

const std::string kWire = "GW 1 11 0 0 0 0 0 1 0.001\n";
const std::string kHelix = "GH 1 40 0.1 0.5 0.05 0 0 0 0.001\n";

INSTANTIATE_TEST_SUITE_P(
    Decks, CoincidentWires,
    ::testing::Values(
        CoincidentCase{"SameCardTwice", kWire + kWire,
                       "Lines 1 and 2: the wire of tag 1 in GW and the wire of tag 1 in GW", 1},
        CoincidentCase{"ReversedWithOtherPiecesAndRadius",
                       kWire + "GW 2 4 0 0 1 0 0 0 0.0004\nGW 3 11 1 0 0 1 0 1 0.001\n",
                       "Lines 1 and 2: the wire of tag 1 in GW and the wire of tag 2 in GW", 2},
        // Within the larger radius of each other, the thin wire inside the thick one.
        CoincidentCase{"InsideTheThickerWire",
                       "GW 1 11 0 0 0 0 0 1 0.002\nGW 2 11 0.0015 0 0 0.0015 0 1 0.0005\n",
                       "Lines 1 and 2: the wire of tag 1 in GW and the wire of tag 2 in GW", 1},
        CoincidentCase{"CopyTurnedButNotShifted", kWire + "GE 0\nGM 0 1 0 0 90 0 0 0\n",
                       "Lines 1 and 3: the wire of tag 1 in GW and the copy of the wire of tag 1 in GW of "
                       "line 1 made by GM",
                       1},
        CoincidentCase{"CopyShiftedLessThanTheRadius", kWire + "GM 0 1 0 0 0 0.0005 0 0\n",
                       "Lines 1 and 2: the wire of tag 1 in GW and the copy of the wire of tag 1 in GW of "
                       "line 1 made by GM",
                       1},
        CoincidentCase{"HelixTwiceWithOtherCounts", kHelix + "GH 2 57 0.1 0.5 0.05 0 0 0 0.001\n",
                       "Lines 1 and 2: the wire of tag 1 in GH and the wire of tag 2 in GH", 1},
        CoincidentCase{"ArcTwice", "GA 1 9 0.5 0 90 0.001\nGA 2 15 0.5 0 90 0.001\n",
                       "Lines 1 and 2: the wire of tag 1 in GA and the wire of tag 2 in GA", 1},
        // An arc and a straight wire between the same ends do not lie on each other.
        CoincidentCase{"ArcAndItsChord", "GA 1 9 0.5 0 90 0.001\nGW 2 9 0.5 0 0 0 0 0.5 0.001\n", "", 2},
        // A pair further down the deck is found among many other wires.
        CoincidentCase{
            "AmongOthers",
            "GW 1 5 0 0 0 1 0 0 0.001\nGW 2 5 1 0 0 1 1 0 0.001\nGW 3 5 1 1 0 0 1 0 0.001\n"
            "GW 4 5 0 1 0 0 0 0 0.001\nGW 5 5 0.5 0.5 0 0.5 0.5 1 0.001\nGW 6 5 1 1 0 1 0 0 0.001\n",
            "Lines 2 and 6: the wire of tag 2 in GW and the wire of tag 6 in GW", 5},
        // Wires that only meet, cross, lie side by side or share one end are solved.
        CoincidentCase{"SideBySide", kWire + "GW 2 11 0.0015 0 0 0.0015 0 1 0.001\n", "", 2},
        CoincidentCase{"EndToEnd", kWire + "GW 2 11 0 0 1 0 0 2 0.001\n", "", 2},
        CoincidentCase{"Crossing", kWire + "GW 2 11 -0.5 0 0.5 0.5 0 0.5 0.001\n", "", 2},
        // Within the radius of each other along two thirds of their length:
        // named as an overlap, not merged.
        CoincidentCase{"SameEndsOtherPath", "GW 1 5 0 0 0 1 0 0 0.001\nGW 2 5 1 0 0 0 0 0.0015 0.001\n", "",
                       2},
        CoincidentCase{"CopyShifted", kWire + "GM 0 1 0 0 0 0.1 0 0\n", "", 2},
        CoincidentCase{"HelixAndItsMirror", kHelix + "GH 2 40 0.1 -0.5 0.05 0 0 0 0.001\n", "", 2}),
    Named<CoincidentCase>);

// Which wire of a pair stands for both: the one whose ends meet more joints
// (here the first, which the stub of tag 9 joins), whatever its radius; a
// load on one wire alone is bypassed by the other and left out; the same load
// on both stands in parallel with itself.
struct KeptCase {
    const char* name;
    std::string deck;
    double keptRadius;
    bool keptLoaded;
    std::string caution;  // the caution's end after the shared part
};

class CoincidentWireKept : public ::testing::TestWithParam<KeptCase> {};

TEST_P(CoincidentWireKept, IsTheOneTheOtherCannotChange) {
    const KeptCase& c = GetParam();
    it::Import imp(c.deck);
    EXPECT_EQ(imp.Errors(), "");
    EXPECT_EQ(imp.importer.Refusal(), "");
    ASSERT_EQ(WireCount(imp.m.wires), 2);
    const Wire* kept = imp.m.wires.location;  // the stub of tag 9 comes second in the deck
    if (kept->radius == 0.0005) kept = kept->Next;
    EXPECT_EQ(kept->radius, c.keptRadius);
    EXPECT_EQ(kept->Load1 != nullptr, c.keptLoaded);
    ASSERT_EQ(imp.importer.Cautions().size(), 1u);
    const std::string& line = imp.importer.Cautions()[0];
    EXPECT_EQ(line.substr(line.find(": the two carry")),
              ": the two carry one current between them and are "
              "solved as one conductor, " +
                  c.caution)
        << line;
}

const std::string kStub = "GW 9 3 0 0 1 0.1 0 1 0.0005\n";

INSTANTIATE_TEST_SUITE_P(
    Decks, CoincidentWireKept,
    ::testing::Values(
        KeptCase{"TheFirstOfTwoAlike", kWire + kStub + "GW 2 11 0 0 1 0 0 0 0.001\n", 0.001, false,
                 "the first kept, with the joints of both."},
        KeptCase{
            "TheJoinedOneLosesItsLoad", kWire + kStub + "GW 2 11 0 0 0 0 0 1 0.001\nLD 0 1 3 3 50 0 0\n",
            0.001, false,
            "the first kept, with the joints of both. Left out: the load of line 4 (LD) on segment 3 of "
            "the wire of tag 1 in GW of line 1, bypassed by a wire of the pair that runs past unloaded."},
        KeptCase{
            "TheJoinedOneThoughThicker",
            "GW 1 11 0 0 0 0 0 1 0.002\n" + kStub + "GW 2 11 0 0 0 0 0 1 0.001\nLD 4 1 3 3 50 10\n", 0.002,
            false,
            "the first kept, with the joints of both. Left out: the load of line 4 (LD) on segment 3 of "
            "the wire of tag 1 in GW of line 1, bypassed by a wire of the pair that runs past unloaded."},
        KeptCase{"TheJoinedOneThoughThinner", kWire + kStub + "GW 2 7 0 0 0 0 0 0.9995 0.003\n", 0.001, false,
                 "the first kept, with the joints of both."},
        // Both meet the stub's joint, though the junction list links the stub
        // to one of them alone: the thicker stands for both in either order.
        KeptCase{"BothJoinedTheThicker", kWire + kStub + "GW 2 7 0 0 0 0 0 1 0.003\n", 0.003, false,
                 "the second kept, with the joints of both."},
        KeptCase{"BothJoinedTheThickerWrittenFirst", "GW 2 7 0 0 0 0 0 1 0.003\n" + kStub + kWire, 0.003,
                 false, "the first kept, with the joints of both."},
        KeptCase{
            "BothLoadedAlikeInParallel",
            kWire + kStub + "GW 2 11 0 0 1 0 0 0 0.001\nLD 0 1 3 3 50 0 0\nLD 0 2 9 9 50 0 0\n", 0.001, true,
            "the first kept, with the joints of both. Carried over: the load of line 4 (LD) on segment 3 "
            "of the wire of tag 1 in GW of line 1 and the load of line 5 (LD) on segment 9 of the wire of "
            "tag 2 in GW of line 3, in parallel at one place, as the one load of their parallel "
            "combination."}),
    Named<KeptCase>);

// A source or a line end on one wire of a pair is shorted by the other.
struct ShortedCase {
    const char* name;
    std::string deck;
    std::string refusal;  // after the shared part
};

class CoincidentWiresRefused : public ::testing::TestWithParam<ShortedCase> {};

TEST_P(CoincidentWiresRefused, NameBothLines) {
    const ShortedCase& c = GetParam();
    it::Import imp(c.deck);
    EXPECT_EQ(imp.importer.Refusal(), c.refusal);
    EXPECT_TRUE(imp.importer.Cautions().empty());
    // Nothing is left out of a model that is not solved: a wire for every GW line.
    int cards = 0;
    for (std::size_t at = c.deck.find("GW"); at != std::string::npos; at = c.deck.find("GW", at + 1)) ++cards;
    EXPECT_EQ(WireCount(imp.m.wires), cards);
}

const std::string kPairLines =
    "Lines 1 and 2: the wire of tag 1 in GW and the wire of tag 2 in GW" + kLieOnEachOther;

INSTANTIATE_TEST_SUITE_P(
    Decks, CoincidentWiresRefused,
    ::testing::Values(
        ShortedCase{"SourceOnTheFirst", kWire + "GW 2 11 0 0 1 0 0 0 0.001\nEX 0 1 6 0 1 0\n",
                    kPairLines +
                        ": the second shorts the source (EX) on the first, and the figures would mean "
                        "nothing: remove one of them."},
        ShortedCase{"SourceOnTheSecond", kWire + "GW 2 11 0 0 1 0 0 0 0.001\nEX 0 2 6 0 1 0\n",
                    kPairLines +
                        ": the first shorts the source (EX) on the second, and the figures would mean "
                        "nothing: remove one of them."},
        ShortedCase{
            "SameTagFedTwice", kWire + kWire + "EX 0 1 6 0 1 0\n",
            "Lines 1 and 2: the wire of tag 1 in GW and the wire of tag 1 in GW" + kLieOnEachOther +
                ": each shorts the source (EX) on the other, and the figures would mean nothing: remove "
                "one of them."},
        ShortedCase{
            "LineEnd", kWire + "GW 2 11 0 0 1 0 0 0 0.001\nGW 3 5 1 0 0 1 0 1 0.001\nTL 2 6 3 3 50 0\n",
            kPairLines + ": the first shorts the end of a transmission line (TL) on the second, and the "
                         "figures would mean nothing: remove one of them."}),
    Named<ShortedCase>);

TEST(CoincidentWires, PairAmongManyRadialsOfOneHubIsFound) {
    // Two thousand wires sharing one end, and one lying on the first of them
    // the other way round: each wire is compared only with those at its
    // lonelier end, so the check stays linear in the wire count.
    std::string deck;
    const int n = 2000;
    for (int i = 0; i < n; ++i) {
        const double a = 2.0 * PI * i / n;
        deck += "GW " + std::to_string(i + 1) + " 1 0 0 0 " + std::to_string(10.0 * std::cos(a)) + " " +
                std::to_string(10.0 * std::sin(a)) + " 0 0.0001\n";
    }
    deck += "GW " + std::to_string(n + 1) + " 1 10 0 0 0 0 0 0.0001\n";  // the first radial, reversed
    it::Import imp(deck);
    EXPECT_EQ(imp.Errors(), "");
    ASSERT_EQ(imp.importer.Cautions().size(), 1u);
    EXPECT_EQ(imp.importer.Cautions()[0].rfind("Lines 1 and " + std::to_string(n + 1) + ": ", 0), 0u)
        << imp.importer.Cautions()[0];
    EXPECT_EQ(WireCount(imp.m.wires), n);
}

TEST(CoincidentWires, PairsPastTheFifthAreCounted) {
    // Seven wires each written twice, the second time reversed: five pairs
    // named by their lines, in line order, the other two counted; the
    // junctions of the wires kept are those of the deck without the copies.
    std::string deck, once;
    for (int i = 0; i < 7; ++i) {
        const std::string a = std::to_string(0.1 * i), b = std::to_string(0.1 * (i + 1));
        once += "GW " + std::to_string(i + 1) + " 3 " + a + " 0 0 " + b + " 0 0 0.001\n";
    }
    deck = once;
    for (int i = 0; i < 7; ++i) {
        const std::string a = std::to_string(0.1 * i), b = std::to_string(0.1 * (i + 1));
        deck += "GW " + std::to_string(i + 8) + " 3 " + b + " 0 0 " + a + " 0 0 0.001\n";
    }
    it::Import imp(deck);
    it::Import plain(once);
    EXPECT_EQ(imp.Errors(), "");
    const std::vector<std::string>& cautions = imp.importer.Cautions();
    ASSERT_EQ(cautions.size(), 6u);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(
            cautions[i].rfind("Lines " + std::to_string(i + 1) + " and " + std::to_string(i + 8) + ": ", 0),
            0u)
            << cautions[i];
    EXPECT_EQ(cautions[5], "And 2 more pairs of wires lie on each other, each solved as one conductor.");
    EXPECT_EQ(WireCount(imp.m.wires), 7);
    EXPECT_EQ(imp.m.connects.AllConnects, plain.m.connects.AllConnects);
    EXPECT_EQ(imp.m.connects.AllConnects, 6);
}

// ---------------------------------------------------------------------------
// A wire end on a segment boundary in the middle of another wire, where it
// is not joined (wires are joined at their ends only), is named under NOT
// BUILT with both card lines and the boundary; nothing in the model changes.

struct JointCase {
    const char* name;
    std::string deck;
    std::vector<std::string> notes;  // NotBuilt(), in line order
    bool overlap = false;            // a pair named under CAUTION as overlapping
};

// How many pairs of wires are named as overlapping.
std::size_t Overlaps(const it::Import& imp) {
    const std::vector<std::string>& cautions = imp.importer.Cautions();
    return std::count_if(cautions.begin(), cautions.end(), [](const std::string& line) {
        return line.find(": their surfaces overlap along ") != std::string::npos;
    });
}

TEST(OverlappingWires, ArcsCrowdingOnePlaceAreNamedAndTheRunGoesOn) {
    // An arc of 3000 segments round a radius of 10 um, its wire 1 mm thick,
    // and a copy of it 1.5 mm aside: their pieces lie within reach of each
    // other in hundreds of millions of pairs. The search for overlaps stops
    // and says where; the model is built as read.
    it::Import imp("GA 1 3000 0.00001 0 359 0.001\nGM 1 1 0 0 0 0.0015 0 0\n");
    EXPECT_EQ(imp.Errors(), "");
    EXPECT_EQ(imp.importer.Refusal(), "");
    EXPECT_EQ(WireCount(imp.m.wires), 2);
    // Its segments, 21 nm long, are far shorter than the radius too.
    EXPECT_EQ(
        imp.importer.Cautions(),
        (std::vector<std::string>{
            "Lines 1 and 2: the wire of tag 1 in GA and the copy of the wire of tag 1 in GA of line 1 "
            "made by GM: so many pieces of "
            "different wires lie within reach of one another there that the search for wires whose "
            "surfaces overlap stopped, and no overlap is named. Check the radii, shapes and places of "
            "the wires there.",
            "Line 1: the wire of tag 1 in GA has segments of 2.09e-08 m, shorter than its radius of "
            "0.001 m: the thin-wire kernel takes the wire's current on its axis, which holds for segments "
            "longer than the radius; shorter ones make the results depend on how finely the wire is cut. Use "
            "segments longer than the radius (given in metres)."}));
}

// The deck imports without error or refusal, names exactly these lines
// under NOT BUILT, and finds an overlap only where the case has one.
void ExpectJointNotes(const JointCase& c) {
    it::Import imp(c.deck);
    EXPECT_EQ(imp.Errors(), "");
    EXPECT_EQ(imp.importer.Refusal(), "");
    EXPECT_EQ(imp.importer.NotBuilt(), c.notes);
    EXPECT_EQ(Overlaps(imp), c.overlap ? 1u : 0u);
}

class MiddleJoints : public ::testing::TestWithParam<JointCase> {};

TEST_P(MiddleJoints, AreNamedWithBothLines) { ExpectJointNotes(GetParam()); }

// A 1 m wire of 10 segments along x, and a monopole on its middle.
const std::string kTen = "GW 1 10 -0.5 0 0 0.5 0 0 0.001\n";
const std::string kTag1 = "the wire of tag 1 in GW";
const std::string kTag2 = "the wire of tag 2 in GW";
const std::string kTag3 = "the wire of tag 3 in GW";

std::string Joint(int line, const std::string& end, const std::string& at, int k, int n,
                  const std::string& other, int otherLine,
                  const std::string& split = "split that wire there into two GW cards") {
    return "Line " + std::to_string(line) + ": an end of " + end + " lies at " + at +
           ", on the boundary between segments " + std::to_string(k) + " and " + std::to_string(k + 1) +
           " of the " + std::to_string(n) + " segments of " + other + " of line " +
           std::to_string(otherLine) +
           " (within 0.05 of the sum of the two radii), where it is not joined: this engine joins wires at "
           "their "
           "ends only; " +
           split + ".";
}

// An end beyond the margin of the joints but inside the other wire, `d`
// metres from `where` on it.
std::string Inside(
    int line, const std::string& end, const std::string& at, const std::string& d, const std::string& where,
    int n, const std::string& other, int otherLine,
    const std::string& split = "split that wire there into two GW cards whose ends meet this end") {
    return "Line " + std::to_string(line) + ": an end of " + end + " lies at " + at + ", " + d + " m from " +
           where + " of the " + std::to_string(n) + " segments of " + other + " of line " +
           std::to_string(otherLine) +
           " (one inside the other: within the larger of the two radii), where it is not joined: this engine "
           "joins "
           "wires at their ends only; " +
           split + ".";
}

// An end on the axis of segment k of the other wire, within the margin of
// the joints, away from its boundaries.
std::string OnAxis(int line, const std::string& end, const std::string& at, int k, int n,
                   const std::string& other, int otherLine) {
    return "Line " + std::to_string(line) + ": an end of " + end + " lies at " + at +
           ", on the axis of segment " + std::to_string(k) + " of the " + std::to_string(n) +
           " segments of " + other + " of line " + std::to_string(otherLine) +
           " (within 0.05 of the sum of the two radii), where it is not joined: this engine joins wires at "
           "their "
           "ends only; split that wire there into two GW cards whose ends meet this end.";
}

// An end `d` metres from an end of the other wire, inside it.
std::string EndInside(int line, const std::string& end, const std::string& at, const std::string& d,
                      const std::string& other, int otherLine) {
    return "Line " + std::to_string(line) + ": an end of " + end + " lies at " + at + ", " + d +
           " m from an end of " + other + " of line " + std::to_string(otherLine) +
           " (one inside the other: within the larger of the two radii), where it is not joined: this engine "
           "joins "
           "wire ends that lie within 0.05 of the sum of the two radii; move the two ends onto one point.";
}

// Two ends that one of the two rules joins and the other does not (`here`
// says what this engine does, `how` what other NEC engines do): they join
// segment ends whose |dx| + |dy| + |dz| (`sum`) is within a thousandth of
// the segment examined (`end` and `other` metres), this engine those within
// 0.05 of the sum of the two radii (`margin`).
std::string EndGap(int line, const std::string& end, const std::string& at, const std::string& d,
                   const std::string& other, int otherLine, const std::string& here, const std::string& how,
                   const std::string& sum, const std::string& endWithin, const std::string& otherWithin,
                   const std::string& margin, const std::string& beyond) {
    return "Line " + std::to_string(line) + ": an end of " + end + " lies at " + at + ", " + d +
           " m from an end of " + other + " of line " + std::to_string(otherLine) + ", where this engine " +
           here + " and other NEC engines " + how +
           " (they join two segment ends whose |dx| + |dy| + |dz|, here " + sum +
           " m, is within a thousandth of the segment examined: here " +
           (endWithin == otherWithin
                ? endWithin + " m"
                : endWithin + " m for this end's segment, " + otherWithin + " m for the other's") +
           "): this engine joins wire ends within 0.05 of the sum of the two radii (here " + margin +
           " m); to join them in both, move the two ends onto one point; to keep them apart in both, move "
           "them more than " +
           beyond + " m apart.";
}

// The sentence on other NEC engines that follows a note on an end at a
// node of another wire: they join segment ends whose |dx| + |dy| + |dz| is
// within a thousandth of each segment examined (`end` metres for the
// end's, `other` for the node's).
std::string Others(const std::string& how, const std::string& sum, const std::string& end,
                   const std::string& other) {
    return " Other NEC engines " + how + " (they join two segment ends whose |dx| + |dy| + |dz|, here " +
           sum + " m, is within a thousandth of the segment examined: here " +
           (end == other ? end + " m" : end + " m for this end's segment, " + other + " m for the other's") +
           ").";
}

// A monopole of 11 segments of 0.5/11 m on the middle node of kTen (0.1 m
// segments): other engines join it.
const std::string kOnTen = Others("join them", "0", "4.54545e-05", "0.0001");

INSTANTIATE_TEST_SUITE_P(
    Decks, MiddleJoints,
    ::testing::Values(
        JointCase{
            "MonopoleOnTheMiddleNode",
            kTen + "GW 2 11 0 0 0 0 0 0.5 0.001\n",
            {Joint(2, "the wire of tag 2 in GW", "(0, 0, 0)", 5, 10, "the wire of tag 1 in GW", 1) + kOnTen}},
        // Either end, within the junctions' margin of 0.05 of the two radii.
        JointCase{"UpperEndJustWithin",
                  kTen + "GW 2 11 0 0 0.5 0.00009 0 0 0.001\n",
                  {Joint(2, "the wire of tag 2 in GW", "(9e-05, 0, 0)", 5, 10, "the wire of tag 1 in GW", 1) +
                   Others("join one to the other only and fail on it", "9e-05", "4.54545e-05", "0.0001")}},
        // Beyond the margin, but inside the wire: named with the distance.
        JointCase{"JustBeyondTheMargin",
                  kTen + "GW 2 11 0 0 0.5 0.0001 0 0 0.001\n",
                  {Inside(2, kTag2, "(0.0001, 0, 0)", "0.0001", "the boundary between segments 5 and 6", 10,
                          kTag1, 1)}},
        // The wire written first lies on the boundary of the later one.
        JointCase{
            "LaterWireCarriesTheBoundary",
            "GW 2 11 0 0 0 0 0 0.5 0.001\n" + kTen,
            {Joint(1, "the wire of tag 2 in GW", "(0, 0, 0)", 5, 10, "the wire of tag 1 in GW", 2) + kOnTen}},
        JointCase{"ArcEndOnAStraightWire",
                  "GW 1 4 0 0 -0.5 0 0 0.5 0.001\nGA 2 8 0.25 0 90 0.001\n",
                  {Joint(2, "the wire of tag 2 in GA", "(0, 0, 0.25)", 3, 4, "the wire of tag 1 in GW", 1) +
                   Others("join them", "1.53081e-17", "4.90086e-05", "0.00025")}},
        JointCase{"OnACopy",
                  kTen + "GM 0 1 0 0 0 0 1 0\nGW 2 11 0 1 0 0 1 0.5 0.001\n",
                  {"Line 2: GM card adds 0 to the tags of the wires it copies: the copies carry no tag",
                   Joint(3, "the wire of tag 2 in GW", "(0, 1, 0)", 5, 10,
                         "the copy of the wire of tag 1 in GW of line 1 made by GM", 2,
                         "split there the wire it copies") +
                       kOnTen}},
        // A wire leaving the node at a small angle overlaps the other near it,
        // and parts from it: that stretch is the node's, and the end is named.
        JointCase{"LeavingAt0_5Degrees",
                  kTen + "GW 2 11 0 0 0 0.499981 0.00436327 0 0.001\n",
                  {Joint(2, kTag2, "(0, 0, 0)", 5, 10, kTag1, 1) + kOnTen}},
        JointCase{"LeavingAt1_5Degrees",
                  kTen + "GW 2 11 0 0 0 0.499829 0.0130885 0 0.001\n",
                  {Joint(2, kTag2, "(0, 0, 0)", 5, 10, kTag1, 1) +
                   Others("join them", "0", "4.54546e-05", "0.0001")}},
        JointCase{"LeavingAt2Degrees",
                  kTen + "GW 2 11 0 0 0 0.499695 0.0174497 0 0.001\n",
                  {Joint(2, kTag2, "(0, 0, 0)", 5, 10, kTag1, 1) + kOnTen}},
        JointCase{"LeavingAt5Degrees",
                  kTen + "GW 2 11 0 0 0 0.498097 0.0435779 0 0.001\n",
                  {Joint(2, kTag2, "(0, 0, 0)", 5, 10, kTag1, 1) + kOnTen}},
        JointCase{"LeavingAt30Degrees",
                  kTen + "GW 2 11 0 0 0 0.433013 0.25 0 0.001\n",
                  {Joint(2, kTag2, "(0, 0, 0)", 5, 10, kTag1, 1) +
                   Others("join them", "0", "4.54546e-05", "0.0001")}},
        JointCase{"ArrivingAt2Degrees",
                  kTen + "GW 2 11 0.499695 0.0174497 0 0 0 0 0.001\n",
                  {Joint(2, kTag2, "(0, 0, 0)", 5, 10, kTag1, 1) + kOnTen}},
        // Thicker wires overlap further at the same angle.
        JointCase{"ThickLeavingAt5Degrees",
                  "GW 1 10 -0.5 0 0 0.5 0 0 0.005\nGW 2 11 0 0 0 0.498097 0.0435779 0 0.005\n",
                  {Joint(2, kTag2, "(0, 0, 0)", 5, 10, kTag1, 1) + kOnTen}},
        // Within a segment (of 11) no engine joins it either: named on the
        // axis, and no overlap where it parts.
        JointCase{"LeavingMidSegmentAt2Degrees",
                  "GW 1 11 -0.5 0 0 0.5 0 0 0.001\nGW 2 11 0 0 0 0.499695 0.0174497 0 0.001\n",
                  {OnAxis(2, kTag2, "(0, 0, 0)", 6, 11, kTag1, 1)}},
        // An end on a wire it runs along, past that wire's end or to its own,
        // or leaving at so small an angle that it never parts: an overlap.
        JointCase{"OnAWireItRunsAlong", kTen + "GW 2 11 0 0 0 1 0 0.0005 0.001\n", {}, true},
        JointCase{"OnAWireItLiesWithin", kTen + "GW 2 11 0 0 0 0.3 0 0 0.001\n", {}, true},
        JointCase{"LeavingThatNeverParts", kTen + "GW 2 11 0 0 0 0.499999 0.000872664 0 0.001\n", {}, true},
        JointCase{"LeavingMidSegmentThatNeverParts",
                  "GW 1 11 -0.5 0 0 0.5 0 0 0.001\nGW 2 11 0 0 0 0.499999 0.000872664 0 0.001\n",
                  {},
                  true},
        // The same wire cut in two at that node is joined at the ends.
        JointCase{"CutAtTheNode",
                  "GW 1 5 -0.5 0 0 0 0 0 0.001\nGW 3 5 0 0 0 0.5 0 0 0.001\nGW 2 11 0 0 0 0 0 0.5 0.001\n",
                  {}},
        // Eleven segments have no boundary in the middle: the end lies on
        // the axis of the sixth.
        JointCase{"NoBoundaryThere",
                  "GW 1 11 -0.5 0 0 0.5 0 0 0.001\nGW 2 11 0 0 0 0 0 0.5 0.001\n",
                  {OnAxis(2, kTag2, "(0, 0, 0)", 6, 11, kTag1, 1)}},
        JointCase{"Crossing", kTen + "GW 2 11 0 0 -0.5 0 0 0.5 0.001\n", {}},
        // Seven radials from one middle node: five named, the rest counted.
        JointCase{
            "ManyCounted",
            kTen +
                "GW 2 3 0 0 0 0 0 0.5 0.001\nGW 3 3 0 0 0 0 0 -0.5 0.001\nGW 4 3 0 0 0 0 0.5 0 0.001\n"
                "GW 5 3 0 0 0 0 -0.5 0 0.001\nGW 6 3 0 0 0 0 0.5 0.5 0.001\nGW 7 3 0 0 0 0 -0.5 0.5 0.001\n"
                "GW 8 3 0 0 0 0 0.5 -0.5 0.001\n",
            {Joint(2, "the wire of tag 2 in GW", "(0, 0, 0)", 5, 10, "the wire of tag 1 in GW", 1) +
                 Others("join them", "0", "0.000166667", "0.0001"),
             Joint(3, "the wire of tag 3 in GW", "(0, 0, 0)", 5, 10, "the wire of tag 1 in GW", 1) +
                 Others("join them", "0", "0.000166667", "0.0001"),
             Joint(4, "the wire of tag 4 in GW", "(0, 0, 0)", 5, 10, "the wire of tag 1 in GW", 1) +
                 Others("join them", "0", "0.000166667", "0.0001"),
             Joint(5, "the wire of tag 5 in GW", "(0, 0, 0)", 5, 10, "the wire of tag 1 in GW", 1) +
                 Others("join them", "0", "0.000166667", "0.0001"),
             Joint(6, "the wire of tag 6 in GW", "(0, 0, 0)", 5, 10, "the wire of tag 1 in GW", 1) +
                 Others("join them", "0", "0.000235702", "0.0001"),
             "Line 7: 2 more wire ends, the first on this line, lie on or inside another wire without a "
             "joint there: join those wires there likewise."}}),
    Named<JointCase>);

// ---------------------------------------------------------------------------
// Wires that cross or touch at a segment boundary of each are not joined there
// either: one line under NOT BUILT names every wire through the point, with
// its boundary. A point where an end lies is named by the end alone; a
// crossing in the middle of a segment of either wire is no joint anywhere.

// "the wire of tag t in GW", its line but for the first, and its boundary.
struct Through {
    std::string wire;
    int line;
    int k, n;
};

// Within the margin of the joints, or `apart` metres apart inside each other.
std::string Crossing(const std::vector<Through>& wires, const std::string& at, bool copies = false,
                     const std::string& apart = "") {
    std::string text = "Line " + std::to_string(wires.front().line) + ": ";
    for (std::size_t i = 0; i < wires.size(); ++i) {
        const Through& w = wires[i];
        text += i == 0 ? "" : i + 1 < wires.size() ? ", " : " and ";
        text += w.wire + (i == 0 ? "" : " of line " + std::to_string(w.line)) + " (between its segments " +
                std::to_string(w.k) + " and " + std::to_string(w.k + 1) + " of " + std::to_string(w.n) + ")";
    }
    const std::string within =
        !apart.empty() ? ", " + apart + " m apart (one inside the other: within the larger of the two radii)"
        : wires.size() == 2 ? " (within 0.05 of the sum of the two radii)"
                            : " (each within 0.05 of the sum of two radii of another)";
    return text + " cross at " + at + ", a segment boundary of each" + within +
           ", where they are not joined: this engine joins wires at their ends only; split each of them "
           "there "
           "into two cards" +
           (copies ? " (for a copy, the wire it copies)" : "") + ", so that their ends meet.";
}

class MiddleCrossings : public ::testing::TestWithParam<JointCase> {};

TEST_P(MiddleCrossings, AreNamedOnceWithEveryLine) { ExpectJointNotes(GetParam()); }

// A grid of three wires along x (lines 1 to 3) and two along y (lines 4 and
// 5), 0.2 m apart, each of 10 segments of 0.1 m: six crossings, each at a
// boundary of both wires.
std::string SixCrossings() {
    std::string deck;
    for (int i = 0; i < 3; ++i) {
        const std::string y = std::to_string(0.2 * (i - 1));
        deck += "GW " + std::to_string(i + 1) + " 10 -0.5 " + y + " 0 0.5 " + y + " 0 0.001\n";
    }
    for (int i = 0; i < 2; ++i) {
        const std::string x = std::to_string(0.2 * i - 0.1);
        deck += "GW " + std::to_string(i + 4) + " 10 " + x + " -0.5 0 " + x + " 0.5 0 0.001\n";
    }
    return deck;
}

INSTANTIATE_TEST_SUITE_P(
    Decks, MiddleCrossings,
    ::testing::Values(
        JointCase{"X",
                  kTen + "GW 2 10 0 -0.5 0 0 0.5 0 0.001\n",
                  {Crossing({{kTag1, 1, 5, 10}, {kTag2, 2, 5, 10}}, "(0, 0, 0)")}},
        // A plus of unequal counts, the wire written later first in the text.
        JointCase{"PlusOfFourSegments",
                  "GW 2 4 0 -0.5 0 0 0.5 0 0.001\n" + kTen,
                  {Crossing({{kTag2, 1, 2, 4}, {kTag1, 2, 5, 10}}, "(0, 0, 0)")}},
        JointCase{"OffCentre",
                  kTen + "GW 2 10 -0.2 -0.5 0 -0.2 0.5 0 0.001\n",
                  {Crossing({{kTag1, 1, 3, 10}, {kTag2, 2, 5, 10}}, "(-0.2, 0, 0)")}},
        JointCase{"ThreeThroughOnePoint",
                  kTen + "GW 2 10 0 -0.5 0 0 0.5 0 0.001\nGW 3 6 0 0 -0.5 0 0 0.5 0.001\n",
                  {Crossing({{kTag1, 1, 5, 10}, {kTag2, 2, 5, 10}, {kTag3, 3, 3, 6}}, "(0, 0, 0)")}},
        // Passing 0.09 mm apart, within the margin of 0.1 mm; 0.1 mm apart, not.
        JointCase{"TouchingWithinTheMargin",
                  kTen + "GW 2 10 0 -0.5 0.00009 0 0.5 0.00009 0.001\n",
                  {Crossing({{kTag1, 1, 5, 10}, {kTag2, 2, 5, 10}}, "(0, 0, 0)")}},
        // Beyond the margin but inside each other: named with the distance.
        JointCase{"PassingBeyondTheMargin",
                  kTen + "GW 2 10 0 -0.5 0.0001 0 0.5 0.0001 0.001\n",
                  {Crossing({{kTag1, 1, 5, 10}, {kTag2, 2, 5, 10}}, "(0, 0, 0)", false, "0.0001")}},
        // In the middle of a segment of either wire: no joint anywhere.
        JointCase{"MidSegmentOfOne", kTen + "GW 2 11 0 -0.5 0 0 0.5 0 0.001\n", {}},
        JointCase{"MidSegmentOfBoth", "GW 1 11 -0.5 0 0 0.5 0 0 0.001\nGW 2 11 0 -0.5 0 0 0.5 0 0.001\n", {}},
        // An end on the crossing is named by the end, on each wire, once.
        JointCase{"EndOnTheCrossing",
                  kTen + "GW 2 10 0 -0.5 0 0 0.5 0 0.001\nGW 3 11 0 0 0 0 0 0.5 0.001\n",
                  {Joint(3, kTag3, "(0, 0, 0)", 5, 10, kTag1, 1) + kOnTen,
                   Joint(3, kTag3, "(0, 0, 0)", 5, 10, kTag2, 2) + kOnTen}},
        // An end on the crossing leaving one of the wires at 2 degrees: named
        // on each wire, the one it leaves too.
        JointCase{"EndLeavingTheCrossingAt2Degrees",
                  kTen + "GW 2 10 0 -0.5 0 0 0.5 0 0.001\nGW 3 11 0 0 0 0.499695 0.0174497 0 0.001\n",
                  {Joint(3, kTag3, "(0, 0, 0)", 5, 10, kTag1, 1) + kOnTen,
                   Joint(3, kTag3, "(0, 0, 0)", 5, 10, kTag2, 2) + kOnTen}},
        // The same cross written as four wires joined at the centre.
        JointCase{"SplitThere",
                  "GW 1 5 -0.5 0 0 0 0 0 0.001\nGW 3 5 0 0 0 0.5 0 0 0.001\nGW 2 5 0 -0.5 0 0 0 0 0.001\n"
                  "GW 4 5 0 0 0 0 0.5 0 0.001\n",
                  {}},
        // An arc through a boundary of a straight wire, at its own middle.
        JointCase{
            "ArcAcrossAStraightWire",
            "GA 1 8 0.25 0 90 0.001\nGW 2 2 0.176777 0 0 0.176777 0 0.353553 0.001\n",
            {Crossing({{"the wire of tag 1 in GA", 1, 4, 8}, {kTag2, 2, 1, 2}}, "(0.176777, 0, 0.176777)")}},
        JointCase{"CopyCrossed",
                  kTen + "GM 0 1 0 0 0 0 1 0\nGW 2 10 0 0.5 0 0 1.5 0 0.001\n",
                  {"Line 2: GM card adds 0 to the tags of the wires it copies: the copies carry no tag",
                   Crossing({{"the copy of the wire of tag 1 in GW of line 1 made by GM", 2, 5, 10},
                             {kTag2, 3, 5, 10}},
                            "(0, 1, 0)", true)}},
        // Fat wires of short segments: several boundaries lie within the
        // margin of the crossing; the crossing's own are named.
        JointCase{"NearestOfManyBoundaries",
                  "GW 1 800 -1 0 0 1 0 0 0.05\nGW 2 800 0 -1 0 0 1 0 0.05\n",
                  {Crossing({{kTag1, 1, 400, 800}, {kTag2, 2, 400, 800}}, "(0, 0, 0)")}},
        // Lying on each other in part, boundaries together: an overlap, no crossing.
        JointCase{"Overlapping", kTen + "GW 2 10 -0.3 0.00005 0 0.7 0.00005 0 0.001\n", {}, true},
        JointCase{
            "SixCounted",
            SixCrossings(),
            {Crossing({{kTag1, 1, 4, 10}, {"the wire of tag 4 in GW", 4, 3, 10}}, "(-0.1, -0.2, 0)"),
             Crossing({{kTag1, 1, 6, 10}, {"the wire of tag 5 in GW", 5, 3, 10}}, "(0.1, -0.2, 0)"),
             Crossing({{kTag2, 2, 4, 10}, {"the wire of tag 4 in GW", 4, 5, 10}}, "(-0.1, 0, 0)"),
             Crossing({{kTag2, 2, 6, 10}, {"the wire of tag 5 in GW", 5, 5, 10}}, "(0.1, 0, 0)"),
             Crossing({{kTag3, 3, 4, 10}, {"the wire of tag 4 in GW", 4, 7, 10}}, "(-0.1, 0.2, 0)"),
             "Line 3: 1 more crossing, on this line, at a segment boundary of each wire without a joint "
             "there: split those wires there likewise."}}),
    Named<JointCase>);

// ---------------------------------------------------------------------------
// A wire end or a crossing at a boundary of both that lies inside a wire it
// is not joined to (within the larger of the two radii of its ends or its
// axis), beyond the margin of the joints, is named with the distance; one
// outside the larger radius is not, nor are wires joined where they meet.

class TouchingWires : public ::testing::TestWithParam<JointCase> {};

TEST_P(TouchingWires, InsideTheLargerRadiusAreNamed) { ExpectJointNotes(GetParam()); }

// Two collinear 5 m wires of radius r, the second `gap` metres past the end
// of the first.
std::string Gap(const std::string& gap, const std::string& r = "0.001") {
    return "GW 1 5 -5 0 10 0 0 10 " + r + "\nGW 2 5 " + gap + " 0 10 5 0 10 " + r + "\n";
}
// Two 20 m wires of 10 segments crossing at their middle nodes, the second
// raised by `h`.
std::string Raised(const std::string& h) {
    return "GW 1 10 -10 0 5 10 0 5 0.001\nGW 2 10 0 -10 " + h + " 0 10 " + h + " 0.001\n";
}
// A T: a stem whose end lies `z` above the middle node of a crossbar.
std::string Tee(const std::string& z, const std::string& r = "0.001") {
    return "GW 1 10 -0.5 0 0 0.5 0 0 " + r + "\nGW 2 11 0 0 " + z + " 0 0 0.5 " + r + "\n";
}
// Square cells of `edge`, each side a wire of one segment and radius r.
std::string Grid(int cells, double edge, double r) {
    std::string deck;
    int tag = 1;
    auto wire = [&](double x0, double y0, double x1, double y1) {
        deck += "GW " + std::to_string(tag++) + " 1 " + std::to_string(x0) + " " + std::to_string(y0) +
                " 0 " + std::to_string(x1) + " " + std::to_string(y1) + " 0 " + std::to_string(r) + "\n";
    };
    for (int i = 0; i <= cells; ++i)
        for (int j = 0; j <= cells; ++j) {
            if (i < cells) wire(i * edge, j * edge, (i + 1) * edge, j * edge);
            if (j < cells) wire(i * edge, j * edge, i * edge, (j + 1) * edge);
        }
    return deck;
}
// Radials of 0.5 m, 10 segments and radius 1 cm from one hub: the first
// boundaries of neighbours lie within each other's radius.
std::string Hub(int radials) {
    std::string deck;
    for (int k = 0; k < radials; ++k) {
        const double a = 2.0 * 3.14159265358979 * k / radials;
        deck += "GW " + std::to_string(k + 1) + " 10 0 0 0 " + std::to_string(0.5 * std::cos(a)) + " " +
                std::to_string(0.5 * std::sin(a)) + " 0 0.01\n";
    }
    return deck;
}

const std::string kNoTags =
    "Line 2: GM card adds 1 to the tags of the wires it copies: the copies carry no tag";

INSTANTIATE_TEST_SUITE_P(
    Decks, TouchingWires,
    ::testing::Values(
        // A gap between two ends, past their end faces: named once, where
        // other engines join it (within a thousandth of the 1 m segments)
        // and this one does not; a wider gap is the deck's.
        JointCase{"GapInside",
                  Gap("0.0003"),
                  {EndGap(1, kTag1, "(0, 0, 10)", "0.0003", kTag2, 2, "keeps them apart", "join them",
                          "0.0003", "0.001", "0.00099994", "0.0001", "0.001")}},
        JointCase{"GapWithinTheMargin", Gap("0.00009"), {}}, JointCase{"GapOutside", Gap("0.0015"), {}},
        JointCase{"ThickGapIsTheDecks", Gap("0.005", "0.01"), {}},
        JointCase{"ThickGapOutside", Gap("0.015", "0.01"), {}},
        // Within the rounding of coordinates written to six digits of its
        // face: touching it.
        // Half the joint margin's width again: apart past their end faces,
        // a gap other engines join.
        JointCase{"ThinGapBelowTheDigits",
                  Gap("0.00005", "0.0001"),
                  {EndGap(1, kTag1, "(0, 0, 10)", "5e-05", kTag2, 2, "keeps them apart", "join them", "5e-05",
                          "0.001", "0.00099999", "1e-05", "0.001")}},
        JointCase{"ThinGapOthersJoin",
                  Gap("0.0003", "0.0001"),
                  {EndGap(1, kTag1, "(0, 0, 10)", "0.0003", kTag2, 2, "keeps them apart", "join them",
                          "0.0003", "0.001", "0.00099994", "1e-05", "0.001")}},
        // A thin wire ending inside a fat one near its end, across it, not
        // past its end face.
        JointCase{"EndInsideTheEndOfAFatWire",
                  "GW 1 5 -1 0 0 0 0 0 0.01\nGW 2 5 -0.002 0.005 0 -0.002 1 0 0.001\n",
                  {EndInside(2, kTag2, "(-0.002, 0.005, 0)", "0.00538516", kTag1, 1)}},
        // A thin wire past a thick one's end face is apart from it.
        JointCase{"ThinPastThick", "GW 1 5 -5 0 10 0 0 10 0.01\nGW 2 5 0.005 0 10 5 0 10 0.001\n", {}},
        // The copy of a wire, shifted to leave the gap.
        JointCase{"GapToACopy",
                  "GW 1 5 -5 0 10 0 0 10 0.001\nGM 1 1 0 0 0 5.0003 0 0\n",
                  {EndGap(1, kTag1, "(0, 0, 10)", "0.0003",
                          "the copy of the wire of tag 1 in GW of line 1 made by GM", 2, "keeps them apart",
                          "join them", "0.0003", "0.001", "0.001", "0.0001", "0.001"),
                   kNoTags}},
        // A crossing at the middle node of both, one wire raised.
        JointCase{"RaisedCrossingInside",
                  Raised("5.0007"),
                  {Crossing({{kTag1, 1, 5, 10}, {kTag2, 2, 5, 10}}, "(0, 0, 5)", false, "0.0007")}},
        JointCase{"RaisedCrossingOutside", Raised("5.0012"), {}},
        JointCase{"RaisedCrossingApart", Raised("5.01"), {}},
        JointCase{"RaisedCrossingOfACopy",
                  "GW 2 10 5 -10 8 5 10 8 0.001\nGM 1 1 0 0 0 -5 0 -2.9993\nGW 1 10 -10 0 5 10 0 5 0.001\n",
                  {kNoTags, Crossing({{"the copy of the wire of tag 2 in GW of line 1 made by GM", 2, 5, 10},
                                      {kTag1, 3, 5, 10}},
                                     "(0, 0, 5.0007)", true, "0.0007")}},
        // A T whose stem ends off the crossbar's middle node.
        JointCase{"TeeInside",
                  Tee("0.0005"),
                  {Inside(2, kTag2, "(0, 0, 0.0005)", "0.0005", "the boundary between segments 5 and 6", 10,
                          kTag1, 1)}},
        JointCase{"TeeOutside", Tee("0.0015"), {}},
        JointCase{"ThickTeeInside",
                  Tee("0.004", "0.005"),
                  {Inside(2, kTag2, "(0, 0, 0.004)", "0.004", "the boundary between segments 5 and 6", 10,
                          kTag1, 1)}},
        JointCase{"ThickTeeOutside", Tee("0.006", "0.005"), {}},
        // A T on the middle of a segment, inside the crossbar.
        JointCase{"TeeOnASegment",
                  "GW 1 11 -0.5 0 0 0.5 0 0 0.001\nGW 2 11 0 0 0.0005 0 0 0.5 0.001\n",
                  {Inside(2, kTag2, "(0, 0, 0.0005)", "0.0005", "the axis of segment 6", 11, kTag1, 1)}},
        // A thin wire ending on the middle of a fat wire shorter than the two
        // radii: named on its axis, not by the fat wire's ends around it.
        JointCase{"OnTheMiddleOfAStubbyWire",
                  "GW 1 1 0 0 0 0.094 0 0 0.048\nGW 2 5 0.047 0 0 0.047 0 1 0.001\n",
                  {OnAxis(2, kTag2, "(0.047, 0, 0)", 1, 1, kTag1, 1)}},
        // Two arms 0.5 mm apart, bridged by a feed wire of that length: the
        // gap is the deck's.
        JointCase{"ArmsBridgedByAShortWire", Gap("0.0005") + "GW 3 1 0 0 10 0.0005 0 10 0.001\n", {}},
        // A grid of fat wires: ends within the sum of two radii of another
        // wire, outside the larger one, are not inside it.
        JointCase{"FatGrid", Grid(3, 0.094, 0.048), {}},
        // Radials leaving their hub lie inside each other near it.
        JointCase{"HubOfFatRadials", Hub(64), {}},
        JointCase{"FatV", "GW 1 11 0 0 10 0.5 0 0 0.02\nGW 2 11 0 0 10 -0.5 0 0 0.02\n", {}}),
    Named<JointCase>);

// ---------------------------------------------------------------------------
// Places where conductors touch are named by what links them: not where a
// short path through joined wires (feed pieces, a hub, the ground) joins
// them by design, but where a long one (a half loop, a coil, a loop) comes
// back to touch. Ends apart past their faces are the deck's gap, named only
// where other engines would join them; an end written on a surface touches.

class TouchingByPath : public ::testing::TestWithParam<JointCase> {};

TEST_P(TouchingByPath, NamedWhereNoShortPathJoinsThem) { ExpectJointNotes(GetParam()); }

// An end `d` metres from the axis or a boundary of the other wire, on its
// surface (within the rounding of six-digit coordinates).
std::string OnSurface(int line, const std::string& end, const std::string& at, const std::string& d,
                      const std::string& where, int n, const std::string& other, int otherLine) {
    return "Line " + std::to_string(line) + ": an end of " + end + " lies at " + at + ", " + d + " m from " +
           where + " of the " + std::to_string(n) + " segments of " + other + " of line " +
           std::to_string(otherLine) +
           " (one on the surface of the other: at the larger of the two radii), where it is not joined: this "
           "engine joins wires at their ends only; split that wire there into two GW cards whose ends meet "
           "this end.";
}

// A mast of 25 mm radius with a radial leaving its side at 5 m, written
// `from` metres off its axis at the angle (x, y).
std::string Radial(const std::string& x, const std::string& y) {
    return "GW 1 10 0 0 0 0 0 10 0.025\nGW 2 5 " + x + " " + y + " 5 3 0 5 0.001\n";
}

// An end on or near the ground that this engine joins to it and other NEC
// engines, not under GE 1, leave open.
std::string GroundOpen(const std::string& at, const std::string& where) {
    return "Line 1: an end of the wire of tag 1 in GW lies at " + at + where +
           ", where this engine joins it to the ground and other NEC engines leave it open: they join an end "
           "to the ground under GE 1 only.";
}

// A wire whose two ends the margin puts on one joint, whose ends span `span`.
std::string Shorted(int line, const std::string& wire, const std::string& span) {
    return "Line " + std::to_string(line) + ": the two ends of " + wire +
           " lie on one joint, whose wire ends lie up to " + span +
           " m apart (this engine joins wire ends within 0.05 of the sum of the two radii): the wire is "
           "shorted, with any source or load on it.";
}

const std::string kGA = "the wire of tag 1 in GA";

INSTANTIATE_TEST_SUITE_P(
    Decks, TouchingByPath,
    ::testing::Values(
        // Arms of 12.5 mm radius, a 10 mm gap bridged by two thin pieces, the
        // source on one, a load on the other: one gap, joined by design.
        JointCase{"FeedGapBridgedByTwoPieces",
                  "GW 1 10 -5.005 0 0 -0.005 0 0 0.0125\nGW 2 1 -0.005 0 0 0 0 0 0.001\n"
                  "GW 3 1 0 0 0 0.005 0 0 0.001\nGW 4 10 0.005 0 0 5.005 0 0 0.0125\n"
                  "EX 0 2 1 0 1 0\nLD 0 3 1 1 10 0 0\n",
                  {}},
        JointCase{"FeedGapBridgedByThreePieces",
                  "GW 1 10 -5.0075 0 0 -0.0075 0 0 0.0125\nGW 2 1 -0.0075 0 0 -0.0025 0 0 0.001\n"
                  "GW 3 1 -0.0025 0 0 0.0025 0 0 0.001\nGW 4 1 0.0025 0 0 0.0075 0 0 0.001\n"
                  "GW 5 10 0.0075 0 0 5.0075 0 0 0.0125\n",
                  {}},
        // Two pieces of 5 mm and 5 mm radius in series across the gap lie end
        // to end, not on each other.
        JointCase{"FeedGapBridgedByTwoFatPieces",
                  "GW 1 10 -5.005 0 0 -0.005 0 0 0.0125\nGW 2 1 -0.005 0 0 0 0 0 0.005\n"
                  "GW 3 1 0 0 0 0.005 0 0 0.005\nGW 4 10 0.005 0 0 5.005 0 0 0.0125\nEX 0 2 1 0 1 0\n",
                  {}},
        // A dipole on a 2 cm insulator above a 50 mm mast; collinear sections
        // 5 mm apart of 6 mm radius: gaps of the deck.
        JointCase{"InsulatorAboveAMast", "GW 1 10 0 0 0 0 0 5 0.025\nGW 2 11 0 0 5.02 0 0 15.02 0.005\n", {}},
        JointCase{"CollinearSections5mmApart",
                  "GW 1 11 -0.17 0 0 -0.0025 0 0 0.006\nGW 2 11 0.0025 0 0 0.17 0 0 0.006\n",
                  {}},
        // The same gaps far from the origin, where six-digit coordinates
        // round to more than the gap: a model moved 100 m up by GM, or
        // written there, touches no more than at the origin.
        JointCase{
            "InsulatorMovedUpAHundredMetres",
            "GW 1 11 0 0 0.0008 0 0 0.35 0.006\nGW 2 11 0 0 0 0 0 -0.35 0.006\nGM 0 0 0 0 0 0 0 100 0\n",
            {}},
        // A stem ending 1.02 mm from the axis of a crossbar of 1 mm radius,
        // 0.02 mm off its surface: apart, at the origin and lifted 10 m.
        JointCase{
            "StemOffTheSurface", "GW 1 10 -0.5 0 0 0.5 0 0 0.001\nGW 2 11 0 0 0.00102 0 0 0.5 0.001\n", {}},
        JointCase{
            "StemOffTheSurfaceLiftedTenMetres",
            "GW 1 10 -0.5 0 0 0.5 0 0 0.001\nGW 2 11 0 0 0.00102 0 0 0.5 0.001\nGM 0 0 0 0 0 0 0 10 0\n",
            {}},
        JointCase{"EndBesideAThinWireAtThreeHundredMetres",
                  "GW 1 11 0 0 300 0 0 301 0.001\nGW 2 11 0.0017 0 300.5 1 0 300.5 0.001\n",
                  {}},
        // A dipole through a 32 mm boom, at the dipole's middle node and
        // in the middle of a segment of the boom, whose nearest node lies
        // 15 mm off: no joint anywhere.
        JointCase{"BoomThroughTheMiddleOfASegment",
                  "GW 1 20 -1 0 0 1 0 0 0.005\nGW 2 10 0 -1.015 0 0 0.985 0 0.016\n",
                  {}},
        // Two ends on a perfect ground 0.5 mm apart: joined through it.
        JointCase{"TwoEndsOnTheGround",
                  "GW 1 10 0 0 0 0 0 5 0.001\nGW 2 10 0.0005 0 0 3 0 2 0.001\nGE 1\nGN 1\n",
                  {}},
        // An end 0.1 mm above a perfect ground (radius 1 mm, segments of
        // 0.27 m): other engines join it to the ground, this one does not.
        JointCase{
            "EndJustAboveTheGround",
            "GW 1 20 0 0 0.0001 0 0 5.4 0.001\nGE 1\nGN 1\n",
            {"Line 1: an end of the wire of tag 1 in GW lies at (0, 0, 0.0001), 0.0001 m above the "
             "ground, where this engine keeps it apart and other NEC engines join it to the ground: this "
             "engine joins an end to the ground within 0.05 of its radius (here 5e-05 m), other NEC "
             "engines, under GE 1, an end within a thousandth of its segment (here 0.000269995 m); to "
             "join it in both, put the end on the ground; to keep it apart in both, raise it more than "
             "0.000269995 m."}},
        JointCase{"EndOnTheGroundWithinItsMargin", "GW 1 20 0 0 0.00004 0 0 5.4 0.001\nGE 1\nGN 1\n", {}},
        JointCase{"EndAboveTheGroundByItsOwnGap", "GW 1 20 0 0 0.01 0 0 5.4 0.001\nGE 1\nGN 1\n", {}},
        // Other NEC engines join an end to the ground under GE 1 only (the
        // peer engine leaves the first segment open under GE -1, and under
        // GE 0 with a GN card, even on the ground): a gap of 0.3 mm there is
        // open in both, and an end on the ground is joined here alone.
        JointCase{"EndAboveAnImageGround", "GW 1 10 0 0 0.0003 0 0 5.3 0.001\nGE -1\n", {}},
        JointCase{
            "EndAboveALossyGround", "GW 1 10 0 0 0.0003 0 0 5.3 0.001\nGE 0\nGN 2 0 0 0 13 0.005\n", {}},
        JointCase{"EndOnALossyGround",
                  "GW 1 10 0 0 0 0 0 5.3 0.001\nGE 0\nGN 2 0 0 0 13 0.005\n",
                  {GroundOpen("(0, 0, 0)", ", on the ground")}},
        JointCase{"EndOnAnImageGround",
                  "GW 1 10 0 0 0 0 0 5.3 0.001\nGE -1\n",
                  {GroundOpen("(0, 0, 0)", ", on the ground")}},
        JointCase{"EndOnAPerfectGround", "GW 1 10 0 0 0 0 0 5.3 0.001\nGE 1\n", {}},
        // Ends 0.6 mm apart along two axes on 1 m segments: 0.85 mm in a
        // straight line, 1.2 mm as other engines measure, beyond their
        // 1 mm (the peer engine keeps them apart); 0.4 mm along each (0.8 mm)
        // they join.
        JointCase{"EndsApartByTheirSumOfOffsets",
                  "GW 1 5 -5 0 10 0 0 10 0.0001\nGW 2 5 0 0.0006 10.0006 5 0.0006 10.0006 0.0001\n",
                  {}},
        JointCase{"EndsJoinedByTheirSumOfOffsets",
                  "GW 1 5 -5 0 10 0 0 10 0.0001\nGW 2 5 0 0.0004 10.0004 5 0.0004 10.0004 0.0001\n",
                  {EndGap(1, kTag1, "(0, 0, 10)", "0.000565685", kTag2, 2, "keeps them apart", "join them",
                          "0.0008", "0.001", "0.001", "1e-05", "0.001")}},
        // Segments of 0.2 and 0.4 m, ends 0.3 mm apart: the longer one's
        // end reaches the shorter's, not the other way (the peer engine
        // stops with a segment connection error).
        JointCase{"EndsJoinedFromOneSideOnly",
                  "GW 1 5 0 0 0 0 0 1 0.0001\nGW 2 10 0 0.0003 1 0 0.0003 5 0.0001\n",
                  {EndGap(1, kTag1, "(0, 0, 1)", "0.0003", kTag2, 2, "keeps them apart",
                          "join one to the other only and fail on it", "0.0003", "0.0002", "0.0004", "1e-05",
                          "0.0004")}},
        // An end 0.8 mm beside a middle node, outside the 0.5 mm radius: the
        // peer engine joins it (segments of 1 m), this one never does.
        JointCase{
            "EndBesideAMiddleNode",
            "GW 1 10 -5 0 10 5 0 10 0.0005\nGW 2 5 0 0.0008 10 0 5.0008 10 0.0005\n",
            {"Line 2: an end of the wire of tag 2 in GW lies at (0, 0.0008, 10), 0.0008 m from the "
             "boundary between segments 5 and 6 of the 10 segments of the wire of tag 1 in GW of line 1, "
             "where this engine keeps them apart (it joins wires at their ends only) and other NEC engines "
             "join them (they join two segment ends whose |dx| + |dy| + |dz|, here 0.0008 m, is within a "
             "thousandth of the segment examined: here 0.001 m); to join them in both, split that wire "
             "there into two GW cards whose ends meet this end; to keep them apart in both, move the end "
             "more than 0.001 m from it."}},
        // Arms of 20 mm radius with a 1 mm feed gap: the margin of 2 mm
        // joins them here, other engines keep them apart.
        JointCase{"FatArmsAcrossAFeedGap",
                  "GW 1 10 -5.0005 0 10 -0.0005 0 10 0.02\nGW 2 10 0.0005 0 10 5.0005 0 10 0.02\n",
                  {EndGap(1, kTag1, "(-0.0005, 0, 10)", "0.001", kTag2, 2, "joins them", "keep them apart",
                          "0.001", "0.0005", "0.0005", "0.002", "0.002")}},
        // The same gap bridged by a feed piece: the arms' joint holds both of
        // its ends, and shorts it.
        JointCase{"FeedPieceShortedByTheMargin",
                  "GW 1 10 -5.0005 0 10 -0.0005 0 10 0.02\nGW 2 1 -0.0005 0 10 0.0005 0 10 0.0005\n"
                  "GW 3 10 0.0005 0 10 5.0005 0 10 0.02\nEX 0 2 1 0 1 0\n",
                  {EndGap(1, kTag1, "(-0.0005, 0, 10)", "0.001", kTag2, 2, "joins them", "keep them apart",
                          "0.001", "0.0005", "1e-06", "0.001025", "0.001025"),
                   Shorted(2, kTag2, "0.001")}},
        // A dipole in two halves 1 mm above a mast of 25 mm radius: within
        // the margin of 1.5 mm, joined to the mast here alone.
        JointCase{"DipoleOnAnInsulatorInsideTheMargin",
                  "GW 1 20 0 0 0 0 0 10 0.025\nGW 2 10 -5 0 10.001 0 0 10.001 0.005\n"
                  "GW 3 10 0 0 10.001 5 0 10.001 0.005\n",
                  {EndGap(1, kTag1, "(0, 0, 10)", "0.001", kTag2, 2, "joins them", "keep them apart", "0.001",
                          "0.0005", "0.0005", "0.0015", "0.0015")}},
        // A half loop from the end of a body wire to a node in its middle: a
        // long path, named.
        JointCase{"HalfLoopOnTheMiddleOfABody",
                  "GW 1 20 -0.5 0 0 1.5 0 0 0.01\nGA 2 10 0.5 0 180 0.002\n",
                  {"Line 2: an end of the wire of tag 2 in GA lies at (0.5, 0, 0), on the boundary between "
                   "segments 10 and 11 of the 20 segments of the wire of tag 1 in GW of line 1 (within 0.05 "
                   "of the sum of the two radii), where it is not joined: this engine joins wires at their "
                   "ends only; split that wire there into two GW cards." +
                   Others("join them", "0", "0.000156434", "0.0001")}},
        // A tap from a coil's base to a node in its middle.
        JointCase{"CoilTapOnAMiddleNode",
                  "GH 1 40 0.05 0.5 0.05 0.05 0.05 0.05 0.001\nGW 2 5 0 -0.3 0 0.05 0 0 0.001\n"
                  "GW 3 5 0.05 0 0 -0.05 0 0.275 0.001\n",
                  {Joint(3, kTag3, "(-0.05, 0, 0.275)", 22, 40, "the wire of tag 1 in GH", 1,
                         "split that wire there into two GH cards") +
                   Others("join them", "1.1028e-16", "5.85235e-05", "7.1807e-05")}},
        // A loop of an arc and a wire that ends beside the arc's start, the
        // two joined at their other ends.
        JointCase{"LoopClosedBesideItsStart",
                  "GA 1 10 0.5 0 180 0.001\nGW 2 10 -0.5 0 0 0.5005 0 0 0.001\n",
                  {EndInside(1, kGA, "(0.5, 0, 0)", "0.0005", kTag2, 2)}},
        // A loop of one arc of 359.99 degrees: its ends, 0.087 mm apart, are
        // joined as two wires' would be; other engines keep them apart (the
        // peer engine leaves the first segment open).
        JointCase{
            "OneArcLoop",
            "GA 1 36 0.5 0 359.99 0.001\n",
            {"Line 1: the two ends of the wire of tag 1 in GA lie 8.72665e-05 m apart, at (0.5, 0, 0) "
             "and (0.5, 0, -8.72665e-05), where this engine joins them and other NEC engines keep them "
             "apart (they join two segment ends whose |dx| + |dy| + |dz|, here 8.72741e-05 m, is within "
             "a thousandth of the segment examined: here 8.71533e-05 m): this engine joins wire ends "
             "within 0.05 of the sum of the two radii (here 0.0001 m); to join them in both, move the "
             "two ends onto one point; to keep them apart in both, move them more than 0.0001 m "
             "apart."}},
        // A loop of one arc whose ends lie apart within the thousandth of
        // its segment of other engines.
        JointCase{
            "OneArcLoopWithAGapOthersClose",
            "GA 1 12 0.5 0 359.98 0.001\n",
            {"Line 1: the two ends of the wire of tag 1 in GA lie 0.000174533 m apart, at (0.5, 0, 0) "
             "and (0.5, 0, -0.000174533), where this engine keeps them apart and other NEC engines join "
             "them (they join two segment ends whose |dx| + |dy| + |dz|, here 0.000174563 m, is within a "
             "thousandth of the segment examined: here 0.000258805 m): this engine joins wire ends within "
             "0.05 of the sum of the two radii (here 0.0001 m); to join them in both, move the two ends "
             "onto one point; to keep them apart in both, move them more than 0.000258805 m apart."}},
        // Radials written from the surface of a mast, at 0 and 45 degrees,
        // and 0.1 mm inside it: cut apart alike, named alike.
        JointCase{"RadialFromTheSurface",
                  Radial("0.025", "0"),
                  {OnSurface(2, kTag2, "(0.025, 0, 5)", "0.025", "the boundary between segments 5 and 6", 10,
                             kTag1, 1)}},
        JointCase{"RadialFromTheSurfaceAt45Degrees",
                  Radial("0.0176777", "0.0176777"),
                  {OnSurface(2, kTag2, "(0.0176777, 0.0176777, 5)", "0.025",
                             "the boundary between segments 5 and 6", 10, kTag1, 1)}},
        JointCase{"RadialJustInside",
                  Radial("0.0249", "0"),
                  {Inside(2, kTag2, "(0.0249, 0, 5)", "0.0249", "the boundary between segments 5 and 6", 10,
                          kTag1, 1)}},
        // Lapped side by side, apart: neither crosses the other.
        JointCase{
            "LapApart", "GW 1 10 -1 0 0 0.25 0 0 0.0002\nGW 2 10 -0.25 0.0005 0 1 0.0005 0 0.0002\n", {}},
        // An arc's end moved onto the middle node of a wire: the residue of
        // its sine is no coordinate.
        JointCase{"ArcEndWithTheResidueOfItsSine",
                  "GA 1 8 1 0 180 0.001\nGM 0 0 0 0 0 1 0 0\nGW 2 10 -0.5 0 0 0.5 0 0 0.001\n",
                  {Joint(1, kGA, "(0, 0, 0)", 5, 10, kTag2, 3) +
                   Others("join them", "1.22465e-16", "0.000390181", "0.0001")}}),
    Named<JointCase>);

// ---------------------------------------------------------------------------
// The lowest wire of the structures that stand clear of the ground: a
// structure is the wires joined end to end, and one with an end on the
// ground is not raised, however high its other wires reach.

struct RaisedCase {
    const char* name;
    std::string deck;
    std::string wire;  // "" when no wire is raised
    double height;     // of its lowest point, m
};

class RaisedWires : public ::testing::TestWithParam<RaisedCase> {};

TEST_P(RaisedWires, LowestIsNamedWithItsHeight) {
    const RaisedCase& c = GetParam();
    it::Import imp(c.deck);
    EXPECT_EQ(imp.Errors(), "");
    const auto& raised = imp.importer.RaisedStructures();
    EXPECT_EQ(raised.empty() ? std::string() : raised.front().wire, c.wire);
    if (!c.wire.empty()) {
        ASSERT_FALSE(raised.empty());
        EXPECT_NEAR(raised.front().height, c.height, 1e-9);
    }
}

const std::string kLowDipole = "GW 4 21 0 -0.25 0.2 0 0.25 0.2 0.001\n";
const std::string kGN2 = "GE 1\nGN 2 0 0 0 13 0.005\n";

INSTANTIATE_TEST_SUITE_P(
    Cards, RaisedWires,
    ::testing::Values(
        RaisedCase{"Dipole", kHigh + kGN2, "Line 1: the wire of tag 2 in GW", 0.5},
        RaisedCase{"LowerOfTwo", kHigh + kLowDipole + kGN2, "Line 2: the wire of tag 4 in GW", 0.2},
        // A sloping wire is as low as its lower end.
        RaisedCase{"Sloping", "GW 1 21 0 -0.25 0.3 0 0.25 0.1 0.001\n" + kGN2,
                   "Line 1: the wire of tag 1 in GW", 0.1},
        // An inverted V: two arms joined at the apex, ends lower.
        RaisedCase{"InvertedV",
                   "GW 1 11 0 0 0.4 0 -0.2 0.25 0.001\nGW 2 11 0 0 0.4 0 0.2 0.25 0.001\n" + kGN2,
                   "Line 1: the wire of tag 1 in GW", 0.25},
        // A monopole stands on the ground; the dipole beside it is raised.
        RaisedCase{"MonopoleAndDipole", kMonopole + kHigh + kGN2, "Line 2: the wire of tag 2 in GW", 0.5},
        // An inverted L: its top is joined to a wire standing on the ground.
        RaisedCase{"InvertedL", kMonopole + "GW 2 21 0 0 0.25 0.5 0 0.25 0.001\n" + kGN2, "", 0},
        // A vertical in two wires stands on the ground as a whole.
        RaisedCase{"VerticalInTwoWires", "GW 1 9 0 0 0 0 0 0.1 0.001\nGW 2 9 0 0 0.1 0 0 0.25 0.001\n" + kGN2,
                   "", 0},
        RaisedCase{"Copy", kHigh + "GM 0 1 0 0 0 0 0 -0.3\n" + kGN2,
                   "Line 2: the copy of the wire of tag 2 in GW of line 1 made by GM", 0.2},
        RaisedCase{"PerfectGround", kHigh + "GE 1\n", "Line 1: the wire of tag 2 in GW", 0.5},
        RaisedCase{"FreeSpace", kHigh + "GE 0\n", "", 0}),
    Named<RaisedCase>);

// How the lowest raised structure carries its current near the ground,
// judged by the wire it is fed in: horizontal, vertical (fed in a wire that
// rises, with no loop and no sloping wire), or both ways; and the low run
// of a structure that stands on the ground.
struct KindCase {
    const char* name;
    std::string deck;
    bool vertical, mixed;
    std::string groundedRun = "";
    bool standingLoop = false;
};

class RaisedStructureKind : public ::testing::TestWithParam<KindCase> {};

TEST_P(RaisedStructureKind, FollowsTheFeedAndTheLowWires) {
    const KindCase& c = GetParam();
    it::Import imp(c.deck + "GE 1\nGN 2 0 0 0 13 0.005\n");
    EXPECT_EQ(imp.Errors(), "");
    const auto& raised = imp.importer.RaisedStructures();
    const RaisedStructure lowest = raised.empty() ? RaisedStructure{} : raised.front();
    EXPECT_EQ(lowest.vertical, c.vertical);
    EXPECT_EQ(lowest.mixed, c.mixed);
    const auto& runs = imp.importer.GroundedRuns();
    EXPECT_EQ(runs.empty() ? std::string() : runs.front().wire, c.groundedRun);
    EXPECT_EQ(lowest.standingLoop, c.standingLoop);
}

// A square loop of sides 0.5 standing in the plane y = 0, its low wire at
// z = 0.1, fed in the middle of wire `fed`: a quad of one wavelength at
// 149.9 MHz.
std::string Quad(int fed) {
    return "GW 1 5 -0.25 0 0.1 0.25 0 0.1 0.001\nGW 2 5 0.25 0 0.1 0.25 0 0.6 0.001\n"
           "GW 3 5 0.25 0 0.6 -0.25 0 0.6 0.001\nGW 4 5 -0.25 0 0.6 -0.25 0 0.1 0.001\nEX 0 " +
           std::to_string(fed) + " 3 0 1 0\nFR 0 1 0 0 149.9 0\n";
}
// A quarter-wave vertical on four radials from its base at z = 0.5, flat or
// drooping 45 degrees.
std::string Radials(bool droop) {
    const char* z = droop ? "0.25" : "0.5";
    return std::string("GW 1 5 0 0 0.5 0 0 0.75 0.001\n") + "GW 2 5 0 0 0.5 0.25 0 " + z + " 0.001\n" +
           "GW 3 5 0 0 0.5 -0.25 0 " + z + " 0.001\nGW 4 5 0 0 0.5 0 0.25 " + z + " 0.001\n" +
           "GW 5 5 0 0 0.5 0 -0.25 " + z + " 0.001\nEX 0 1 1 0 1 0\n";
}

// A quarter-wave vertical on n flat radials of a quarter wave from its base
// at z = 0.5: the radials share the current at the hub, and however many
// there are, their currents cancel in pairs.
std::string VerticalOnHub(int n) {
    std::string deck = "GW 1 10 0 0 0.5 0 0 0.75 0.001\n";
    for (int k = 0; k < n; ++k) {
        const double a = 2.0 * 3.14159265358979 * k / n;
        char card[160];
        std::snprintf(card, sizeof card, "GW %d 5 0 0 0.5 %.5f %.5f 0.5 0.001\n", k + 2, 0.25 * std::cos(a),
                      0.25 * std::sin(a));
        deck += card;
    }
    return deck + "EX 0 1 1 0 1 0\n";
}

INSTANTIATE_TEST_SUITE_P(
    Cards, RaisedStructureKind,
    ::testing::Values(
        KindCase{"Dipole", kHigh + "EX 0 2 11 0 1 0\n", false, false},
        KindCase{"QuadFedLow", Quad(1), false, false, "", true},
        KindCase{"QuadFedInASide", Quad(2), false, true},
        // A delta loop standing on its low wire, fed there.
        KindCase{"DeltaFedLow",
                 "GW 1 5 -0.25 0 0.1 0.25 0 0.1 0.001\nGW 2 5 0.25 0 0.1 0 0 0.533 0.001\n"
                 "GW 3 5 0 0 0.533 -0.25 0 0.1 0.001\nEX 0 1 3 0 1 0\n",
                 false, false, "", true},
        // A flat loop closes too, but nothing of it rises.
        KindCase{"FlatLoop",
                 "GW 1 5 -0.25 -0.25 0.1 0.25 -0.25 0.1 0.001\nGW 2 5 0.25 -0.25 0.1 0.25 0.25 0.1 0.001\n"
                 "GW 3 5 0.25 0.25 0.1 -0.25 0.25 0.1 0.001\nGW 4 5 -0.25 0.25 0.1 -0.25 -0.25 0.1 0.001\n"
                 "EX 0 1 3 0 1 0\n",
                 false, false},
        // An inverted V rises from its feed, but closes no loop.
        KindCase{"InvertedVFedAtTheApex",
                 "GW 1 5 0 -0.4 0.1 0 -0.02 0.3 0.001\nGW 2 1 0 -0.02 0.3 0 0.02 0.3 0.001\n"
                 "GW 3 5 0 0.02 0.3 0 0.4 0.1 0.001\nEX 0 2 1 0 1 0\n",
                 false, false},
        KindCase{"VerticalOnFlatRadials", Radials(false), true, false},
        KindCase{"VerticalOnDroopingRadials", Radials(true), false, true},
        KindCase{"VerticalOnAHubOf64FlatRadials", VerticalOnHub(64), true, false},
        KindCase{"VerticalOnAHubOf150FlatRadials", VerticalOnHub(150), true, false},
        KindCase{"VerticalDipole", "GW 1 11 0 0 0.2 0 0 0.7 0.001\nEX 0 1 6 0 1 0\n", true, false},
        // Rising at 45 degrees: neither.
        KindCase{"Sloper", "GW 1 11 0 0 0.2 0.4 0 0.6 0.001\nEX 0 1 6 0 1 0\n", false, true},
        // An unfed structure is judged by its own current, which runs along
        // its wires: a horizontal wire under a vertical dipole is
        // horizontal, whatever drives it.
        KindCase{"UnfedBelowAFedVertical",
                 "GW 1 11 0 -0.25 0.1 0 0.25 0.1 0.001\nGW 2 11 0 0 0.3 0 0 0.8 0.001\nEX 0 2 6 0 1 0\n",
                 false, false},
        // Without a feed (an incident wave): a wire that rises makes it
        // vertical.
        KindCase{"NoFeed", "GW 1 11 0 0 0.2 0 0 0.7 0.001\n", true, false},
        // A Beverage: no raised structure, a low run standing on the ground.
        KindCase{"Beverage",
                 "GW 1 2 0 0 0 0 0 0.01 0.0001\nGW 2 45 0 0 0.01 2 0 0.01 0.0001\n"
                 "GW 3 2 2 0 0.01 2 0 0 0.0001\nEX 0 1 1 0 1 0\n",
                 false, false, "Line 2: the wire of tag 2 in GW"},
        KindCase{"Monopole", kMonopole + "EX 0 1 1 0 1 0\n", false, false}),
    Named<KindCase>);

// The same structure written two ways is judged alike: by the current it
// carries near the ground, not by the wire its feed sits in, the order or
// direction of its cards, or the last digit of a coordinate on a bound.
struct SameStructureCase {
    const char* name;
    std::string deck, other;
    bool vertical, mixed;
};

class SameStructure : public ::testing::TestWithParam<SameStructureCase> {};

TEST_P(SameStructure, IsJudgedAlikeHoweverWritten) {
    const SameStructureCase& c = GetParam();
    for (const std::string& deck : {c.deck, c.other}) {
        it::Import imp(deck + "GE 1\nGN 2 0 0 0 13 0.005\n");
        EXPECT_EQ(imp.Errors(), "");
        const auto& raised = imp.importer.RaisedStructures();
        ASSERT_EQ(raised.size(), 1u) << deck;
        EXPECT_EQ(raised.front().vertical, c.vertical) << deck;
        EXPECT_EQ(raised.front().mixed, c.mixed) << deck;
    }
}

// An inverted V, legs 0.4 long drooping 45 degrees to ends 0.1 up.
const std::string kVLegs = "GW 1 9 0 -0.2828 0.1 0 0 0.3828 0.001\nGW 3 9 0 0 0.3828 0 0.2828 0.1 0.001\n";

// A dipole rising `degrees` from (0, 0, 0.2), 0.5 long.
std::string Sloper(double degrees) {
    const double a = degrees * M_PI / 180.0;
    char card[128];
    std::snprintf(card, sizeof card, "GW 1 11 0 0 0.2 %.10f 0 %.10f 0.001\nEX 0 1 6 0 1 0\n",
                  0.5 * std::cos(a), 0.2 + 0.5 * std::sin(a));
    return card;
}

INSTANTIATE_TEST_SUITE_P(
    Cards, SameStructure,
    ::testing::Values(
        // Fed on the apex segment of one leg, or through a one-segment
        // horizontal piece between the legs: a current running from one end
        // to the other, horizontal as a whole.
        SameStructureCase{
            "InvertedVFedInALegOrInAnApexPiece", kVLegs + "EX 0 1 9 0 1 0\n",
            "GW 1 9 0 -0.3 0.1 0 -0.0172 0.3828 0.001\nGW 2 1 0 -0.0172 0.3828 0 0.0172 0.3828 0.001\n"
            "GW 3 9 0 0.0172 0.3828 0 0.3 0.1 0.001\nEX 0 2 1 0 1 0\n",
            false, false},
        // A dipole in three cards, the middle one reversed and fed.
        SameStructureCase{
            "DipoleSplitAndReversed", kHigh + "EX 0 2 11 0 1 0\n",
            "GW 2 7 0 -0.25 0.5 0 -0.0833333 0.5 0.001\nGW 3 7 0 0.0833333 0.5 0 -0.0833333 0.5 0.001\n"
            "GW 4 7 0 0.0833333 0.5 0 0.25 0.5 0.001\nEX 0 3 4 0 1 0\n",
            false, false},
        // A vertical on flat radials, the vertical written downwards and
        // fed at its foot through a one-segment piece.
        SameStructureCase{
            "VerticalFedThroughAPiece", Radials(false),
            "GW 1 4 0 0 0.75 0 0 0.55 0.001\nGW 6 1 0 0 0.55 0 0 0.5 0.001\n"
            "GW 2 5 0 0 0.5 0.25 0 0.5 0.001\nGW 3 5 0 0 0.5 -0.25 0 0.5 0.001\n"
            "GW 4 5 0 0 0.5 0 0.25 0.5 0.001\nGW 5 5 0 0 0.5 0 -0.25 0.5 0.001\nEX 0 6 1 0 1 0\n",
            true, false},
        // A sloper a hair either side of 30 degrees, as rounding puts it.
        SameStructureCase{"SloperAtThe30DegreeBound", Sloper(29.99999995), Sloper(30.0000048), false, true},
        SameStructureCase{"SloperAtThe60DegreeBound", Sloper(59.99999995), Sloper(60.0000048), true, false}),
    Named<SameStructureCase>);

// Every raised structure is judged, whatever the order of its cards: a
// horizontal and a vertical dipole, both fed, both 0.2 up.
TEST(RaisedStructures, EachIsJudgedInEitherCardOrder) {
    const std::string horizontal = "GW 1 11 0 -0.25 0.2 0 0.25 0.2 0.001\n";
    const std::string vertical = "GW 2 11 1 0 0.2 1 0 0.7 0.001\n";
    const std::string rest = "EX 0 1 6 0 1 0\nEX 0 2 6 0 1 0\nGE 1\nGN 2 0 0 0 13 0.005\n";
    for (const std::string& deck : {horizontal + vertical + rest, vertical + horizontal + rest}) {
        it::Import imp(deck);
        EXPECT_EQ(imp.Errors(), "");
        const auto& raised = imp.importer.RaisedStructures();
        ASSERT_EQ(raised.size(), 2u) << deck;
        for (const RaisedStructure& r : raised) {
            const bool isVertical = r.wire.find("tag 2") != std::string::npos;
            EXPECT_EQ(r.vertical, isVertical) << deck << r.wire;
            EXPECT_FALSE(r.mixed) << deck << r.wire;
            EXPECT_NEAR(r.height, 0.2, 1e-12);
        }
    }
}

// A low run of a structure standing on the ground is told by how the
// structure stands: a Beverage at both ends of its run, an inverted L at
// the foot of its vertical only.
TEST(RaisedStructures, GroundedRunsKnowHowTheirStructureStands) {
    it::Import imp(
        "GW 1 2 0 0 0 0 0 0.01 0.0001\nGW 2 45 0 0 0.01 2 0 0.01 0.0001\n"
        "GW 3 2 2 0 0.01 2 0 0 0.0001\nGW 4 9 5 0 0 5 0 0.2 0.001\nGW 5 21 5 0 0.2 5.6 0 0.2 0.001\n"
        "EX 0 1 1 0 1 0\nEX 0 4 1 0 1 0\nGE 1\nGN 2 0 0 0 13 0.005\n");
    EXPECT_EQ(imp.Errors(), "");
    const auto& runs = imp.importer.GroundedRuns();
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].wire, "Line 2: the wire of tag 2 in GW");
    EXPECT_TRUE(runs[0].groundedAtBothEnds);
    EXPECT_EQ(runs[1].wire, "Line 5: the wire of tag 5 in GW");
    EXPECT_FALSE(runs[1].groundedAtBothEnds);
}

// Each structure is judged by its own current, never by another's: a
// three-element Yagi 0.1 wavelength up at 14 MHz and a quarter-wave vertical
// on four raised radials 30 m away, both fed. The reflector and the director
// carry the current their driven element induces, along them: horizontal,
// as when the Yagi stands alone.
TEST(RaisedStructures, ParasiticElementsFollowTheirOwnCurrent) {
    const double lambda = 299.792458 / 14.0, z = 0.1 * lambda, r = 0.001 * lambda;
    std::string yagi;
    const double x[3] = {-0.2 * lambda, 0.0, 0.2 * lambda}, half[3] = {0.2625, 0.24, 0.225};
    for (int e = 0; e < 3; ++e) {
        char card[160];
        std::snprintf(card, sizeof card, "GW %d 21 %.6f %.6f %.6f %.6f %.6f %.6f %.6f\n", e + 1, x[e],
                      -half[e] * lambda, z, x[e], half[e] * lambda, z, r);
        yagi += card;
    }
    std::string vertical;
    char card[200];
    std::snprintf(card, sizeof card, "GW 4 11 0 30 %.6f 0 30 %.6f %.6f\n", z, z + 0.25 * lambda, r);
    vertical += card;
    for (int k = 0; k < 4; ++k) {
        const double a = k * M_PI / 2;
        std::snprintf(card, sizeof card, "GW %d 5 0 30 %.6f %.6f %.6f %.6f %.6f\n", k + 5, z,
                      0.25 * lambda * std::cos(a), 30 + 0.25 * lambda * std::sin(a), z, r);
        vertical += card;
    }
    const std::string rest = "GE 1\nGN 2 0 0 0 13 0.005\nFR 0 1 0 0 14 0\n";
    for (const std::string& deck :
         {yagi + "EX 0 2 11 0 1 0\n" + rest, yagi + vertical + "EX 0 2 11 0 1 0\nEX 0 4 1 0 1 0\n" + rest}) {
        it::Import imp(deck);
        EXPECT_EQ(imp.Errors(), "");
        int horizontal = 0;
        for (const RaisedStructure& s : imp.importer.RaisedStructures()) {
            const bool isVertical = s.wire.find("tag 4") != std::string::npos;
            EXPECT_EQ(s.vertical, isVertical) << s.wire;
            EXPECT_FALSE(s.mixed) << s.wire;
            EXPECT_TRUE(s.measuredFamily) << s.wire;
            horizontal += isVertical ? 0 : 1;
        }
        EXPECT_EQ(horizontal, 3) << deck;
    }
}

// One structure, however its wires are split: a loop of one wavelength
// standing in the plane y = 0 at 14 MHz, its bottom 0.04 wavelength over sea
// water, fed at its bottom, written as arcs meeting at several angles or as
// 36 straight wires. The current a feed drives is strongest half way round
// the loop, wherever the cards meet, and whether it rises is taken along the
// curve: every way of writing it is a loop standing up from its low wire.
struct SplitLoopCase {
    const char* name;
    int arcs;      // 0: 36 straight wires
    double start;  // degrees, where the first arc begins
    int segments;  // per arc
};

class SplitLoop : public ::testing::TestWithParam<SplitLoopCase> {};

TEST_P(SplitLoop, IsOneLoopStandingUp) {
    const SplitLoopCase& c = GetParam();
    const double lambda = 299.792458 / 14.0, radius = lambda / (2 * M_PI), r = 0.001 * lambda,
                 centre = 0.04 * lambda + radius;
    std::string deck;
    char card[200];
    if (c.arcs == 0) {
        for (int k = 0; k < 36; ++k) {
            const double a0 = (5 + 10 * k) * M_PI / 180, a1 = (15 + 10 * k) * M_PI / 180;
            std::snprintf(card, sizeof card, "GW %d 1 %.6f 0 %.6f %.6f 0 %.6f %.6f\n", k + 1,
                          radius * std::cos(a0), centre + radius * std::sin(a0), radius * std::cos(a1),
                          centre + radius * std::sin(a1), r);
            deck += card;
        }
        deck += "EX 0 27 1 0 1 0\n";  // the wire from 265 to 275 degrees
    } else {
        const double step = 360.0 / c.arcs, piece = step / c.segments;
        int feedTag = 1, feedSegment = 1;
        double off = 360.0;
        for (int k = 0; k < c.arcs; ++k) {
            std::snprintf(card, sizeof card, "GA %d %d %.6f %.6f %.6f %.6f\n", k + 1, c.segments, radius,
                          c.start + k * step, c.start + (k + 1) * step, r);
            deck += card;
            for (int j = 0; j < c.segments; ++j) {
                const double middle = std::fmod(c.start + k * step + (j + 0.5) * piece, 360.0);
                if (std::fabs(middle - 270.0) < off) {
                    off = std::fabs(middle - 270.0);
                    feedTag = k + 1;
                    feedSegment = j + 1;
                }
            }
        }
        std::snprintf(card, sizeof card, "GM 0 0 0 0 0 0 0 %.6f 0\nEX 0 %d %d 0 1 0\n", centre, feedTag,
                      feedSegment);
        deck += card;
    }
    it::Import imp(deck + "GE 1\nGN 2 0 0 0 80 5\nFR 0 1 0 0 14 0\n");
    EXPECT_EQ(imp.Errors(), "");
    const auto& raised = imp.importer.RaisedStructures();
    ASSERT_EQ(raised.size(), 1u);
    EXPECT_FALSE(raised.front().vertical);
    EXPECT_FALSE(raised.front().mixed);
    EXPECT_TRUE(raised.front().standingLoop);
    EXPECT_TRUE(raised.front().measuredFamily);
}

INSTANTIATE_TEST_SUITE_P(Cards, SplitLoop,
                         ::testing::Values(SplitLoopCase{"TwoArcsMeetingLevelWithTheCentre", 2, 0.0, 9},
                                           SplitLoopCase{"TwoArcsMeetingAt20And200Degrees", 2, 20.0, 9},
                                           SplitLoopCase{"TwoArcsMeetingAt45And225Degrees", 2, 45.0, 18},
                                           SplitLoopCase{"ThreeArcs", 3, 0.0, 12},
                                           SplitLoopCase{"FourArcs", 4, 0.0, 9},
                                           SplitLoopCase{"SixArcs", 6, 0.0, 6},
                                           SplitLoopCase{"ThirtySixStraightWires", 0, 0.0, 1}),
                         Named<SplitLoopCase>);

// A folded dipole 0.15 wavelength over wet soil at 3.5 MHz, its two
// conductors 0.008 wavelength apart side by side or one above the other:
// its current runs along its length as a whole, and the short end pieces
// that join the conductors carry next to none of it. Either way it is
// horizontal wires, no loop standing up.
TEST(RaisedStructures, FoldedDipoleIsHorizontalEitherWay) {
    const double lambda = 299.792458 / 3.5, z = 0.15 * lambda, gap = 0.008 * lambda, h = 0.24 * lambda,
                 r = 0.001 * lambda;
    for (const bool stacked : {false, true}) {
        const double dx = stacked ? 0.0 : gap, dz = stacked ? gap : 0.0;
        char wires[400];
        std::snprintf(wires, sizeof wires,
                      "GW 1 21 0 %.6f %.6f 0 %.6f %.6f %.6f\nGW 2 21 %.6f %.6f %.6f %.6f %.6f %.6f %.6f\n"
                      "GW 3 1 0 %.6f %.6f %.6f %.6f %.6f %.6f\nGW 4 1 0 %.6f %.6f %.6f %.6f %.6f %.6f\n",
                      -h, z, h, z, r, dx, -h, z + dz, dx, h, z + dz, r, -h, z, dx, -h, z + dz, r, h, z, dx, h,
                      z + dz, r);
        it::Import imp(std::string(wires) + "EX 0 1 11 0 1 0\nGE 1\nGN 2 0 0 0 30 0.02\nFR 0 1 0 0 3.5 0\n");
        EXPECT_EQ(imp.Errors(), "");
        const auto& raised = imp.importer.RaisedStructures();
        ASSERT_EQ(raised.size(), 1u);
        EXPECT_FALSE(raised.front().vertical) << stacked;
        EXPECT_FALSE(raised.front().mixed) << stacked;
        EXPECT_FALSE(raised.front().standingLoop) << stacked;
        EXPECT_TRUE(raised.front().measuredFamily) << stacked;
    }
}

// Whether a structure belongs to the family whose figures its advice
// quotes, by what makes the family, at 14 MHz.
struct FamilyCase {
    const char* name;
    std::string deck;
    bool measuredFamily;
};

class MeasuredFamily : public ::testing::TestWithParam<FamilyCase> {};

TEST_P(MeasuredFamily, FollowsWhatMakesTheFamily) {
    const FamilyCase& c = GetParam();
    it::Import imp(c.deck + "GE 1\nGN 2 0 0 0 13 0.005\nFR 0 1 0 0 14 0\n");
    EXPECT_EQ(imp.Errors(), "");
    const auto& raised = imp.importer.RaisedStructures();
    const auto& runs = imp.importer.GroundedRuns();
    ASSERT_EQ(raised.size() + runs.size(), 1u);
    EXPECT_EQ(raised.empty() ? runs.front().measuredFamily : raised.front().measuredFamily, c.measuredFamily);
}

// The shapes at 14 MHz (wavelength 21.41 m, radius 0.02 m): a vertical of
// `rise` m on four flat radials of 5.35 m from its base 1.07 m (0.05
// wavelength) up, fed at its base, with `load` cards after.
std::string VerticalOnRadials(double rise, const std::string& load = "") {
    char wires[400];
    std::snprintf(wires, sizeof wires,
                  "GW 1 10 0 0 1.07 0 0 %.4f 0.02\nGW 2 5 0 0 1.07 5.35 0 1.07 0.02\n"
                  "GW 3 5 0 0 1.07 -5.35 0 1.07 0.02\nGW 4 5 0 0 1.07 0 5.35 1.07 0.02\n"
                  "GW 5 5 0 0 1.07 0 -5.35 1.07 0.02\nEX 0 1 1 0 1 0\n",
                  1.07 + rise);
    return wires + load;
}

INSTANTIATE_TEST_SUITE_P(
    Cards, MeasuredFamily,
    ::testing::Values(
        FamilyCase{"QuarterWaveVerticalOnRadials", VerticalOnRadials(5.35), true},
        // A T: a vertical of 0.15 wavelength with two arms of 0.1, a way of
        // 0.25 from its feed to the ends of its top; and the same vertical
        // bare, a way of 0.15.
        FamilyCase{
            "VerticalWithATop",
            VerticalOnRadials(3.21, "GW 6 3 0 0 4.28 2.14 0 4.28 0.02\nGW 7 3 0 0 4.28 -2.14 0 4.28 0.02\n"),
            true},
        FamilyCase{"ShortBareVertical", VerticalOnRadials(3.21), false},
        // A short vertical (0.1 wavelength) brought to resonance by a coil.
        FamilyCase{"LoadedShortVerticalOnRadials", VerticalOnRadials(2.14, "LD 4 1 5 5 0 440\n"), false},
        FamilyCase{"QuarterWaveVerticalLoaded", VerticalOnRadials(5.35, "LD 4 1 5 5 10 0\n"), false},
        // A raised vertical dipole has no radials.
        FamilyCase{"VerticalDipole", "GW 1 21 0 0 1.07 0 0 11.35 0.02\nEX 0 1 11 0 1 0\n", false},
        // A delta loop on its base, fed in it, and the same loop turned
        // apex down, fed next to its low apex in a side that rises 60
        // degrees.
        FamilyCase{"DeltaFedInItsLowWire",
                   "GW 1 9 0 -3.75 1.07 0 3.75 1.07 0.02\nGW 2 9 0 3.75 1.07 0 0 7.56 0.02\n"
                   "GW 3 9 0 0 7.56 0 -3.75 1.07 0.02\nEX 0 1 5 0 1 0\n",
                   true},
        FamilyCase{"InvertedDeltaFedAtItsApex",
                   "GW 1 9 0 0 1.07 0 -3.75 7.56 0.02\nGW 2 9 0 -3.75 7.56 0 3.75 7.56 0.02\n"
                   "GW 3 9 0 3.75 7.56 0 0 1.07 0.02\nEX 0 1 1 0 1 0\n",
                   false},
        // Grounded at both ends: a Beverage (a run of 0.9 wavelength 0.005
        // wavelength up), and a half-loop, legs of 0.1 wavelength and a top
        // of half a wavelength, which is none.
        FamilyCase{"Beverage",
                   "GW 1 2 0 0 0 0 0 0.107 0.002\nGW 2 45 0 0 0.107 19.27 0 0.107 0.002\n"
                   "GW 3 2 19.27 0 0.107 19.27 0 0 0.002\nEX 0 1 1 0 1 0\nLD 0 3 1 1 280 0 0\n",
                   true},
        // The same with a run of half a wavelength.
        FamilyCase{"BeverageOfHalfAWavelength",
                   "GW 1 2 0 0 0 0 0 0.107 0.002\nGW 2 25 0 0 0.107 10.71 0 0.107 0.002\n"
                   "GW 3 2 10.71 0 0.107 10.71 0 0 0.002\nEX 0 1 1 0 1 0\nLD 0 3 1 1 280 0 0\n",
                   false},
        FamilyCase{"HalfLoopGroundedAtBothEnds",
                   "GW 1 5 0 -5.35 0 0 -5.35 2.14 0.02\nGW 2 21 0 -5.35 2.14 0 5.35 2.14 0.02\n"
                   "GW 3 5 0 5.35 2.14 0 5.35 0 0.02\nEX 0 1 1 0 1 0\n",
                   false},
        // An inverted L standing on the ground, 0.3 wavelength in all, its
        // top 0.2 wavelength up; and the same with a coil at its foot.
        FamilyCase{"InvertedL",
                   "GW 1 10 0 0 0 0 0 4.28 0.02\nGW 2 5 0 0 4.28 2.14 0 4.28 0.02\nEX 0 1 1 0 1 0\n", true},
        FamilyCase{"InvertedLLoaded",
                   "GW 1 10 0 0 0 0 0 4.28 0.02\nGW 2 5 0 0 4.28 2.14 0 4.28 0.02\nEX 0 1 1 0 1 0\n"
                   "LD 4 1 2 2 0 300\n",
                   false}),
    Named<FamilyCase>);

}  // namespace
