// One deck gives the same result files, byte for byte, whatever the number
// of threads the run takes: the fill, the LU, the far field and the near
// field each go through the same operations in the same order on any count.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

// A curtain of 16 horizontal half-wave dipoles of 51 pieces, each fed at its
// centre: 800 unknowns, enough for an LU on six threads (one per 128 rows).
std::string Curtain() {
    std::string deck = "CM curtain of dipoles\nCE\n";
    for (int w = 1; w <= 16; w++) {
        const std::string y = std::to_string(0.37 * w);
        deck += "GW " + std::to_string(w) + " 51 -0.25 " + y + " 0.4 0.25 " + y + " 0.4 0.001\n";
    }
    return deck;
}

std::string Feeds() {
    std::string cards;
    for (int w = 1; w <= 16; w++)
        cards += "EX 0 " + std::to_string(w) + " 26 0 1 " + std::to_string(0.1 * w) + "\n";
    return cards;
}

struct Case {
    const char* name;
    const char* ground;  // GE card and ground cards
    const char* field;   // field cards and XQ
};

const Case kCases[] = {
    {"FreeSpaceFarField", "GE 0\n", "RP 0 19 37 1000 0 0 10 10 1\n"},
    {"PerfectGroundFarField", "GE 1\nGN 1\n", "RP 0 10 37 1000 0 0 10 10 1\n"},
    {"LossyGroundFarField", "GE 1\nGN 2 0 0 0 13 0.005\n", "RP 0 10 37 1000 0 0 10 10 1\n"},
    {"FreeSpaceNearField", "GE 0\n", "NF 0 0 0 0 -1 -1 0.1 0.5 0.5 0.2 1 1 0.9\nXQ 2\n"},
    {"PerfectGroundNearField", "GE 1\nGN 1\n", "NF 0 0 0 0 -1 -1 0.1 0.5 0.5 0.2 1 1 0.9\nXQ 2\n"},
    {"LossyGroundNearField", "GE 1\nGN 2 0 0 0 13 0.005\n",
     "NF 0 0 0 0 -1 -1 0.1 0.5 0.5 0.2 1 1 0.9\nXQ 2\n"},
};

// Every file of a run's folder by name, but the one naming the deck (which
// holds the folder's path).
std::map<std::string, std::string> Files(const fs::path& dir) {
    std::map<std::string, std::string> files;
    for (const fs::directory_entry& e : fs::directory_iterator(dir))
        if (e.path().filename() != "input_file_path.txt")
            files[e.path().filename().string()] = zt::ReadFile(e.path());
    return files;
}

// Every result file of a run on `threads` threads is the one-thread run's,
// byte for byte.
void ExpectSameFiles(const std::map<std::string, std::string>& first,
                     const std::map<std::string, std::string>& files, unsigned threads) {
    ASSERT_EQ(files.size(), first.size()) << threads << " threads";
    for (const auto& [name, bytes] : first)
        EXPECT_TRUE(files.at(name) == bytes) << name << " differs on " << threads << " threads";
}

class ThreadCountTest : public ::testing::TestWithParam<Case> {};

TEST_P(ThreadCountTest, ResultFilesAreTheSameBytesOnAnyThreadCount) {
    const Case& c = GetParam();
    const std::string deck = Curtain() + c.ground + Feeds() + "FR 0 2 0 0 290 20\n" + c.field + "EN\n";
    std::map<std::string, std::string> first;
    for (unsigned threads : {1u, 2u, 3u, 8u}) {
        zt::TempDir dir;
        zt::SetupDeck(dir.path(), dir / "curtain.nec", deck);
        const zt::RunResult r = zt::RunEngineOnThreads(dir.path(), threads);
        ASSERT_EQ(r.exitCode, 0) << threads << " threads\n" << r.out << r.err;
        const std::map<std::string, std::string> files = Files(dir.path());
        ASSERT_TRUE(files.count("curtain.cur") && files.count("curtain_Results.csv"));
        ASSERT_TRUE(files.count(std::string(c.field).find("XQ 2") != std::string::npos ? "curtain.nef"
                                                                                       : "curtain.pwr"));
        if (threads == 1)
            first = files;
        else
            ExpectSameFiles(first, files, threads);
    }
}

