// The results beside a deck form one set: replaced whole or not at all, by
// one run at a time, and put back whole after a failure, a kill or a signal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "engine/ResultSet.h"
#include "platform/FileIO.h"
#include "support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

using Files = std::map<std::string, std::string>;

// A short text stands for itself; a longer one (a record file) by its size
// and hash, so that a failure prints readably.
std::string Digest(const std::string& text) {
    if (text.size() <= 64) return text;
    return std::to_string(text.size()) + " bytes, hash " + std::to_string(std::hash<std::string>{}(text));
}

// Every regular file of a folder with its content, and every other entry
// (a folder) as "<folder>".
Files Contents(const fs::path& dir) {
    Files files;
    for (const auto& e : fs::directory_iterator(dir))
        files[e.path().filename().string()] =
            e.is_regular_file() ? Digest(zt::ReadFile(e.path())) : "<folder>";
    return files;
}

// The files of a folder that are results of the deck "ant" or staged files of any kind.
Files Results(const fs::path& dir) {
    Files files = Contents(dir);
    files.erase("ant.nec");
    files.erase("input_file_path.txt");
    return files;
}

bool HasPart(const Files& files) {
    for (const auto& [name, text] : files)
        if (name.find(".part-") != std::string::npos) return true;
    return false;
}

const char* const kWorkFiles[] = {"current.tmp", "Ephi.tmp",   "Etheta.tmp", "Poynting.tmp",
                                  "ngf.tmp",     "Efield.tmp", "Hfield.tmp"};

// A half-wave dipole at steps + 1 frequencies, fed at its middle; the tail
// adds cards before EN.
std::string Dipole(double radius, int steps, const std::string& tail = "") {
    return "CM dipole\nGW 1 11 0 0 -0.25 0 0 0.25 " + std::to_string(radius) +
           "\nGE 0\nEX 0 1 6 0 1 0\nFR 0 " + std::to_string(steps) + " 0 0 299.8 1\n" + tail + "EN\n";
}

// A wire of 3000 pieces: its matrix takes a good part of a second to solve.
const char* const kSlowDeck = "GW 1 3000 0 0 -0.25 0 0 0.25 0.0001\nGE 0\nEX 0 1 1500 0 1 0\nXQ 0\nEN\n";

// The results a deck gives when run alone, in a folder of its own.
Files ResultsAlone(const std::string& deck) {
    zt::TempDir dir;
    zt::SetupDeck(dir.path(), dir / "ant.nec", deck);
    EXPECT_EQ(zt::RunEngine(dir.path()).exitCode, 0);
    return Results(dir.path());
}

