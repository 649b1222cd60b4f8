// The run under failing disks, a lost working directory, odd path files and
// too little memory: every failure is named, nothing is half-written, and
// the results of an earlier run stay whole.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

struct Limits {
    rlim_t fileSize = RLIM_INFINITY;      // bytes; SIGXFSZ keeps its default action (ending the process)
    rlim_t addressSpace = RLIM_INFINITY;  // bytes
    bool deleteWorkDir = false;           // the working directory is removed before the engine starts
    const char* threads = nullptr;        // OMP_NUM_THREADS, when set (and no OPENBLAS_NUM_THREADS)
    unsigned seconds = 0;                 // a time bound: SIGALRM ends the engine after it
    rlim_t dataSegment = RLIM_INFINITY;   // bytes
};

// Runs the engine like zt::RunEngine, under the given limits. Output goes
// through pipes, which no file-size limit cuts.
zt::RunResult RunEngineLimited(const fs::path& dir, const Limits& limits) {
    int out[2], err[2];
    if (pipe(out) != 0 || pipe(err) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(127);
        if (limits.deleteWorkDir && rmdir(dir.c_str()) != 0) _exit(127);
        dup2(out[1], 1);
        dup2(err[1], 2);
        close(out[0]);
        close(err[0]);
        if (!freopen("/dev/null", "r", stdin)) _exit(127);
        // As a shell leaves it: the engine itself must keep the limit from killing it.
        signal(SIGXFSZ, SIG_DFL);
        const rlimit fsize{limits.fileSize, limits.fileSize};
        const rlimit as{limits.addressSpace, limits.addressSpace};
        if (setrlimit(RLIMIT_FSIZE, &fsize) != 0 || setrlimit(RLIMIT_AS, &as) != 0) _exit(127);
        const rlimit data{limits.dataSegment, limits.dataSegment};
        if (limits.dataSegment != RLIM_INFINITY && setrlimit(RLIMIT_DATA, &data) != 0) _exit(127);
        setenv("LC_ALL", "C", 1);
        if (limits.threads != nullptr) {
            setenv("OMP_NUM_THREADS", limits.threads, 1);
            unsetenv("OPENBLAS_NUM_THREADS");
        }
        if (limits.seconds != 0) alarm(limits.seconds);
        execl(ZELNOR_BIN, ZELNOR_BIN, static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    close(err[1]);
    zt::RunResult r;
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* text[2] = {&r.out, &r.err};
    int open = 2;
    while (open > 0 && poll(fds, 2, -1) > 0) {
        for (int k = 0; k < 2; ++k) {
            if (fds[k].fd < 0 || fds[k].revents == 0) continue;
            char buffer[4096];
            const ssize_t n = read(fds[k].fd, buffer, sizeof buffer);
            if (n > 0) {
                text[k]->append(buffer, static_cast<std::size_t>(n));
            } else {
                close(fds[k].fd);
                fds[k].fd = -1;
                --open;
            }
        }
    }
    int status = 0;
    waitpid(pid, &status, 0);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// Every file of a folder with its content.
std::map<std::string, std::string> Contents(const fs::path& dir) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.is_regular_file()) files[e.path().filename().string()] = zt::ReadFile(e.path());
    return files;
}

// A half-wave dipole of 11 unknowns at steps + 1 frequencies: currents records
// of 188 bytes, pattern records of 43228 bytes (73 x 37 directions),
// near-field records of 302 bytes.
std::string Dipole(int steps, const std::string& tail) {
    return "CM dipole\nGW 1 11 0 0 -0.25 0 0 0.25 0.001\nGE 0\nEX 0 1 6 0 1 0\nFR 0 " +
           std::to_string(steps) + " 0 0 299.8 1\n" + tail + "EN\n";
}

const char* const kNearField = "NF 2 0 0 0 20 30 90 5 30 90 25 90 90\nXQ 2\n";

std::string Lines(const std::string& out) {
    std::string lines;
    std::size_t from = 0;
    for (std::size_t at; (at = out.find('\n', from)) != std::string::npos; from = at + 1)
        if (out[from] != '\r' && out.compare(from, 9, "Progress:") != 0)
            lines += out.substr(from, at - from + 1);
    return lines;
}

// A working or result file that cannot be written whole ends the run with its
// name and cause; the files of the earlier run beside the deck stay as they
// were. A file-size limit is one such cause: it fails the write, the run ends
// as a failed run (exit status 1) rather than by SIGXFSZ.
TEST(RunFailures, LostWritesKeepTheEarlierResults) {
    struct Case {
        const char* name;
        int steps;
        const char* tail;
        rlim_t limit;
        const char* file;  // the file named in the message
        const char* kind;  // "working" or "result"
        const char* lastProcessing;
    };
    const Case cases[] = {
        {"currents record cut", 5, "", 500, "current.tmp", "working", "current distribution"},
        {"pattern record cut", 5, "", 50000, "Ephi.tmp", "working", "far-field"},
        {"near-field record cut", 5, kNearField, 1500, "Efield.tmp", "working", "near E-field"},
        // 376 bytes of currents fit; the 783-byte settings snapshot does not.
        {"settings snapshot cut", 1, "XQ 0\n", 500, "ant.emm", "result", nullptr},
    };
    for (const Case& c : cases) {
        zt::TempDir dir;
        zt::SetupDeck(dir.path(), dir / "ant.nec", Dipole(c.steps, c.tail));
        ASSERT_EQ(zt::RunEngine(dir.path()).exitCode, 0) << c.name;
        const auto before = Contents(dir.path());
        ASSERT_GT(before.size(), 5u) << c.name;

        const zt::RunResult r = RunEngineLimited(dir.path(), Limits{c.limit});
        EXPECT_EQ(r.exitCode, 1) << c.name;
        const std::string message = std::string("Error: Unable to write the ") + c.kind + " file '" +
                                    (dir / c.file).string() +
                                    "' (File too large). The results of earlier runs are kept.\n"
                                    "Press Enter to close...\n";
        const std::string lines = Lines(r.out);
        EXPECT_NE(lines.find(message), std::string::npos) << c.name << "\n" << lines;
        if (c.lastProcessing) {
            EXPECT_EQ(lines.find("Completed: The " + std::string(c.lastProcessing)), std::string::npos)
                << c.name << ": no success after a lost write\n"
                << lines;
        }
        for (const char* wrong :
             {"Matrix [Z] is singular", "inaccurate power", "near E-field calculation failed"})
            EXPECT_EQ(lines.find(wrong), std::string::npos) << c.name << ": " << wrong;
        // Same files with the same bytes: no temporary or partial file is left either.
        EXPECT_EQ(Contents(dir.path()), before) << c.name;
    }
}

// Working files that cannot be created (a folder of the same name stands in
// the way): the run says which, and touches no result.
TEST(RunFailures, UncreatableWorkingFilesKeepTheEarlierResults) {
    struct Case {
        const char* blocked;
        const char* tail;
    };
    const Case cases[] = {{"current.tmp", ""},
                          {"Ephi.tmp", ""},
                          {"Etheta.tmp", ""},
                          {"Poynting.tmp", ""},
                          {"Efield.tmp", kNearField}};
    for (const Case& c : cases) {
        zt::TempDir dir;
        zt::SetupDeck(dir.path(), dir / "ant.nec", Dipole(2, c.tail));
        ASSERT_EQ(zt::RunEngine(dir.path()).exitCode, 0) << c.blocked;
        const auto before = Contents(dir.path());
        fs::create_directory(dir / c.blocked);
        const zt::RunResult r = zt::RunEngine(dir.path());
        EXPECT_EQ(r.exitCode, 1) << c.blocked;
        const std::string message = "Error: Unable to create the working file '" +
                                    (dir / c.blocked).string() +
                                    "' (Is a directory). The results of earlier runs are kept.\n"
                                    "Press Enter to close...\n";
        EXPECT_NE(r.out.find(message), std::string::npos) << c.blocked << "\n" << r.out;
        EXPECT_EQ(r.out.find("Model error"), std::string::npos) << c.blocked;
        EXPECT_EQ(r.out.find("calculation failed"), std::string::npos) << c.blocked;
        EXPECT_EQ(Contents(dir.path()), before) << c.blocked;
    }
}

// A model past the 16-bit count of unknowns (65535 nodes and one junction)
// is refused in the solver's words only, not as a singular matrix.
TEST(RunFailures, TooManyUnknownsPrintsItsOwnMessageOnly) {
    zt::TempDir dir;
    zt::SetupDeck(dir.path(), dir / "big.nec",
                  "GW 1 65000 0 0 0 0 0 650 0.001\nGW 2 535 0 0 650 0 0 655.35 0.001\nEX 0 1 1 0 1 0\nEN\n");
    const zt::RunResult r = zt::RunEngine(dir.path());
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(Lines(r.out),
              "Processing: Calculating the current distribution...\n"
              "Error: The model has more than 65535 current unknowns.\n");
    EXPECT_FALSE(fs::exists(dir / "big.cur"));
}

// Without a working directory the run has nowhere to look: it says so and
// touches nothing (it would otherwise work in "/").
TEST(RunFailures, DeletedWorkingDirectory) {
    zt::TempDir parent;
    const fs::path dir = parent / "work";
    fs::create_directory(dir);
    const zt::RunResult r = RunEngineLimited(dir, Limits{RLIM_INFINITY, RLIM_INFINITY, true});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out,
              "Error: Unable to determine the working directory (No such file or directory).\n"
              "Press Enter to close...\n");
    EXPECT_TRUE(fs::is_empty(parent.path()));
}

