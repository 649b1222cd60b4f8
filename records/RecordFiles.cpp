#include "records/RecordFiles.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/FileIO.h"

// The records are the in-memory bytes of counts, doubles and complex values,
// which is the little-endian layout of the files only on a little-endian host.
static_assert(std::endian::native == std::endian::little, "record files are written in host byte order");

namespace {

constexpr std::uint64_t kComplexBytes = sizeof(dComplex);

// Sizes of the record kinds, always in 64 bits: 16 n m or 48 N overflow
// 32 bits long before the 16-bit counts do.
constexpr std::uint64_t CvectorBytes(std::uint64_t rows, std::uint64_t cols) {
    return 12 + kComplexBytes * rows * cols;
}
constexpr std::uint64_t CmatrixBytes(std::uint64_t n, std::uint64_t m) { return 12 + kComplexBytes * n * m; }
constexpr std::uint64_t C3tensorsBytes(std::uint64_t N) { return 14 + 3 * kComplexBytes * N; }
constexpr std::uint64_t NGFBytes(std::uint64_t n) { return 10 + kComplexBytes * n * n + sizeof(UINT64) * n; }
constexpr std::uint64_t kPoyntingBytes = 7 * sizeof(double);

bool WriteAll(int handle, const void* data, std::uint64_t count) {
    if (count == 0) return true;
    return FileWrite(handle, data, static_cast<std::size_t>(count)) == static_cast<std::int64_t>(count);
}

bool ReadAll(int handle, void* data, std::uint64_t count) {
    if (count == 0) return true;
    return FileRead(handle, data, static_cast<std::size_t>(count)) == static_cast<std::int64_t>(count);
}

// Transfers `rows` rows of `cols` complex values (rowAt(r) the first value of
// row r) in runs of rows that lie one after another in memory: a matrix held
// in one block is one call, not one a row, the same bytes in the same order.
template <typename RowAt, typename Transfer>
bool TransferRows(std::uint64_t rows, std::uint64_t cols, RowAt rowAt, Transfer transfer) {
    if (cols == 0) return true;
    for (std::uint64_t r = 0; r < rows;) {
        dComplex* const first = rowAt(r);
        std::uint64_t end = r + 1;
        while (end < rows && rowAt(end) == rowAt(end - 1) + cols) ++end;
        if (!transfer(first, kComplexBytes * cols * (end - r))) return false;
        r = end;
    }
    return true;
}

bool WriteRows(int handle, std::uint64_t rows, std::uint64_t cols, auto rowAt) {
    return TransferRows(rows, cols, rowAt,
                        [&](const void* p, std::uint64_t bytes) { return WriteAll(handle, p, bytes); });
}

bool ReadRows(int handle, std::uint64_t rows, std::uint64_t cols, auto rowAt) {
    return TransferRows(rows, cols, rowAt,
                        [&](void* p, std::uint64_t bytes) { return ReadAll(handle, p, bytes); });
}

// Small fixed part of a record (counts and frequency) assembled in one buffer,
// so that a record's head is one write.
class RecordHead {
public:
    template <typename T>
    void Put(const T& value) {
        const auto* p = reinterpret_cast<const unsigned char*>(&value);
        bytes_.insert(bytes_.end(), p, p + sizeof(T));
    }
    bool Write(int handle) const { return WriteAll(handle, bytes_.data(), bytes_.size()); }

private:
    std::vector<unsigned char> bytes_;
};

// Length of the open file, or -1.
std::int64_t FileLength(int handle) { return FileSeek(handle, 0, SEEK_FROM_END); }

// Where the records of each open file begin, learnt as they are walked:
// starts[k] is the first byte of record k, and the last entry the end of the
// last record walked. A file is read once per frequency in a sweep, and
// several times over (currents by the far field, the power check and the
// summary): with the starts kept, record k is found at once instead of by a
// walk over the k records before it, which made a sweep's cost grow with
// the square of its frequencies. The records of a file are only ever
// appended, so what was learnt stays true while the handle is open; a
// handle number reused for another file, or a walk with other heads, starts
// afresh.
struct RecordIndex {
    std::uint64_t opening = 0;  // FileOpening of the handle the starts belong to
    std::size_t headBytes = 0;
    std::vector<std::uint64_t> starts{0};
};

std::mutex indexMutex;
std::unordered_map<int, RecordIndex> indexes;

// The walk's first record and its first byte: the nearest known start at or
// before index.
struct WalkStart {
    std::uint64_t opening;
    std::uint32_t record;
    std::uint64_t offset;
};

WalkStart FindStart(int handle, std::size_t headBytes, WORD index) {
    WalkStart w{FileOpening(handle), 0, 0};
    if (w.opening != 0) {
        std::lock_guard<std::mutex> lock(indexMutex);
        RecordIndex& x = indexes[handle];
        if (x.opening != w.opening || x.headBytes != headBytes) x = RecordIndex{w.opening, headBytes, {0}};
        const std::size_t known = std::min<std::size_t>(index, x.starts.size() - 1);
        w.record = static_cast<std::uint32_t>(known);
        w.offset = x.starts[known];
    }
    return w;
}

// Records the start of the record after `record`, when it extends what is
// known of the file.
void LearnStart(int handle, const WalkStart& from, std::uint32_t record, std::uint64_t next) {
    if (from.opening == 0) return;
    std::lock_guard<std::mutex> lock(indexMutex);
    RecordIndex& x = indexes[handle];
    if (x.opening == from.opening && x.starts.size() == std::size_t{record} + 1) x.starts.push_back(next);
}

// Walks a file of variable-length records. headBytes is the size of a
// record's leading counts; recordBytes gives a record's whole length from
// those counts. Every step is checked against the file's length, so a
// truncated or foreign file can neither send the walk astray nor past the end.
// The walk starts at the nearest start of the file's index. On success the
// file stands just after the wanted record's counts.
template <std::size_t headBytes, typename RecordLength>
bool SeekRecord(int handle, WORD index, unsigned char (&head)[headBytes], RecordLength recordBytes) {
    const std::int64_t length = FileLength(handle);
    if (length < 0) return false;
    const auto fileBytes = static_cast<std::uint64_t>(length);
    const WalkStart from = FindStart(handle, headBytes, index);
    if (from.offset > fileBytes) return false;
    std::uint64_t offset = from.offset;
    for (std::uint32_t k = from.record;; ++k) {
        if (offset + headBytes > fileBytes) return false;
        if (FileSeek(handle, static_cast<std::int64_t>(offset), SEEK_FROM_START) !=
            static_cast<std::int64_t>(offset))
            return false;
        if (!ReadAll(handle, head, headBytes)) return false;
        const std::uint64_t bytes = recordBytes(head);
        if (bytes > fileBytes - offset) return false;
        LearnStart(handle, from, k, offset + bytes);
        if (k == index) return true;
        offset += bytes;
    }
}

WORD WordAt(const unsigned char* p) {
    WORD w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

}  // namespace

bool SaveCvector(const int& iFileHandle, const WORD& n, const double& freq, const dComplex* U, const WORD& Ng,
                 const dComplex* Ig) {
    // A missing array would leave a record cut short: write nothing at all.
    if ((n > 0 && U == nullptr) || (Ng > 0 && Ig == nullptr)) return false;
    // The row count is the 16-bit sum of ordinary unknowns and source-port currents.
    const WORD rows = static_cast<WORD>(n + Ng);
    const WORD cols = 1;
    RecordHead head;
    head.Put(rows);
    head.Put(cols);
    head.Put(freq);
    return head.Write(iFileHandle) && (n == 0 || WriteAll(iFileHandle, U, kComplexBytes * n)) &&
           (Ng == 0 || WriteAll(iFileHandle, Ig, kComplexBytes * Ng));
}

bool ReadCvector(const int& iFileHandle, const WORD& index, dComplex* V, std::size_t capacity, WORD* rows) {
    unsigned char head[4];
    auto bytes = [](const unsigned char* h) { return CvectorBytes(WordAt(h), WordAt(h + 2)); };
    if (!SeekRecord(iFileHandle, index, head, bytes)) return false;
    const WORD r = WordAt(head);
    const WORD c = WordAt(head + 2);
    if (c != 1 || r > capacity) return false;
    double freq = 0;
    if (!ReadAll(iFileHandle, &freq, sizeof freq) || !ReadAll(iFileHandle, V, kComplexBytes * r))
        return false;
    if (rows) *rows = r;
    return true;
}

bool SaveCmatrix(const int& iFileHandle, const WORD& n, const WORD& m, const double& freq, dComplex** V) {
    RecordHead head;
    head.Put(n);
    head.Put(m);
    head.Put(freq);
    if (!head.Write(iFileHandle)) return false;
    return WriteRows(iFileHandle, n, m, [&](std::uint64_t i) { return V[i]; });
}

bool ReadCmatrix(const int& iFileHandle, const WORD& index, dComplex** V, WORD nCapacity, WORD mCapacity,
                 WORD* rows, WORD* cols) {
    unsigned char head[4];
    auto bytes = [](const unsigned char* h) { return CmatrixBytes(WordAt(h), WordAt(h + 2)); };
    if (!SeekRecord(iFileHandle, index, head, bytes)) return false;
    const WORD n = WordAt(head);
    const WORD m = WordAt(head + 2);
    if (n > nCapacity || m > mCapacity) return false;
    double freq = 0;
    if (!ReadAll(iFileHandle, &freq, sizeof freq) ||
        !ReadRows(iFileHandle, n, m, [&](std::uint64_t i) { return V[i]; }))
        return false;
    if (rows) *rows = n;
    if (cols) *cols = m;
    return true;
}

bool SaveC3tensors(const int& iFileHandle, const WORD& Ni, const WORD& Nj, const WORD& Nk, const double& freq,
                   dComplex*** V1, dComplex*** V2, dComplex*** V3) {
    RecordHead head;
    head.Put(Ni);
    head.Put(Nj);
    head.Put(Nk);
    head.Put(freq);
    if (!head.Write(iFileHandle)) return false;
    // Each block in its own pass: component 1 at every point, then 2, then 3.
    for (dComplex*** V : {V1, V2, V3})
        if (!WriteRows(iFileHandle, std::uint64_t{Ni} * Nj, Nk,
                       [&](std::uint64_t r) { return V[r / Nj][r % Nj]; }))
            return false;
    return true;
}

bool ReadC3tensors(const int& iFileHandle, const WORD& index, complexd* V1, complexd* V2, complexd* V3,
                   std::size_t capacity) {
    unsigned char head[6];
    auto points = [](const unsigned char* h) {
        return std::uint64_t{WordAt(h)} * WordAt(h + 2) * WordAt(h + 4);
    };
    auto bytes = [&](const unsigned char* h) { return C3tensorsBytes(points(h)); };
    if (!SeekRecord(iFileHandle, index, head, bytes)) return false;
    const std::uint64_t N = points(head);
    if (N > capacity) return false;
    double freq = 0;
    return ReadAll(iFileHandle, &freq, sizeof freq) && ReadAll(iFileHandle, V1, kComplexBytes * N) &&
           ReadAll(iFileHandle, V2, kComplexBytes * N) && ReadAll(iFileHandle, V3, kComplexBytes * N);
}

bool SavePoynting(const int& iFileHandle, const double& freq, const double& Pmax, const double& Pav,
                  const double& PhiMax, const double& ThetaMax, const double& Win, const double& Wloss) {
    const double record[7] = {freq, Pmax, Pav, PhiMax, ThetaMax, Win, Wloss};
    return WriteAll(iFileHandle, record, sizeof record);
}

bool ReadPoynting(const int& iFileHandle, const WORD& index, double& Pmax, double& Pav, double& PhiMax,
                  double& ThetaMax, double& Win, double& Wloss) {
    // Fixed-length records: record k starts at byte 56 k.
    const std::uint64_t offset = kPoyntingBytes * index;
    const std::int64_t length = FileLength(iFileHandle);
    if (length < 0 || offset + kPoyntingBytes > static_cast<std::uint64_t>(length)) return false;
    if (FileSeek(iFileHandle, static_cast<std::int64_t>(offset), SEEK_FROM_START) !=
        static_cast<std::int64_t>(offset))
        return false;
    double record[7];
    if (!ReadAll(iFileHandle, record, sizeof record)) return false;
    Pmax = record[1];
    Pav = record[2];
    PhiMax = record[3];
    ThetaMax = record[4];
    Win = record[5];
    Wloss = record[6];
    return true;
}

bool SaveNGF(const int& iFileHandle, const WORD& n, const double& freq, dComplex** LU, const UINT64* Ind) {
    RecordHead head;
    head.Put(n);
    head.Put(freq);
    if (!head.Write(iFileHandle)) return false;
    // Row by row where the rows lie apart: the factors need not lie in one block.
    if (!WriteRows(iFileHandle, n, n, [&](std::uint64_t i) { return LU[i]; })) return false;
    return n == 0 || WriteAll(iFileHandle, Ind, sizeof(UINT64) * n);
}

bool ReadNGF(const int& iFileHandle, const WORD& index, dComplex** LU, UINT64* Ind, WORD nCapacity) {
    unsigned char head[2];
    auto bytes = [](const unsigned char* h) { return NGFBytes(WordAt(h)); };
    if (!SeekRecord(iFileHandle, index, head, bytes)) return false;
    const WORD n = WordAt(head);
    if (n > nCapacity) return false;
    double freq = 0;
    if (!ReadAll(iFileHandle, &freq, sizeof freq)) return false;
    if (!ReadRows(iFileHandle, n, n, [&](std::uint64_t i) { return LU[i]; })) return false;
    return n == 0 || ReadAll(iFileHandle, Ind, sizeof(UINT64) * n);
}
