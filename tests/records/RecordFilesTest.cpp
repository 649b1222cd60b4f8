// Per-frequency record files: byte layout, round trips, reading by index, and
// the refusal of records that do not fit the caller's storage or the file.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/FileIO.h"
#include "platform/NumPack.h"
#include "records/RecordFiles.h"
#include "support/TestSupport.h"

namespace {

class RecordFile : public ::testing::Test {
protected:
    zt::TempDir dir;
    std::string path = (dir / "records.bin").string();
    int handle = -1;

    void SetUp() override {
        handle = FileCreate(path);
        ASSERT_GE(handle, 0);
    }
    void TearDown() override {
        if (handle >= 0) FileClose(handle);
    }
    // Closes the written file and reopens it for reading, as the driver does.
    void Reopen() {
        FileClose(handle);
        handle = FileOpen(path, fmOpenRead);
        ASSERT_GE(handle, 0);
    }
    std::uintmax_t Size() { return std::filesystem::file_size(path); }
    std::string Bytes() { return zt::ReadFile(path); }
};

// Distinct, non-round values so that a value read from the wrong place shows.
dComplex Value(int record, int k) { return {record * 1000.0 + k + 0.125, -(record * 7.0 + k) / 3.0}; }

template <typename T>
T At(const std::string& bytes, std::size_t offset) {
    T v;
    std::memcpy(&v, bytes.data() + offset, sizeof v);
    return v;
}

TEST_F(RecordFile, CurrentsRecordLayoutAndSize) {
    // 5 unknowns and 2 source-port currents: rows 7, cols 1, 12 + 16 * 7 bytes.
    std::vector<dComplex> U(5), Ig(2);
    for (int k = 0; k < 5; ++k) U[k] = Value(0, k);
    for (int k = 0; k < 2; ++k) Ig[k] = Value(0, 5 + k);
    ASSERT_TRUE(SaveCvector(handle, 5, 1.5e6, U.data(), 2, Ig.data()));
    FileClose(handle);
    handle = -1;
    const std::string b = Bytes();
    ASSERT_EQ(b.size(), 124u);
    EXPECT_EQ(At<WORD>(b, 0), 7);
    EXPECT_EQ(At<WORD>(b, 2), 1);
    EXPECT_EQ(At<double>(b, 4), 1.5e6);
    // The port currents follow the ordinary unknowns directly.
    EXPECT_EQ(At<double>(b, 12 + 16 * 5), Ig[0].Re);
    EXPECT_EQ(At<double>(b, 12 + 16 * 6 + 8), Ig[1].Im);
}

TEST_F(RecordFile, CurrentsReadByIndexBitExact) {
    constexpr int kRecords = 3;
    for (int r = 0; r < kRecords; ++r) {
        std::vector<dComplex> U(5), Ig(2);
        for (int k = 0; k < 5; ++k) U[k] = Value(r, k);
        for (int k = 0; k < 2; ++k) Ig[k] = Value(r, 5 + k);
        ASSERT_TRUE(SaveCvector(handle, 5, 1e6 * (r + 1), U.data(), 2, Ig.data()));
    }
    EXPECT_EQ(Size(), 3u * 124u);
    Reopen();
    // Any order: each read finds its record from the start of the file.
    for (int r : {2, 0, 1}) {
        std::vector<dComplex> V(7, dComplex{-1, -1});
        WORD rows = 0;
        ASSERT_TRUE(ReadCvector(handle, r, V.data(), V.size(), &rows)) << r;
        EXPECT_EQ(rows, 7);
        for (int k = 0; k < 7; ++k) EXPECT_EQ(V[k], Value(r, k)) << "record " << r << " value " << k;
    }
}

TEST_F(RecordFile, CurrentsWithoutPortsAcceptsNullPortArray) {
    std::vector<dComplex> U = {Value(0, 0), Value(0, 1)};
    ASSERT_TRUE(SaveCvector(handle, 2, 7e6, U.data(), 0, nullptr));
    EXPECT_EQ(Size(), 12u + 32u);
}

TEST_F(RecordFile, PatternRecordLayoutAndIndex) {
    // A 73 x 37 pattern: 12 + 16 * 2701 bytes; values row after row.
    constexpr WORD n = 73, m = 37;
    for (int r = 0; r < 2; ++r) {
        dComplex** V = MCD_matrix(n, m);
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < m; ++j) V[i][j] = Value(r, i * m + j);
        ASSERT_TRUE(SaveCmatrix(handle, n, m, 2e6, V));
        Mfree(V);
    }
    EXPECT_EQ(Size(), 2u * (12u + 16u * 2701u));
    const std::string b = Bytes();
    EXPECT_EQ(At<WORD>(b, 0), n);
    EXPECT_EQ(At<WORD>(b, 2), m);
    EXPECT_EQ(At<double>(b, 12 + 16 * (1 * m + 2)), Value(0, 1 * m + 2).Re);  // V[1][2]
    Reopen();
    dComplex** W = MCD_matrix(n, m);
    ASSERT_TRUE(ReadCmatrix(handle, 1, W, n, m));
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < m; ++j) ASSERT_EQ(W[i][j], Value(1, i * m + j)) << i << "," << j;
    Mfree(W);
}