// A control character in the path's line makes it a path of no file: the
// system would open the deck by one name and write the results to another.
TEST(RunFailures, ControlCharacterInDeckPath) {
    struct Case {
        const char* name;
        std::string inside;
        const char* shown;  // as the message shows it
    };
    const Case cases[] = {{"NUL", std::string(1, '\0'), "\\x00"},
                          {"tab", "\t", "\\x09"},
                          {"escape", "\x1b", "\\x1B"},
                          {"carriage return", "\r", "\\x0D"},
                          {"delete", "\x7f", "\\x7F"}};
    for (const Case& c : cases) {
        zt::TempDir dir;
        const std::string deck = (dir / "ant.nec").string();
        zt::WriteFile(deck, Dipole(1, "XQ 0\n"));
        // Where the system can name it, a deck waits under the odd name too.
        if (c.inside[0] != '\0') zt::WriteFile(deck + c.inside + "x", Dipole(1, "XQ 0\n"));
        zt::WriteFile(dir / "input_file_path.txt", deck + c.inside + "x\n");
        const auto before = Contents(dir.path());
        const zt::RunResult r = zt::RunEngine(dir.path());
        EXPECT_EQ(r.exitCode, 1) << c.name;
        const std::string shown = deck + c.shown + "x";
        EXPECT_EQ(r.out,
                  "Error: Unable to open the .NEC input file specified in 'input_file_path.txt'. Path: '" +
                      shown + "' (a control character in the path).\nPress Enter to close...\n")
            << c.name;
        EXPECT_EQ(Contents(dir.path()), before) << c.name;
    }
}

