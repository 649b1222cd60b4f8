// LD 1 is R, L and C in parallel, an element given as 0 left out (R = 0 is a
// lossless LC circuit). A dipole loaded so gives the currents of the same
// dipole loaded by LD 4 with the impedance of that circuit worked out by hand
// at the deck's frequency.
#include <gtest/gtest.h>

#include <algorithm>
#include <complex>
#include <cstdio>
#include <string>
#include <vector>

#include "support/TestSupport.h"

namespace {

using cplx = std::complex<double>;

constexpr double kFrequency = 299.8e6;

// The currents of the record of the first frequency in a .cur file.
std::vector<cplx> Currents(const std::string& bytes) {
    const std::vector<std::vector<cplx>> records = zt::CurrentRecords(bytes);
    return records.empty() ? std::vector<cplx>{} : records.front();
}

std::vector<cplx> RunLoaded(const std::string& load) {
    zt::TempDir dir;
    zt::SetupDeck(dir.path(), dir / "m.nec",
                  "CM loaded dipole\nCE\nGW 1 21 0 0 -0.25 0 0 0.25 0.001\nGE 0\nEX 0 1 11 0 1 0\n" + load +
                      "FR 0 1 0 0 299.8 0\nEN\n");
    const zt::RunResult r = zt::RunEngine(dir.path());
    EXPECT_EQ(r.exitCode, 0) << r.out;
    return Currents(zt::ReadFile(dir / "m.cur"));
}

struct ParallelCase {
    const char* name;
    double R, L, C;
};

class ParallelLoad : public ::testing::TestWithParam<ParallelCase> {};

TEST_P(ParallelLoad, EqualsItsImpedanceGivenByHand) {
    const ParallelCase& c = GetParam();
    const double w = 2.0 * 3.141592653589793 * kFrequency;
    cplx Y = 0.0;
    if (c.R != 0.0) Y += 1.0 / c.R;
    if (c.L != 0.0) Y += 1.0 / cplx(0.0, w * c.L);
    if (c.C != 0.0) Y += cplx(0.0, w * c.C);
    const cplx Z = 1.0 / Y;
    char parallel[128], impedance[128];
    std::snprintf(parallel, sizeof parallel, "LD 1 1 5 5 %.17g %.17g %.17g\n", c.R, c.L, c.C);
    std::snprintf(impedance, sizeof impedance, "LD 4 1 5 5 %.17g %.17g\n", Z.real(), Z.imag());
    const std::vector<cplx> got = RunLoaded(parallel);
    const std::vector<cplx> want = RunLoaded(impedance);
    const std::vector<cplx> unloaded = RunLoaded("");
    ASSERT_EQ(got.size(), want.size());
    ASSERT_FALSE(want.empty());
    double largest = 0.0, apart = 0.0, loadEffect = 0.0;
    for (std::size_t i = 0; i < want.size(); ++i) {
        largest = std::max(largest, std::abs(want[i]));
        apart = std::max(apart, std::abs(got[i] - want[i]));
        loadEffect = std::max(loadEffect, std::abs(unloaded.at(i) - want[i]));
    }
    EXPECT_LE(apart, 1e-6 * largest);
    // The load changes the currents far beyond that.
    EXPECT_GT(loadEffect, 0.05 * largest);
}

INSTANTIATE_TEST_SUITE_P(Decks, ParallelLoad,
                         ::testing::Values(ParallelCase{"RLC", 200.0, 50e-9, 2e-12},
                                           // a lossless LC circuit
                                           ParallelCase{"LCWithoutR", 0.0, 50e-9, 2e-12},
                                           ParallelCase{"RCWithoutL", 200.0, 0.0, 2e-12},
                                           ParallelCase{"RLWithoutC", 200.0, 50e-9, 0.0},
                                           // an open circuit, whose loss |I Z|^2 / R must
                                           // not overflow on the way
                                           ParallelCase{"HugeR", 1e200, 0.0, 0.0}),
                         [](const ::testing::TestParamInfo<ParallelCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
