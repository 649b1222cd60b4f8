// Cards that a later card replaces, cards of which a wire takes only the
// first, and control cards that the one run of a deck does not carry out:
// each is named under NOT BUILT by its line, and the model stays as read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ImportTestSupport.h"

namespace {

constexpr const char* kDipole = "GW 1 21 0 0 1 0 0 1.5 0.001\n";
// A second wire of tag 2, 0.5 along x from the first, so cases can tell a card for tag 1 or tag 2
// apart from one for tag 0.
constexpr const char* kSecondDipole = "GW 2 21 0.5 0 1 0.5 0 1.5 0.001\n";
// Same geometry as kSecondDipole but with tag 1, so tag 1 names two wires; SecondSourceOnSharedTag
// relies on this for its "each of the 2 wires of tag 1" note.
constexpr const char* kSameTagDipole = "GW 1 21 0.5 0 1 0.5 0 1.5 0.001\n";
// Source on segment 11 of tag 1, the middle of its 21 segments; LeaveTheModelAsRead finds it at
// zero-based position 10.
constexpr const char* kFeed = "EX 0 1 11 0 1\n";
// Near-field grid; the cases expect it to be "not run" unless an XQ 2 selects the near field.
constexpr const char* kGrid = "NF 0 0 0 0 1 0 0 0.5 1 1 2 0 0\n";
// Far-field pattern card; it is reported as not run when XQ 0, a bare XQ or XQ 2 leaves the far
// field out.
constexpr const char* kPattern = "RP 0 19 1 1000 0 0 5 5 1\n";

// One deck and the exact text NotBuilt is expected to give for it; name becomes the test name
// suffix, so each name must be unique and a valid identifier.
struct ReplacedCase {
    const char* name;
    std::string deck;
    const char* notes;  // the notes, joined by LF; empty for a deck that runs as written
};

// Empty fixture: each instance runs AreNamedByLine on one ReplacedCase.
class ReplacedCards : public ::testing::TestWithParam<ReplacedCase> {};

// A deck here must import without errors: the notes describe cards that are set aside, not faults,
// so a case that produced an error would be misplaced.
TEST_P(ReplacedCards, AreNamedByLine) {
    it::Import imp(GetParam().deck);
    // Stops the case before the notes are compared, so a note mismatch is only ever reported for a
    // deck that imported cleanly.
    ASSERT_EQ(imp.Errors(), "");
    std::string notes;
    // Every note, the last included, gets an LF, so one note gives "…\n" and no note gives "",
    // matching how the notes fields are written.
    for (const std::string& n : imp.importer.NotBuilt()) notes += n + "\n";
    EXPECT_EQ(notes, GetParam().notes);
}

const std::string kHelix = "GH 1 60 0.05 0.5 0.05 ";
const std::string kHelixFeed = "GW 2 3 0.05 0 0 0.05 0 -0.05 0.001\nEX 0 2 2 0 1\n";

// Cases are grouped by the comments inside; the last group expects "" and checks that decks
// written as they run draw no note at all.
INSTANTIATE_TEST_SUITE_P(
    Deck, ReplacedCards,
    ::testing::Values(
        // One set of frequencies: the deck is run once, as a whole.
        ReplacedCase{
            "SecondFrequency", kDipole + std::string(kFeed) + "FR 0 0 0 0 144\nXQ\nFR 0 0 0 0 432\nXQ\n",
            "Line 3: FR card replaced by the FR card on line 5: the run takes one set of frequencies, "
            "that of the last card\n"
            "Line 4: XQ card starts no run of its own: the deck is run once, as a whole, so the card "
            "after it (FR on line 5) changes that one run rather than start a second\n"},
        ReplacedCase{
            "LoadAfterRun", kDipole + std::string(kFeed) + "XQ 1\nLD 0 1 11 11 50 0 0\nGE 1\nXQ 1\n",
            "Line 3: XQ card starts no run of its own: the deck is run once, as a whole, so the cards "
            "after it (LD on line 4, GE on line 5) change that one run rather than start a second\n"},
        ReplacedCase{
            "SecondRunSelector", kDipole + std::string(kFeed) + kGrid + "XQ 1\nXQ 2\n",
            "Line 4: XQ card replaced by the XQ card on line 5: the run computes what the last XQ card "
            "selects, the near field\n"},
        // A plane wave drives the model alone.
        ReplacedCase{
            "WaveDropsSources", kDipole + std::string(kFeed) + "EX 0 1 5 0 1\nIW 1 0 0 0 90 0\n",
            "Line 2: EX card not built: the IW card on line 4 excites the model by a plane wave, and a "
            "model so excited carries no source\n"
            "Line 3: EX card not built: the IW card on line 4 excites the model by a plane wave, and a "
            "model so excited carries no source\n"},
        ReplacedCase{
            "SecondWave", kDipole + std::string("IW 1 0 0 0 90 0\nIW 2 0 0 0 90 45\n"),
            "Line 2: IW card replaced by the IW card on line 3: the model is excited by one plane wave, "
            "that of the last card\n"},
        // What the run selector leaves out, or computes without being asked.
        ReplacedCase{
            "NearFieldWithoutGrid", kDipole + std::string(kFeed) + "XQ 2\n",
            "Line 3: XQ card asks for the near field, and no NF card gives a grid: it is computed at "
            "one point, (1, 1, 1) m, that of the default grid\n"},
        ReplacedCase{
            "GridWithoutRunSelector", kDipole + std::string(kFeed) + kGrid,
            "Line 3: NF card not run: without an XQ card the run computes the far field, not the near "
            "field\n"},
        ReplacedCase{"GridBesideFarField", kDipole + std::string(kFeed) + kGrid + "XQ 1\n",
                     "Line 3: NF card not run: the XQ card on line 4 selects the far field\n"},
        ReplacedCase{
            "SecondGrid",
            kDipole + std::string(kFeed) + "NF 0 0 0 0 2 0 0 0.5 1 1 3 0 0\n" + kGrid + "XQ 2\n",
            "Line 3: NF card replaced by the NF card on line 4: the run takes one near-field grid, that "
            "of the last card\n"},
        ReplacedCase{"PatternBesideNoField", kDipole + std::string(kFeed) + "GE 0\n" + kPattern + "XQ 0\n",
                     "Line 4: RP card not run: the XQ card on line 5 selects neither field\n"},
        ReplacedCase{"PatternAfterBareRunSelector", kDipole + std::string(kFeed) + "GE 0\nXQ\n" + kPattern,
                     "Line 5: RP card not run: the XQ card on line 4 selects neither field\n"},
        ReplacedCase{"PatternBesideNearField",
                     kDipole + std::string(kFeed) + "GE 0\n" + kPattern + kGrid + "XQ 2\n",
                     "Line 4: RP card not run: the XQ card on line 6 selects the near field\n"},
        ReplacedCase{"SecondGroundPlane", kDipole + std::string(kFeed) + "GE 1\nGE 0\n",
                     "Line 3: GE card replaced by the GE card on line 4: of several GE cards the last one "
                     "stands\n"},
        ReplacedCase{"SecondGround",
                     kDipole + std::string(kFeed) + "GE 1\nGN 2 0 0 0 13 0.005\nGN 2 0 0 0 80 5\n",
                     "Line 4: GN card replaced by the GN card on line 5: the run takes one ground, that of "
                     "the last card\n"},
        // One source on a segment, one conductivity and one coating on a wire.
        ReplacedCase{
            "SecondSourceOnSegment", kDipole + std::string(kFeed) + "EX 0 1 11 0 2\n",
            "Line 2: EX card's source on segment 11 of the wire of tag 1 in GW of line 1 replaced by "
            "the EX card on line 3: a segment takes one source, that of the later card\n"},
        ReplacedCase{
            "SecondSourceOnSharedTag",
            kDipole + std::string(kSameTagDipole) + "EX 0 1 11 0 1\nEX 6 1 11 0 1\n",
            "Line 3: EX card's source on segment 11 of each of the 2 wires of tag 1 replaced by the EX "
            "card on line 4: a segment takes one source, that of the later card\n"},
        ReplacedCase{"SecondCoating",
                     kDipole + std::string(kFeed) + "IS 0 1 0 0 3 0 0.002\nIS 0 1 0 0 5 0 0.003\n",
                     "Line 4: IS card not built: of the IS cards of tag 1 a wire takes only the first, that "
                     "on line 3\n"},
        ReplacedCase{
            "CoatingOfEveryWireAndOfATag",
            kDipole + std::string(kSecondDipole) + kFeed + "IS 0 1 0 0 5 0 0.003\nIS 0 0 0 0 3 0 0.002\n",
            "Line 5: IS card of tag 0 does not coat the wires of tag 1 (they take the card on line 4): "
            "a wire takes the first such card of its own tag, and that of tag 0 only without one\n"},
        ReplacedCase{"SecondConductivity",
                     kDipole + std::string(kFeed) + "LD 5 1 0 0 5.8e7\nLD 5 1 0 0 1e5\n",
                     "Line 4: LD card of type 5 not built: of the LD 5 cards of tag 1 a wire takes only the "
                     "first, that "
                     "on line 3\n"},
        ReplacedCase{
            "SecondConductivityOfEveryWire",
            kDipole + std::string(kFeed) + "LD 5 0 0 0 5.8e7\nLD 5 0 0 0 1e5\n",
            "Line 4: LD card of type 5 not built: of the LD 5 cards of tag 0 (every wire) a wire takes "
            "only the first, that on line 3\n"},
        ReplacedCase{
            "ConductivityOfEveryWireAndOfATag",
            kDipole + std::string(kSecondDipole) + kFeed + "LD 5 0 0 0 5.8e7\nLD 5 2 0 0 1e5\n",
            "Line 4: LD card of type 5 of tag 0 does not reach the wires of tag 2 (they take the card "
            "on line 5): a wire takes the first such card of its own tag, and that of tag 0 only "
            "without one\n"},
        ReplacedCase{
            "ConductivityOfEveryWireAndOfEachTag",
            kDipole + std::string(kSecondDipole) + kFeed +
                "LD 5 1 0 0 5.8e7\nLD 5 2 1 21 5.8e7\nLD 5 0 0 0 1e5\n",
            "Line 6: LD card of type 5 of tag 0 does not reach the wires of tags 1 and 2 (they take the "
            "cards on lines 4 and 5): a wire takes the first such card of its own tag, and that of tag 0 "
            "only without one\n"},
        ReplacedCase{
            "ConductivityOnSegments", kDipole + std::string(kFeed) + "LD 5 1 3 7 1e4\n",
            "Line 3: LD card of type 5 gives the conductivity to segments 3 to 7 of tag 1: it is built "
            "along the whole of each wire it reaches\n"},
        ReplacedCase{
            "ConductivityOnOneSegment", kDipole + std::string(kFeed) + "LD 5 1 5 0 1e4\n",
            "Line 3: LD card of type 5 gives the conductivity to segment 5 of tag 1: it is built along "
            "the whole of each wire it reaches\n"},
        ReplacedCase{
            "ConductivityOnModelSegments", kDipole + std::string(kSecondDipole) + kFeed + "LD 5 0 1 21 1e4\n",
            "Line 4: LD card of type 5 gives the conductivity to segments 1 to 21 of the model: it is "
            "built along the whole of each wire it reaches\n"},
        // Fields 5 to 8 of GH: the radii along x and y at both ends.
        ReplacedCase{
            "TaperedHelix", kHelix + "0.05 0.1 0.1 0.001\n" + kHelixFeed,
            "Line 1: GH card gives the helix the radii 0.05, 0.05, 0.1 and 0.1 in fields 5 to 8 (a "
            "tapered or elliptical helix): it is built circular, of radius 0.05 m from end to end\n"},
        ReplacedCase{
            "EllipticalHelix", kHelix + "0.025 0.05 0.025 0.001\n" + kHelixFeed,
            "Line 1: GH card gives the helix the radii 0.05, 0.025, 0.05 and 0.025 in fields 5 to 8 (a "
            "tapered or elliptical helix): it is built circular, of radius 0.05 m from end to end\n"},
        // Decks that run as written stay silent.
        ReplacedCase{"OneFrequency", kDipole + std::string(kFeed) + "FR 0 0 0 0 299.8\nXQ 1\nEN\n", ""},
        ReplacedCase{"PatternAfterRun",
                     kDipole + std::string(kFeed) + "GE 0\nFR 0 0 0 0 299.8\nXQ 1\n" + kPattern, ""},
        ReplacedCase{"OneSourceEach", kDipole + std::string(kFeed) + "EX 0 1 5 0 1\n", ""},
        ReplacedCase{"OneWave", kDipole + std::string("IW 1 0 0 0 90 0\nFR 0 0 0 0 299.8\n"), ""},
        ReplacedCase{"GridWithNearField", kDipole + std::string(kFeed) + kGrid + "XQ 2\n", ""},
        ReplacedCase{"OneGroundPlane", kDipole + std::string(kFeed) + "GE 1\n", ""},
        ReplacedCase{"ConductivityOfWholeWires",
                     kDipole + std::string(kSecondDipole) + kFeed +
                         "LD 5 1 0 0 5.8e7\nLD 5 2 1 21 5.8e7\nIS 0 0 0 0 3 0 0.002\n",
                     ""},
        ReplacedCase{"CircularHelix", kHelix + "0.05 0.05 0.05 0.001\n" + kHelixFeed, ""},
        ReplacedCase{"HelixRadiiNotWritten", kHelix + "0 0 0 0.001\n" + kHelixFeed, ""}),
    [](const ::testing::TestParamInfo<ReplacedCase>& info) { return std::string(info.param.name); });

// The notes change nothing: the source of the later card drives the segment,
// and the conductivity of the first card is that of the whole wire.
TEST(ReplacedCards, LeaveTheModelAsRead) {
    it::Import twice(std::string(kDipole) + kFeed + "EX 0 1 11 0 2\nLD 5 1 0 0 5.8e7\nLD 5 1 3 7 1e5\n");
    it::Import once(std::string(kDipole) + "EX 0 1 11 0 2\nLD 5 1 0 0 5.8e7\n");
    ASSERT_EQ(twice.Errors(), "");
    const Wire* w = twice.m.WireVector().at(0);
    // Position 10 is segment 11, where both EX cards of twice put their source.
    const Source* s = w->GetSource(10);
    ASSERT_NE(s, nullptr);
    // A single source on the segment: the replaced one is not left chained behind it.
    EXPECT_EQ(s->Next, nullptr);
    // Equal to once, which has only the later EX, so the later card's amplitude is the one that
    // drives the segment.
    EXPECT_DOUBLE_EQ(s->Amplitude, once.m.WireVector().at(0)->GetSource(10)->Amplitude);
    // Equal to once, which has only the first LD 5, so the 1e5 card set nothing on the wire.
    EXPECT_DOUBLE_EQ(w->Resistivity, once.m.WireVector().at(0)->Resistivity);
}

// A first coating that does not clear the wire is reported and coats nothing:
// the wire then takes the coating of tag 0, never a later card of its tag.
TEST(ReplacedCards, CoatingReportedForItsRadiusLeavesTheWireToTagZero) {
    it::Import imp(std::string(kDipole) + kFeed +
                   "IS 0 1 0 0 3 0 0.0005\nIS 0 1 0 0 5 0 0.002\nIS 0 0 0 0 4 0 0.003\n");
    EXPECT_NE(imp.Errors().find("Line 3: "), std::string::npos) << imp.Errors();
    const std::vector<std::string> notes = {
        "Line 4: IS card not built: of the IS cards of tag 1 a wire takes only the first, that on line 3"};
    EXPECT_EQ(imp.importer.NotBuilt(), notes);
    EXPECT_DOUBLE_EQ(imp.m.WireVector().at(0)->Permittivity, 4.0);
    EXPECT_NEAR(imp.m.WireVector().at(0)->CoatingThickness, 0.002, 1e-12);
}

}  // namespace
