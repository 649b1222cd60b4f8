// Runs of decks whose report and model must agree: a line that the console
// reports adds nothing to the model (the results are those of the deck
// without it), a valid line is built whatever is reported elsewhere, and a
// value that cannot be solved is named at its card instead of surfacing as a
// failure of the solve.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/CaseNames.h"
#include "support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

// A half-wave dipole of 1 mm radius fed at its middle, at 299.8 MHz.
const char* const kDipole = "GW 1 21 0 0 -0.25 0 0 0.25 0.001\nEX 0 1 11 0 1 0\nFR 0 1 0 0 299.8\n";

// The results that follow the model: currents and the summary.
void ExpectSameResults(const fs::path& a, const fs::path& b, const std::string& what) {
    for (const char* suffix : {".cur", "_Results.csv"}) {
        const fs::path fa = a / (std::string("ant") + suffix);
        const fs::path fb = b / (std::string("ant") + suffix);
        ASSERT_TRUE(fs::exists(fa)) << what << suffix;
        ASSERT_TRUE(fs::exists(fb)) << what << suffix;
        EXPECT_EQ(zt::ReadFile(fa), zt::ReadFile(fb)) << what << suffix;
    }
}

zt::RunResult RunDeck(const zt::TempDir& dir, const std::string& deck) {
    zt::SetupDeck(dir.path(), dir / "ant.nec", deck);
    return zt::RunEngine(dir.path());
}

struct ReportedCase {
    const char* cards;    // put after the dipole
    const char* message;  // what the console says of them
};

class ReportedLine : public ::testing::TestWithParam<ReportedCase> {};

// The deck with the reported cards gives the results of the bare dipole,
// byte for byte, and names the cards.
TEST_P(ReportedLine, NamedAndWithoutEffect) {
    zt::TempDir bare, reported;
    const zt::RunResult b = RunDeck(bare, std::string(kDipole) + "EN\n");
    ASSERT_EQ(b.exitCode, 0) << b.out;
    const zt::RunResult r = RunDeck(reported, std::string(kDipole) + GetParam().cards);
    EXPECT_EQ(r.exitCode, 2) << r.out;
    EXPECT_NE(r.out.find(GetParam().message), std::string::npos) << r.out;
    ExpectSameResults(bare.path(), reported.path(), GetParam().cards);
}

std::string ReportedName(const ::testing::TestParamInfo<ReportedCase>& info) {
    return zt::CaseName(info.param.cards);
}

INSTANTIATE_TEST_SUITE_P(
    Deck, ReportedLine,
    ::testing::Values(
        ReportedCase{"IS 0 1 0 0 -3 0 0.002\nEN\n", "Line 4: permittivity must be greater than zero in IS"},
        ReportedCase{"IS 0 1 0 0 0 0 0.002\nEN\n", "Line 4: permittivity must be greater than zero in IS"},
        // the outer radius lies inside the 1 mm wire
        ReportedCase{
            "IS 0 1 0 0 3 0 0.0005\nEN\n",
            "Line 4: insulation radius 5e-04 is not above the radius 0.001 of the wire of line 1 in IS"},
        ReportedCase{"LD 0 1 11 11 100\nEN\n", "Line 4: incomplete LD command"},
        ReportedCase{"LD 6 1 11 11 100 1e-6 1e-12\nEN\n", "Line 4: load type must be 0, 1, 4 or 5 in LD"},
        ReportedCase{"LD 1 1 11 11 0 0 0\nEN\n", "Line 4: a parallel load needs a non-zero R, L or C in LD"},
        ReportedCase{"LD 0 1 11 11 1e3 x\nEN\n", "Line 4: field 6 of LD is 'x', not a number"},
        ReportedCase{"EX 0 1 5 0 1 0.2x5\nEN\n", "Line 4: field 6 of EX is '0.2x5', not a number"},
        // nothing after the end card is read, and the lines are named once
        ReportedCase{"EN\nLD 0 1 11 11 1000 0 0\nGW 2 5 1 0 0 1 0 1 0.001\n",
                     "Line 4: EN ends the deck: 2 lines after it are not read (lines 5 to 6)"},
        // a decimal comma reads as a factor of 0 and a further field
        ReportedCase{"GS 0 0 0,0254\nEN\n",
                     "Line 4: scale factor 0 must be greater than zero in GS (decimals "
                     "are written with '.', not ',')"},
        ReportedCase{"GS 0 0 -1\nEN\n", "Line 4: scale factor -1 must be greater than zero in GS"},
        // a frequency card in error leaves the frequency of the card above it
        ReportedCase{"FR 0 5 0 0 14 -0.5\nEN\n", "Line 4: invalid frequency increment in FR"},
        ReportedCase{"FR 0 5 0 0 14,\nEN\n", "Line 4: incomplete FR command"}),
    ReportedName);