// An engine started in dir and left running; its standard output goes to
// out, its standard input comes from the pipe `input` (or /dev/null). The
// signal `ignored` (when not 0) is left ignored for it, as nohup or a shell's
// background job leave SIGHUP or SIGINT.
pid_t StartEngine(const fs::path& dir, const fs::path& out, int input = -1, int ignored = 0) {
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(127);
        if (ignored != 0) signal(ignored, SIG_IGN);
        if (input >= 0) {
            dup2(input, 0);
        } else if (!freopen("/dev/null", "r", stdin)) {
            _exit(127);
        }
        if (!freopen(out.c_str(), "w", stdout)) _exit(127);
        setenv("LC_ALL", "C", 1);
        setenv("OPENBLAS_NUM_THREADS", "1", 1);
        execl(ZELNOR_BIN, ZELNOR_BIN, static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

int Wait(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

// Polls until ready() or about 60 s have passed.
template <typename Ready>
bool WaitFor(Ready ready) {
    for (int k = 0; k < 600000; ++k) {
        if (ready()) return true;
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    return false;
}

bool AnyPart(const fs::path& dir) {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec))
        if (e.path().filename().string().find(".part-") != std::string::npos) return true;
    return false;
}

// A run of oldDeck in dir, whose results are returned in earlier; then the
// deck becomes newDeck and an engine is started on it and left running, and
// the call returns once it has staged its first result (or has ended).
pid_t StartOverAnEarlierRun(const fs::path& dir, const std::string& oldDeck, const std::string& newDeck,
                            Files& earlier) {
    zt::SetupDeck(dir, dir / "ant.nec", oldDeck);
    EXPECT_EQ(zt::RunEngine(dir).exitCode, 0);
    earlier = Results(dir);
    zt::WriteFile(dir / "ant.nec", newDeck);
    const pid_t pid = StartEngine(dir, "/dev/null");
    WaitFor([&] {
        int status = 0;
        return AnyPart(dir) || waitpid(pid, &status, WNOHANG) != 0;
    });
    return pid;
}

// ---- The set in process: a kill after any number of renames is undone ----

class ResultSetFiles : public ::testing::Test {
protected:
    void SetUp() override {
        base = (dir / "ant").string();
        // The earlier run: settings, currents, far field and CSV.
        for (const char* suffix : {".emm", ".cur", ".phi", "_Results.csv"})
            zt::WriteFile(base + suffix, std::string("earlier") + suffix);
        earlier = Contents(dir.path());
        // This run: new settings, currents and near field; no far field, no CSV.
        for (const char* suffix : {".emm", ".cur", ".nef"}) {
            std::string staged;
            const int h = FileCreateBeside(base + suffix, staged);
            const std::string text = std::string("new") + suffix;
            FileWrite(h, text.data(), text.size());
            FileClose(h);
            stagedNames[suffix] = staged;
            now[std::string("ant") + suffix] = text;
        }
        for (const char* suffix : kResultSuffixes) {
            const auto it = stagedNames.find(suffix);
            set.push_back({base + suffix, it == stagedNames.end() ? "" : it->second});
        }
    }
    void TearDown() override { SimulateKillAfterRenames(std::nullopt); }

    // The earlier set written afresh into folder d, with this run's results
    // staged there too, and their replacement killed after `renames` renames.
    void InterruptReplacementIn(const zt::TempDir& d, int renames, ResultSetFailure& failure) {
        for (const auto& [name, text] : earlier) zt::WriteFile(d / name, text);
        std::vector<StagedResult> s;
        for (const StagedResult& r : set) {
            std::string staged;
            if (!r.staged.empty()) {
                staged = (d / fs::path(r.staged).filename()).string();
                zt::WriteFile(staged, zt::ReadFile(r.staged));
            }
            s.push_back({(d / fs::path(r.target).filename()).string(), staged});
        }
        SimulateKillAfterRenames(renames);
        ASSERT_EQ(ReplaceResults((d / "ant").string(), s, failure), ReplaceOutcome::Interrupted) << renames;
        SimulateKillAfterRenames(std::nullopt);
    }

    zt::TempDir dir;
    std::string base;
    Files earlier, now;
    std::map<std::string, std::string> stagedNames;
    std::vector<StagedResult> set;
};

TEST_F(ResultSetFiles, ReplacedWholeWithTheResultsNotProducedRemoved) {
    ResultSetFailure failure;
    EXPECT_EQ(ReplaceResults(base, set, failure), ReplaceOutcome::Replaced);
    EXPECT_EQ(Contents(dir.path()), now) << "no earlier .phi or CSV, no staged file, no journal";
}

// Two renames for a result with an earlier file (aside, then the new one in),
// one for a new result or a removal: 2 + 2 + 1 + 1 + 1 = 7 renames for this
// set. A kill before or after any of them, up to the removal of the journal,
// leaves the journal; the next start puts the earlier set back whole.
TEST_F(ResultSetFiles, KillAfterAnyRenameIsUndoneAtTheNextStart) {
    for (int renames = 0; renames <= 7; ++renames) {
        zt::TempDir d;
        const std::string b = (d / "ant").string();
        ResultSetFailure failure;
        ASSERT_NO_FATAL_FAILURE(InterruptReplacementIn(d, renames, failure));
        EXPECT_TRUE(fs::exists(ResultJournal(b))) << renames;
        EXPECT_EQ(RecoverResults(b, failure), RecoverOutcome::Recovered)
            << renames << failure.file << failure.cause;
        EXPECT_EQ(Contents(d.path()), earlier) << "after " << renames << " renames";
    }
}

// Undoing removes a new result only when the file at its name is the one the
// interrupted run moved there: a file written there since the kill stays.
TEST_F(ResultSetFiles, UndoKeepsAFileThatIsNotTheInterruptedRuns) {
    SimulateKillAfterRenames(6);  // the new .nef is in place
    ResultSetFailure failure;
    ASSERT_EQ(ReplaceResults(base, set, failure), ReplaceOutcome::Interrupted);
    SimulateKillAfterRenames(std::nullopt);
    // Saved over it by a new file renamed into place (a new inode).
    zt::WriteFile(dir / "ant.nef.saved", "written since");
    fs::rename(dir / "ant.nef.saved", dir / "ant.nef");
    EXPECT_EQ(RecoverResults(base, failure), RecoverOutcome::Recovered) << failure.file << failure.cause;
    Files want = earlier;
    want["ant.nef"] = "written since";
    EXPECT_EQ(Contents(dir.path()), want);
}

// A rename that fails (a folder in the way) puts back what was already
// replaced or removed, and deletes the staged files.
TEST_F(ResultSetFiles, FailedRenamePutsTheEarlierFilesBack) {
    fs::create_directories(dir / "ant.nef" / "inside");
    earlier["ant.nef"] = "<folder>";
    ResultSetFailure failure;
    EXPECT_EQ(ReplaceResults(base, set, failure), ReplaceOutcome::Failed);
    EXPECT_EQ(failure.file, base + ".nef");
    EXPECT_EQ(failure.cause, "Is a directory");
    EXPECT_TRUE(failure.restored);
    EXPECT_EQ(Contents(dir.path()), earlier);
}

// Staged files of this deck's results that a killed run left are removed at
// the next start; names of other decks, other suffixes and folders stay.
TEST(ResultSetStale, OnlyThisDecksStagedResultsAreRemoved) {
    zt::TempDir dir;
    const std::vector<std::string> stale = {"ant.cur.part-a1B2c3", "ant_Results.csv.part-ZZZZZZ",
                                            "ant.emm.part-000000", "ant.part-journal.part-x9y8z7",
                                            "ant.pwr.part-q1w2e3"};
    const std::vector<std::string> kept = {"ant.cur.part-a1B2c",  "ant.cur.part-a1B2c34",
                                           "bnt.cur.part-a1B2c3", "ant.xyz.part-a1B2c3",
                                           "ant.cur.part-a1_2c3", "ant.cur"};
    for (const auto& name : stale) zt::WriteFile(dir / name, "stale");
    for (const auto& name : kept) zt::WriteFile(dir / name, "kept");
    fs::create_directory(dir / "ant.phi.part-abcdef");
    // A link kept aside by an earlier run (a link that stood at a result
    // name) goes too, as a link: what it points to stays.
    fs::create_directory(dir / "elsewhere");
    zt::WriteFile(dir / "elsewhere" / "file", "kept");
    fs::create_symlink("elsewhere/file", dir / "ant.the.part-Q1w2E3");
    fs::create_symlink("nowhere", dir / "ant.nef.part-dangle");
    ResultSetFailure failure;
    EXPECT_EQ(RecoverResults((dir / "ant").string(), failure), RecoverOutcome::Recovered);
    Files want;
    for (const auto& name : kept) want[name] = "kept";
    want["ant.phi.part-abcdef"] = "<folder>";
    want["elsewhere"] = "<folder>";
    EXPECT_EQ(Contents(dir.path()), want);
    EXPECT_EQ(zt::ReadFile(dir / "elsewhere" / "file"), "kept");
}

// A journal in the set's place that is not one this deck's run could have
// written is refused with its cause, and nothing is touched: no name in it
// is renamed or deleted, and stale staged files stay too. Only this deck's
// result names, with their own staged and aside forms, are followed.
struct RefusedJournal {
    const char* name;
    const char* text;  // nullptr: a folder of the journal's name
    const char* cause;
};

const RefusedJournal kRefusedJournals[] = {
    {"no journal", "something else\n", "it is not a journal of result files"},
    {"empty", "", "it is not a journal of result files"},
    {"cut after an entry", "zelnor result set\nant.cur\tant.cur.part-AAAAAA\t\t1:2\t\n", "it is incomplete"},
    {"cut inside an entry", "zelnor result set\nant.cur\tant.cur.pa", "it is incomplete"},
    {"a file of another name deleted", "zelnor result set\nnotes.txt\tgone\t\t1:2\t\nend\n",
     "'notes.txt' is not a result file of this deck"},
    {"a file renamed over another", "zelnor result set\nother.txt\t\tspare.txt\t\t1:2\nend\n",
     "'other.txt' is not a result file of this deck"},
    {"the deck", "zelnor result set\nant.nec\tant.nec.part-AAAAAA\t\t1:2\t\nend\n",
     "'ant.nec' is not a result file of this deck"},
    {"another deck's result", "zelnor result set\nbnt.cur\tbnt.cur.part-AAAAAA\t\t1:2\t\nend\n",
     "'bnt.cur' is not a result file of this deck"},
    {"a path", "zelnor result set\n../ant.cur\t\tant.cur.part-AAAAAA\t\t1:2\nend\n",
     "'../ant.cur' is not a result file of this deck"},
    {"a foreign file staged", "zelnor result set\nant.cur\tspare.txt\t\t1:2\t\nend\n",
     "'spare.txt' is not a staged name of 'ant.cur'"},
    {"the deck kept aside", "zelnor result set\nant.cur\t\tant.nec\t\t1:2\nend\n",
     "'ant.nec' is not an aside name of 'ant.cur'"},
    {"another result's staged file", "zelnor result set\nant.cur\tant.emm.part-AAAAAA\t\t1:2\t\nend\n",
     "'ant.emm.part-AAAAAA' is not a staged name of 'ant.cur'"},
    {"a short staged suffix", "zelnor result set\nant.cur\tant.cur.part-AAAAA\t\t1:2\t\nend\n",
     "'ant.cur.part-AAAAA' is not a staged name of 'ant.cur'"},
    {"one name for both",
     "zelnor result set\nant.cur\tant.cur.part-AAAAAA\tant.cur.part-AAAAAA\t1:2\t1:3\nend\n",
     "'ant.cur.part-AAAAAA' is both the staged and the aside name of 'ant.cur'"},
    {"a result twice",
     "zelnor result set\nant.cur\tant.cur.part-AAAAAA\t\t1:2\t\nant.cur\t\tant.cur.part-BBBBBB\t\t1:3\nend\n",
     "'ant.cur' is listed twice"},
    {"no identity", "zelnor result set\nant.cur\tant.cur.part-AAAAAA\t\t\t\nend\n",
     "the entry of 'ant.cur' is incomplete"},
    {"three fields", "zelnor result set\nant.cur\t\tant.cur.part-AAAAAA\nend\n",
     "line 2 is not an entry of a result file"},
    {"a folder", nullptr, "it is a folder"},
};

// The files of a folder in which a journal is refused.
void WriteRefusalScene(const fs::path& dir, const RefusedJournal& c) {
    for (const char* name : {"ant.cur", "ant.emm", "notes.txt", "other.txt", "spare.txt", "gone",
                             "ant.cur.part-AAAAAA", "ant.cur.part-BBBBBB", "ant.emm.part-AAAAAA"})
        zt::WriteFile(dir / name, name);
    if (c.text == nullptr)
        fs::create_directories(dir / "ant.part-journal" / "inside");
    else
        zt::WriteFile(dir / "ant.part-journal", c.text);
}

TEST(ResultSetJournal, OnlyThisDecksResultsAreFollowed) {
    for (const RefusedJournal& c : kRefusedJournals) {
        zt::TempDir dir;
        WriteRefusalScene(dir.path(), c);
        zt::WriteFile(dir / "ant.nec", "the deck");
        const Files before = Contents(dir.path());
        ResultSetFailure failure;
        EXPECT_EQ(RecoverResults((dir / "ant").string(), failure), RecoverOutcome::Refused) << c.name;
        EXPECT_EQ(failure.file, (dir / "ant.part-journal").string()) << c.name;
        EXPECT_EQ(failure.cause, c.cause) << c.name;
        EXPECT_EQ(Contents(dir.path()), before) << c.name;
    }
}

// A kill after some renames, and then every staged and aside file removed by
// hand (rm *.part-??????) while the journal stays: once an earlier file that
// was moved aside is gone, the earlier set cannot come back. Nothing is then
// touched, and each result is told by the run it comes from. Before the
// first rename nothing was moved aside, and the earlier set is still whole.
TEST_F(ResultSetFiles, LostAsideCopiesAreReportedAndTheFilesLeft) {
    using Names = std::vector<std::string>;
    struct Case {
        int renames;
        Names earlierRun, interruptedRun, missing;
    };
    // Renames in order: .emm aside, .emm in, .cur aside, .cur in, .phi aside
    // (removed), .nef in (new), _Results.csv aside (removed).
    const Case cases[] = {
        {1, {".cur", ".phi", "_Results.csv"}, {}, {".emm"}},
        {2, {".cur", ".phi", "_Results.csv"}, {".emm"}, {}},
        {3, {".phi", "_Results.csv"}, {".emm"}, {".cur"}},
        {4, {".phi", "_Results.csv"}, {".emm", ".cur"}, {}},
        {5, {"_Results.csv"}, {".emm", ".cur"}, {".phi"}},
        {6, {"_Results.csv"}, {".emm", ".cur", ".nef"}, {".phi"}},
        {7, {}, {".emm", ".cur", ".nef"}, {".phi", "_Results.csv"}},
    };
    for (int renames = 0; renames <= 7; ++renames) {
        zt::TempDir d;
        const std::string b = (d / "ant").string();
        ResultSetFailure failure;
        ASSERT_NO_FATAL_FAILURE(InterruptReplacementIn(d, renames, failure));
        for (const auto& e : fs::directory_iterator(d.path()))
            if (e.path().filename().string().find(".part-") != std::string::npos &&
                e.path().filename() != "ant.part-journal")
                fs::remove(e.path());
        const Files before = Contents(d.path());
        const RecoverOutcome outcome = RecoverResults(b, failure);
        if (renames == 0) {
            EXPECT_EQ(outcome, RecoverOutcome::Recovered) << failure.file;
            EXPECT_EQ(Contents(d.path()), earlier);
            continue;
        }
        const Case* c = &cases[renames - 1];
        EXPECT_EQ(outcome, RecoverOutcome::Unrestorable) << renames;
        auto paths = [&](const Names& suffixes) {
            Names p;
            for (const char* suffix : kResultSuffixes)
                for (const std::string& x : suffixes)
                    if (x == suffix) p.push_back(b + suffix);
            return p;
        };
        EXPECT_EQ(failure.fromEarlierRun, paths(c->earlierRun)) << renames;
        EXPECT_EQ(failure.fromInterruptedRun, paths(c->interruptedRun)) << renames;
        EXPECT_EQ(failure.missing, paths(c->missing)) << renames;
        EXPECT_EQ(Contents(d.path()), before) << "nothing touched after " << renames << " renames";
    }
}

// ---- The engine: failures, a run without a CSV, locks, signals, kills ----

// A result that cannot be renamed into place (a folder of its name, the CSV's
// above all, which is now staged with the others) leaves the earlier set
// whole, and the message names the file and the cause.
TEST(ResultSetRun, BlockedResultKeepsTheEarlierSetWhole) {
    for (const char* blocked : {".emm", ".cur", ".phi", ".pwr", "_Results.csv"}) {
        zt::TempDir dir;
        zt::SetupDeck(dir.path(), dir / "ant.nec", Dipole(0.001, 2));
        ASSERT_EQ(zt::RunEngine(dir.path()).exitCode, 0);
        const fs::path target = dir / (std::string("ant") + blocked);
        fs::remove(target);
        fs::create_directories(target / "inside");
        const Files before = Contents(dir.path());
        zt::SetupDeck(dir.path(), dir / "ant.nec", Dipole(0.002, 2));
        const zt::RunResult r = zt::RunEngine(dir.path());
        EXPECT_EQ(r.exitCode, 1) << blocked;
        EXPECT_NE(r.out.find("Error: Unable to replace the result file '" + target.string() +
                             "' (Is a directory). The results of earlier runs are kept.\n"),
                  std::string::npos)
            << blocked << r.out;
        Files after = Contents(dir.path());
        EXPECT_NE(after["ant.nec"], before.at("ant.nec"));
        after["ant.nec"] = before.at("ant.nec");
        EXPECT_EQ(after, before) << blocked;
    }
}

// A CSV that cannot be written while every other result could (its staged
// name alone is longer than a file name may be): the set is not replaced,
// and the message names the CSV and the cause.
TEST(ResultSetRun, UnwritableCsvKeepsTheEarlierSetWhole) {
    zt::TempDir dir;
    // 235 characters: "<name>.emm.part-XXXXXX" has 251, "<name>_Results.csv.part-XXXXXX" 259.
    const std::string name(235, 'a');
    zt::SetupDeck(dir.path(), dir / (name + ".nec"), Dipole(0.001, 2));
    for (const char* suffix : {".emm", ".wre", ".cur", ".phi", ".the", ".pwr", "_Results.csv"})
        zt::WriteFile(dir / (name + suffix), std::string("earlier") + suffix);
    Files before = Contents(dir.path());
    before[name + ".lock"] = "";  // the lock file of the results, which stays
    const zt::RunResult r = zt::RunEngine(dir.path());
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.out.find("Error: Unable to write the result file '" + (dir / name).string() +
                         "_Results.csv' (File name too long). The results of earlier runs are kept.\n"),
              std::string::npos)
        << r.out;
    // One message, the one with the cause: no guess about an open file first.
    std::size_t errors = 0;
    for (std::size_t at = r.out.find("Error:"); at != std::string::npos; at = r.out.find("Error:", at + 1))
        ++errors;
    EXPECT_EQ(errors, 1u) << r.out;
    EXPECT_EQ(Contents(dir.path()), before);
}

// A run that produces no CSV (an incident wave) or no far field removes the
// earlier run's CSV and pattern files with the replacement.
TEST(ResultSetRun, ResultsNotProducedAreRemovedWithTheSet) {
    zt::TempDir dir;
    zt::SetupDeck(dir.path(), dir / "ant.nec", Dipole(0.001, 2));
    ASSERT_EQ(zt::RunEngine(dir.path()).exitCode, 0);
    ASSERT_TRUE(fs::exists(dir / "ant_Results.csv"));
    const std::string wave =
        "CM lit\nGW 1 11 0 0 -0.25 0 0 0.25 0.001\nGE 0\nIW 1 0 0 0 90 0\n"
        "FR 0 2 0 0 299.8 1\nXQ 0\nEN\n";
    const Files alone = ResultsAlone(wave);
    zt::SetupDeck(dir.path(), dir / "ant.nec", wave);
    const zt::RunResult r = zt::RunEngine(dir.path());
    EXPECT_EQ(r.exitCode, 0) << r.out;
    EXPECT_EQ(Results(dir.path()), alone) << r.out;
    EXPECT_FALSE(fs::exists(dir / "ant_Results.csv"));
}

// While a run holds its working folder and its results (here waiting for
// Enter after its message), a second engine refuses, touches nothing, and the
// first still ends as it would alone: started in the same working folder;
// from another working folder on the same deck; on the deck saved anew (a new file renamed
// over it, as editors and sed -i do, which gives it a new inode); on ant.NEC
// beside ant.nec, whose results have the same names.
TEST(ResultSetRun, OneRunAtATimePerWorkingFolderAndPerResultSet) {
    enum Second { SameFolder, SameDeck, DeckRenamedOver, OtherSpelling };
    for (const Second second : {SameFolder, SameDeck, DeckRenamedOver, OtherSpelling}) {
        zt::TempDir deckDir;
        zt::TempDir work1;
        zt::TempDir work2;
        const fs::path deck = deckDir / "ant.nec";
        zt::SetupDeck(work1.path(), deck, Dipole(0.001, 2));
        ASSERT_EQ(zt::RunEngine(work1.path()).exitCode, 0);
        const Files earlier = Results(deckDir.path());
        // A deck without a source: the first run says so and waits for Enter.
        zt::WriteFile(deck, "GW 1 11 0 0 -0.25 0 0 0.25 0.001\nEN\n");
        for (const char* name : {"current.tmp", "Ephi.tmp"}) zt::WriteFile(work1 / name, "first run");
        int input[2];
        ASSERT_EQ(pipe(input), 0);
        const fs::path out = work1.path().string() + ".out";
        const pid_t first = StartEngine(work1.path(), out, input[0]);
        close(input[0]);
        // (No ASSERT from here on: the first engine waits until it is given Enter.)
        EXPECT_TRUE(WaitFor([&] { return zt::ReadFile(out).find("Press Enter") != std::string::npos; }));
        // Its stale working files are gone: it holds the folder.
        EXPECT_FALSE(fs::exists(work1 / "current.tmp"));
        for (const char* name : {"current.tmp", "Ephi.tmp"}) zt::WriteFile(work1 / name, "first run");

        if (second == DeckRenamedOver) {
            zt::WriteFile(deckDir / "ant.nec.new", Dipole(0.002, 2));
            fs::rename(deckDir / "ant.nec.new", deck);
        } else if (second == OtherSpelling) {
            zt::SetupDeck(work2.path(), deckDir / "ant.NEC", Dipole(0.002, 2));
        } else {
            zt::WriteFile(deck, Dipole(0.002, 2));
        }
        if (second == SameDeck || second == DeckRenamedOver)
            zt::SetupDeck(work2.path(), deck, Dipole(0.002, 2));
        const fs::path where = second == SameFolder ? work1.path() : work2.path();
        const Files workBefore = Contents(where);
        const zt::RunResult r = zt::RunEngine(where);
        EXPECT_EQ(r.exitCode, 1);
        const std::string want =
            second == SameFolder
                ? "Error: Unable to lock the working folder '" + work1.path().string() +
                      "' (another run is using it). Nothing was changed.\nPress Enter to close...\n"
                : "Error: Unable to lock the results '" + (deckDir / "ant").string() + "' with '" +
                      (deckDir / "ant.lock").string() +
                      "' (another run with the same result files is using them). Nothing was changed.\n"
                      "Press Enter to close...\n";
        EXPECT_EQ(r.out, want) << second;
        EXPECT_EQ(Contents(where), workBefore) << second;
        Files after = Results(deckDir.path());
        after.erase("ant.NEC");
        EXPECT_EQ(after, earlier) << second;

        EXPECT_EQ(write(input[1], "\n", 1), 1);
        close(input[1]);
        const int status = Wait(first);
        // It ends with its own message's status, not by the second run.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);
        fs::remove(out);
        // The first run's clean-up: no working file is left.
        EXPECT_FALSE(fs::exists(work1 / "current.tmp"));
        EXPECT_FALSE(fs::exists(work1 / "Ephi.tmp"));
    }
}

// The lock file stays beside the results, and holds nothing up: a later run
// of the same results takes it again.
TEST(ResultSetRun, LockFileStaysAndIsTakenAgain) {
    zt::TempDir dir;
    zt::SetupDeck(dir.path(), dir / "ant.nec", Dipole(0.001, 2));
    ASSERT_EQ(zt::RunEngine(dir.path()).exitCode, 0);
    EXPECT_TRUE(fs::is_regular_file(dir / "ant.lock"));
    zt::SetupDeck(dir.path(), dir / "ant.NEC", Dipole(0.002, 2));
    const zt::RunResult r = zt::RunEngine(dir.path());
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out.find("Error"), std::string::npos) << r.out;
    EXPECT_TRUE(fs::is_regular_file(dir / "ant.lock"));
}