// A deck path where no regular file stands is named for what stands there,
// and the run never waits on it: a FIFO without a writer would hold an open
// for ever, a device gives no deck (endless zeros, or nothing).
TEST(RunFailures, DeckPathThatIsNoRegularFileIsNamedWithoutWaiting) {
    struct Case {
        const char* name;
        std::string path;  // empty: a FIFO in the working folder
        const char* cause;
    };
    const Case cases[] = {{"FIFO", "", "not a regular file but a FIFO"},
                          {"null device", "/dev/null", "not a regular file but a character device"},
                          {"zero device", "/dev/zero", "not a regular file but a character device"}};
    for (const Case& c : cases) {
        zt::TempDir dir;
        std::string path = c.path;
        if (path.empty()) {
            path = (dir / "ant.nec").string();
            ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
        }
        zt::WriteFile(dir / "input_file_path.txt", path + "\n");
        const zt::RunResult r = zt::RunEngine(dir.path(), 60.0);
        EXPECT_FALSE(r.timedOut) << c.name;
        EXPECT_EQ(r.exitCode, 1) << c.name;
        EXPECT_EQ(r.out,
                  "Error: Unable to open the .NEC input file specified in 'input_file_path.txt'. Path: '" +
                      path + "' (" + c.cause + ").\nPress Enter to close...\n")
            << c.name;
    }
}

