#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "engine/Driver.h"
#include "platform/FileIO.h"
#include "support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

// The path-file message, with the working folder and the system's cause.
std::string Msg1(const fs::path& workDir, const std::string& cause) {
    return "Error: Unable to open 'input_file_path.txt' in the working folder '" +
           fs::canonical(workDir).string() + "' (" + cause + ").\nPress Enter to close...\n";
}
// The deck-open message, with the path as the path file gives it and the cause.
std::string Msg2(const std::string& path, const std::string& cause) {
    return "Error: Unable to open the .NEC input file specified in 'input_file_path.txt'. Path: '" + path +
           "' (" + cause + ").\nPress Enter to close...\n";
}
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

// "DECK" in text stands for the folder of the deck.
std::string InDeckFolder(std::string text, const fs::path& deckDir) {
    for (auto at = text.find("DECK"); at != std::string::npos; at = text.find("DECK", at))
        text.replace(at, 4, deckDir.string());
    return text;
}

// The failing paths end with exit status 1, print their message, and leave no
// temporary file and no result file behind. A run that could open its deck
// has taken the lock of its results, whose file stays. The deck-open message
// names the path as the path file gives it and the system's cause.
TEST(Driver, FailingPathsPrintTheirMessageAndLeaveNothing) {
    struct Case {
        const char* name;
        const char* pathFile;  // nullptr: no path file at all
        const char* deckText;  // written to deck.nec when not null
        std::string message;
    };
    const Case cases[] = {
        {"no path file", nullptr, nullptr, "WORK No such file or directory"},
        {"empty path file", "", nullptr, Msg2("", "No such file or directory")},
        {"blank first line", " \t \nsomething.nec\n", nullptr, Msg2("", "No such file or directory")},
        {"empty first line", "\nsomething.nec\n", nullptr, Msg2("", "No such file or directory")},
        {"missing deck", "DECK/missing.nec\n", nullptr,
         Msg2("DECK/missing.nec", "No such file or directory")},
        {"relative missing deck", "missing.nec\n", nullptr, Msg2("missing.nec", "No such file or directory")},
        {"deck in a missing folder", " DECK/none/deck.nec \r\n", nullptr,
         Msg2("DECK/none/deck.nec", "No such file or directory")},
        {"folder of the path is a file", "DECK/deck.nec/x.nec\n", "CM nothing\nEN\n",
         Msg2("DECK/deck.nec/x.nec", "Not a directory")},
        {"deck is a directory", "DECK/\n", nullptr, Msg2("DECK/", "Is a directory")},
        {"deck without wires", "DECK/deck.nec\n", "CM nothing\nEN\n", kMsg3},
        // An incident wave excites wires, but there are none to excite.
        {"incident wave without wires", "DECK/deck.nec\n", "IW 1 0 0 0 90 0\nEN\n", kMsg3},
        {"wires without source", "DECK/deck.nec\n", "GW 1 11 0 0 0 0 0 1 0.001\nEN\n", kMsg4},
    };
    for (const auto& c : cases) {
        zt::TempDir work;
        zt::TempDir deckDir;
        for (const char* stale : {"current.tmp", "Ephi.tmp", "Hfield.tmp", "ngf.tmp"})
            zt::WriteFile(work / stale, "stale");
        if (c.deckText) zt::WriteFile(deckDir / "deck.nec", c.deckText);
        if (c.pathFile) zt::WriteFile(work / "input_file_path.txt", InDeckFolder(c.pathFile, deckDir.path()));
        const auto before = Listing(deckDir.path());
        const zt::RunResult r = zt::RunEngine(work.path());
        EXPECT_EQ(r.exitCode, 1) << c.name;
        const std::string message = c.message.rfind("WORK ", 0) == 0
                                        ? Msg1(work.path(), c.message.substr(5))
                                        : InDeckFolder(c.message, deckDir.path());
        EXPECT_EQ(r.out, message) << c.name;
        std::set<std::string> beside = Listing(deckDir.path());
        const bool deckOpened = c.message.find("Path: ") == std::string::npos && c.pathFile != nullptr;
        EXPECT_EQ(beside.erase("deck.lock"), deckOpened ? 1u : 0u) << c.name;
        EXPECT_EQ(beside, before) << c.name << ": nothing but the lock file is written beside the deck";
        std::set<std::string> left = Listing(work.path());
        left.erase("input_file_path.txt");
        EXPECT_TRUE(left.empty()) << c.name << ": temporary files left: " << *left.begin();
    }
}

