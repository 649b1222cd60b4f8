// One deck gives the same result files, byte for byte, whatever the number
// of threads the run takes: the fill, the LU, the far field and the near
// field each go through the same operations in the same order on any count.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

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
        if (threads == 1) {
            first = files;
            continue;
        }
        ASSERT_EQ(files.size(), first.size()) << threads << " threads";
        for (const auto& [name, bytes] : first)
            EXPECT_TRUE(files.at(name) == bytes) << name << " differs on " << threads << " threads";
    }
}

INSTANTIATE_TEST_SUITE_P(Decks, ThreadCountTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