// Only the reader's own error state brings its report to the console; a
// comment that quotes the report's title is just a comment.
TEST(RunFailures, ErrorReportOnlyForDeckErrors) {
    struct Case {
        const char* name;
        const char* comment;
        const char* badCard;  // a card the reader reports, or empty
    };
    const Case cases[] = {
        {"comment quoting the title", "CM NEC ERROR REPORT\nCM Line 9: nothing wrong\n", ""},
        {"quoting comment and a real error", "CM NEC ERROR REPORT: none\n", "LD 5 1 0 0 -58000000\n"},
        {"real error only", "CM dipole\n", "LD 5 1 0 0 -58000000\n"},
    };
    for (const Case& c : cases) {
        zt::TempDir dir;
        zt::SetupDeck(dir.path(), dir / "ant.nec",
                      std::string(c.comment) + "GW 1 11 0 0 -0.25 0 0 0.25 0.001\nGE 0\nEX 0 1 6 0 1 0\n" +
                          c.badCard + "XQ 0\nEN\n");
        const zt::RunResult r = zt::RunEngine(dir.path());
        EXPECT_EQ(r.exitCode, *c.badCard == '\0' ? 0 : 2) << c.name;
        const std::string lines = Lines(r.out);
        const std::string start = "Processing: Calculating the current distribution...\n";
        if (*c.badCard == '\0') {
            EXPECT_EQ(lines.substr(0, start.size()), start) << c.name << "\n" << lines;
        } else {
            const std::string report =
                "NEC ERROR REPORT\n----------------------------\nLine " +
                std::to_string(std::string(c.comment).find("\nCM") == std::string::npos ? 5 : 6) + ": ";
            EXPECT_EQ(lines.substr(0, report.size()), report) << c.name << "\n" << lines;
            EXPECT_EQ(lines.find("none"), std::string::npos) << c.name << ": the comment is not shown";
        }
        EXPECT_TRUE(fs::exists(dir / "ant.cur")) << c.name;
    }
}

// A model whose impedance matrix cannot be held is refused before anything is
// allocated, with the memory it needs and the limit it meets: the process's
// address-space or data-segment limit, or the machine's memory; nothing
// beside the deck is touched.
TEST(RunFailures, ModelTooLargeForMemoryIsRefusedBeforehand) {
    constexpr rlim_t kGiB = rlim_t{1} << 30;
    Limits addressSpace;
    addressSpace.addressSpace = kGiB;
    Limits data;
    data.dataSegment = kGiB;
    // 16 x 65000^2 bytes of matrix: more than this machine has, unless it has 68 GB.
    const std::uint64_t machine = static_cast<std::uint64_t>(sysconf(_SC_PHYS_PAGES)) *
                                  static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
    struct Case {
        const char* name;
        const char* wire;
        Limits limits;
        std::string text;  // the message from "more than the"
        bool skip;
    };
    const Case cases[] = {
        // 16 x 10000^2 bytes of matrix and the factorisation's work block of
        // 128 MiB against the 1074 MB of the limit
        {"address space", "GW 1 10000 0 0 0 0 0 100 0.001\n", addressSpace,
         "Error: The run needs about 1735 MB of memory for the impedance matrix of 10000 current unknowns, "
         "more than the 1074 MB that the process's address-space limit allows (ulimit -v).",
         zt::kSanitizer},
        {"data segment", "GW 1 10000 0 0 0 0 0 100 0.001\n", data,
         "Error: The run needs about 1735 MB of memory for the impedance matrix of 10000 current unknowns, "
         "more than the 1074 MB that the process's data-segment limit allows (ulimit -d).",
         zt::kSanitizer},
        {"machine", "GW 1 65000 0 0 0 0 0 650 0.001\n", Limits{}, " of memory this machine has.",
         machine >= std::uint64_t{16} * 65000 * 65000},
    };
    for (const Case& c : cases) {
        if (c.skip) continue;
        zt::TempDir dir;
        zt::SetupDeck(dir.path(), dir / "m.nec", std::string(c.wire) + "EX 0 1 1 0 1 0\nEN\n");
        auto before = Contents(dir.path());
        before["m.lock"] = "";  // the lock file of the results, which stays
        const zt::RunResult r = RunEngineLimited(dir.path(), c.limits);
        EXPECT_EQ(r.exitCode, 1) << c.name << "\n" << r.err;
        const std::string end = c.text + "\nPress Enter to close...\n";
        if (c.text.starts_with("Error:"))
            EXPECT_EQ(r.out, end) << c.name;
        else
            EXPECT_TRUE(r.out.starts_with("Error: The run needs about ") && r.out.ends_with(end))
                << c.name << "\n"
                << r.out;
        EXPECT_EQ(Contents(dir.path()), before) << c.name;
    }
}

