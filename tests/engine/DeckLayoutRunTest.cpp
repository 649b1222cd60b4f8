// Runs of decks as editors write them: aligned columns give the results of
// the single-blank form byte for byte; lines not built are named before the
// solve, change nothing computed, and the closing line counts every line
// reported.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include "support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

const char* const kFarFieldDone = "Completed: The far-field has been successfully calculated.";

// A dipole over a perfect ground, a parallel parasitic wire joined by a line,
// scaled by 2 and shifted up: every card kind whose last field used to take
// the rest of its line.
const char* const kSingleBlank =
    "CM dipole and parasite\n"
    "CE\n"
    "GW 1 11 0 0 -0.125 0 0 0.125 0.0005\n"
    "GW 2 11 0.1 0 -0.12 0.1 0 0.12 0.0005\n"
    "GA 3 7 0.05 100 170 0.0005\n"
    "GS 0 0 2\n"
    "GM 0 0 0 0 0 0 0 0.5\n"
    "GE 1\n"
    "EX 0 1 6 0 1 0\n"
    "LD 0 2 5 0 20 1e-8 0\n"
    "TL 1 6 2 6 300 0\n"
    "FR 0 1 0 0 299.8 5\n"
    "RP 0 10 8 1000 0 0 10 45 0\n"
    "EN\n";

const char* const kAligned =
    "CM dipole and parasite\n"
    "CE\n"
    "GW     1    11   0.0000   0.0000  -0.1250   0.0000   0.0000   0.1250   0.0005   \n"
    "GW     2    11   0.1000   0.0000  -0.1200   0.1000   0.0000   0.1200   0.0005\n"
    "GA\t3\t7\t0.05\t100\t170\t0.0005\t0\t0\t0\n"
    "GS     0     0   2.0000   0   0   0   0   0   0\n"
    "GM     0     0   0   0   0   0   0   0.5   0   0\n"
    "GE     1     0   0\n"
    "EX     0     1     6     0   1.0000   0.0000\n"
    "LD     0 ,   2 ,   5 ,   0 ,  20 , 1e-8 , 0\n"
    "TL     1     6     2     6   300   0   0   0   0   0\n"
    "FR     0     1     0     0   299.8   5  \n"
    "RP     0    10     8  1000   0.00   0.00  10.00  45.00   0.00   0\n"
    "EN\n";

// The last line of the console output.
std::string LastLine(const std::string& out) {
    std::string text = out;
    while (!text.empty() && text.back() == '\n') text.pop_back();
    const auto at = text.rfind('\n');
    return at == std::string::npos ? text : text.substr(at + 1);
}

void ExpectSameResults(const fs::path& a, const fs::path& b) {
    for (const char* suffix : {".cur", ".phi", ".the", ".pwr", "_Results.csv"}) {
        ASSERT_TRUE(fs::exists(a / (std::string("ant") + suffix))) << suffix;
        ASSERT_TRUE(fs::exists(b / (std::string("ant") + suffix))) << suffix;
        EXPECT_EQ(zt::ReadFile(a / (std::string("ant") + suffix)),
                  zt::ReadFile(b / (std::string("ant") + suffix)))
            << suffix;
    }
}

TEST(DeckLayoutRun, AlignedDeckGivesTheResultsOfItsSingleBlankForm) {
    zt::TempDir single, aligned;
    zt::SetupDeck(single.path(), single / "ant.nec", kSingleBlank);
    zt::SetupDeck(aligned.path(), aligned / "ant.nec", kAligned);
    const zt::RunResult s = zt::RunEngine(single.path());
    const zt::RunResult a = zt::RunEngine(aligned.path());
    EXPECT_EQ(LastLine(s.out), kFarFieldDone) << s.out;
    // Nothing reported: the closing line is the success line alone.
    EXPECT_EQ(LastLine(a.out), kFarFieldDone) << a.out;
    EXPECT_EQ(a.out.find("NOT BUILT"), std::string::npos) << a.out;
    ExpectSameResults(single.path(), aligned.path());
}