TEST_F(RecordFile, NearFieldRecordBlocksInFileOrder) {
    constexpr WORD Ni = 2, Nj = 3, Nk = 4;
    constexpr int N = Ni * Nj * Nk;
    std::vector<std::vector<std::vector<dComplex>>> T[3];
    std::vector<std::vector<dComplex*>> rows[3];
    std::vector<dComplex**> planes[3];
    for (int c = 0; c < 3; ++c) {
        T[c].assign(Ni, std::vector<std::vector<dComplex>>(Nj, std::vector<dComplex>(Nk)));
        rows[c].assign(Ni, std::vector<dComplex*>(Nj));
        for (int i = 0; i < Ni; ++i) {
            for (int j = 0; j < Nj; ++j) {
                for (int k = 0; k < Nk; ++k) T[c][i][j][k] = Value(c, (i * Nj + j) * Nk + k);
                rows[c][i][j] = T[c][i][j].data();
            }
            planes[c].push_back(rows[c][i].data());
        }
    }
    for (int r = 0; r < 2; ++r)
        ASSERT_TRUE(
            SaveC3tensors(handle, Ni, Nj, Nk, 3e6, planes[0].data(), planes[1].data(), planes[2].data()));
    EXPECT_EQ(Size(), 2u * (14u + 48u * N));
    Reopen();
    std::vector<complexd> V[3];
    for (auto& v : V) v.assign(N, complexd{0, 0});
    ASSERT_TRUE(ReadC3tensors(handle, 1, V[0].data(), V[1].data(), V[2].data(), N));
    for (int c = 0; c < 3; ++c)
        for (int p = 0; p < N; ++p) ASSERT_EQ(cdtodc(V[c][p]), Value(c, p)) << c << " " << p;
}

TEST_F(RecordFile, PowerFiguresFixedLengthRecords) {
    for (int r = 0; r < 3; ++r)
        ASSERT_TRUE(
            SavePoynting(handle, 1e6 * r, 10.0 + r, 20.0 + r, 0.5 + r, 1.5 + r, 100.0 + r, 1.0 / (r + 3)));
    EXPECT_EQ(Size(), 168u);
    EXPECT_EQ(At<double>(Bytes(), 112), 2e6);  // index 2 starts at byte 112 with its frequency
    Reopen();
    double v[6];
    ASSERT_TRUE(ReadPoynting(handle, 2, v[0], v[1], v[2], v[3], v[4], v[5]));
    const double want[6] = {12.0, 22.0, 2.5, 3.5, 102.0, 1.0 / 5};
    for (int k = 0; k < 6; ++k) EXPECT_EQ(v[k], want[k]) << k;
    EXPECT_FALSE(ReadPoynting(handle, 3, v[0], v[1], v[2], v[3], v[4], v[5]));
}