// A wire connected to a ground of reflection coefficients alone has no
// solution: the deck is refused before the solve, with its line named and the
// ground to use instead, and no result is written.
TEST(RunFailures, WireOnReflectionCoefficientGroundIsRefusedBeforehand) {
    zt::TempDir dir;
    zt::SetupDeck(dir.path(), dir / "m.nec",
                  "CM monopole\nGW 1 21 0 0 0 0 0 10.7069 0.001\nEX 0 1 1 0 1 0\nGE 1\nGN 0 0 0 0 13 0.005\n"
                  "FR 0 1 0 0 7 0\nEN\n");
    auto before = Contents(dir.path());
    before["m.lock"] = "";
    const zt::RunResult r = zt::RunEngine(dir.path());
    EXPECT_EQ(
        r.out,
        "Error: Line 2: the wire of tag 1 in GW is connected to the GN 0 ground, over which the currents "
        "of a wire connected to the ground have no solution; use GN 2 for wires connected to the "
        "ground.\nPress Enter to close...\n");
    EXPECT_EQ(Contents(dir.path()), before);
}

// An allocation that fails anyway ends through the allocation-failure path,
// not an abort, and takes the temporary files with it: the deck reader's
// index of 20 million blank lines, and an impedance matrix that the estimate
// let through by a margin smaller than the engine's own code and libraries.
TEST(RunFailures, AllocationFailureEndsWithExitCodeOne) {
    if (zt::kSanitizer) GTEST_SKIP() << "the sanitizers need an unlimited address space";
    struct Case {
        const char* name;
        std::string deck;
        rlim_t addressSpace;
        const char* message;
    };
    const Case cases[] = {
        {"blank lines", std::string(20'000'000, '\n'), rlim_t{400} << 20,
         "Allocation failure: not enough memory for the run"},
        // 16 x 7620^2 bytes and the factorisation's work block of 128 MiB are
        // 10 MB below the limit.
        {"impedance matrix", "GW 1 7620 0 0 0 0 0 80 0.001\nEX 0 1 1 0 1 0\nEN\n", rlim_t{1} << 30,
         "Allocation failure in the impedance matrix"},
    };
    for (const Case& c : cases) {
        zt::TempDir dir;
        zt::SetupDeck(dir.path(), dir / "m.nec", c.deck);
        for (const char* stale : {"current.tmp", "Ephi.tmp"}) zt::WriteFile(dir / stale, "stale");
        const zt::RunResult r = RunEngineLimited(dir.path(), Limits{RLIM_INFINITY, c.addressSpace});
        EXPECT_EQ(r.exitCode, 1) << c.name << r.out << r.err;
        EXPECT_EQ(r.err,
                  std::string("Program run-time error...\n") + c.message + "\n...now exiting to system...\n")
            << c.name;
        std::set<std::string> left;
        for (const auto& e : fs::directory_iterator(dir.path())) left.insert(e.path().filename().string());
        EXPECT_EQ(left, (std::set<std::string>{"m.nec", "m.lock", "input_file_path.txt"})) << c.name;
    }
}

