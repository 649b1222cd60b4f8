// Every frequency of a sweep is solved, radiated and summarised on its own:
// whatever comes before it in the sweep, its records and its CSV row are
// those of the same frequency in a shorter sweep or run alone, to the byte.
// The later steps of a run (far field, near field, power check, summary)
// find each frequency's records again in files that hold all of them, so a
// step that picked another frequency's record shows here.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

// The record files a run keeps beside its deck; within one model every
// record of a file has the same length.
const char* const kRecordSuffixes[] = {".cur", ".phi", ".the", ".pwr", ".nef"};

struct SweepRun {
    zt::RunResult result;
    std::vector<std::string> rows;  // the CSV rows without their number cell
    // The records of each file of kRecordSuffixes, cut into equal records
    // (none when the run kept no such file).
    std::vector<std::vector<std::string>> records;
};

SweepRun RunSweep(const std::string& model, const std::string& fr) {
    zt::TempDir dir;
    zt::SetupDeck(dir.path(), dir / "ant.nec", "CM sweep\nCE\n" + model + fr + "\nEN\n");
    SweepRun run;
    run.result = zt::RunEngine(dir.path(), 600.0);
    std::stringstream csv(zt::ReadFile(dir / "ant_Results.csv"));
    std::string line;
    for (int k = 0; std::getline(csv, line); ++k) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (k >= 3) run.rows.push_back(line.substr(line.find(';') + 1));
    }
    const std::size_t frequencies = run.rows.size();
    for (const char* suffix : kRecordSuffixes) {
        std::vector<std::string> records;
        const fs::path path = dir / (std::string("ant") + suffix);
        if (fs::exists(path) && frequencies > 0) {
            const std::string bytes = zt::ReadFile(path);
            EXPECT_EQ(bytes.size() % frequencies, 0u) << suffix << ": records of unequal length";
            const std::size_t size = bytes.size() / frequencies;
            for (std::size_t k = 0; k < frequencies; ++k) records.push_back(bytes.substr(k * size, size));
        }
        run.records.push_back(records);
    }
    return run;
}

struct SweepCase {
    const char* name;
    const char* model;  // the deck's cards between CE and FR
    const char* after;  // the cards after FR
};

class LongSweep : public ::testing::TestWithParam<SweepCase> {};

// 240 frequencies, 200 to 319.5 MHz in steps of 0.5 MHz (all exact in
// binary, so the shorter sweeps ask for the very same frequencies): the
// rows and records of frequencies 130 to 139 and of the last one are
// compared with those of a sweep of these ten and of that frequency alone.
TEST_P(LongSweep, EachFrequencyIsWhatItIsInAShorterSweep) {
    const SweepCase& c = GetParam();
    const std::string model = c.model;
    const SweepRun all = RunSweep(model, std::string("FR 0 239 0 0 200 0.5\n") + c.after);
    ASSERT_EQ(all.result.exitCode, 0) << all.result.out;
    ASSERT_EQ(all.rows.size(), 240u);
    struct Part {
        const char* fr;
        std::size_t first, count;
    };
    for (const Part& part : {Part{"FR 0 9 0 0 265 0.5\n", 130, 10}, Part{"FR 0 0 0 0 319.5 0\n", 239, 1}}) {
        const SweepRun some = RunSweep(model, std::string(part.fr) + c.after);
        ASSERT_EQ(some.result.exitCode, 0) << some.result.out;
        ASSERT_EQ(some.rows.size(), part.count) << part.fr;
        for (std::size_t k = 0; k < part.count; ++k) {
            EXPECT_EQ(some.rows[k], all.rows[part.first + k]) << part.fr << "row " << k;
            for (std::size_t f = 0; f < std::size(kRecordSuffixes); ++f) {
                ASSERT_EQ(some.records[f].empty(), all.records[f].empty()) << kRecordSuffixes[f];
                if (some.records[f].empty()) continue;
                EXPECT_TRUE(some.records[f][k] == all.records[f][part.first + k])
                    << kRecordSuffixes[f] << " record of frequency " << part.first + k;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Runs, LongSweep,
    ::testing::Values(
        // A dipole with its pattern: the far field reads the currents, the
        // summary the currents, the pattern and the power records.
        SweepCase{"Pattern", "GW 1 21 0 0 -0.25 0 0 0.25 0.001\nGE 0\nEX 0 1 11 0 1 0\n",
                  "RP 0 7 13 1000 0 0 30 30 0 0\n"},
        // The currents alone: the power check of a run without a far field.
        SweepCase{"CurrentsOnly", "GW 1 21 0 0 -0.25 0 0 0.25 0.001\nGE 0\nEX 0 1 11 0 1 0\n", "XQ 0\n"},
        // The near field reads the currents once more, after the power check.
        SweepCase{"NearField", "GW 1 21 0 0 -0.25 0 0 0.25 0.001\nGE 0\nEX 0 1 11 0 1 0\n",
                  "NF 0 0 0 0  0.5 0 -0.5  0 0 0.5  0.5 0 0.5\nXQ 2\n"},
        // A horizontal dipole over soil: the pattern integral gives the
        // radiated power of every row.
        SweepCase{"LossyGround",
                  "GW 1 21 -0.25 0 0.3 0.25 0 0.3 0.001\nGE 1\nGN 2 0 0 0 13 0.005\nEX 0 1 11 0 1 0\n",
                  "RP 0 7 13 1000 0 0 15 30 0 0\n"},
        // Two fed dipoles and a line: longer currents records (the port
        // current of the line follows the unknowns of the wires).
        SweepCase{"TwoSourcesAndALine",
                  "GW 1 21 0 0 -0.25 0 0 0.25 0.001\nGW 2 21 0.3 0 -0.25 0.3 0 0.25 0.001\n"
                  "GW 3 1 0.6 0 -0.01 0.6 0 0.01 0.001\nGE 0\nTL 2 11 3 1 75 0.4 0 0 0 0\n"
                  "EX 0 1 11 0 1 0\nEX 0 2 11 0 0 1\n",
                  "RP 0 7 13 1000 0 0 30 30 0 0\n"}),
    [](const ::testing::TestParamInfo<SweepCase>& i) { return i.param.name; });

}  // namespace