TEST(DeckLayoutRun, LinesNotBuiltAreNamedBeforeTheSolveAndChangeNothing) {
    zt::TempDir plain, noted;
    zt::SetupDeck(plain.path(), plain / "ant.nec", kSingleBlank);
    std::string deck = kSingleBlank;
    deck.insert(deck.find("GE 1"), "GR 2 4\nNE 0 1 1 1 0 0 0 0 0 0\nSP 0 0 0 0 0 0 0 0\n");
    zt::SetupDeck(noted.path(), noted / "ant.nec", deck);
    zt::RunEngine(plain.path());
    const zt::RunResult r = zt::RunEngine(noted.path());
    const auto block = r.out.find("NOT BUILT\n");
    ASSERT_NE(block, std::string::npos) << r.out;
    EXPECT_LT(block, r.out.find("Processing: Calculating the current distribution..."));
    EXPECT_NE(r.out.find("Line 8: GR card not read: ", block), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Line 9: NE card not read: ", block), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Line 10: SP card not read: ", block), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("NEC ERROR REPORT"), std::string::npos) << r.out;
    EXPECT_EQ(LastLine(r.out), std::string(kFarFieldDone) +
                                   " The results are for the model as read, not the deck as written: 3 lines "
                                   "were reported above.");
    // The transmission line stays: the results are those of the deck without the lines.
    ExpectSameResults(plain.path(), noted.path());
}

// The console output without its progress line, whose steps follow the
// threads' timing.
std::string WithoutProgress(const std::string& out) {
    return std::regex_replace(out, std::regex("\rProgress: [0-9.]+%   |Progress: [0-9.]+%   "), "");
}

// Every card in the form that gives all the fields it reads: text after them
// is a comment.
const char* const kFullCards[] = {
    "CM dipole and parasite",
    "CE",
    "GW 1 11 0 0 -0.125 0 0 0.125 0.0005",
    "GW 2 11 0.1 0 -0.12 0.1 0 0.12 0.0005",
    "GA 3 7 0.05 100 170 0.0005",
    "GS 0 0 2",
    "GM 0 0 0 0 0 0 0 0.5 0",
    "GE 1",
    "EX 0 1 6 0 1 0",
    "LD 0 2 5 5 20 1e-8 0",
    "TL 1 6 2 6 300 0 0 0 0 0",
    "FR 0 1 0 0 299.8 5",
    "RP 0 10 8 1000 0 0 10 45 0",
    "EN",
};

// A comment after every card, after a blank, a tab or a comma, marked by
// ', ; or ! or by nothing, with decimal commas or without: the run says what
// it says without them, and writes the same result files, byte for byte.
TEST(DeckLayoutRun, CommentsAfterEveryCardChangeNothing) {
    std::string bare;
    for (const char* card : kFullCards) bare += std::string(card) + "\n";
    zt::TempDir plain;
    zt::SetupDeck(plain.path(), plain / "ant.nec", bare);
    const zt::RunResult p = zt::RunEngine(plain.path());
    ASSERT_EQ(p.exitCode, 0) << p.out;
    for (const char* comment : {" ' arms 0,25 m", "\t; 12,5 ohm", ",! 1,5", " ' feed", " 12,5 and 0,5"}) {
        std::string deck;
        for (const char* card : kFullCards) deck += std::string(card) + comment + "\n";
        zt::TempDir commented;
        zt::SetupDeck(commented.path(), commented / "ant.nec", deck);
        const zt::RunResult c = zt::RunEngine(commented.path());
        EXPECT_EQ(c.exitCode, p.exitCode) << comment;
        EXPECT_EQ(WithoutProgress(c.out), WithoutProgress(p.out)) << comment;
        ExpectSameResults(plain.path(), commented.path());
    }
}

// A deck that parts every field by a comma, as older decks do, runs as its
// form with blanks, in silence; a comma between digits among blanks parts
// two fields as well, and the line is named with the figure before the
// solve, the results those of the fields as read.
TEST(DeckLayoutRun, CommasPartFieldsAndAFigureWithACommaIsNamed) {
    std::string commas;
    for (const char c : std::string(kSingleBlank)) commas += c == ' ' ? ',' : c;
    // The comment keeps its words.
    commas.replace(commas.find("CM,dipole,and,parasite"), 22, "CM dipole and parasite");
    zt::TempDir plain, parted, asRead, figure;
    zt::SetupDeck(plain.path(), plain / "ant.nec", kSingleBlank);
    zt::SetupDeck(parted.path(), parted / "ant.nec", commas);
    std::string fields = kSingleBlank;
    fields.replace(fields.find("LD 0 2 5 0 20 1e-8 0"), 20, "LD 0 2 5 0 12 5e-9 0");
    std::string written = kSingleBlank;
    written.replace(written.find("LD 0 2 5 0 20 1e-8 0"), 20, "LD 0 2 5 0 12,5e-9 0");
    zt::SetupDeck(asRead.path(), asRead / "ant.nec", fields);
    zt::SetupDeck(figure.path(), figure / "ant.nec", written);
    zt::RunEngine(plain.path());
    const zt::RunResult p = zt::RunEngine(parted.path());
    EXPECT_EQ(p.exitCode, 0) << p.out;
    EXPECT_EQ(LastLine(p.out), kFarFieldDone) << p.out;
    ExpectSameResults(plain.path(), parted.path());
    zt::RunEngine(asRead.path());
    const zt::RunResult f = zt::RunEngine(figure.path());
    EXPECT_EQ(f.exitCode, 2) << f.out;
    const auto block = f.out.find("NOT BUILT\n");
    ASSERT_NE(block, std::string::npos) << f.out;
    EXPECT_LT(block, f.out.find("Processing: Calculating the current distribution..."));
    EXPECT_NE(
        f.out.find("Line 10: LD card writes 12,5e-9 among fields parted by blanks: a comma parts fields "
                   "too, so it is read as the fields 12 and 5e-9 (decimals are written with '.', not "
                   "',')",
                   block),
        std::string::npos)
        << f.out;
    ExpectSameResults(asRead.path(), figure.path());
}