// A path file that cannot be read is named with the folder the engine looked
// in and the system's cause: missing, or a folder of that name.
TEST(Driver, PathFileFailureNamesFolderAndCause) {
    zt::TempDir missing;
    EXPECT_EQ(zt::RunEngine(missing.path()).out, Msg1(missing.path(), "No such file or directory"));
    zt::TempDir folder;
    fs::create_directory(folder / "input_file_path.txt");
    const zt::RunResult r = zt::RunEngine(folder.path());
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, Msg1(folder.path(), "Is a directory"));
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
    EXPECT_EQ(r.out, Msg2(decoy + "cc.nec", "No such file or directory"));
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
    EXPECT_EQ(r.exitCode, 2);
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
        // the one point of the default grid, asked for by a grid card
        {"NF 0 0 0 0 1 1 1 1 1 1 1 1 1\nXQ 2\n", "near E-field", {".nef"}, 8},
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

namespace {

const std::string kDipoleDeck =
    "GW 1 11 0 0 -0.25 0 0 0.25 0.001\nGE 0\nEX 0 1 6 0 1 0\nFR 0 1 0 0 299.8 0\nXQ 0\nEN\n";

// The exit status of every kind of outcome: 0 for a run that did what its
// deck asked, 1 for one that ended with an error (no results, the earlier
// results kept, or the model error), 2 for results of a deck with reported
// lines. A line of the output shows which outcome the run had.
TEST(Driver, ExitStatusOfEachOutcome) {
    struct Case {
        const char* name;
        std::string deck;  // written to ant.nec with a path file naming it; empty: none
        int status;
        const char* line;  // a line the output holds
        std::function<void(const fs::path&)> prepare = nullptr;
    };
    const std::string kTwoDipoles =
        "GW 1 21 0 0 -0.25 0 0 0.25 0.001\nGW 2 21 0.3 0 -0.25 0.3 0 0.25 0.001\nGE 0\nEX 0 1 11 0 1 0\n";
    const std::string kPattern = "FR 0 1 0 0 299.8 0\nRP 0 19 37 1000 0 0 10 10 1\nEN\n";
    int held = -1;  // the lock of an earlier run that still goes on
    const Case cases[] = {
        {"far field", kTwoDipoles + kPattern, 0,
         "Completed: The far-field has been successfully calculated."},
        {"currents only", kDipoleDeck, 0,
         "Completed: The current distribution has been successfully calculated."},
        {"near field",
         "GW 1 11 0 0 -0.25 0 0 0.25 0.001\nEX 0 1 6 0 1 0\nNF 0 0 0 0 0.1 0 0 0.1 1 1 0.3 0 0\nXQ 2\nEN\n",
         0, "Completed: The near E-field has been successfully calculated."},
        {"reported deck line", "LD 5 1 0 0 -58000000\n" + kDipoleDeck, 2, "NEC ERROR REPORT"},
        {"reported deck line, far field", "LD 5 1 0 0 -58000000\n" + kTwoDipoles + kPattern, 2,
         "Completed: The far-field has been successfully calculated."},
        {"no path file", "", 1, "Error: Unable to open 'input_file_path.txt' in the working folder '",
         [](const fs::path& dir) { fs::remove(dir / "input_file_path.txt"); }},
        {"missing deck", "", 1,
         "Error: Unable to open the .NEC input file specified in 'input_file_path.txt'."},
        {"no wire", "CM nothing\nEN\n", 1, "Error: No wires could be imported."},
        {"reported deck line and no wire", "GW 1 5 0 0 0 0 0 1e-300 0.001\nEX 0 1 3 0 1 0\nEN\n", 1,
         "Error: No wires could be imported."},
        {"no source", "GW 1 5 0 0 0 0 0 1 0.001\nEN\n", 1, "Error: No excitation sources found."},
        {"model error", kTwoDipoles + "TL 1 11 1 11 50 0\n" + kPattern, 1,
         "Error: Model error leading to inaccurate power calculations. At 299.8 MHz the pattern carries "
         "only "},
        {"singular matrix",
         "GW 1 9 0 0 0 0 0 0.24 0.002\nGE -1\nGN 2 0 0 0 13 1e308\nEX 0 1 1 0 1 0\nFR 0 1 0 0 299.8 0\nXQ "
         "0\nEN\n",
         1, "Failure in Process: Matrix [Z] is singular.\nPress Enter to close..."},
        {"deck saved as a working file", kDipoleDeck, 1, "Error: The deck 'current.tmp' named in",
         [](const fs::path& dir) {
             fs::rename(dir / "ant.nec", dir / "current.tmp");
             zt::WriteFile(dir / "input_file_path.txt", "current.tmp\n");
         }},
        // A folder with a file in it stands at a result's name.
        {"a result that cannot be put in place", kDipoleDeck, 1, "Error: Unable to replace the result file",
         [](const fs::path& dir) { fs::create_directories(dir / "ant.cur" / "inside"); }},
        {"second run in the working folder", kDipoleDeck, 1, "Error: Unable to lock the working folder",
         [&held](const fs::path& dir) { held = LockPath(dir.string()); }},
        {"refused journal", kDipoleDeck, 1, "Error: The journal of the results",
         [](const fs::path& dir) { zt::WriteFile(dir / "ant.part-journal", "something else\n"); }},
    };
    for (const Case& c : cases) {
        zt::TempDir dir;
        zt::SetupDeck(dir.path(), dir / "ant.nec", c.deck);
        if (c.deck.empty()) fs::remove(dir / "ant.nec");
        if (c.prepare) c.prepare(dir.path());
        const zt::RunResult r = zt::RunEngine(dir.path());
        UnlockPath(held);
        held = -1;
        EXPECT_EQ(r.exitCode, c.status) << c.name << "\n" << r.out << r.err;
        EXPECT_NE(r.out.find(c.line), std::string::npos) << c.name << "\n" << r.out;
    }
}

}  // namespace