// A frequency card without steps after the first asks for one frequency,
// whatever its step or factor: nothing is reported.
TEST(ReportedLineRun, NoStepsGiveOneFrequency) {
    const std::string wire = "GW 1 21 0 0 -0.5 0 0 0.5 0.001\nEX 0 1 11 0 1 0\n";
    zt::TempDir plain;
    ASSERT_EQ(RunDeck(plain, wire + "FR 0 1 0 0 146 0\nEN\n").exitCode, 0);
    for (const char* fr : {"FR 0 0 0 0 146\n", "FR 0 0 0 0 146 10\n", "FR 1 0 0 0 146\n"}) {
        zt::TempDir dir;
        const zt::RunResult r = RunDeck(dir, wire + fr + "EN\n");
        EXPECT_EQ(r.exitCode, 0) << fr << r.out;
        ExpectSameResults(plain.path(), dir.path(), fr);
    }
}

// A coating reported as incomplete is not also listed as built without loss.
TEST(ReportedLineRun, IncompleteCoatingIsNotListedAsBuilt) {
    zt::TempDir dir;
    const zt::RunResult r = RunDeck(dir, std::string(kDipole) + "IS 0 1 0 0 3 1e300\nEN\n");
    EXPECT_NE(r.out.find("Line 4: incomplete IS command"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("NOT BUILT"), std::string::npos) << r.out;
}

// A line end on a tag that two wires share goes on the first wire in deck
// order that has the segment: the deck gives the currents of the same deck
// with the second wire on a tag of its own.
TEST(ReportedLineRun, LineEndOnASharedTagGoesOnTheFirstWire) {
    const std::string feed = "GW 2 1 0 0.5 -0.05 0 0.5 0.05 0.001\nEX 0 2 1 0 1 0\nTL 2 1 1 11 50 0.3\n";
    const std::string tail = "FR 0 1 0 0 299.8\nEN\n";
    zt::TempDir shared, own;
    const zt::RunResult s = RunDeck(shared,
                                    "GW 1 21 0 0 -0.25 0 0 0.25 0.001\nGW 1 21 0.2 0 -0.25 0.2 0 0.25 "
                                    "0.001\n" +
                                        feed + tail);
    const zt::RunResult o = RunDeck(own,
                                    "GW 1 21 0 0 -0.25 0 0 0.25 0.001\nGW 3 21 0.2 0 -0.25 0.2 0 0.25 "
                                    "0.001\n" +
                                        feed + tail);
    ASSERT_EQ(o.exitCode, 0) << o.out;
    EXPECT_EQ(s.exitCode, 0) << s.out;
    ExpectSameResults(own.path(), shared.path(), "shared tag");
}

// A valid TL line is built whatever else is reported: a deck with an
// incomplete RP card gives the currents of the same deck with the card
// completed, and the report says nothing of TL lines.
TEST(ReportedLineRun, ErrorElsewhereKeepsTheLine) {
    const std::string deck =
        "GW 1 21 0 0 -0.25 0 0 0.25 0.001\nEX 0 1 11 0 1\nTL 1 11 2 1 50 0.3\n"
        "GW 2 1 1 0 0 1 0 0.1 0.001\nFR 0 1 0 0 299.8\n";
    zt::TempDir bad, good, bare;
    const zt::RunResult b = RunDeck(bad, deck + "RP 0 1 1 1000 90 0 0 0\nEN\n");
    const zt::RunResult g = RunDeck(good, deck + "RP 0 1 1 1000 90 0 0 0 0\nEN\n");
    EXPECT_NE(b.out.find("Line 6: incomplete RP command"), std::string::npos) << b.out;
    EXPECT_EQ(b.out.find("TL lines not built"), std::string::npos) << b.out;
    EXPECT_EQ(b.out.find("If 'TL' lines"), std::string::npos) << b.out;
    ASSERT_TRUE(fs::exists(good / "ant.cur")) << g.out;
    EXPECT_EQ(zt::ReadFile(bad / "ant.cur"), zt::ReadFile(good / "ant.cur"));
    // and the line changes the feed: without it the stub alone is fed
    const zt::RunResult n = RunDeck(bare,
                                    "GW 1 21 0 0 -0.25 0 0 0.25 0.001\nEX 0 1 11 0 1\n"
                                    "GW 2 1 1 0 0 1 0 0.1 0.001\nFR 0 1 0 0 299.8\nEN\n");
    ASSERT_TRUE(fs::exists(bare / "ant.cur")) << n.out;
    EXPECT_NE(zt::ReadFile(bare / "ant.cur"), zt::ReadFile(good / "ant.cur"));
}

// A TL line in error is left out and named with its reason.
TEST(ReportedLineRun, LineInErrorIsNamedWithItsReason) {
    zt::TempDir dir;
    const zt::RunResult r =
        RunDeck(dir, std::string(kDipole) + "GW 2 1 1 0 0 1 0 0.1 0.001\nTL 1 11 2 1 0 0.3\nEN\n");
    EXPECT_NE(r.out.find("Line 5: null characteristic impedance in TL\n\nTL lines not built: Line 5 (null "
                         "characteristic impedance in TL)."),
              std::string::npos)
        << r.out;
}

struct FailureCase {
    const char* name;
    std::string deck;
    const char* message;  // the console holds it
    int status = 1;
};

// Values that cannot be solved are named, at their card or by the figure
// that is not finite; every message that waits for Enter says so.
TEST(ReportedLineRun, UnsolvableValuesAreNamed) {
    const FailureCase cases[] = {
        {"source near the overflow", "GW 1 21 0 0 -0.25 0 0 0.25 0.001\nEX 0 1 11 0 1e308 1e308\nEN\n",
         "Line 2: source value out of range in EX"},
        {"coordinates whose distance overflows", "GW 1 21 0 0 -1e300 0 0 1e300 0.001\nEX 0 1 11 0 1\nEN\n",
         "Line 1: coordinates out of range in GW"},
        // each wire alone is solvable; together they lie farther apart than a
        // squared distance can hold: the second is reported, the first solved
        {"two wires too far apart",
         "GW 1 21 -1e160 0 -0.25 -1e160 0 0.25 0.001\nGW 2 21 1e160 0 -0.25 1e160 0 0.25 0.001\n"
         "EX 0 1 11 0 1\nEN\n",
         "Line 2: coordinates out of range in GW", 2},
        {"scale whose distances overflow",
         "GW 1 21 0 0 -0.25 0 0 0.25 0.001\nEX 0 1 11 0 1\nGS 0 0 1e308\nEN\n",
         "Line 3: coordinates out of range in GS", 2},
        {"input power that overflows", "GW 1 21 0 0 -0.25 0 0 0.25 0.001\nEX 0 1 11 0 1e160 0\nEN\n",
         "gives an input power at 299.8 MHz that is not a finite number.\nPress Enter to close..."},
        // w L overflows at 299.8 MHz: the load is left out, the dipole solved
        {"inductance whose reactance overflows",
         "GW 1 21 0 0 -0.25 0 0 0.25 0.001\nLD 0 1 5 5 0 1e300 0\nEX 0 1 11 0 1\nEN\n",
         "Line 2: load value out of range in LD", 2},
        {"capacitance whose reactance overflows",
         "GW 1 21 0 0 -0.25 0 0 0.25 0.001\nLD 0 1 5 5 0 0 5e-324\nEX 0 1 11 0 1\nEN\n",
         "Line 2: load value out of range in LD", 2},
        // the wave is the only excitation: without it there is none
        {"wave near the overflow", "GW 1 21 0 0 -0.25 0 0 0.25 0.001\nIW 1e308 0 0 0 90 0\nEN\n",
         "Line 2: wave amplitude out of range in IW"},
        {"elliptical wave whose axes cannot be squared",
         "GW 1 21 0 0 -0.25 0 0 0.25 0.001\nIW 1e100 0.5 0 30 90 0\nEN\n",
         "Line 2: wave amplitude out of range in IW"},
    };
    for (const FailureCase& c : cases) {
        zt::TempDir dir;
        const zt::RunResult r = RunDeck(dir, c.deck);
        EXPECT_EQ(r.exitCode, c.status) << c.name << "\n" << r.out;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << c.name << "\n" << r.out;
        EXPECT_EQ(r.out.find("singular"), std::string::npos) << c.name << "\n" << r.out;
        EXPECT_EQ(r.out.find("Model error"), std::string::npos) << c.name << "\n" << r.out;
    }
}

// Fields that ask for what is built otherwise are named under NOT BUILT, with
// what is built.
TEST(ReportedLineRun, FieldsBuiltOtherwiseAreNamed) {
    struct Case {
        const char* cards;
        const char* note;
    };
    for (const Case& c :
         {Case{"GW 1 21 0 0 -0.25 0 0 0.25 0.001\nEX 5 1 11 0 1\nEN\n",
               "Line 2: EX card of type 5 asks for a voltage source at a current-slope "
               "discontinuity: it is built as the applied-field voltage source of type 0"},
          Case{"GW 1 21 0 0 -0.5 0 0 0.5 0.001\nEX 0 1 11 0 1\nGS 1 1 0.5\nEN\n",
               "Line 3: GS card asks to scale the wires of tags 1 to 1: every wire above it is "
               "scaled, of every tag"}}) {
        zt::TempDir dir;
        const zt::RunResult r = RunDeck(dir, c.cards);
        const auto block = r.out.find("NOT BUILT\n");
        ASSERT_NE(block, std::string::npos) << r.out;
        EXPECT_NE(r.out.find(c.note, block), std::string::npos) << r.out;
        EXPECT_EQ(r.exitCode, 2) << r.out;
    }
}

// A deck saved with a UTF-8 byte-order mark runs as the same deck without it.
TEST(ReportedLineRun, ByteOrderMarkOfTheDeckIsDropped) {
    zt::TempDir plain, marked;
    const std::string deck = std::string(kDipole) + "EN\n";
    const zt::RunResult p = RunDeck(plain, deck);
    ASSERT_EQ(p.exitCode, 0) << p.out;
    const zt::RunResult m = RunDeck(marked, "\xEF\xBB\xBF" + deck);
    EXPECT_EQ(m.exitCode, 0) << m.out;
    EXPECT_EQ(m.out, p.out);
    ASSERT_TRUE(fs::exists(marked / "ant.cur")) << m.out;
    EXPECT_EQ(zt::ReadFile(marked / "ant.cur"), zt::ReadFile(plain / "ant.cur"));
}

// A path file saved with a UTF-8 byte-order mark names the deck after it.
TEST(ReportedLineRun, ByteOrderMarkOfThePathFileIsDropped) {
    zt::TempDir dir;
    zt::SetupDeck(dir.path(), dir / "ant.nec", std::string(kDipole) + "EN\n");
    zt::WriteFile(dir / "input_file_path.txt", "\xEF\xBB\xBF" + (dir / "ant.nec").string() + "\n");
    const zt::RunResult r = zt::RunEngine(dir.path());
    EXPECT_EQ(r.exitCode, 0) << r.out;
    EXPECT_TRUE(fs::exists(dir / "ant.cur")) << r.out;
}

}  // namespace

