// Decks as editors write them: aligned columns and padded cards read like
// their single-blank form; cards and fields this engine does not build are
// named; cards on a tag that no wire has are reported.
#include <gtest/gtest.h>

#include <cstdio>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

#include "ImportTestSupport.h"
#include "support/CaseNames.h"

namespace {

// Everything the import leaves behind, as text: the wires node by node with
// their radius, coating, sources and loads, the junctions, the lines, the
// control values, the comments and the error report.
std::string Describe(it::Import& imp) {
    std::string s;
    char buf[160];
    for (const Wire* w : imp.m.WireVector()) {
        std::snprintf(buf, sizeof buf, "wire %d %d r=%.17g rho=%.17g eps=%.17g t=%.17g\n",
                      static_cast<int>(w->twire), w->Segments, w->radius, w->Resistivity, w->Permittivity,
                      w->CoatingThickness);
        s += buf;
        double x = 0, y = 0, z = 0, dx = 0, dy = 0, dz = 0;
        for (int k = 0; k <= w->Segments + 1; ++k) {
            w->CurveXYZ(w->Smin + k * w->Ds, x, y, z, dx, dy, dz);
            std::snprintf(buf, sizeof buf, " %.17g %.17g %.17g\n", x, y, z);
            s += buf;
        }
        for (const Source* src = w->Source1; src != nullptr; src = src->Next) {
            std::snprintf(buf, sizeof buf, " source %d %.17g %.17g\n", src->Pos, src->Amplitude, src->Phase);
            s += buf;
        }
        for (const Load* l = w->Load1; l != nullptr; l = l->Next) {
            std::snprintf(buf, sizeof buf, " load %d %d %.17g %.17g\n", l->Pos, static_cast<int>(l->tload),
                          l->R, l->Lx);
            s += buf;
        }
    }
    s += "junctions " + std::to_string(imp.m.connects.AllConnects) + "\n";
    for (const TransLine* l : imp.m.LineVector()) {
        std::snprintf(buf, sizeof buf, "line %.17g %.17g %.17g %.17g %.17g %.17g\n", l->P1.x, l->P1.y,
                      l->P1.z, l->P2.x, l->P2.y, l->P2.z);
        s += buf;
    }
    const it::Controls& v = imp.m.values;
    for (double d : {v.FreqType, v.FreqSteps, v.Freq,          v.FreqInc,       v.GE,    v.GNtype, v.GNscreen,
                     v.Epsilon,  v.Sigma,     v.RadialsLength, v.RadialsRadius, v.RP,    v.Ntheta, v.Nphi,
                     v.Theta0,   v.Phi0,      v.ThetaInc,      v.PhiInc,        v.Rdist, v.XQ}) {
        std::snprintf(buf, sizeof buf, "%.17g ", d);
        s += buf;
    }
    s += "\n";
    s += imp.m.CMlines;
    return s;
}

// A deck of every card kind that the engine reads, with one blank between fields.
const char* const kSingleBlank =
    "CM every card kind\n"
    "CE\n"
    "GW 1 21 0 0 -0.25 0 0 0.25 0.001\n"
    "GW 2 11 0.2 0 -0.2 0.2 0 0.2 0.001\n"
    "GH 3 30 0.05 0.3 0.04 0 0 0 0.001\n"
    "GA 4 9 0.3 10 80 0.002\n"
    "GB 5 7 0 0.1 0 0.9 0 0.1 0.95 0.2 0 1 0.001\n"
    "GM 0 0 0 0 0 0 0 0.5\n"
    "GS 0 0 1.5\n"
    "EX 0 1 11 0 1 0\n"
    "LD 0 2 5 0 10 1e-6 1e-12\n"
    "LD 5 3 0 0 5.8e7 0\n"
    "IS 0 4 0 0 3 0 0.004\n"
    "TL 1 11 2 6 75 0\n"
    "GE 0\n"
    "FR 0 2 0 0 299.8 1\n"
    "RP 0 19 37 1000 0 0 10 10 1000\n"
    "NF 0 0 0 0 -1 -1 0 1 1 0.5 1 1 1\n"
    "XQ 1\n"
    "EN\n";

// The same deck as an editor writes it: aligned columns, blanks and tabs,
// commas with blanks, trailing blanks, and the fields an editor pads with.
const char* const kAligned =
    "CM every card kind\n"
    "CE\n"
    "GW     1    21  0.0000  0.0000  -0.2500  0.0000  0.0000   0.2500  0.00100   \n"
    "GW\t2\t11\t0.2\t0\t-0.2\t0.2\t0\t0.2\t0.001\t0\n"
    "GH  3  30  0.05  0.3  0.04  0  0  0  0.001  0  0  0\n"
    "GA   4   9   0.3   10   80   0.002   0   0   0\n"
    "GB 5 , 7 , 0 , 0.1 , 0 , 0.9 , 0 , 0.1 , 0.95 , 0.2 , 0 , 1 , 0.001 , 0\n"
    "GM   0   0   0   0   0   0   0   0.5   0   0\n"
    "GS   0   0   1.5   0   0   0   0   0   0\n"
    "EX   0    1   11    0    1.0000   0.0000   0   0   0   0\n"
    "LD   0    2    5    0   10    1e-6    1e-12   \n"
    "LD   5    3    0    0   5.8e7   0   0\n"
    "IS   0    4    0    0   3   0   0.004   0\n"
    "TL   1   11    2    6   75   0   0   0   0   0\n"
    "GE   0   0   0\n"
    "FR   0    2    0    0   299.8   1   \n"
    "RP   0   19   37   1000   0   0   10   10   1000   0\n"
    "NF   0   0   0   0   -1   -1   0   1   1   0.5   1   1   1   \n"
    "XQ   1   \n"
    "EN\n";

TEST(DeckLayout, AlignedAndPaddedDeckReadsLikeItsSingleBlankForm) {
    it::Import single(kSingleBlank);
    ASSERT_EQ(single.Errors(), "");
    ASSERT_EQ(single.m.WireVector().size(), 5u);
    ASSERT_EQ(single.m.LineVector().size(), 1u);
    it::Import aligned(kAligned);
    EXPECT_EQ(aligned.Errors(), "");
    EXPECT_EQ(Describe(aligned), Describe(single));
    // A deck of every card kind asks for both fields; XQ 1 computes the far one.
    const std::vector<std::string> notes = {
        "Line 18: NF card not run: the XQ card on line 19 selects the far field"};
    EXPECT_EQ(single.importer.NotBuilt(), notes);
    EXPECT_EQ(aligned.importer.NotBuilt(), notes);
}

// The last field of a wire, move or scale card ends at a separator, so the
// zero fields an editor adds after it change nothing.
struct PaddingCase {
    const char* padded;
    const char* plain;
};

class CardPadding : public ::testing::TestWithParam<PaddingCase> {};

TEST_P(CardPadding, TrailingFieldsAreIgnored) {
    const std::string wire = "GW 1 5 0 0 1 0 0 2 0.001\nEX 0 1 3 0 1\n";
    it::Import padded(wire + GetParam().padded + "\n");
    it::Import plain(wire + GetParam().plain + "\n");
    EXPECT_EQ(padded.Errors(), "");
    EXPECT_EQ(Describe(padded), Describe(plain));
}

INSTANTIATE_TEST_SUITE_P(
    Deck, CardPadding,
    ::testing::Values(PaddingCase{"GS 0 0 2 0 0 0 0 0 0", "GS 0 0 2"},
                      PaddingCase{"GM 0 0 0 0 90 0 0 1 0 0", "GM 0 0 0 0 90 0 0 1"},
                      PaddingCase{"GW 2 3 1 0 0 1 0 1 0.001 0 0", "GW 2 3 1 0 0 1 0 1 0.001"},
                      PaddingCase{"GA 2 5 0.5 10 80 0.001 0 0 0", "GA 2 5 0.5 10 80 0.001"},
                      PaddingCase{"GH 2 9 0.1 0.3 0.05 0 0 0 0.001 0", "GH 2 9 0.1 0.3 0.05 0 0 0 0.001"},
                      PaddingCase{"GB 2 5 0 1 0 0 1 1 0.5 1 2 0 0.001 0",
                                  "GB 2 5 0 1 0 0 1 1 0.5 1 2 0 0.001"}),
    [](const ::testing::TestParamInfo<PaddingCase>& info) { return zt::CaseName(info.param.padded); });

TEST(DeckLayout, PaddedScaleCardScalesTheModel) {
    // The scale factor is read, not lost with the card: the dipole doubles.
    it::Import imp("GW 1 5 0 0 -0.25 0 0 0.25 0.001\nGS 0 0 2 0 0 0 0 0 0\n");
    ASSERT_EQ(imp.Errors(), "");
    const Wire* w = imp.m.WireVector().at(0);
    EXPECT_DOUBLE_EQ(w->p1.z, -0.5);
    EXPECT_DOUBLE_EQ(w->p2.z, 0.5);
    EXPECT_DOUBLE_EQ(w->radius, 0.002);
}

// Editors that save UTF-8 may write a byte-order mark first: the deck reads
// as if it were not there, whatever its first card is.
TEST(DeckLayout, ByteOrderMarkBeforeTheFirstCardIsNoPartOfIt) {
    const std::string bom = "\xEF\xBB\xBF";
    const std::string wireFirst = "GW 1 21 0 0 -0.25 0 0 0.25 0.001\nEX 0 1 11 0 1 0\nFR 0 1 0 0 299.8\n";
    for (const std::string& deck : {std::string(kSingleBlank), wireFirst}) {
        it::Import plain(deck);
        ASSERT_EQ(plain.Errors(), "");
        it::Import marked(bom + deck);
        EXPECT_EQ(marked.Errors(), "") << deck;
        EXPECT_EQ(marked.importer.NotBuilt(), plain.importer.NotBuilt()) << deck;
        EXPECT_EQ(Describe(marked), Describe(plain)) << deck;
    }
}

TEST(DeckLayout, TwoCommasStillLeaveAMissingValue) {
    it::Import imp("GW 1 5 0 0 0 0 0 1 0.001\nEX 0,1,,0,1\n");
    EXPECT_EQ(imp.Errors(), "Line 2: incomplete EX command\r\n");
}

// Lines and fields that ask for what this engine does not build.
struct NoteCase {
    const char* name;
    const char* deck;   // lines after a dipole of tag 1 above z = 0 (line 1) and its source (line 2)
    const char* notes;  // the notes, joined by LF
};

class NotBuiltLines : public ::testing::TestWithParam<NoteCase> {};

TEST_P(NotBuiltLines, AreNamedWithWhatTheModelLacksAndChangeNothing) {
    const std::string head = "GW 1 21 0 0 1 0 0 1.5 0.001\nEX 0 1 11 0 1\n";
    it::Import imp(head + GetParam().deck);
    std::string notes;
    for (const std::string& n : imp.importer.NotBuilt()) notes += n + "\n";
    EXPECT_EQ(notes, GetParam().notes);
    // No note is an error: the transmission lines of the deck stay.
    EXPECT_FALSE(imp.importer.HasError()) << imp.Errors();
}

INSTANTIATE_TEST_SUITE_P(
    Deck, NotBuiltLines,
    ::testing::Values(
        NoteCase{
            "UnreadCards", "GR 1 4\nNE 0 1 1 1 0 0 0 0 0 0\nNH 0 1 1 1 0 0 0 0 0 0\nZO 75\nEK\nSY len=0.5\n",
            "Line 3: GR card not read: the model lacks the copies of the wires turned about the z axis\n"
            "Line 4: NE card not read: the run computes no near electric field for it; only an NF card "
            "gives a near-field grid\n"
            "Line 5: NH card not read: the run computes no near magnetic field\n"
            "Line 6: ZO card not read: the reflection figures of the CSV stay referred to 50 ohms\n"
            "Line 7: EK card not read: the run keeps the thin-wire kernel, without the extended kernel\n"
            "Line 8: SY card not read: symbols are not defined, so a field that names one is no number\n"},
        NoteCase{"OtherLines",
                 "QQ 1 2\ngw 2 3 0 0 0 1 0 0 0.001\n GW 2 3 0 0 0 1 0 0 0.001\n' note\n\n \t\nCE\nEN\n",
                 "Line 3: QQ card not read: no such card is known here, and the line is left out\n"
                 "Line 4: line not read: card names are upper case, and 'gw' is none\n"
                 "Line 5: line not read: it begins with no card name\n"
                 "Line 6: line not read: it begins with no card name\n"},
        NoteCase{"MoveCopies", "GM 0 3 0 0 0 0.5 0 0 0\n",
                 "Line 3: GM card asks for 3 copies of the wires above it: one copy of each is built\n"
                 "Line 3: GM card adds 0 to the tags of the wires it copies: the copies carry no tag\n"},
        NoteCase{"MoveCopyTurned", "GM 0 1 0 0 90 0.5 0 0\n",
                 "Line 3: GM card turns its copies: they are shifted only, not turned\n"
                 "Line 3: GM card adds 0 to the tags of the wires it copies: the copies carry no tag\n"},
        // A copy whose increment is 0 would carry the tags of the wires it copies.
        NoteCase{"MoveCopyTagIncrementZero", "GM 0 1 0 0 0 0.5 0 0\nGM 0 0 0 0 0 0 0 1\n",
                 "Line 3: GM card adds 0 to the tags of the wires it copies: the copies carry no tag\n"},
        NoteCase{"MoveTagIncrement", "GM 1 1 0 0 0 0.5 0 0 0\nGM 10 0 0 0 0 0 0 1\n",
                 "Line 3: GM card adds 1 to the tags of the wires it copies: the copies carry no tag\n"
                 "Line 4: GM card adds 10 to the tags of the wires it moves: they keep their tags\n"},
        NoteCase{"MoveStartTag", "GW 5 3 1 0 0 1 0 1 0.001\nGM 0 0 0 0 0 0 0 1 5\nGM 0 0 0 0 0 0 0 1 1\n",
                 "Line 4: GM card starts at tag 5: it moves every wire above it, those of lower tags too\n"},
        NoteCase{"MoveTurnedAlone", "GM 0 0 0 0 90 0 0 1 0\n", ""},
        NoteCase{"PatternMode", "GE 0\nRP 1 10 1 0 0 0 5 5 1000\n",
                 "Line 4: RP card of mode 1: only mode 0 is built, and the pattern is taken on the default "
                 "grid, every 5 degrees\n"},
        NoteCase{"PatternReplaced", "GE 0\nRP 0 37 1 1000 0 0 5 5 1\nRP 0 1 73 1000 90 0 5 5 1\n",
                 "Line 4: RP card replaced by the RP card on line 5: the run takes one pattern, that of the "
                 "last card\n"},
        NoteCase{"PatternWithoutGround", "RP 0 37 1 1000 0 0 5 5 1\n",
                 "Line 3: RP card without a GE card: the pattern is taken on the default grid, every 5 "
                 "degrees\n"},
        NoteCase{"LoadRange", "LD 0 1 3 7 10 0 0\nLD 0 1 4 4 10 0 0\n",
                 "Line 3: LD card loads segments 3 to 7: only segment 3 is loaded\n"},
        NoteCase{"CoatingLoss", "IS 0 1 0 0 3 0.01 0.002\n",
                 "Line 3: IS card gives the coating a conductivity of 0.01 S/m: the coating is built without "
                 "loss\n"},
        NoteCase{
            "SecondGround", "GE 1\nGN 2 0 0 0 13 0.005 5 0.01 10 1\n",
            "Line 4: GN card describes a second ground medium: the ground is built of the first alone\n"},
        NoteCase{"PaddedCardsAskNothing",
                 "GE 0 0 0\nGN 2 0 0 0 13 0.005 0 0 0 0\nRP 0 1 1 1000 0 0 0 0 0 0\nLD 0 1 3 0 10 0 0\n",
                 ""}),
    [](const ::testing::TestParamInfo<NoteCase>& info) { return std::string(info.param.name); });

TEST(NotBuiltLines, CardsReportedAsErrorsAreNotNotedAgain) {
    // The first RP card gave no grid: it is no pattern that the last replaced.
    it::Import imp(
        "GW 1 21 0 0 1 0 0 1.5 0.001\nEX 0 1 11 0 1\nGE 0\nRP 0 -5 -3 0 0 0 5 5 1\nRP 2 1 1 0 0 0 5 5\n"
        "RP 0 1 1 0 0 0 5 5 1\n");
    EXPECT_EQ(imp.Errors(), "Line 4: invalid number of angles in RP\r\nLine 5: incomplete RP command\r\n");
    EXPECT_TRUE(imp.importer.NotBuilt().empty());
}

TEST(NotBuiltLines, LeaveTheModelAsItIs) {
    const std::string deck =
        "GW 1 21 0 0 -0.25 0 0 0.25 0.001\nGW 2 21 0.5 0 -0.25 0.5 0 0.25 0.001\nEX 0 1 11 0 1\n"
        "TL 1 11 2 11 50 0\nGE 0\n";
    it::Import plain(deck);
    it::Import noted(deck + "GR 1 4\nNE 0 1 1 1 0 0 0 0 0 0\nGM 0 3 0 0 0 0 0 1\nLD 0 1 3 7 10 0 0\n");
    EXPECT_FALSE(noted.importer.HasError()) << noted.Errors();
    // GR, NE, the three copies and their tag increment, the segment range.
    EXPECT_EQ(noted.importer.NotBuilt().size(), 5u);
    // The same wires, the line built, the load on its first segment.
    EXPECT_EQ(noted.m.LineVector().size(), 1u);
    it::Import copied(deck + "GM 0 1 0 0 0 0 0 1\nLD 0 1 3 0 10 0 0\n");
    EXPECT_EQ(Describe(noted), Describe(copied));
    EXPECT_NE(Describe(noted), Describe(plain));
}

// A card on a tag that no wire has acts on nothing: it is reported like a
// segment outside its wires.
struct TagCase {
    const char* card;
    const char* errors;
};

class MissingTags : public ::testing::TestWithParam<TagCase> {};

TEST_P(MissingTags, AreReported) {
    it::Import imp(std::string("GW 1 21 0 0 -0.25 0 0 0.25 0.001\nEX 0 1 11 0 1\n") + GetParam().card + "\n");
    EXPECT_EQ(imp.Errors(), GetParam().errors);
}

INSTANTIATE_TEST_SUITE_P(
    Deck, MissingTags,
    ::testing::Values(TagCase{"EX 0 5 11 0 1 0", "Line 3: no wire has tag 5 in EX\r\n"},
                      TagCase{"LD 0 9 11 11 50 0 0", "Line 3: no wire has tag 9 in LD\r\n"},
                      TagCase{"LD 4 0 11 0 50 0", "Line 3: no wire has tag 0 in LD\r\n"},
                      TagCase{"LD 5 7 0 0 5.8e7 0", "Line 3: no wire has tag 7 in LD\r\n"},
                      TagCase{"IS 0 3 0 0 3 0 0.002", "Line 3: no wire has tag 3 in IS\r\n"},
                      TagCase{"TL 1 11 2 1 50 0", "Line 3: no wire has tag 2 in TL\r\n"},
                      TagCase{"TL 4 1 2 1 50 0",
                              "Line 3: no wire has tag 4 in TL\r\nLine 3: no wire has tag 2 in TL\r\n"},
                      // tag 0 of a conductivity or a coating is every wire
                      TagCase{"LD 5 0 0 0 5.8e7", ""}, TagCase{"IS 0 0 0 0 3 0 0.002", ""},
                      // cards already reported are not reported again
                      TagCase{"EX 0 5 0 0 1", "Line 3: invalid segment position in EX\r\n"},
                      TagCase{"EX 0 5 11 0", "Line 3: incomplete EX command\r\n"}),
    [](const ::testing::TestParamInfo<TagCase>& info) { return zt::CaseName(info.param.card); });

TEST(MissingTags, CopiesOfAMoveCardCarryNoTag) {
    // Another engine gives the copies tag 2; here they have none, and the
    // source meant for them is reported rather than lost.
    it::Import imp("GW 1 21 0 0 -0.25 0 0 0.25 0.001\nGM 1 1 0 0 0 0.5 0 0\nEX 0 1 11 0 1\nEX 0 2 11 0 1\n");
    EXPECT_EQ(imp.Errors(), "Line 4: no wire has tag 2 in EX\r\n");
}

// A comment after a card: text after the fields the card reads, after a
// blank, a tab or a comma, marked or not, with decimal commas or without.
// Comments are never judged: the import, its errors, notes and cautions are
// those of the deck without them.
const std::string kCommentFeed = "GW 1 21 0 0 -0.25 0 0 0.25 0.001\nEX 0 1 11 0 1 0\n";

struct CommentedCard {
    const char* name;
    std::string deck;  // the card under test on its first line, its context after
};

const CommentedCard kCommentedCards[] = {
    {"GW", "GW 1 21 0 0 -0.25 0 0 0.25 0.001\nEX 0 1 11 0 1 0\n"},
    {"GH", "GH 1 40 0.05 0.5 0.05 0.05 0.05 0.05 0.001\nEX 0 1 1 0 1 0\n"},
    {"GA", "GA 1 8 0.25 0 90 0.001\nEX 0 1 1 0 1 0\n"},
    {"GM", "GM 0 0 0 0 0 0 0 1 0\n" + kCommentFeed},
    {"GS", "GS 0 0 2\n" + kCommentFeed},
    {"EX", "EX 0 1 11 0 1 0\nGW 1 21 0 0 -0.25 0 0 0.25 0.001\n"},
    {"LD", "LD 4 1 11 11 12.5 5 0\n" + kCommentFeed},
    {"LDConductivity", "LD 5 1 0 0 5.8e7 0 0\n" + kCommentFeed},
    {"IS", "IS 0 1 0 0 3.5 0 0.002\n" + kCommentFeed},
    {"TL", "TL 1 11 2 6 50 0 0 0 0 0\n" + kCommentFeed + "GW 2 11 1 0 -0.25 1 0 0.25 0.001\n"},
    {"FR", "FR 0 1 0 0 299.8 0\n" + kCommentFeed},
    {"IW", "IW 1 0 0 0 90 22.5\nGW 1 21 0 0 -0.25 0 0 0.25 0.001\n"},
    {"GE", "GE 1\n" + kCommentFeed},
    {"GNPerfect", "GN 1\n" + kCommentFeed + "RP 0 19 37 1000 0 0 5 10 1\n"},
    {"GNFreeSpace", "GN -1\n" + kCommentFeed},
    {"GN", "GN 2 0 0 0 13 0.005 0 0 0 0\n" + kCommentFeed},
    {"RP", "RP 0 19 37 1000 0 0 5 10 1\n" + kCommentFeed + "GE 0\n"},
    {"NF", "NF 0 0 0 0 0.1 0 0 0.1 0.1 0.1 0.3 0.3 0.3\n" + kCommentFeed + "XQ 2\n"},
    {"XQ", "XQ 1\n" + kCommentFeed},
};

// The comments, each put right after the card's last field.
const char* const kComments[] = {" ' arms 0,25 m", "\t; 12,5 ohm", ",! 1,5",      " ' no figures",
                                 " !0,5 1,5 2",    "  ;",          "\t' 1 2 3 4", " ohm 12,5"};

class CardComment : public ::testing::TestWithParam<std::tuple<std::size_t, std::size_t>> {};

TEST_P(CardComment, ChangesNothing) {
    const auto [card, comment] = GetParam();
    const std::string& bare = kCommentedCards[card].deck;
    const std::size_t end = bare.find('\n');
    const std::string commented = bare.substr(0, end) + kComments[comment] + bare.substr(end);
    it::Import plain(bare);
    it::Import with(commented);
    EXPECT_EQ(with.ErrorList(), plain.ErrorList()) << commented;
    EXPECT_EQ(with.importer.NotBuilt(), plain.importer.NotBuilt()) << commented;
    EXPECT_EQ(with.importer.Cautions(), plain.importer.Cautions()) << commented;
    EXPECT_EQ(Describe(with), Describe(plain)) << commented;
}

INSTANTIATE_TEST_SUITE_P(Cards, CardComment,
                         ::testing::Combine(::testing::Range<std::size_t>(0, std::size(kCommentedCards)),
                                            ::testing::Range<std::size_t>(0, std::size(kComments))),
                         [](const auto& info) {
                             return std::string(kCommentedCards[std::get<0>(info.param)].name) + "Comment" +
                                    std::to_string(std::get<1>(info.param));
                         });

// A comment in place of a field the card reads is read as that field: the
// card is in error for it, and that is the line's one cause.
TEST(CardComment, InPlaceOfAFieldIsNamedAsThatFieldAlone) {
    it::Import imp(kCommentFeed + "LD 4 1 5 5 10 0 ' 10,0 Ohm\n");
    EXPECT_EQ(imp.ErrorList(), std::vector<std::string>{"Line 3: field 7 of LD is ''', not a number"});
    EXPECT_TRUE(imp.importer.NotBuilt().empty()) << ::testing::PrintToString(imp.importer.NotBuilt());
}

// A comment after the one-field form GN 1 leaves it that form, a perfect
// ground; an empty field after a comma is a field left out, and the card is
// the full form, which chooses no ground of its own.
TEST(CardComment, AfterTheOneFieldGroundForm) {
    it::Import comment(kCommentFeed + "GN 1 ' perfect ground\n");
    EXPECT_EQ(comment.m.values.GE, 1.0);
    it::Import emptyField(kCommentFeed + "GN 1,\n");
    EXPECT_EQ(emptyField.m.values.GE, -2.0);
}

}  // namespace