TEST_F(RecordFile, LUFactorsRecordOfOrderThree) {
    constexpr WORD n = 3;
    dComplex** LU = MCD_matrix(n, n);
    UINT64 Ind[n] = {2, 0, 1};
    for (int r = 0; r < 2; ++r) {
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) LU[i][j] = Value(r, i * n + j);
        ASSERT_TRUE(SaveNGF(handle, n, 4e6, LU, Ind));
    }
    Mfree(LU);
    EXPECT_EQ(Size(), 2u * 178u);
    EXPECT_EQ(At<UINT64>(Bytes(), 178 - 24), 2u);  // pivots close the record
    Reopen();
    dComplex** W = MCD_matrix(n, n);
    UINT64 Jnd[n] = {};
    ASSERT_TRUE(ReadNGF(handle, 1, W, Jnd, n));
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) EXPECT_EQ(W[i][j], Value(1, i * n + j));
    EXPECT_EQ(Jnd[0], 2u);
    EXPECT_EQ(Jnd[2], 1u);
    Mfree(W);
}

// A record whose counts exceed the caller's storage, or that the file does
// not hold whole, is refused and the storage is left as it was.
TEST_F(RecordFile, CurrentsRecordLargerThanCapacityIsRefused) {
    std::vector<dComplex> U(5, Value(0, 1));
    ASSERT_TRUE(SaveCvector(handle, 5, 1e6, U.data(), 2, U.data()));
    Reopen();
    std::vector<dComplex> V(6, dComplex{-1, -1});
    EXPECT_FALSE(ReadCvector(handle, 0, V.data(), V.size()));
    for (const dComplex& v : V) EXPECT_EQ(v, (dComplex{-1, -1}));
}

TEST_F(RecordFile, PatternRecordLargerThanCapacityIsRefused) {
    dComplex** V = MCD_matrix(4, 5);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 5; ++j) V[i][j] = Value(0, i * 5 + j);
    ASSERT_TRUE(SaveCmatrix(handle, 4, 5, 1e6, V));
    Reopen();
    struct Case {
        WORD n, m;
        bool ok;
    } cases[] = {{4, 5, true}, {3, 5, false}, {4, 4, false}, {5, 6, true}};
    for (const Case& c : cases) {
        dComplex** W = MCD_matrix(c.n, c.m);
        EXPECT_EQ(ReadCmatrix(handle, 0, W, c.n, c.m), c.ok) << c.n << "x" << c.m;
        if (c.ok) {
            EXPECT_EQ(W[3][4], V[3][4]);
        }
        Mfree(W);
    }
    Mfree(V);
}

TEST_F(RecordFile, NearFieldAndLURecordsLargerThanCapacityAreRefused) {
    // A near-field record of 2 x 2 x 2 points and an LU record of order 3.
    const WORD two = 2;
    std::vector<dComplex> cells(8, Value(0, 0));
    dComplex* rows[4] = {&cells[0], &cells[2], &cells[4], &cells[6]};
    dComplex** planes[2] = {&rows[0], &rows[2]};
    ASSERT_TRUE(SaveC3tensors(handle, two, two, two, 1e6, planes, planes, planes));
    Reopen();
    std::vector<complexd> V(8, complexd{-1, -1});
    EXPECT_FALSE(ReadC3tensors(handle, 0, V.data(), V.data(), V.data(), 7));
    EXPECT_EQ(V[0].r, -1);
    EXPECT_TRUE(ReadC3tensors(handle, 0, V.data(), V.data(), V.data(), 8));

    FileClose(handle);
    handle = FileCreate(path);
    dComplex** LU = MCD_matrix(3, 3);
    UINT64 Ind[3] = {0, 1, 2};
    ASSERT_TRUE(SaveNGF(handle, 3, 1e6, LU, Ind));
    Mfree(LU);
    Reopen();
    dComplex** W = MCD_matrix(2, 2);
    UINT64 J[2] = {9, 9};
    EXPECT_FALSE(ReadNGF(handle, 0, W, J, 2));
    EXPECT_EQ(J[0], 9u);
    Mfree(W);
}

