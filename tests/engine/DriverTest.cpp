#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine/Driver.h"
#include "support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

const char* const kMsg1 = "Error: Unable to open 'input_file_path.txt'.\nPress Enter to close...\n";
const char* const kMsg2 =
    "Error: Unable to open the .NEC input file specified in 'input_file_path.txt'.\nPress Enter to "
    "close...\n";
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
// temporary file and no result file behind. A run that could open its deck
// has taken the lock of its results, whose file stays.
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
        // An incident wave excites wires, but there are none to excite.
        {"incident wave without wires", "DECK/deck.nec\n", "IW 1 0 0 0 90 0\nEN\n", kMsg3},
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
        std::set<std::string> beside = Listing(deckDir.path());
        EXPECT_EQ(beside.erase("deck.lock"), c.deckText != nullptr ? 1u : 0u) << c.name;
        EXPECT_EQ(beside, before) << c.name << ": nothing but the lock file is written beside the deck";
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
    zt::SetupDeck(
        work.path(), work / "bad.nec",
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

namespace {

// The console output without the computations' progress lines (each of
// which begins with a carriage return and is rewritten in place).
std::vector<std::string> MessageLines(const std::string& out) {
    std::vector<std::string> lines;
    std::size_t from = 0;
    for (std::size_t at; (at = out.find('\n', from)) != std::string::npos; from = at + 1)
        if (out[from] != '\r') lines.push_back(out.substr(from, at - from));
    EXPECT_EQ(from, out.size()) << "output after the last line end";
    return lines;
}

// The number of cells of the CSV's header line.
std::size_t HeaderCells(const std::string& csv) {
    const auto first = csv.find("\r\n");
    const auto second = csv.find("\r\n", first + 2);
    if (first == std::string::npos || second == std::string::npos) return 0;
    const std::string header = csv.substr(first + 2, second - first - 2);
    return static_cast<std::size_t>(std::count(header.begin(), header.end(), ';'));
}

// The XQ value picks the field computation; the results of the others, left
// from an earlier run of the same deck, are removed, and the summary has the
// far-field columns only with the far field.
TEST(Driver, FieldComputationAndResultFilesByXQ) {
    const std::string kDipole =
        "CM half-wave dipole\nGW 1 11 0 0 -0.25 0 0 0.25 0.001\nGE 0\nEX 0 1 6 0 1 0\nFR 0 1 0 0 299.8 0\n";
    const std::vector<std::string> kCurrents = {
        "Processing: Calculating the current distribution...",
        "Completed: The current distribution has been successfully calculated.", ""};
    struct Case {
        const char* xq;  // the XQ card, or empty for none
        const char* field;
        std::set<std::string> kept;  // result files of the field computation
        std::size_t csvColumns;
    };
    const Case cases[] = {
        {"", "far-field", {".phi", ".the", ".pwr"}, 17},
        {"XQ 1\n", "far-field", {".phi", ".the", ".pwr"}, 17},
        {"XQ 2\n", "near E-field", {".nef"}, 8},
        {"XQ 0\n", nullptr, {}, 8},
        {"XQ 3\n", nullptr, {}, 8},
    };
    for (const Case& c : cases) {
        zt::TempDir work;
        zt::SetupDeck(work.path(), work / "ant.nec", kDipole + c.xq + "EN\n");
        for (const char* ext : {".phi", ".the", ".pwr", ".nef", ".ngf"})
            zt::WriteFile(work / ("ant" + std::string(ext)), "stale");
        const zt::RunResult r = zt::RunEngine(work.path());
        EXPECT_EQ(r.exitCode, 0) << c.xq;

        std::vector<std::string> want = kCurrents;
        if (c.field) {
            want.push_back(std::string("Processing: Calculating the ") + c.field + "...");
            want.push_back(std::string("Completed: The ") + c.field + " has been successfully calculated.");
        }
        EXPECT_EQ(MessageLines(r.out), want) << c.xq << r.out;

        std::set<std::string> wantFiles = {"input_file_path.txt", "ant.nec", "ant.cur", "ant.emm", "ant.wre",
                                           "ant_Results.csv",     "ant.lock"};
        for (const std::string& ext : c.kept) {
            wantFiles.insert("ant" + ext);
            EXPECT_NE(zt::ReadFile(work / ("ant" + ext)), "stale") << c.xq << ext;
        }
        EXPECT_EQ(Listing(work.path()), wantFiles) << c.xq;
        EXPECT_EQ(HeaderCells(zt::ReadFile(work / "ant_Results.csv")), c.csvColumns) << c.xq;
    }
}

}  // namespace