// The closing line of a run whose deck had lines reported, on each kind of run.
struct ClosingCase {
    const char* name;
    const char* cards;  // after a dipole of tag 1 fed at its middle
    const char* closing;
};

class ClosingLine : public ::testing::TestWithParam<ClosingCase> {};

TEST_P(ClosingLine, SaysTheResultsAreForTheModelAsRead) {
    zt::TempDir work;
    zt::SetupDeck(
        work.path(), work / "ant.nec",
        std::string("GW 1 11 0 0 -0.25 0 0 0.25 0.001\nEX 0 1 6 0 1 0\nGE 0\nFR 0 1 0 0 299.8 0\n") +
            GetParam().cards + "EN\n");
    const zt::RunResult r = zt::RunEngine(work.path());
    EXPECT_EQ(LastLine(r.out), GetParam().closing) << r.out;
}

INSTANTIATE_TEST_SUITE_P(
    Deck, ClosingLine,
    ::testing::Values(
        ClosingCase{"Clean", "RP 0 1 1 1000 90 0 0 0 0\n", kFarFieldDone},
        // the scale card is reported and the run goes on with the unscaled dipole
        ClosingCase{
            "DeckError", "GS 0 0 2x\n",
            "Completed: The far-field has been successfully calculated. The results are for the model "
            "as read, not the deck as written: 1 line was reported above."},
        // a load on a tag that no wire has
        ClosingCase{
            "MissingTag", "LD 0 9 11 11 50 0 0\n",
            "Completed: The far-field has been successfully calculated. The results are for the model "
            "as read, not the deck as written: 1 line was reported above."},
        ClosingCase{
            "ErrorAndNotBuilt", "GR 1 4\nEX 0 5 11 0 1 0\n",
            "Completed: The far-field has been successfully calculated. The results are for the model "
            "as read, not the deck as written: 2 lines were reported above."},
        ClosingCase{
            "CurrentsOnly", "GR 1 4\nXQ 0\n",
            "Completed: The current distribution has been successfully calculated. The results are for "
            "the model as read, not the deck as written: 1 line was reported above."},
        ClosingCase{"NearField", "NF 0 0 0 0 0 0 0.5 1 1 1 0 0 0.5\nNH 0 1 1 1 0 0 0 0 0 0\nXQ 2\n",
                    "Completed: The near E-field has been successfully calculated. The results are for the "
                    "model as read, not the deck as written: 1 line was reported above."}),
    [](const ::testing::TestParamInfo<ClosingCase>& info) { return std::string(info.param.name); });

TEST(DeckLayoutRun, ErrorsOnTagsWithoutWiresAreShown) {
    zt::TempDir work;
    zt::SetupDeck(work.path(), work / "ant.nec",
                  "GW 1 11 0 0 -0.25 0 0 0.25 0.001\nEX 0 1 6 0 1 0\nLD 0 9 11 11 50 0 0\nEX 0 5 11 0 1 0\n"
                  "FR 0 1 0 0 299.8 0\nXQ 0\nEN\n");
    const zt::RunResult r = zt::RunEngine(work.path());
    const auto report = r.out.find("NEC ERROR REPORT\n");
    ASSERT_NE(report, std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Line 4: no wire has tag 5 in EX\n", report), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Line 3: no wire has tag 9 in LD\n", report), std::string::npos) << r.out;
}

}  // namespace
