#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <new>
#include <random>
#include <vector>

#include "platform/NumPack.h"
#include "platform/Parallel.h"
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
    if (zt::kSanitizer) GTEST_SKIP() << "the sanitizers need an unlimited address space";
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

// A random dense complex matrix of order n, row-major, without a heavy
// diagonal, so that rows are swapped at almost every step.
std::vector<dComplex> RandomMatrix(std::size_t n, unsigned seed) {
    std::mt19937_64 gen(seed);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    std::vector<dComplex> a(n * n);
    for (dComplex& z : a) z = dComplex{u(gen), u(gen)};
    return a;
}

// The factors and pivots of MCDbLUdecompose on t threads.
struct Factors {
    std::vector<dComplex> lu;
    std::vector<int> pivots;
};

Factors FactorOn(const std::vector<dComplex>& a, std::size_t n, unsigned threads) {
    Factors f{a, {}};
    std::vector<std::uint64_t> ind(n);
    SetParallelThreads(threads);
    EXPECT_EQ(MCDbLUdecompose(f.lu.data(), ind.data(), f.lu.data(), n, nullptr), 0);
    SetParallelThreads(0);
    for (std::uint64_t i : ind) f.pivots.push_back(static_cast<int>(i));
    return f;
}

// Orders on both sides of the threaded one, with a last panel and a last
// tile of every kind (whole, partial, a single column).
const std::size_t kOrders[] = {700, 1025};

// The factors are the same bit for bit whatever the number of threads, and
// as accurate as LAPACK's own: ||P A - L U|| / ||A|| within a small factor
// of zgetrf's, with the same pivots (random entries leave no ties).
TEST(NumPack, ThreadedLUIsBitForBitTheSameAndAsAccurateAsLapack) {
    for (std::size_t n : kOrders) {
        const std::vector<dComplex> a = RandomMatrix(n, static_cast<unsigned>(n));
        const Factors one = FactorOn(a, n, 1);
        for (unsigned threads : {2u, 3u, 8u}) {
            const Factors f = FactorOn(a, n, threads);
            EXPECT_EQ(f.pivots, one.pivots) << "n = " << n << ", " << threads << " threads";
            EXPECT_EQ(std::memcmp(f.lu.data(), one.lu.data(), n * n * sizeof(dComplex)), 0)
                << "n = " << n << ", " << threads << " threads";
        }
        std::vector<dComplex> ref = a;
        std::vector<int> refPivots;
        ASSERT_EQ(zt::LapackFactor(ref, n, refPivots), 0);
        EXPECT_EQ(one.pivots, refPivots) << "n = " << n;
        const double ours = zt::LuResidual(a, one.lu, one.pivots, n);
        const double lapack = zt::LuResidual(a, ref, refPivots, n);
        EXPECT_LT(ours, 4.0 * lapack + 1e-16) << "n = " << n;
        EXPECT_LT(ours, 1e-13) << "n = " << n;
    }
}

// The threaded LU finds a zero pivot inside a panel as LAPACK does: a
// matrix with a row of zeros is reported singular on any thread count.
TEST(NumPack, ThreadedLUReportsASingularMatrix) {
    const std::size_t n = 700;
    std::vector<dComplex> a = RandomMatrix(n, 3);
    for (std::size_t c = 0; c < n; c++) a[500 * n + c] = dComplex{0.0, 0.0};
    for (unsigned threads : {1u, 3u}) {
        std::vector<dComplex> m = a, x(n, dComplex{1.0, 0.0});
        SetParallelThreads(threads);
        EXPECT_EQ(MCDbsolve(x.data(), m.data(), x.data(), n, nullptr), 1) << threads << " threads";
        SetParallelThreads(0);
        for (const dComplex& v : x) ASSERT_TRUE(v.Re == 1.0 && v.Im == 0.0) << "the right-hand side is kept";
    }
}

// Solves through the threaded LU, with narrow panels and, from an order of
// 3072, wide ones: one system on any thread count gives the same bytes, and
// the solution.
TEST(NumPack, ThreadedSolveIsBitForBitTheSame) {
    for (std::size_t n : {900u, 3100u}) {
        const std::vector<dComplex> a = RandomMatrix(n, 7);
        std::vector<dComplex> b(n);
        for (std::size_t i = 0; i < n; i++) b[i] = dComplex{1.0 / (1.0 + i), 0.5};
        std::vector<dComplex> first;
        for (unsigned threads : {1u, 2u, 3u, 8u}) {
            std::vector<dComplex> m = a, x = b;
            SetParallelThreads(threads);
            ASSERT_EQ(MCDbsolve(x.data(), m.data(), x.data(), n, nullptr), 0);
            SetParallelThreads(0);
            if (first.empty())
                first = x;
            else
                EXPECT_EQ(std::memcmp(x.data(), first.data(), n * sizeof(dComplex)), 0)
                    << "n = " << n << ", " << threads << " threads";
        }
        // The residual of A x = b is at rounding level.
        double worst = 0.0;
        for (std::size_t r = 0; r < n; r++) {
            dComplex s{0.0, 0.0};
            for (std::size_t c = 0; c < n; c++) s += a[r * n + c] * first[c];
            worst = std::max(worst, cabs(s - b[r]));
        }
        EXPECT_LT(worst, 1e-9) << "n = " << n;
    }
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
