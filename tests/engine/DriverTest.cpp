#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "engine/Driver.h"
#include "support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

const char* const kMsg1 = "Error: Unable to open 'input_file_path.txt'.\nPress Enter to close...\n";
const char* const kMsg2 =
    "Error: Unable to open the .NEC input file specified in 'input_file_path.txt'.\nPress Enter to close...\n";
const char* const kMsg3 =
    "Error: No wires could be imported. Check the GW and geometry commands in the .NEC input file.\n"
    "Press Enter to close...\n";
const char* const kMsg4 =
    "Error: No excitation sources found. Use the EX command to add a source to a wire segment.\n"
    "Press Enter to close...\n";

// Every file name in a folder (not recursive).
std::set<std::string> Listing(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
}

TEST(Driver, ResultBaseNameTouchesOnlyTheFileName) {
    struct Case {
        const char* deck;
        const char* base;
    };
    const Case cases[] = {
        {"/d/ant.NEC", "/d/ant"},
        {"/d/ant.nec", "/d/ant"},
        {"/d/ant.Nec", "/d/ant.Nec"},
        {"ant", "ant"},
        {"/d/my.necfiles/ant.nec", "/d/my.necfiles/ant"},
        {"/d/x.NEC/ant.txt", "/d/x.NEC/ant.txt"},
        {"/d/a.NEC.nec", "/d/a"},
        {"/d/a.necx.nec", "/d/ax.nec"},
    };
    for (const auto& c : cases) EXPECT_EQ(ResultBaseName(c.deck), c.base) << c.deck;
}

// The failing paths end with exit code 0, print their message, and leave no
// temporary file and no result file behind.
TEST(Driver, FailingPathsPrintTheirMessageAndLeaveNothing) {
    struct Case {
        const char* name;
        const char* pathFile;  // nullptr: no path file at all
        const char* deckText;  // written to deck.nec when not null
        const char* message;
    };
    const Case cases[] = {
        {"no path file", nullptr, nullptr, kMsg1},
        {"empty path file", "", nullptr, kMsg2},
        {"empty first line", "\nsomething.nec\n", nullptr, kMsg2},
        {"missing deck", "DECK/missing.nec\n", nullptr, kMsg2},
        {"deck is a directory", "DECK/\n", nullptr, kMsg2},
        {"deck without wires", "DECK/deck.nec\n", "CM nothing\nEN\n", kMsg3},
        {"wires without source", "DECK/deck.nec\n", "GW 1 5 0 0 0 0 0 1 0.001\nEN\n", kMsg4},
    };
    for (const auto& c : cases) {
        zt::TempDir work;
        zt::TempDir deckDir;
        for (const char* stale : {"current.tmp", "Ephi.tmp", "Hfield.tmp", "ngf.tmp"})
            zt::WriteFile(work / stale, "stale");
        if (c.deckText) zt::WriteFile(deckDir / "deck.nec", c.deckText);
        if (c.pathFile) {
            std::string p = c.pathFile;
            const auto at = p.find("DECK");
            if (at != std::string::npos) p.replace(at, 4, deckDir.path().string());
            zt::WriteFile(work / "input_file_path.txt", p);
        }
        const auto before = Listing(deckDir.path());
        const zt::RunResult r = zt::RunEngine(work.path());
        EXPECT_EQ(r.exitCode, 0) << c.name;
        EXPECT_EQ(r.out, c.message) << c.name;
        EXPECT_EQ(Listing(deckDir.path()), before) << c.name << ": nothing is written beside the deck";
        std::set<std::string> left = Listing(work.path());
        left.erase("input_file_path.txt");
        EXPECT_TRUE(left.empty()) << c.name << ": temporary files left: " << *left.begin();
    }
}

// The path is taken whole: a long path is not cut to a shorter one that
// names another file.
TEST(Driver, LongDeckPathIsNotTruncated) {
    zt::TempDir work;
    const fs::path dir = work / std::string(150, 'a');
    fs::create_directory(dir);
    std::string decoy = (dir / "").string();
    decoy += std::string(259 - decoy.size(), 'b');
    // A deck that a path cut at 259 characters would open instead.
    zt::WriteFile(decoy, "GW 1 5 0 0 0 0 0 1 0.001\nEN\n");
    zt::WriteFile(work / "input_file_path.txt", decoy + "cc.nec\r\n");
    const zt::RunResult r = zt::RunEngine(work.path());
    EXPECT_EQ(r.out, kMsg2);
}

}  // namespace

namespace {

// A deck error drops the transmission lines, so the error report is shown
// before the run goes on.
TEST(Driver, DeckErrorsAreShownAndTheRunGoesOn) {
    zt::TempDir work;
    zt::SetupDeck(work.path(), work / "bad.nec",
                  "GW 1 11 0 0 -0.25 0 0 0.25 0.001\nEX 0 1 6 0 1 0\nLD 5 1 0 0 -58000000\nFR 0 1 0 0 299.8 0\n"
                  "XQ 0\nEN\n");
    const zt::RunResult r = zt::RunEngine(work.path());
    EXPECT_EQ(r.exitCode, 0);
    const auto report = r.out.find("NEC ERROR REPORT\n");
    ASSERT_NE(report, std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Line 3: ", report), std::string::npos) << r.out;
    EXPECT_LT(report, r.out.find("Processing: Calculating the current distribution..."));
    EXPECT_EQ(r.out.find("\r\n"), std::string::npos) << "no CR LF from the report reaches the console";
    EXPECT_TRUE(fs::exists(work / "bad.cur"));
    EXPECT_TRUE(fs::exists(work / "bad_Results.csv"));
}

}  // namespace