TEST_F(RecordFile, TruncatedFileIsRefused) {
    std::vector<dComplex> U(5, Value(0, 3));
    for (int r = 0; r < 2; ++r) ASSERT_TRUE(SaveCvector(handle, 5, 1e6, U.data(), 0, nullptr));
    FileClose(handle);
    handle = -1;
    std::filesystem::resize_file(path, 92 + 92 - 1);  // second record one byte short
    handle = FileOpen(path, fmOpenRead);
    std::vector<dComplex> V(5, dComplex{-1, -1});
    EXPECT_TRUE(ReadCvector(handle, 0, V.data(), V.size()));
    V.assign(5, dComplex{-1, -1});
    EXPECT_FALSE(ReadCvector(handle, 1, V.data(), V.size()));
    EXPECT_FALSE(ReadCvector(handle, 2, V.data(), V.size()));
    for (const dComplex& v : V) EXPECT_EQ(v, (dComplex{-1, -1}));
}

TEST_F(RecordFile, ForeignHeadsAreRefused) {
    struct Case {
        const char* what;
        WORD rows, cols;
    } cases[] = {
        {"counts far beyond the file", 65535, 1},
        {"a currents record is one column", 2, 2},
    };
    for (const Case& c : cases) {
        FileClose(handle);
        handle = FileCreate(path);
        const double freq = 1e6;
        ASSERT_EQ(FileWrite(handle, &c.rows, 2), 2);
        ASSERT_EQ(FileWrite(handle, &c.cols, 2), 2);
        ASSERT_EQ(FileWrite(handle, &freq, 8), 8);
        std::vector<dComplex> fill(4, Value(0, 0));
        ASSERT_EQ(FileWrite(handle, fill.data(), 64), 64);
        std::vector<dComplex> V(65535);
        EXPECT_FALSE(ReadCvector(handle, 0, V.data(), V.size())) << c.what;
    }
    // A pattern head whose 16 n m needs more than 32 bits: the walk to the
    // next record must not wrap around into the file.
    FileClose(handle);
    handle = FileCreate(path);
    const WORD big[2] = {65535, 65535};
    ASSERT_EQ(FileWrite(handle, big, 4), 4);
    const double freq = 1e6;
    ASSERT_EQ(FileWrite(handle, &freq, 8), 8);
    dComplex** W = MCD_matrix(1, 1);
    EXPECT_FALSE(ReadCmatrix(handle, 1, W, 1, 1));
    EXPECT_FALSE(ReadCmatrix(handle, 0, W, 65535, 65535));
    Mfree(W);
}

TEST_F(RecordFile, WritesToAnInvalidHandleReportFailure) {
    std::vector<dComplex> U(2, Value(0, 0));
    EXPECT_FALSE(SaveCvector(-1, 2, 1e6, U.data(), 0, nullptr));
    EXPECT_FALSE(SavePoynting(-1, 1, 2, 3, 4, 5, 6, 7));
    // Port currents announced but not given: no partial record.
    EXPECT_FALSE(SaveCvector(handle, 2, 1e6, U.data(), 1, nullptr));
    EXPECT_EQ(Size(), 0u);
    double v[6] = {};
    EXPECT_FALSE(ReadPoynting(-1, 0, v[0], v[1], v[2], v[3], v[4], v[5]));
}

// Currents records of `rows[r]` values each, record r holding Value(r, k).
void WriteCurrents(int handle, const std::vector<WORD>& rows, int firstRecord = 0) {
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const int record = firstRecord + static_cast<int>(r);
        std::vector<dComplex> U(rows[r]);
        for (int k = 0; k < rows[r]; ++k) U[k] = Value(record, k);
        ASSERT_TRUE(SaveCvector(handle, rows[r], 1e6 * (record + 1), U.data(), 0, nullptr));
    }
}

