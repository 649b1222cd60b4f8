#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <new>
#include <random>
#include <vector>

#include "platform/NumPack.h"
#include "support/TestSupport.h"

namespace {

// Random well-conditioned complex system: A x = b with x known.
struct System {
    std::size_t n;
    dComplex** A;
    std::vector<dComplex> x, b;
    explicit System(std::size_t size) : n(size), A(MCD_matrix(size, size)), x(size), b(size) {
        std::mt19937 gen(42);
        std::uniform_real_distribution<double> u(-1.0, 1.0);
        for (std::size_t r = 0; r < n; ++r)
            for (std::size_t c = 0; c < n; ++c) A[r][c] = dComplex{u(gen), u(gen)};
        // Diagonal dominance keeps the test about the layer, not conditioning.
        for (std::size_t r = 0; r < n; ++r) A[r][r] += dComplex{2.0 * n, 0.0};
        for (std::size_t i = 0; i < n; ++i) x[i] = dComplex{u(gen), u(gen)};
        for (std::size_t r = 0; r < n; ++r) {
            dComplex s{0, 0};
            for (std::size_t c = 0; c < n; ++c) s += A[r][c] * x[c];
            b[r] = s;
        }
    }
    ~System() { Mfree(A); }
};

double MaxError(const std::vector<dComplex>& a, const dComplex* b) {
    double e = 0;
    for (std::size_t i = 0; i < a.size(); ++i) e = std::max(e, cabs(a[i] - b[i]));
    return e;
}

// Under an address-space limit that holds the LAPACK library's code but not
// the work block it maps for a factorisation, taking the block and solving
// a system of two unknowns throw std::bad_alloc (the library itself would
// retry the mapping for ever: SIGALRM bounds the wait); with the limit
// lifted the same system is solved. Ends the process with 0 when so.
[[noreturn]] void SolveUnderTightLimit() {
    alarm(30);
    rlimit old{};
    getrlimit(RLIMIT_AS, &old);
    const unsigned long long kb = zt::MappedKilobytes();
    const System s(2);
    std::vector<dComplex> u(2);
    rlimit tight = old;
    tight.rlim_cur = static_cast<rlim_t>((kb + 96 * 1024) * 1024);
    if (kb == 0 || setrlimit(RLIMIT_AS, &tight) != 0) std::_Exit(2);
    int refused = 0;
    try {
        ReserveLapackWork();
    } catch (const std::bad_alloc&) {
        refused++;
    }
    try {
        MCDbsolve(u.data(), s.A[0], s.b.data(), 2, nullptr);
    } catch (const std::bad_alloc&) {
        refused++;
    }
    if (refused != 2) std::_Exit(3);
    setrlimit(RLIMIT_AS, &old);
    if (MCDbsolve(u.data(), s.A[0], s.b.data(), 2, nullptr) != 0 || MaxError(s.x, u.data()) > 1e-12)
        std::_Exit(4);
    std::_Exit(0);
}

// Run in a fresh process, which has not loaded the library yet.
TEST(NumPack, NoRoomForTheWorkBlockThrowsInsteadOfSpinning) {
    if (zt::kAddressSanitizer) GTEST_SKIP() << "the address sanitizer needs an unlimited address space";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(SolveUnderTightLimit(), ::testing::ExitedWithCode(0), "");
}

TEST(NumPack, MatrixRowsAreContiguousRowMajor) {
    dComplex** m = MCD_matrix(3, 4);
    for (std::size_t r = 0; r < 3; ++r) EXPECT_EQ(m[r], m[0] + 4 * r);
    Mfree(m);
}

TEST(NumPack, SolveRecoversKnownSolutionInPlace) {
    for (std::size_t n : {1u, 2u, 7u, 64u}) {
        System s(n);
        std::vector<dComplex> u = s.b;
        dComplex* buf = VCD_vector(MCDb_solve_sizeBuf(n));
        ASSERT_EQ(MCDbsolve(u.data(), s.A[0], u.data(), n, buf), 0);
        EXPECT_LT(MaxError(s.x, u.data()), 1e-12) << "n = " << n;
        V_free(buf);
    }
}

// A row-major matrix that is not symmetric catches a missing transpose.
TEST(NumPack, NonSymmetricSystemSolvedAsRowMajor) {
    dComplex** A = MCD_matrix(2, 2);
    A[0][0] = {1, 0};
    A[0][1] = {2, 0};
    A[1][0] = {0, 0};
    A[1][1] = {1, 1};
    // x = (1, j): A x = (1 + 2j, j(1 + j)) = (1 + 2j, -1 + j)
    dComplex b[2] = {{1, 2}, {-1, 1}};
    ASSERT_EQ(MCDbsolve(b, A[0], b, 2, nullptr), 0);
    EXPECT_NEAR(b[0].Re, 1, 1e-14);
    EXPECT_NEAR(b[0].Im, 0, 1e-14);
    EXPECT_NEAR(b[1].Re, 0, 1e-14);
    EXPECT_NEAR(b[1].Im, 1, 1e-14);
    Mfree(A);
}

TEST(NumPack, FactorOnceSolveManyRightHandSides) {
    System s(20);
    std::uint64_t* ind = VUQ_vector(20);
    ASSERT_EQ(MCDbLUdecompose(s.A[0], ind, s.A[0], 20, nullptr), 0);
    std::vector<dComplex> u(20);
    MCDLUsolve(u.data(), s.A[0], s.b.data(), ind, 20);
    EXPECT_LT(MaxError(s.x, u.data()), 1e-12);
    std::vector<dComplex> twice(20);
    for (std::size_t i = 0; i < 20; ++i) twice[i] = s.b[i] * 2.0;
    MCDLUsolve(twice.data(), s.A[0], twice.data(), ind, 20);
    for (std::size_t i = 0; i < 20; ++i) EXPECT_LT(cabs(twice[i] - s.x[i] * 2.0), 1e-12);
    V_free(ind);
}

TEST(NumPack, SingularMatrixReportsOne) {
    dComplex** A = MCD_matrix(3, 3);
    VCD_equ0(A[0], 9);
    A[0][0] = {1, 0};
    A[1][1] = {1, 0};  // third row and column all zero
    dComplex b[3] = {{1, 0}, {1, 0}, {1, 0}};
    EXPECT_EQ(MCDbsolve(b, A[0], b, 3, nullptr), 1);
    std::uint64_t ind[3];
    VCD_equ0(A[0], 9);
    EXPECT_EQ(MCDbLUdecompose(A[0], ind, A[0], 3, nullptr), 1);
    Mfree(A);
}

TEST(NumPack, VectorAddAndZero) {
    dComplex x[3] = {{1, 2}, {3, 4}, {5, 6}};
    dComplex y[3] = {{1, 1}, {1, 1}, {1, 1}};
    VCD_addV(x, x, y, 3);
    EXPECT_EQ(x[2], (dComplex{6, 7}));
    VCD_equ0(x, 2);
    EXPECT_EQ(x[0], (dComplex{0, 0}));
    EXPECT_EQ(x[1], (dComplex{0, 0}));
    EXPECT_EQ(x[2], (dComplex{6, 7}));
}

}  // namespace