INSTANTIATE_TEST_SUITE_P(Decks, ThreadCountTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.name);
                         });

// The values of the solver's progress line in the order shown.
std::vector<double> SolverProgress(const std::string& out) {
    std::vector<double> values;
    const std::string key = "Progress: ";
    const std::size_t from = out.find("Processing: Calculating the current distribution...");
    const std::size_t to = out.find("Completed: The current distribution");
    if (from == std::string::npos || to == std::string::npos) return values;
    for (std::size_t at = out.find(key, from); at < to; at = out.find(key, at + 1))
        values.push_back(std::strtod(out.c_str() + at + key.size(), nullptr));
    return values;
}

// A sweep of many frequencies over a small model, whose frequencies run side
// by side on several threads (one each), gives the result files of the
// frequencies in turn, byte for byte, and its progress line only grows.
struct SweepCase {
    const char* name;
    const char* model;  // wires, ground and excitation cards
    const char* field;
};

// A bent dipole with a loaded arm joined at a junction, and a vertical with
// two radials on a junction.
const SweepCase kSweeps[] = {
    {"BentDipoleFreeSpace",
     "GW 1 9 0 0 -0.25 0 0 0.25 0.001\nGW 2 5 0 0 0.25 0.15 0 0.4 0.001\nGE 0\nLD 0 2 3 3 50 1e-7 0\n"
     "EX 0 1 5 0 1 0\n",
     "RP 0 19 37 1000 0 0 10 10 1\n"},
    {"VerticalPerfectGround",
     "GW 1 7 0 0 0.05 0 0 0.3 0.001\nGW 2 5 0 0 0.05 0.25 0 0.05 0.001\nGW 3 5 0 0 0.05 -0.25 0 0.05 0.001\n"
     "GE 1\nGN 1\nEX 0 1 1 0 1 0\n",
     "RP 0 10 37 1000 0 0 10 10 1\n"},
    {"BentDipoleLossyGroundNearField",
     "GW 1 9 0 0 0.1 0 0.5 0.1 0.001\nGW 2 5 0 0.5 0.1 0 0.5 0.4 0.001\nGE 1\nGN 2 0 0 0 13 0.005\n"
     "EX 0 1 5 0 1 0\n",
     "NF 0 0 0 0 -1 -1 0.1 0.5 0.5 0.2 1 1 0.9\nXQ 2\n"},
};

class SweepThreadCountTest : public ::testing::TestWithParam<SweepCase> {};

TEST_P(SweepThreadCountTest, ResultFilesAreTheSameBytesAndProgressGrows) {
    const SweepCase& c = GetParam();
    // 17 frequencies: more than the threads of any run below, and one more
    // than whole rounds of 2 or 8: that one runs in turn on all the threads.
    const std::string deck =
        std::string("CM sweep\nCE\n") + c.model + "FR 0 16 0 0 200 20\n" + c.field + "EN\n";
    std::map<std::string, std::string> first;
    for (unsigned threads : {1u, 2u, 3u, 8u}) {
        zt::TempDir dir;
        zt::SetupDeck(dir.path(), dir / "sweep.nec", deck);
        const zt::RunResult r = zt::RunEngineOnThreads(dir.path(), threads);
        ASSERT_EQ(r.exitCode, 0) << threads << " threads\n" << r.out << r.err;
        const std::vector<double> progress = SolverProgress(r.out);
        ASSERT_GT(progress.size(), 17u);
        for (std::size_t k = 1; k < progress.size(); ++k)
            EXPECT_GE(progress[k], progress[k - 1]) << threads << " threads, value " << k << "\n" << r.out;
        const std::map<std::string, std::string> files = Files(dir.path());
        ASSERT_TRUE(files.count("sweep.cur") && files.count("sweep_Results.csv"));
        if (threads == 1)
            first = files;
        else
            ExpectSameFiles(first, files, threads);
    }
}

INSTANTIATE_TEST_SUITE_P(Sweeps, SweepThreadCountTest, ::testing::ValuesIn(kSweeps),
                         [](const ::testing::TestParamInfo<SweepCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