// Whether record r of the handle reads back whole, with the values written.
::testing::AssertionResult ReadsRecord(int handle, int r, WORD rows) {
    std::vector<dComplex> V(8, dComplex{-1, -1});
    WORD n = 0;
    if (!ReadCvector(handle, static_cast<WORD>(r), V.data(), V.size(), &n))
        return ::testing::AssertionFailure() << "record " << r << " not read";
    if (n != rows) return ::testing::AssertionFailure() << "record " << r << " has " << n << " rows";
    for (int k = 0; k < n; ++k)
        if (!(V[k] == Value(r, k))) return ::testing::AssertionFailure() << "record " << r << " value " << k;
    return ::testing::AssertionSuccess();
}

TEST_F(RecordFile, RecordsWalkedOnceAreFoundAgainWithoutAWalk) {
    const std::vector<WORD> rows = {3, 1, 4, 2};
    WriteCurrents(handle, rows);
    Reopen();
    for (int r : {0, 1, 2, 3}) ASSERT_TRUE(ReadsRecord(handle, r, rows[r]));
    // Spoil the head of record 1 through another handle: a walk from the
    // start no longer gets past it, but the handle that walked the file
    // finds every record after it where it found it before.
    const int spoiler = FileOpen(path, fmOpenReadWrite);
    ASSERT_GE(spoiler, 0);
    const std::int64_t second = 12 + 16 * rows[0];
    ASSERT_EQ(FileSeek(spoiler, second, SEEK_FROM_START), second);
    const WORD huge = 60000;
    ASSERT_EQ(FileWrite(spoiler, &huge, sizeof huge), static_cast<std::int64_t>(sizeof huge));
    FileClose(spoiler);
    for (int r : {3, 2, 0, 3}) EXPECT_TRUE(ReadsRecord(handle, r, rows[r]));
    const int fresh = FileOpen(path, fmOpenRead);
    std::vector<dComplex> V(8);
    EXPECT_FALSE(ReadCvector(fresh, 2, V.data(), V.size()));
    EXPECT_FALSE(ReadCvector(fresh, 3, V.data(), V.size()));
    FileClose(fresh);
}

TEST_F(RecordFile, AHandleNumberGivenToAnotherFileStartsAfresh) {
    WriteCurrents(handle, {2, 2, 2});
    Reopen();
    ASSERT_TRUE(ReadsRecord(handle, 2, 2));
    FileClose(handle);
    // The system gives the lowest free number: the new file gets the same
    // one, with records of other lengths, and its record 2 lies elsewhere.
    const std::string other = (dir / "other.bin").string();
    const int writer = FileCreate(other);
    ASSERT_GE(writer, 0);
    const std::vector<WORD> otherRows = {5, 1, 3, 4};
    WriteCurrents(writer, otherRows);
    FileClose(writer);
    handle = FileOpen(other, fmOpenRead);
    ASSERT_EQ(handle, writer);
    for (int r : {2, 3, 1}) EXPECT_TRUE(ReadsRecord(handle, r, otherRows[r]));
    // The same path created anew (the same file, truncated) under the same
    // number: its records are the new ones.
    FileClose(handle);
    handle = FileCreate(other);
    ASSERT_EQ(handle, writer);
    const std::vector<WORD> anewRows = {1, 6, 2};
    WriteCurrents(handle, anewRows);
    FileClose(handle);
    handle = FileOpen(other, fmOpenRead);
    ASSERT_EQ(handle, writer);
    for (int r : {2, 1}) EXPECT_TRUE(ReadsRecord(handle, r, anewRows[r]));
}

TEST_F(RecordFile, RecordsAppendedWhileTheFileIsReadAreFound) {
    const int reader = FileOpen(path, fmOpenRead);
    ASSERT_GE(reader, 0);
    std::vector<dComplex> V(8);
    EXPECT_FALSE(ReadCvector(reader, 0, V.data(), V.size()));
    WriteCurrents(handle, {2, 5});
    EXPECT_TRUE(ReadsRecord(reader, 1, 5));
    EXPECT_FALSE(ReadCvector(reader, 2, V.data(), V.size()));
    WriteCurrents(handle, {1, 3}, 2);
    EXPECT_TRUE(ReadsRecord(reader, 3, 3));
    EXPECT_TRUE(ReadsRecord(reader, 0, 2));
    FileClose(reader);
}