// No address-space limit makes a run hang, abort or leave a file, whatever
// its threads: below the estimate it is refused before anything is
// allocated; a little above it (the engine's code and libraries are not in
// the estimate) it ends through the allocation-failure path or runs; with
// room for one thread but not for eight it runs on fewer, with the same
// results. Four wires of 500 pieces: 2000 unknowns, a matrix of 64 MB and
// the factorisation's work block of 128 MiB, 198 MB in all.
TEST(RunFailures, AddressSpaceLimitsEndInRefusalFailureOrRightRun) {
    if (zt::kSanitizer) GTEST_SKIP() << "the sanitizers need an unlimited address space";
    std::string deck = "CM four wires\n";
    for (int w = 0; w < 4; ++w)
        deck += "GW " + std::to_string(w + 1) + " 500 " + std::to_string(w) + " 0 -5 " + std::to_string(w) +
                " 0 5 0.001\n";
    deck += "EX 0 1 250 0 1 0\nFR 0 1 0 0 30 0\nEN\n";
    enum Outcome { kRefused, kFailedOrRan, kRan };
    const struct {
        rlim_t megabytes;
        Outcome outcome;
    } limits[] = {{150, kRefused},     {196, kRefused}, {205, kFailedOrRan},
                  {240, kFailedOrRan}, {300, kRan},     {450, kRan}};
    const unsigned kSeconds = 60;
    for (const char* threads : {"1", "8"}) {
        zt::TempDir reference;
        zt::SetupDeck(reference.path(), reference / "m.nec", deck);
        const zt::RunResult unlimited = RunEngineLimited(
            reference.path(), Limits{RLIM_INFINITY, RLIM_INFINITY, false, threads, kSeconds});
        ASSERT_EQ(unlimited.exitCode, 0) << unlimited.err;
        const std::string csv = zt::ReadFile(reference / "m_Results.csv");
        for (const auto& limit : limits) {
            const std::string name =
                std::string(threads) + " thread(s), " + std::to_string(limit.megabytes) + " MB";
            zt::TempDir dir;
            zt::SetupDeck(dir.path(), dir / "m.nec", deck);
            auto before = Contents(dir.path());
            before["m.lock"] = "";  // the lock file of the results, which stays
            const zt::RunResult r = RunEngineLimited(
                dir.path(), Limits{RLIM_INFINITY, limit.megabytes * 1000 * 1000, false, threads, kSeconds});
            ASSERT_NE(r.exitCode, -1) << name << ": ended by a signal (the time bound or an abort)\n"
                                      << r.out;
            const bool refused = r.out.rfind(
                                     "Error: The run needs about 198 MB of memory for the impedance matrix "
                                     "of 2000 current unknowns, more than the ",
                                     0) == 0;
            const bool failed = r.exitCode == 1 && r.err.find("Allocation failure") != std::string::npos;
            if (refused) {
                EXPECT_EQ(limit.outcome, kRefused) << name;
                EXPECT_EQ(r.exitCode, 1) << name;
                EXPECT_EQ(Contents(dir.path()), before) << name;
            } else if (failed) {
                EXPECT_EQ(limit.outcome, kFailedOrRan) << name;
                std::set<std::string> left;
                for (const auto& e : fs::directory_iterator(dir.path()))
                    left.insert(e.path().filename().string());
                EXPECT_EQ(left, (std::set<std::string>{"m.nec", "m.lock", "input_file_path.txt"})) << name;
            } else {
                EXPECT_NE(limit.outcome, kRefused) << name << "\n" << r.out << r.err;
                EXPECT_EQ(r.exitCode, 0) << name << "\n" << r.err;
                EXPECT_EQ(r.err, "") << name;
                EXPECT_TRUE(fs::exists(dir / "m_Results.csv")) << name << "\n" << r.out;
                if (fs::exists(dir / "m_Results.csv")) {
                    EXPECT_EQ(zt::ReadFile(dir / "m_Results.csv"), csv) << name;
                }
                for (const char* working : {"current.tmp", "Ephi.tmp", "Etheta.tmp", "Poynting.tmp"})
                    EXPECT_FALSE(fs::exists(dir / working)) << name << ": " << working;
            }
        }
    }
}

}  // namespace
