// Wires that meet at one point of the ground (a loop on a ground stake, a
// tripod, two loops crossed over one stake), run through the engine. Their
// ends are joined to one another and each is on the ground: one ground
// junction carries their current into the ground. With a ground junction for
// each end as well as the wire-to-wire joints, a current could run down one
// wire, through the ground and up the other without touching any field: the
// solution held an arbitrary amount of it, which moved from one frequency to
// the next however close.
#include <gtest/gtest.h>

#include <algorithm>
#include <complex>
#include <string>
#include <vector>

#include "support/TestSupport.h"

namespace {

using cplx = std::complex<double>;

struct StakeRun {
    zt::RunResult result;
    std::vector<std::vector<cplx>> records;
};

StakeRun RunDeck(const std::string& deck) {
    zt::TempDir dir;
    zt::SetupDeck(dir.path(), dir / "stake.nec", deck);
    StakeRun run;
    run.result = zt::RunEngine(dir.path(), 120.0);
    run.records = zt::CurrentRecords(zt::ReadFile(dir / "stake.cur"));
    return run;
}

double Largest(const std::vector<cplx>& v) {
    double m = 0.0;
    for (const cplx& c : v) m = std::max(m, std::abs(c));
    return m;
}

// The loop of the user who found the fault: two sloping wires from a ground
// stake at the origin, closed by a horizontal wire 1.5 m up, fed at the
// stake's end of the first.
const char* const kLoop =
    "GW 1 5 0 0 0 5 0 1.5 0.0015\nGW 2 5 0 0 0 -5 0 1.5 0.0015\nGW 3 9 5 0 1.5 -5 0 1.5 0.0015\n";
// Frequencies 1e-8 apart from 7 MHz on.
const char* const kTwoClose = "FR 0 2 0 0 7 0.0000001\n";

struct StakeCase {
    const char* name;
    std::string geometry;  // the wire cards and any cards up to the ground
    std::string ground;    // GE and GN cards
    std::string feed;      // EX card and loads
    int status = 0;        // the run's exit status
};

const StakeCase kStakeCases[] = {
    {"LoopPerfectGround", kLoop, "GE 1\nGN 1\n", "EX 0 1 1 0 1 0\n"},
    {"LoopRealGroundNoFootLoss", kLoop, "GE 1\nGN 2 0 0 0 13 0.005\n", "EX 0 1 1 0 1 0\n"},
    {"LoopRealGroundWithRadials", kLoop, "GE 1\nGN 2 8 0 0 13 0.005 10 0.001\n", "EX 0 1 1 0 1 0\n"},
    {"LoopReversedWires",
     "GW 1 5 5 0 1.5 0 0 0 0.0015\nGW 2 5 -5 0 1.5 0 0 0 0.0015\nGW 3 9 5 0 1.5 -5 0 1.5 0.0015\n",
     "GE 1\nGN 1\n", "EX 0 1 5 0 1 0\n"},
    // The second foot a third of the joining tolerance off, the wires of three radii.
    {"LoopOffsetFootOtherRadii",
     "GW 1 5 0 0 0 5 0 1.5 0.0015\nGW 2 5 0.00004 0 0.00005 -5 0 1.5 0.004\nGW 3 9 5 0 1.5 -5 0 1.5 0.001\n",
     "GE 1\nGN 1\n", "EX 0 1 1 0 1 0\n"},
    {"LoopLoaded", kLoop, "GE 1\nGN 1\n", "LD 0 2 5 5 470 0 0\nLD 5 0 0 0 3.7E7\nEX 0 1 1 0 1 0\n"},
    // The loop copied 12 m along x by GM: two stakes.
    // The loop copied 12 m along x by GM: two stakes. The copies carry no tag,
    // which is named (status 2).
    {"LoopCopiedByGM", std::string(kLoop) + "GM 0 1 0 0 0 12 0 0 0\n", "GE 1\nGN 1\n", "EX 0 1 1 0 1 0\n", 2},
    // Two loops crossed over one stake: four wires meet on the ground.
    {"CrossedLoops",
     std::string(kLoop) +
         "GW 4 5 0 0 0 0 5 1.5 0.0015\nGW 5 5 0 0 0 0 -5 1.5 0.0015\nGW 6 9 0 5 1.5 0 -5 1.5 0.0015\n",
     "GE 1\nGN 1\n", "EX 0 1 1 0 1 0\n"},
    // Three sloping wires from one foot, closed by a triangle at the top.
    {"Tripod",
     "GW 1 6 0 0 0 4 0 2 0.0015\nGW 2 6 0 0 0 -2 3.464102 2 0.0015\nGW 3 6 0 0 0 -2 -3.464102 2 0.0015\n"
     "GW 4 7 4 0 2 -2 3.464102 2 0.0015\nGW 5 7 -2 3.464102 2 -2 -3.464102 2 0.0015\n"
     "GW 6 7 -2 -3.464102 2 4 0 2 0.0015\n",
     "GE 1\nGN 1\n", "EX 0 1 1 0 1 0\n"},
};

class GroundStake : public ::testing::TestWithParam<StakeCase> {};

// Every unknown is determined: the currents record of 7 MHz and that of a
// frequency 1e-8 higher are the same to 1e-6 of the largest current.
TEST_P(GroundStake, CurrentsRecordIsTheSameForFrequenciesCloseTogether) {
    const StakeCase& c = GetParam();
    const StakeRun run = RunDeck("CM stake\nCE\n" + c.geometry + c.ground + c.feed + kTwoClose + "EN\n");
    ASSERT_EQ(run.result.exitCode, c.status) << run.result.out;
    ASSERT_GE(run.records.size(), 2u) << run.result.out;
    const std::vector<cplx>& a = run.records[0];
    const std::vector<cplx>& b = run.records[1];
    ASSERT_EQ(a.size(), b.size());
    const double scale = Largest(a);
    ASSERT_GT(scale, 0.0);
    for (std::size_t i = 0; i < a.size(); ++i)
        EXPECT_LT(std::abs(a[i] - b[i]), 1e-6 * scale) << "unknown " << i << ": " << a[i] << " then " << b[i];
}

INSTANTIATE_TEST_SUITE_P(WiresMeetingOnTheGround, GroundStake, ::testing::ValuesIn(kStakeCases),
                         [](const ::testing::TestParamInfo<StakeCase>& info) { return info.param.name; });

// Image theory: over a perfect ground the loop carries the currents of the
// loop and its mirror image in free space, each fed alike (the image of the
// feed wire runs the other way, from its top down to the stake, so that its
// current in its own direction is the mirrored one). The feed sees the same
// impedance and every wire the same currents. Coated wires take their
// coating's reactance at the stake: a current that only ran through the
// ground from one wire to the other would add to it where no wire is.
struct ImageCase {
    const char* name;
    std::string groundCoating;  // IS cards of the loop over the ground
    std::string imageCoating;   // the same coatings on the loop and its image
};

const ImageCase kImageCases[] = {
    {"Bare", "", ""},
    {"FeedWireCoated", "IS 0 1 0 0 3 0 0.002\n", "IS 0 1 0 0 3 0 0.002\nIS 0 4 0 0 3 0 0.002\n"},
    {"EveryWireCoated", "IS 0 1 0 0 3 0 0.002\nIS 0 2 0 0 3 0 0.002\nIS 0 3 0 0 3 0 0.002\n",
     "IS 0 0 0 0 3 0 0.002\n"},
};

class GroundStakeImage : public ::testing::TestWithParam<ImageCase> {};

TEST_P(GroundStakeImage, LoopOverPerfectGroundCarriesTheCurrentsOfLoopAndImage) {
    const ImageCase& c = GetParam();
    const StakeRun ground = RunDeck(std::string("CM stake\nCE\n") + kLoop + "GE 1\nGN 1\n" + c.groundCoating +
                                    "EX 0 1 1 0 1 0\nFR 0 1 0 0 7 0\nEN\n");
    const StakeRun image = RunDeck(std::string("CM stake and image\nCE\n") + kLoop +
                                   "GW 4 5 5 0 -1.5 0 0 0 0.0015\nGW 5 5 -5 0 -1.5 0 0 0 0.0015\n"
                                   "GW 6 9 5 0 -1.5 -5 0 -1.5 0.0015\nGE 0\n" +
                                   c.imageCoating + "EX 0 1 1 0 1 0\nEX 0 4 5 0 1 0\nFR 0 1 0 0 7 0\nEN\n");
    ASSERT_EQ(ground.result.exitCode, 0) << ground.result.out;
    ASSERT_EQ(image.result.exitCode, 0) << image.result.out;
    ASSERT_EQ(ground.records.size(), 1u);
    ASSERT_EQ(image.records.size(), 1u);
    // The 19 wire-node unknowns of the loop come first in both.
    constexpr std::size_t kNodes = 19;
    ASSERT_GE(ground.records[0].size(), kNodes);
    ASSERT_GE(image.records[0].size(), kNodes);
    const std::vector<cplx> g(ground.records[0].begin(), ground.records[0].begin() + kNodes);
    const std::vector<cplx> f(image.records[0].begin(), image.records[0].begin() + kNodes);
    const double scale = Largest(f);
    for (std::size_t i = 0; i < kNodes; ++i) EXPECT_LT(std::abs(g[i] - f[i]), 1e-9 * scale) << "node " << i;
    // The input impedance, 1 V over the current at the feed node.
    EXPECT_LT(std::abs(1.0 / g[0] - 1.0 / f[0]), 1e-9 * std::abs(1.0 / f[0]));
}

INSTANTIATE_TEST_SUITE_P(LoopAndImage, GroundStakeImage, ::testing::ValuesIn(kImageCases),
                         [](const ::testing::TestParamInfo<ImageCase>& info) { return info.param.name; });

// Over a lossy ground each grounded end loses into the soil at its foot; the
// ends that share one ground junction are fed by one current, which divides
// among their foot losses as among impedances in parallel. So the figures do
// not depend on which wire of the stake comes first: the two sloping wires
// of different radii written in either order give the same currents.
TEST(GroundStakeLoss, FootLossDoesNotDependOnWhichWireComesFirst) {
    const std::string feedWire = "GW 1 5 0 0 0 5 0 1.5 0.0015\n";
    const std::string otherWire = "GW 2 5 0 0 0 -5 0 1.5 0.004\n";
    const std::string rest = "GW 3 9 5 0 1.5 -5 0 1.5 0.0015\nGE -1\nGN 2 0 0 0 13 0.005\n";
    const StakeRun first =
        RunDeck("CM stake\nCE\n" + feedWire + otherWire + rest + "EX 0 1 1 0 1 0\n" + kTwoClose + "EN\n");
    const StakeRun second =
        RunDeck("CM stake\nCE\n" + otherWire + feedWire + rest + "EX 0 1 1 0 1 0\n" + kTwoClose + "EN\n");
    // Under GE -1 other NEC engines leave the ends on the ground open: each
    // run names them and ends with status 2.
    ASSERT_EQ(first.result.exitCode, 2) << first.result.out;
    ASSERT_EQ(second.result.exitCode, 2) << second.result.out;
    ASSERT_EQ(first.records.size(), second.records.size());
    for (std::size_t r = 0; r < first.records.size(); ++r) {
        const std::vector<cplx>& a = first.records[r];
        const std::vector<cplx>& b = second.records[r];
        ASSERT_GE(a.size(), 10u);
        ASSERT_GE(b.size(), 10u);
        // The feed wire's five nodes are first in one deck and second in the other.
        const double scale = Largest(a);
        for (std::size_t k = 0; k < 5; ++k) {
            EXPECT_LT(std::abs(a[k] - b[5 + k]), 1e-9 * scale) << "feed wire node " << k;
            EXPECT_LT(std::abs(a[5 + k] - b[k]), 1e-9 * scale) << "other wire node " << k;
        }
    }
}

}  // namespace
