/*
 * Tests the EMMath64 allocators of vectors, matrices, 3-D tensors and submatrix views, which can
 * be indexed from any low bound, and checks them by address arithmetic: contiguous storage, row
 * and tensor strides, and empty ranges. Each block is freed with the bounds it was allocated with.
 * Death tests check that invalid or oversized requests print the error text and exit with status
 * 1.
 */
#include <gtest/gtest.h>

#include <climits>

#include "EMMath64/Arrays.h"

namespace {

TEST(Arrays, VectorAddressedFromAnyOrigin) {
    double* v = dvector(-3, 3);
    // Index i lies i + 3 elements past v[-3], so v[0] sits at offset 3.
    for (long i = -3; i <= 3; ++i) EXPECT_EQ(&v[i], &v[-3] + (i + 3)) << i;  // one contiguous run
    for (long i = -3; i <= 3; ++i) v[i] = 10.0 * static_cast<double>(i) + 1.0;
    for (long i = -3; i <= 3; ++i) EXPECT_EQ(v[i], 10.0 * static_cast<double>(i) + 1.0) << i;  // no overlap
    free_dvector(v, -3, 3);
    int* n = ivector(1, 4);
    for (long i = 1; i <= 4; ++i) n[i] = static_cast<int>(i);
    EXPECT_EQ(&n[4] - &n[1], 3);
    EXPECT_EQ(n[1] + n[2] + n[3] + n[4], 10);
    free_ivector(n, 1, 4);
}

// A range whose high bound is the low bound minus one is empty but valid: the
// allocation succeeds (a usable pointer, not null) and can be freed.
TEST(Arrays, EmptyRangesAreAllocatedAndFreed) {
    double* v = dvector(1, 0);
    EXPECT_NE(v, nullptr);
    free_dvector(v, 1, 0);
    dComplex* c = Cvector(0, -1);
    EXPECT_NE(c, nullptr);
    free_Cvector(c, 0, -1);
    int** rows = imatrix(0, -1, 0, 3);  // no rows
    EXPECT_NE(rows, nullptr);
    free_imatrix(rows, 0, -1, 0, 3);
    double** cols = dmatrix(1, 3, 5, 4);  // rows without columns
    ASSERT_NE(cols, nullptr);
    // With no columns, each row pointer advances by zero elements, so all three rows share one
    // address.
    for (long i = 2; i <= 3; ++i) EXPECT_EQ(cols[i], cols[i - 1]);
    free_dmatrix(cols, 1, 3, 5, 4);
    float*** t = f3tensor(0, 1, 0, -1, 0, 3);
    EXPECT_NE(t, nullptr);
    free_f3tensor(t, 0, 1, 0, -1, 0, 3);
}

TEST(Arrays, MatrixRowsAreContiguous) {
    dComplex** m = Cmatrix(1, 3, 0, 4);
    for (long i = 2; i <= 3; ++i) EXPECT_EQ(m[i], m[i - 1] + 5);
    m[3][4] = dComplex{1, 2};
    // m[3][4] is at offset (3 - 1) * 5 + (4 - 0) = 14, which is reached here through row 1.
    EXPECT_EQ(m[1][0 + 14], (dComplex{1, 2})) << "element (i,j) at offset (i - nrl) ncol + (j - ncl)";
    free_Cmatrix(m, 1, 3, 0, 4);
}

TEST(Arrays, TensorLayoutKFastestThenJThenI) {
    dComplex*** t = C3tensor(0, 1, 0, 2, 0, 3);
    const dComplex* base = &t[0][0][0];
    for (long i = 0; i <= 1; ++i)
        for (long j = 0; j <= 2; ++j)
            for (long k = 0; k <= 3; ++k) EXPECT_EQ(&t[i][j][k], base + (i * 3 + j) * 4 + k);
    free_C3tensor(t, 0, 1, 0, 2, 0, 3);
    double*** d = d3tensor(2, 3, -1, 1, 5, 6);
    d[3][1][6] = 9;
    // The offset is ((3 - 2) * 3 + (1 - -1)) * 2 + (6 - 5) = 11.
    EXPECT_EQ(&d[3][1][6], &d[2][-1][5] + 11);
    free_d3tensor(d, 2, 3, -1, 1, 5, 6);
    float*** empty = f3tensor(0, 1, 0, -1, 0, 3);
    free_f3tensor(empty, 0, 1, 0, -1, 0, 3);
}

TEST(Arrays, SubmatrixViewSharesElements) {
    double** a = dmatrix(0, 6, 0, 6);
    a[3][2] = 42;
    a[5][6] = 7;
    // Rows 3..5 and columns 2..6 of a are renumbered from (1, 1), so m[1][1] is a[3][2] and
    // m[3][5] is a[5][6].
    double** m = dsubmatrix(a, 3, 5, 2, 6, 1, 1);
    EXPECT_EQ(m[1][1], 42);
    EXPECT_EQ(m[3][5], 7);
    free_dsubmatrix(m, 1, 3, 1, 5);
    free_dmatrix(a, 0, 6, 0, 6);
}

using ArraysDeathTest = ::testing::Test;

TEST(ArraysDeathTest, OversizedRequestEndsWithTheAllocationMessage) {
    // 2^31 x 2^31 elements would wrap a 32-bit product into a small block.
    EXPECT_EXIT(dmatrix(0, LONG_MAX / 4, 0, LONG_MAX / 4), ::testing::ExitedWithCode(1),
                "Allocation failure 1 in double matrix|Allocation failure 2 in double matrix");
    // A high bound two below the low bound is rejected, unlike the empty case where the high bound
    // is nl - 1.
    EXPECT_EXIT(Cvector(5, 3), ::testing::ExitedWithCode(1), "Allocation failure in dComplex vector");
    // EXPECT_EXIT matches its pattern as a regular expression, so the dots are escaped to pin the
    // exact framing on stderr.
    EXPECT_EXIT(
        ErrorMsg("Allocation failure 2 in double matrix"), ::testing::ExitedWithCode(1),
        "Program run-time error\\.\\.\\.\nAllocation failure 2 in double matrix\n\\.\\.\\.now exiting to "
        "system\\.\\.\\.\n");
}

}  // namespace
