// A currents record that does not reach its file whole: the solver stops at
// that frequency and says so, rather than reporting an unsolved matrix.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>

#include "platform/FileIO.h"
#include "solver/RunCurrents.h"
#include "solver/SolverModel.h"
#include "support/TestSupport.h"

namespace {

TEST(CurrentsRecordWrite, FullDiskEndsTheRunAtTheCutRecord) {
    // Nine nodes: records of 12 + 16 x 9 = 156 bytes.
    constexpr std::uint64_t kRecord = 156;
    struct Case {
        const char* name;
        std::uint64_t room;
        TCurrentsOutcome outcome;
        double lastFrequency;  // the frequency the run ended at
    };
    const Case cases[] = {
        {"room for every record", 10 * kRecord, CURRENTS_SOLVED, 450e6},
        {"second record cut", kRecord + 100, CURRENTS_WRITE_FAILED, 300e6},
        {"no room", 0, CURRENTS_WRITE_FAILED, 200e6},
    };
    for (const Case& c : cases) {
        st::Model m;
        Linear* wire = m.AddLine({0, 0, -0.25}, {0, 0, 0.25}, 9, 1e-3);
        st::AddSource(wire, 4, VOLTAGE);
        st::SetRun({200e6, 300e6, 450e6});
        zt::TempDir dir;
        const std::string path = (dir / "current.tmp").string();
        int iFileCurrent = FileCreate(path);
        int iFileNGF = -1;
        SimulateFreeDiskSpace(c.room);
        const TCurrentsOutcome outcome =
            RunCurrents(iFileCurrent, iFileNGF, &m.wires, &m.connects, &m.grounds, &m.lines);
        SimulateFreeDiskSpace(std::nullopt);
        EXPECT_EQ(outcome, c.outcome) << c.name;
        EXPECT_EQ(EMSetup::Config.IVComputed, c.outcome == CURRENTS_SOLVED) << c.name;
        EXPECT_EQ(EMSetup::Config.Frequency, c.lastFrequency) << c.name << ": no frequency after the cut";
        EXPECT_EQ(std::filesystem::file_size(path), std::min(c.room, 3 * kRecord)) << c.name;
        EXPECT_EQ(FileWriteLost(path), c.outcome == CURRENTS_WRITE_FAILED) << c.name;
    }
}

}  // namespace