namespace {

// A deck saved under the name of a working file, however the path file
// reaches it, is refused before anything is deleted: the deck and every
// other file of the folder stay as they were, and no lock file is made.
TEST(Driver, DeckNamedAsAWorkingFileIsRefusedBeforeAnythingIsDeleted) {
    struct Case {
        const char* working;   // the working file the deck is saved as
        std::string pathLine;  // "WORK" stands for the working folder
    };
    const Case cases[] = {
        {"current.tmp", "current.tmp"},
        {"Ephi.tmp", "  ./Ephi.tmp \t"},
        {"Etheta.tmp", "WORK/Etheta.tmp"},
        {"Poynting.tmp", "sub/../Poynting.tmp"},
        {"ngf.tmp", "WORK//ngf.tmp"},
        {"Efield.tmp", "LINK"},              // a link in another folder to the working file
        {"Hfield.tmp", "OTHER/Hfield.tmp"},  // the working folder reached through a link to it
    };
    for (const Case& c : cases) {
        zt::TempDir work;
        zt::TempDir other;
        fs::create_directory(work / "sub");
        zt::WriteFile(work / c.working, kDipoleDeck);
        // A stale working file of another name stays too.
        const char* stale = std::string(c.working) == "ngf.tmp" ? "current.tmp" : "ngf.tmp";
        zt::WriteFile(work / stale, "stale");
        fs::create_symlink(work / c.working, other / "deck.nec");
        fs::create_directory_symlink(work.path(), other / "work");
        std::string line = c.pathLine;
        if (line == "LINK") line = (other / "deck.nec").string();
        for (auto [key, value] : {std::pair<std::string, std::string>{"WORK", work.path().string()},
                                  {"OTHER", (other / "work").string()}})
            if (line.rfind(key, 0) == 0) line.replace(0, key.size(), value);
        zt::WriteFile(work / "input_file_path.txt", line + "\n");
        std::string shown = line;
        shown.erase(0, shown.find_first_not_of(" \t"));
        shown.erase(shown.find_last_not_of(" \t") + 1);

        const zt::RunResult r = zt::RunEngine(work.path());
        EXPECT_EQ(r.exitCode, 1) << c.working;
        EXPECT_EQ(r.out, "Error: The deck '" + shown +
                             "' named in 'input_file_path.txt' is the working file '" +
                             (work / c.working).string() +
                             "', which every run in this folder deletes. Give the deck another name. Nothing "
                             "was changed.\nPress Enter to close...\n")
            << c.working;
        EXPECT_EQ(zt::ReadFile(work / c.working), kDipoleDeck) << c.working;
        EXPECT_EQ(zt::ReadFile(work / stale), "stale") << c.working;
        EXPECT_EQ(Listing(work.path()),
                  (std::set<std::string>{c.working, stale, "sub", "input_file_path.txt"}))
            << c.working;
    }
}

// A deck whose name only resembles a working file's runs as any other.
TEST(Driver, DeckNamedLikeAWorkingFileElsewhereRuns) {
    zt::TempDir work;
    zt::TempDir other;
    zt::WriteFile(other / "current.tmp", kDipoleDeck);
    zt::WriteFile(work / "current.tmp.nec", kDipoleDeck);
    for (const std::string& path : {(other / "current.tmp").string(), std::string("current.tmp.nec")}) {
        zt::WriteFile(work / "input_file_path.txt", path + "\n");
        const zt::RunResult r = zt::RunEngine(work.path());
        EXPECT_EQ(r.exitCode, 0) << path << "\n" << r.out;
    }
    EXPECT_TRUE(fs::exists(other / "current.tmp.cur"));
    EXPECT_TRUE(fs::exists(work / "current.tmp.cur"));
}

// Blanks that an editor leaves around the path are not part of it; a
// relative path is taken from the working folder.
TEST(Driver, BlanksAroundTheDeckPathAreDropped) {
    for (const char* line : {"  ant.nec\n", "ant.nec   \r\n", "\t ant.nec \t\n", " SUB/ant.nec \n"}) {
        zt::TempDir work;
        fs::create_directory(work / "sub");
        std::string text = line;
        const bool inSub = text.find("SUB") != std::string::npos;
        if (inSub) text.replace(text.find("SUB"), 3, "sub");
        const fs::path deckDir = inSub ? work / "sub" : work.path();
        zt::WriteFile(deckDir / "ant.nec", kDipoleDeck);
        zt::WriteFile(work / "input_file_path.txt", text);
        const zt::RunResult r = zt::RunEngine(work.path());
        EXPECT_EQ(r.exitCode, 0) << line << r.out;
        EXPECT_TRUE(fs::exists(deckDir / "ant.cur")) << line;
        EXPECT_TRUE(fs::exists(deckDir / "ant_Results.csv")) << line;
    }
}

// The progress lines show whole or decimal numbers, never an exponent:
// with six frequencies the far field adds 100 / 6 per frequency, and after
// the sixth its single-precision sum is 99.99999, which two significant
// digits in "%g" form would show as "1e+02".
TEST(Driver, ProgressPercentagesAreNeverInExponentForm) {
    zt::TempDir dir;
    zt::SetupDeck(dir.path(), dir / "ant.nec",
                  "GW 1 11 0 0 -0.25 0 0 0.25 0.001\nGE 0\nEX 0 1 6 0 1 0\nFR 0 5 0 0 280 10\n"
                  "RP 0 19 37 1000 0 0 10 10 1\nEN\n");
    const zt::RunResult r = zt::RunEngine(dir.path());
    ASSERT_EQ(r.exitCode, 0) << r.out;
    const std::regex shown("\rProgress: ([^%]*)%   ");
    const std::regex number("[0-9]+(\\.[0-9]+)?");
    std::vector<std::string> values;
    for (auto it = std::sregex_iterator(r.out.begin(), r.out.end(), shown); it != std::sregex_iterator();
         ++it)
        values.push_back((*it)[1]);
    // 7 points of the solver and 6 of the far field per frequency, one closing 100 each.
    EXPECT_EQ(values.size(), 6u * 7 + 1 + 6 + 1) << r.out;
    for (const std::string& v : values) EXPECT_TRUE(std::regex_match(v, number)) << "'" << v << "'";
    // The far field's last frequency is 100 %, as the closing line says.
    const auto far = r.out.find("Calculating the far-field");
    ASSERT_NE(far, std::string::npos);
    EXPECT_NE(r.out.find("\rProgress: 100%   \rProgress: 100%   \n", far), std::string::npos) << r.out;
}

}  // namespace