// A signal that the engine's parent left ignored (nohup's SIGHUP, the SIGINT
// of a shell's background job) stays ignored: the run goes on to its results.
TEST(ResultSetRun, SignalIgnoredAtStartStaysIgnored) {
    for (const int sig : {SIGHUP, SIGINT, SIGTERM}) {
        zt::TempDir dir;
        zt::SetupDeck(dir.path(), dir / "ant.nec", kSlowDeck);
        const pid_t pid = StartEngine(dir.path(), "/dev/null", -1, sig);
        ASSERT_TRUE(WaitFor([&] { return fs::exists(dir / "current.tmp"); })) << sig;
        kill(pid, sig);
        const int status = Wait(pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << sig << " status " << status;
        for (const char* result : {"ant.cur", "ant.emm", "ant.wre", "ant_Results.csv"})
            EXPECT_TRUE(fs::exists(dir / result)) << sig << " " << result;
        for (const char* name : kWorkFiles) EXPECT_FALSE(fs::exists(dir / name)) << sig << name;
    }
}

// SIGTERM, SIGINT and SIGHUP during the solve end the run by that signal with
// its working files removed and the earlier set untouched.
TEST(ResultSetRun, SignalDuringTheSolveLeavesNothing) {
    for (const int sig : {SIGTERM, SIGINT, SIGHUP}) {
        zt::TempDir dir;
        zt::SetupDeck(dir.path(), dir / "ant.nec", Dipole(0.001, 2));
        ASSERT_EQ(zt::RunEngine(dir.path()).exitCode, 0);
        const Files earlier = Results(dir.path());
        zt::WriteFile(dir / "ant.nec", kSlowDeck);
        const pid_t pid = StartEngine(dir.path(), "/dev/null");
        ASSERT_TRUE(WaitFor([&] { return fs::exists(dir / "current.tmp"); }));
        kill(pid, sig);
        const int status = Wait(pid);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << sig << " status " << status;
        EXPECT_EQ(Results(dir.path()), earlier) << sig;
        for (const char* name : kWorkFiles) EXPECT_FALSE(fs::exists(dir / name)) << sig << name;
    }
}

// A signal 0 to 4 ms after the first staged result appeared: the run ends by
// it, no working or staged file and no journal is left, and the set is whole,
// the earlier one or, when the signal came once every rename was done, the new.
TEST(ResultSetRun, SignalWhileResultsAreStagedLeavesOneWholeSet) {
    const std::string oldDeck = Dipole(0.001, 8);
    const std::string newDeck = Dipole(0.002, 8);
    const Files newSet = ResultsAlone(newDeck);
    for (const int sig : {SIGTERM, SIGINT, SIGHUP}) {
        for (int delayMs = 0; delayMs <= 4; ++delayMs) {
            zt::TempDir dir;
            Files earlier;
            const pid_t pid = StartOverAnEarlierRun(dir.path(), oldDeck, newDeck, earlier);
            std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
            kill(pid, sig);
            const int status = Wait(pid);
            const Files after = Results(dir.path());
            EXPECT_FALSE(HasPart(after)) << sig << " " << delayMs;
            EXPECT_TRUE(after == earlier || after == newSet) << sig << " after " << delayMs << " ms";
            if (after == earlier) {
                EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << sig << " " << delayMs;
            }
            for (const char* name : kWorkFiles) EXPECT_FALSE(fs::exists(dir / name)) << sig << name;
        }
    }
}

// A kill (SIGKILL) at any moment of the replacement: the next start on the
// deck, before anything else (here it then refuses the deck), finishes with
// one whole set and removes every staged file the killed run left.
TEST(ResultSetRun, KillIsUndoneByTheNextStart) {
    const std::string oldDeck = Dipole(0.001, 8);
    const std::string newDeck = Dipole(0.002, 8);
    const Files newSet = ResultsAlone(newDeck);
    int earlierKept = 0;
    for (int trial = 0; trial < 30; ++trial) {
        zt::TempDir dir;
        Files earlier;
        const pid_t pid = StartOverAnEarlierRun(dir.path(), oldDeck, newDeck, earlier);
        std::this_thread::sleep_for(std::chrono::microseconds(150 * trial));
        kill(pid, SIGKILL);
        Wait(pid);
        zt::WriteFile(dir / "ant.nec", "GW 1 11 0 0 -0.25 0 0 0.25 0.001\nEN\n");
        const zt::RunResult r = zt::RunEngine(dir.path());
        EXPECT_NE(r.out.find("No excitation sources found"), std::string::npos) << r.out;
        const Files after = Results(dir.path());
        EXPECT_FALSE(HasPart(after)) << trial;
        EXPECT_FALSE(fs::exists(dir / "ant.part-journal")) << trial;
        EXPECT_TRUE(after == earlier || after == newSet) << "trial " << trial;
        if (after == earlier) ++earlierKept;
    }
    EXPECT_GT(earlierKept, 0) << "no kill landed before the set was in place";
}

// A journal the run may not follow stops it with one line that gives the
// cause and says what to do; every file beside the deck stays, the deck first.
TEST(ResultSetRun, RefusedJournalStopsTheRunAndTouchesNothing) {
    for (const RefusedJournal& c : kRefusedJournals) {
        zt::TempDir dir;
        zt::SetupDeck(dir.path(), dir / "ant.nec", Dipole(0.001, 2));
        WriteRefusalScene(dir.path(), c);
        zt::WriteFile(dir / "ant.lock", "");
        const Files before = Contents(dir.path());
        const zt::RunResult r = zt::RunEngine(dir.path());
        EXPECT_EQ(r.exitCode, 1) << c.name;
        EXPECT_EQ(r.out, "Error: The journal of the results '" + (dir / "ant.part-journal").string() +
                             "' cannot be used (" + c.cause +
                             "). Check the results beside the deck, then remove the journal. Nothing was "
                             "changed.\nPress Enter to close...\n")
            << c.name;
        EXPECT_EQ(Contents(dir.path()), before) << c.name;
    }
}

// An aside copy that the journal lists is gone (rm *.part-?????? after a
// kill): the run says that the earlier set cannot be restored and which
// result comes from which run, leaves every file and the journal, and says
// the same at the next start.
TEST(ResultSetRun, LostAsideCopyIsReportedAndTheFilesLeft) {
    zt::TempDir dir;
    zt::SetupDeck(dir.path(), dir / "ant.nec", Dipole(0.001, 2));
    ASSERT_EQ(zt::RunEngine(dir.path()).exitCode, 0);
    const std::string base = (dir / "ant").string();
    // A replacement of the settings and the currents, killed once the new
    // settings are in place.
    std::vector<StagedResult> set;
    for (const char* suffix : kResultSuffixes) {
        StagedResult r{base + suffix, ""};
        if (std::string(suffix) == ".emm" || std::string(suffix) == ".cur") {
            const int h = FileCreateBeside(r.target, r.staged);
            FileWrite(h, "new", 3);
            FileClose(h);
        }
        set.push_back(r);
    }
    SimulateKillAfterRenames(2);
    ResultSetFailure failure;
    const ReplaceOutcome outcome = ReplaceResults(base, set, failure);
    SimulateKillAfterRenames(std::nullopt);
    ASSERT_EQ(outcome, ReplaceOutcome::Interrupted);
    std::string lostCopy;
    for (const auto& e : fs::directory_iterator(dir.path())) {
        const std::string name = e.path().filename().string();
        if (name.rfind("ant.emm.part-", 0) == 0) lostCopy = e.path().string();
        if (name.find(".part-") != std::string::npos && name != "ant.part-journal") fs::remove(e.path());
    }
    ASSERT_FALSE(lostCopy.empty());
    zt::WriteFile(dir / "ant.nec", "GW 1 11 0 0 -0.25 0 0 0.25 0.001\nEN\n");
    const Files before = Contents(dir.path());
    auto q = [&](const char* suffix) { return "'" + base + suffix + "'"; };
    const std::string want =
        "Error: The results of the earlier run cannot be restored: '" + lostCopy +
        "', the copy that an interrupted run kept of one of them, is missing. From the "
        "earlier run: " +
        q(".wre") + ", " + q(".cur") + ", " + q(".phi") + ", " + q(".the") + ", " + q(".pwr") + ", " +
        q("_Results.csv") + ". From the interrupted run: " + q(".emm") +
        ". The files are left as they are. Check the results beside the deck, then remove "
        "the journal '" +
        base + ".part-journal'.\nPress Enter to close...\n";
    for (int start = 0; start < 2; ++start) {
        const zt::RunResult r = zt::RunEngine(dir.path());
        EXPECT_EQ(r.exitCode, 1) << start;
        EXPECT_EQ(r.out, want) << start;
        EXPECT_EQ(Contents(dir.path()), before) << start;
    }
}

// A symbolic link at a result name (dangling, to a folder, to a file) is
// replaced by the result like any earlier file: the link goes, what it points
// to stays as it was, and no staged or aside name is left, run after run.
TEST(ResultSetRun, LinkAtAResultNameIsReplacedWithNothingLeft) {
    const Files alone = ResultsAlone(Dipole(0.001, 2));
    for (const char* kind : {"dangling", "folder", "file"}) {
        zt::TempDir dir;
        zt::SetupDeck(dir.path(), dir / "ant.nec", Dipole(0.001, 2));
        ASSERT_EQ(zt::RunEngine(dir.path()).exitCode, 0);
        fs::remove(dir / "ant.pwr");
        fs::create_directories(dir / "elsewhere");
        zt::WriteFile(dir / "elsewhere" / "mine.pwr", "mine");
        const fs::path to = std::string(kind) == "dangling" ? fs::path("nowhere")
                            : std::string(kind) == "folder" ? fs::path("elsewhere")
                                                            : fs::path("elsewhere/mine.pwr");
        fs::create_symlink(to, dir / "ant.pwr");
        for (int run = 0; run < 2; ++run) {
            const zt::RunResult r = zt::RunEngine(dir.path());
            EXPECT_EQ(r.exitCode, 0) << kind;
            EXPECT_EQ(r.out.find("Error"), std::string::npos) << kind << r.out;
            Files after = Results(dir.path());
            EXPECT_FALSE(HasPart(after)) << kind << " run " << run;
            EXPECT_FALSE(fs::is_symlink(dir / "ant.pwr")) << kind;
            EXPECT_EQ(after["ant.pwr"], alone.at("ant.pwr")) << kind;
            EXPECT_EQ(zt::ReadFile(dir / "elsewhere" / "mine.pwr"), "mine") << kind;
            EXPECT_EQ(fs::directory_iterator(dir / "elsewhere")->path().filename(), "mine.pwr") << kind;
        }
    }
}

}  // namespace
