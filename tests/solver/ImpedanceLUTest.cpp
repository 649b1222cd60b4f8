// The pack's LU on impedance matrices, against LAPACK's own factorisation of
// the same matrix: the same pivots, a backward error of the same order, and
// the same factors bit for bit on any number of threads.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "FillModels.h"
#include "platform/NumPack.h"
#include "platform/Parallel.h"
#include "support/TestSupport.h"

namespace {

using filltest::Matrix;
using filltest::Model;

// Three parallel wires of a wavelength and a bent one, 706 unknowns: long
// coupled wires whose matrix is far from diagonally dominant.
Matrix CoupledWires() {
    filltest::ResetConfig();
    filltest::SetFrequency(300e6);
    Model m;
    for (int k = 0; k < 3; k++) m.AddLine({0.2 * k, 0, -0.5}, {0.2 * k, 0, 0.5}, 201, 0.001);
    m.AddLine({-0.3, 0.1, -0.4}, {0.5, 0.4, 0.3}, 107, 0.002);
    return filltest::Fill(m);
}

TEST(ImpedanceLU, MatchesLapackAndIsTheSameOnAnyThreadCount) {
    Matrix Z = CoupledWires();
    const std::size_t n = Z.n;
    ASSERT_GE(n, 640u) << "the matrix should take the threaded LU";
    // The pack reads the row-major block column-major: that is the matrix
    // both factorisations see.
    const std::vector<dComplex>& a = Z.block;
    std::vector<dComplex> first;
    std::vector<int> pivots;
    for (unsigned threads : {1u, 2u, 3u, 8u}) {
        std::vector<dComplex> lu = a;
        std::vector<std::uint64_t> ind(n);
        SetParallelThreads(threads);
        ASSERT_EQ(MCDbLUdecompose(lu.data(), ind.data(), lu.data(), n, nullptr), 0);
        SetParallelThreads(0);
        if (first.empty()) {
            first = lu;
            for (std::uint64_t i : ind) pivots.push_back(static_cast<int>(i));
        } else {
            EXPECT_EQ(std::memcmp(lu.data(), first.data(), n * n * sizeof(dComplex)), 0)
                << threads << " threads";
        }
    }
    std::vector<dComplex> ref = a;
    std::vector<int> refPivots;
    ASSERT_EQ(zt::LapackFactor(ref, n, refPivots), 0);
    EXPECT_EQ(pivots, refPivots);
    const double ours = zt::LuResidual(a, first, pivots, n);
    const double lapack = zt::LuResidual(a, ref, refPivots, n);
    EXPECT_LT(ours, 4.0 * lapack + 1e-16) << "LAPACK's: " << lapack;
    EXPECT_LT(ours, 1e-13);
}

}  // namespace