namespace {

// A monopole standing on the middle node of a wire of ten segments, where a
// joint was meant: wires are joined at their ends only. The run
// goes on with the model as read, names the joint with both card lines
// under NOT BUILT and ends with status 2.
TEST(MiddleJointRun, NamedWithBothLinesAndStatusTwo) {
    zt::TempDir dir;
    const zt::RunResult r =
        RunDeck(dir,
                "CM monopole on a middle node\nCE\nGW 1 10 -0.5 0 0 0.5 0 0 0.001\n"
                "GW 2 11 0 0 0 0 0 0.5 0.001\nGE 0\nEX 0 2 1 0 1 0\nFR 0 1 0 0 150 0\nEN\n");
    EXPECT_EQ(r.exitCode, 2) << r.out;
    EXPECT_NE(
        r.out.find(
            "NOT BUILT\n----------------------------\nLine 4: an end of the wire of tag 2 in GW lies at "
            "(0, 0, 0), on the boundary between segments 5 and 6 of the 10 segments of the wire of tag "
            "1 in GW of line 3 (within 0.05 of the sum of the two radii), where it is not joined: this "
            "engine joins wires at their ends only; split that wire there into two GW cards. Other NEC "
            "engines join them (they join two segment ends whose |dx| + |dy| + |dz|, here 0 m, is within a "
            "thousandth of the segment examined: here 4.54545e-05 m for this end's segment, 0.0001 m for the "
            "other's).\n"),
        std::string::npos)
        << r.out;
    EXPECT_TRUE(fs::exists(dir / "ant_Results.csv"));
}

// Two wires of ten segments crossing at their middle nodes, where an engine
// that joins every two segment ends that meet has a joint: named once with
// both card lines, status 2. Written as four wires joined at the centre, the
// same cross has its joint and nothing to name.
TEST(MiddleCrossingRun, NamedWithBothLinesAndStatusTwo) {
    const std::string run = "GE 0\nEX 0 1 3 0 1 0\nFR 0 1 0 0 150 0\nEN\n";
    zt::TempDir crossed;
    const zt::RunResult r = RunDeck(crossed,
                                    "CM cross\nCE\nGW 1 10 -0.5 0 0 0.5 0 0 0.001\n"
                                    "GW 2 10 0 -0.5 0 0 0.5 0 0.001\n" +
                                        run);
    EXPECT_EQ(r.exitCode, 2) << r.out;
    EXPECT_NE(
        r.out.find("NOT BUILT\n----------------------------\nLine 3: the wire of tag 1 in GW (between its "
                   "segments 5 and 6 of 10) and the wire of tag 2 in GW of line 4 (between its segments 5 "
                   "and 6 of 10) cross at (0, 0, 0), a segment boundary of each (within 0.05 of the sum of "
                   "the two radii), where they are not joined: this engine joins wires at their ends only; "
                   "split each of them there into two cards, so that their ends meet.\n\n"),
        std::string::npos)
        << r.out;
    EXPECT_TRUE(fs::exists(crossed / "ant_Results.csv"));
    zt::TempDir split;
    const zt::RunResult s = RunDeck(split,
                                    "CM cross\nCE\nGW 1 5 -0.5 0 0 0 0 0 0.001\nGW 3 5 0 0 0 0.5 0 0 0.001\n"
                                    "GW 2 5 0 -0.5 0 0 0 0 0.001\nGW 4 5 0 0 0 0 0.5 0 0.001\n" +
                                        run);
    EXPECT_EQ(s.exitCode, 0) << s.out;
    EXPECT_EQ(s.out.find("NOT BUILT"), std::string::npos) << s.out;
}

// Two collinear wires whose ends lie 0.3 mm apart, beyond the margin of the
// joints (0.1 mm) but within the thousandth of their 1 m segments at which
// other engines join them: built as two conductors cut apart, the feed's
// impedance far from that of the joined wire. The run goes on with the model
// as read, names the gap with both card lines and the distance under NOT
// BUILT and ends with status 2; the same wires joined end to end have
// nothing to name.
TEST(TouchingEndsRun, GapOtherEnginesCloseIsNamedAndStatusTwo) {
    const std::string run = " 0 10 5 0 10 0.001\nGE 0\nEX 0 1 5 0 1 0\nFR 0 1 0 0 14 0\nEN\n";
    zt::TempDir gap;
    const zt::RunResult r = RunDeck(gap, "CM gap\nCE\nGW 1 5 -5 0 10 0 0 10 0.001\nGW 2 5 0.0003" + run);
    EXPECT_EQ(r.exitCode, 2) << r.out;
    EXPECT_NE(
        r.out.find(
            "NOT BUILT\n----------------------------\nLine 3: an end of the wire of tag 1 in GW lies "
            "at (0, 0, 10), 0.0003 m from an end of the wire of tag 2 in GW of line 4, where this engine "
            "keeps them apart and other NEC engines join them (they join two segment ends whose |dx| + "
            "|dy| + |dz|, here 0.0003 m, is within a thousandth of the segment examined: here 0.001 m for "
            "this end's segment, 0.00099994 m for the other's): this engine joins wire ends within 0.05 of "
            "the sum of the two radii (here 0.0001 m); to join them in both, move the two ends onto one "
            "point; to keep them apart in both, move them more than 0.001 m apart.\n"),
        std::string::npos)
        << r.out;
    EXPECT_TRUE(fs::exists(gap / "ant_Results.csv"));
    zt::TempDir joined;
    const zt::RunResult s = RunDeck(joined, "CM joined\nCE\nGW 1 5 -5 0 10 0 0 10 0.001\nGW 2 5 0" + run);
    EXPECT_EQ(s.exitCode, 0) << s.out;
    EXPECT_EQ(s.out.find("NOT BUILT"), std::string::npos) << s.out;
}

}  // namespace