// A pattern's rows may lie anywhere in memory: one block in order, the
// block's rows in reverse, or rows of their own with runs in between. The
// file holds row 0 first whatever the layout, and reads back into any.
TEST_F(RecordFile, PatternRowsInAnyLayoutOfMemory) {
    constexpr WORD n = 5, m = 3;
    std::vector<dComplex> block(n * m);
    std::vector<std::vector<dComplex>> own(n, std::vector<dComplex>(m));
    struct Layout {
        const char* name;
        dComplex* rows[n];
    };
    const Layout layouts[] = {
        {"in order", {&block[0], &block[3], &block[6], &block[9], &block[12]}},
        {"reversed", {&block[12], &block[9], &block[6], &block[3], &block[0]}},
        {"mixed", {&block[6], &block[9], own[2].data(), &block[0], &block[3]}},
    };
    std::string expected;
    for (const Layout& l : layouts) {
        FileClose(handle);
        handle = FileCreate(path);
        dComplex* rows[n];
        std::copy(std::begin(l.rows), std::end(l.rows), rows);
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < m; ++j) rows[i][j] = Value(0, i * m + j);
        ASSERT_TRUE(SaveCmatrix(handle, n, m, 1e6, rows)) << l.name;
        ASSERT_TRUE(SaveCmatrix(handle, n, m, 2e6, rows)) << l.name;
        const std::string bytes = Bytes();
        ASSERT_EQ(bytes.size(), 2u * (12u + 16u * n * m)) << l.name;
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < m; ++j)
                ASSERT_EQ(At<double>(bytes, 12 + 16 * (i * m + j)), Value(0, i * m + j).Re) << l.name;
        if (expected.empty()) expected = bytes;
        EXPECT_EQ(bytes, expected) << l.name;
        Reopen();
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < m; ++j) rows[i][j] = dComplex{-1, -1};
        ASSERT_TRUE(ReadCmatrix(handle, 1, rows, n, m)) << l.name;
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < m; ++j) ASSERT_EQ(rows[i][j], Value(0, i * m + j)) << l.name << " " << i << j;
    }
}

// Offsets past 4 GiB: a pattern record of 65535 x 4100 directions (4.3 GB,
// left as a hole in a sparse file) and a record after it, found by a walk
// over the first and found again from the index.
TEST_F(RecordFile, RecordsBeyondFourGigabytes) {
    const WORD n = 65535, m = 4100;
    const std::uint64_t first = 12 + 16ull * n * m;
    ASSERT_GT(first, 1ull << 32);
    const double freq = 1e6;
    ASSERT_EQ(FileWrite(handle, &n, 2), 2);
    ASSERT_EQ(FileWrite(handle, &m, 2), 2);
    ASSERT_EQ(FileWrite(handle, &freq, 8), 8);
    std::error_code ec;
    FileClose(handle);
    handle = -1;
    std::filesystem::resize_file(path, first, ec);
    if (ec) GTEST_SKIP() << "no sparse file of " << first << " bytes here: " << ec.message();
    handle = FileOpen(path, fmOpenReadWrite);
    ASSERT_EQ(FileSeek(handle, 0, SEEK_FROM_END), static_cast<std::int64_t>(first));
    dComplex** M = MCD_matrix(2, 2);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) M[i][j] = Value(1, i * 2 + j);
    ASSERT_TRUE(SaveCmatrix(handle, 2, 2, 2e6, M));
    Reopen();
    for (int pass = 0; pass < 2; ++pass) {
        dComplex** W = MCD_matrix(2, 2);
        WORD rows = 0, cols = 0;
        ASSERT_TRUE(ReadCmatrix(handle, 1, W, 2, 2, &rows, &cols)) << pass;
        EXPECT_EQ(rows, 2);
        EXPECT_EQ(W[1][1], Value(1, 3));
        Mfree(W);
    }
    Mfree(M);
    FileClose(handle);
    handle = -1;
    std::filesystem::remove(path);
}

}  // namespace
