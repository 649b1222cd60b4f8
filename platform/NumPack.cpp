#include "NumPack.h"

#include <dlfcn.h>
#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "Memory.h"
#include "Parallel.h"

namespace {

// The LAPACK library (OpenBLAS), loaded at its first use. Linked in at start
// it would start a worker thread per processor as the process loads, which
// then poll for work while the run reads its deck and fills its first
// matrix; loaded here, it is told to use one thread, and keeps it: the LU
// below shares its blocks out over the run's own worker threads, each block
// one single-threaded call of the library.
struct Lapack {
    // Double complex, column-major; the trailing size_t are the hidden
    // lengths of the Fortran character arguments.
    void (*zgetrf)(const int* m, const int* n, void* a, const int* lda, int* ipiv, int* info);
    void (*zgetrs)(const char* trans, const int* n, const int* nrhs, const void* a, const int* lda,
                   const int* ipiv, void* b, const int* ldb, int* info, std::size_t trans_len);
    void (*ztrsm)(const char* side, const char* uplo, const char* transa, const char* diag, const int* m,
                  const int* n, const void* alpha, const void* a, const int* lda, void* b, const int* ldb,
                  std::size_t, std::size_t, std::size_t, std::size_t);
    void (*zgemm)(const char* transa, const char* transb, const int* m, const int* n, const int* k,
                  const void* alpha, const void* a, const int* lda, const void* b, const int* ldb,
                  const void* beta, void* c, const int* ldc, std::size_t, std::size_t);
    // The number of threads of the following calls (for the whole process),
    // and the end of the library's worker threads.
    void (*set_num_threads)(int num_threads);
    int (*thread_shutdown)();
    // OPENBLAS_NUM_THREADS as the process had it before the library was
    // loaded (0 when unset or not a positive number).
    long userThreads;
};

template <typename F>
void Bind(void* handle, const char* name, F& f) {
    void* symbol = dlsym(handle, name);
    if (symbol == nullptr) {
        std::fprintf(stderr, "Error: The LAPACK library %s has no function %s.\n", ZELNOR_OPENBLAS, name);
        std::exit(1);
    }
    f = reinterpret_cast<F>(symbol);
}

Lapack Load() {
    Lapack lib{};
    const char* user = std::getenv("OPENBLAS_NUM_THREADS");
    std::string saved = user != nullptr ? user : "";
    if (user != nullptr) lib.userThreads = std::max(0L, std::strtol(user, nullptr, 10));
    setenv("OPENBLAS_NUM_THREADS", "1", 1);
    void* handle = dlopen(ZELNOR_OPENBLAS, RTLD_NOW | RTLD_LOCAL);
    if (user != nullptr)
        setenv("OPENBLAS_NUM_THREADS", saved.c_str(), 1);
    else
        unsetenv("OPENBLAS_NUM_THREADS");
    if (handle == nullptr) {
        const char* why = dlerror();
        std::fprintf(stderr, "Error: The LAPACK library %s cannot be loaded: %s\n", ZELNOR_OPENBLAS,
                     why != nullptr ? why : "unknown cause");
        std::exit(1);
    }
    Bind(handle, "zgetrf_", lib.zgetrf);
    Bind(handle, "zgetrs_", lib.zgetrs);
    Bind(handle, "ztrsm_", lib.ztrsm);
    Bind(handle, "zgemm_", lib.zgemm);
    Bind(handle, "openblas_set_num_threads", lib.set_num_threads);
    Bind(handle, "blas_thread_shutdown_", lib.thread_shutdown);
    // Should the library have been loaded before (linked into the program),
    // it may have more threads: every call made here runs on the thread that
    // makes it.
    lib.set_num_threads(1);
    return lib;
}

const Lapack& Library() {
    static const Lapack lib = Load();
    return lib;
}

// Address space that each thread calling the library maps for its work: the
// library takes a block of 128 MiB per thread the first time the thread
// calls it and keeps it to the end of the process. Should the mapping fail,
// the library retries it for ever, so the room for it is checked first.
constexpr std::uint64_t kWorkBufferBytes = std::uint64_t{128} << 20;
// The library's other allocations during a factorisation (a few MiB
// measured), with room to spare.
constexpr std::uint64_t kWorkMargin = std::uint64_t{16} << 20;

// Whether the calling thread has had the library map its work block.
thread_local bool ownBlockMapped = false;

// Threads with a work block: the thread that factorises and the workers of
// the pool that took a share of a factorisation. A loop on t threads runs on
// the caller and the pool's workers 1 .. t - 1, so the workers with a block
// are always the first ones.
std::atomic<unsigned> threadsWithBlocks{0};

// The threads, at most wanted, whose stacks and work blocks the address space
// left can hold; 0 when it cannot even hold the calling thread's block. Each
// thread without a block yet is counted with a block and a stack of its own:
// a thread that cannot map its block would spin for ever, a thread too few
// only costs time.
unsigned ThreadsThatFit(unsigned wanted) {
    const unsigned mapped = ownBlockMapped ? std::max(1u, threadsWithBlocks.load()) : 0u;
    if (wanted <= mapped) return wanted;
    const std::uint64_t left = MappableBytesLeft();
    std::uint64_t room = left > kWorkMargin ? left - kWorkMargin : 0;
    unsigned fit = mapped;
    if (fit == 0) {
        if (room < kWorkBufferBytes) return 0;
        room -= kWorkBufferBytes;
        fit = 1;
    }
    const std::uint64_t workers = room / (kWorkBufferBytes + ThreadStackBytes());
    return static_cast<unsigned>(std::min<std::uint64_t>(wanted, fit + workers));
}

// Has the library map the calling thread's work block (a factorisation of
// order one maps it as any other would).
void MapOwnBlock() {
    if (ownBlockMapped) return;
    dComplex one{1.0, 0.0};
    int pivot = 0, info = 0;
    const int N = 1;
    Library().zgetrf(&N, &N, &one, &N, &pivot, &info);
    ownBlockMapped = true;
    threadsWithBlocks++;
}

// Order of the smallest matrix whose LU takes more than one thread; smaller
// ones are factorised by the library in one call.
constexpr std::size_t kThreadedOrder = 640;
// Rows of the matrix per thread of its LU.
constexpr std::size_t kRowsPerThread = 128;
// Columns of a panel, factorised by one thread while the others update the
// rest of the matrix by the panel before it, and of a tile of the update, one
// single-threaded call of the library for each, the tiles shared out over the
// threads. Both follow the order alone: narrow panels keep the one-thread
// steps short where a matrix is split over many threads, wide ones make the
// products of a large matrix run at the library's full speed (a large
// matrix, on 1 thread, within a few percent of the library's own LU).
constexpr std::size_t kWideOrder = 3072;
constexpr std::size_t kNarrowPanel = 64;
constexpr std::size_t kWidePanel = 128;
constexpr std::size_t kTilePanels = 2;

std::size_t CheckedProduct(std::size_t a, std::size_t b) {
    if (a != 0 && b > std::numeric_limits<std::size_t>::max() / a) throw std::bad_alloc();
    return a * b;
}

int LapackSize(std::size_t n) {
    if (n > static_cast<std::size_t>(INT_MAX)) throw std::bad_alloc();
    return static_cast<int>(n);
}

// Pivot storage: inside the caller's work buffer when there is one (a complex
// element holds four 32-bit pivots), otherwise a local vector.
struct Pivots {
    std::vector<int> own;
    int* p;
    Pivots(std::size_t n, dComplex* buf) : p(nullptr) {
        if (buf != nullptr) {
            p = reinterpret_cast<int*>(buf);
        } else {
            own.resize(n == 0 ? 1 : n);
            p = own.data();
        }
    }
};

// The blocked LU of the column-major matrix a of order n (leading dimension
// n), with LAPACK's partial pivoting and its output: a = P L U with the unit
// lower L and U in a, and the 1-based pivot rows in ipiv, row i swapped with
// ipiv[i] - 1 in turn.
//
// Right-looking, by panels of a fixed number of columns. Each panel is factorised by
// one thread in one call of the library; then the columns right of it are
// updated by it (its row swaps, the triangular solve by its unit lower
// block, and the product of its lower part and the solved rows taken from
// the rows below) in tiles of fixed columns, one library call per tile and
// step. The tiles and the calls depend only on the order of the matrix, so
// every entry goes through the same operations in the same order whatever
// the number of threads and whichever thread runs the tile: the factors are
// the same bit for bit. The tile of the next panel is updated and then that
// panel factorised first, while the other threads go on with the rest of the
// update, so the factorisation of a panel, the one step of one thread, is
// hidden behind the update. Returns true when a pivot is zero (the matrix
// is singular).
class BlockedLU {
public:
    BlockedLU(dComplex* a, std::size_t n, int* ipiv)
        : a_(a),
          n_(n),
          ipiv_(ipiv),
          panel_(n < kWideOrder ? kNarrowPanel : kWidePanel),
          tile_(kTilePanels * panel_) {}

    bool Run(unsigned threads) {
        FactorPanel(0);
        for (std::size_t k = 0; k < n_; k += panel_) {
            const std::size_t next = k + Width(k);
            if (next >= n_) break;
            // Task 0: the next panel's columns, then its factorisation; then
            // the tiles right of it.
            const std::size_t tiles = 1 + (n_ - std::min(n_, next + Width(next)) + tile_ - 1) / tile_;
            Share(tiles, threads, [&](std::size_t t) {
                if (t == 0) {
                    Update(k, next, next + Width(next));
                    FactorPanel(next);
                } else {
                    const std::size_t c0 = next + Width(next) + (t - 1) * tile_;
                    Update(k, c0, std::min(n_, c0 + tile_));
                }
            });
        }
        // Each panel's row swaps to the columns left of it, which were not
        // in its update; in column tiles, each column in the order of the panels.
        const std::size_t tiles = (n_ + tile_ - 1) / tile_;
        Share(tiles, threads, [&](std::size_t t) {
            for (std::size_t c = t * tile_; c < std::min(n_, (t + 1) * tile_); c++) {
                const std::size_t from = (c / panel_ + 1) * panel_;
                dComplex* col = a_ + c * n_;
                for (std::size_t i = from; i < n_; i++) std::swap(col[i], col[ipiv_[i] - 1]);
            }
        });
        return singular_.load();
    }

private:
    std::size_t Width(std::size_t k) const { return std::min(panel_, n_ - k); }

    // Rows k .. n - 1 of the panel at column k: the library's LU of the
    // panel, its pivots made rows of the whole matrix.
    void FactorPanel(std::size_t k) {
        const int m = LapackSize(n_ - k), w = LapackSize(Width(k)), lda = LapackSize(n_);
        int info = 0;
        Library().zgetrf(&m, &w, a_ + k + k * n_, &lda, ipiv_ + k, &info);
        for (std::size_t i = k; i < k + Width(k); i++) ipiv_[i] += static_cast<int>(k);
        if (info != 0) singular_.store(true);
    }

    // Columns c0 .. c1 - 1 by the factorised panel at column k.
    void Update(std::size_t k, std::size_t c0, std::size_t c1) {
        const std::size_t w = Width(k);
        for (std::size_t c = c0; c < c1; c++) {
            dComplex* col = a_ + c * n_;
            for (std::size_t i = k; i < k + w; i++) std::swap(col[i], col[ipiv_[i] - 1]);
        }
        const int jb = LapackSize(w), cols = LapackSize(c1 - c0), rows = LapackSize(n_ - k - w),
                  lda = LapackSize(n_);
        const dComplex one{1.0, 0.0}, minusOne{-1.0, 0.0};
        dComplex* top = a_ + k + c0 * n_;
        Library().ztrsm("L", "L", "N", "U", &jb, &cols, &one, a_ + k + k * n_, &lda, top, &lda, 1, 1, 1, 1);
        if (rows > 0)
            Library().zgemm("N", "N", &rows, &cols, &jb, &minusOne, a_ + k + w + k * n_, &lda, top, &lda,
                            &one, top + w, &lda, 1, 1);
    }

    // Runs body(t) for t = 0 .. count - 1 on at most threads threads, each
    // taking the next t as it becomes free (so the look-ahead tile goes
    // first); each thread first has its work block mapped.
    template <typename Body>
    void Share(std::size_t count, unsigned threads, const Body& body) {
        std::atomic<std::size_t> next{0};
        ParallelFor(
            threads,
            [&](std::size_t) {
                MapOwnBlock();
                for (std::size_t t = next++; t < count; t = next++) body(t);
            },
            threads);
    }

    dComplex* a_;
    std::size_t n_;
    int* ipiv_;
    std::size_t panel_;
    std::size_t tile_;
    std::atomic<bool> singular_{false};
};

// The threads of a factorisation of order n, fewer when the address space
// left cannot hold their work blocks; throws std::bad_alloc when it cannot
// hold the calling thread's.
unsigned FactorThreads(std::size_t n) {
    const unsigned fit = ThreadsThatFit(LuThreads(n));
    if (fit == 0) throw std::bad_alloc();
    return fit;
}

// The row-major block read column-major is A^T; it is factorised as A^T = P L U
// and zgetrs with 'T' then solves (A^T)^T X = A X = B without any transposition.
int Factor(dComplex* a, std::size_t n, int* ipiv) {
    const int N = LapackSize(n);
    if (N == 0) return 0;
    Library();
    const unsigned threads = FactorThreads(n);
    MapOwnBlock();
    if (n < kThreadedOrder) {
        int info = 0;
        Library().zgetrf(&N, &N, a, &N, ipiv, &info);
        return info == 0 ? 0 : 1;
    }
    return BlockedLU(a, n, ipiv).Run(threads) ? 1 : 0;
}

void Solve(const dComplex* lu, std::size_t n, const int* ipiv, dComplex* x) {
    const int N = LapackSize(n);
    const int one = 1;
    int info = 0;
    const char trans = 'T';
    if (N == 0) return;
    Library().zgetrs(&trans, &N, &one, lu, &N, ipiv, x, &N, &info, 1);
}

}  // namespace

// A threaded LU pays only for larger matrices: below the order where it
// surely does, one thread, then one thread per kRowsPerThread rows. Never
// more than the threads allowed (OMP_NUM_THREADS, OPENBLAS_NUM_THREADS, or
// the count set with SetParallelThreads) nor than the processors that no
// other work wants: a thread of the LU that has to wait for a processor
// holds back all the others at every step of the factorisation, and on a
// loaded machine a threaded LU takes many times as long as one thread.
// A count set with SetParallelThreads stands as it is. The count changes
// only the time the LU takes, never its values.
unsigned LuThreads(std::size_t n) {
    if (n < kThreadedOrder) return 1;
    if (SetThreads() != 0) return SetThreads();
    unsigned threads = static_cast<unsigned>(std::min<std::size_t>(n / kRowsPerThread, 1024));
    const long user = Library().userThreads;
    if (user > 0) threads = std::min(threads, static_cast<unsigned>(std::min(user, 1024L)));
    if (threads <= 1) return 1;
    return std::max(1u, std::min(threads, ThreadsForIdleProcessors()));
}

// Vectors come from raw operator new (C++20 creates the trivially constructible
// elements implicitly), so one V_free serves both kinds.
dComplex* VCD_vector(std::size_t size) {
    return static_cast<dComplex*>(::operator new[](CheckedProduct(size == 0 ? 1 : size, sizeof(dComplex))));
}

std::uint64_t* VUQ_vector(std::size_t size) {
    return static_cast<std::uint64_t*>(
        ::operator new[](CheckedProduct(size == 0 ? 1 : size, sizeof(std::uint64_t))));
}

// The block of a matrix starts on a huge-page boundary, and a large one asks
// the kernel for huge pages: the fill writes every entry of a fresh block,
// and with 4 KiB pages every 256 entries would take a page fault (a costly
// one under a hypervisor).
constexpr std::size_t kHugePage = std::size_t{2} << 20;

dComplex** MCD_matrix(std::size_t rows, std::size_t columns) {
    const std::size_t total = CheckedProduct(rows, columns);
    const std::size_t bytes = CheckedProduct(total == 0 ? 1 : total, sizeof(dComplex));
    dComplex** m = new dComplex*[rows == 0 ? 1 : rows];
    dComplex* block = nullptr;
    try {
        block = static_cast<dComplex*>(::operator new[](bytes, std::align_val_t{kHugePage}));
    } catch (...) {
        delete[] m;
        throw;
    }
    if (bytes >= kHugePage) madvise(block, bytes, MADV_HUGEPAGE);
    m[0] = block;
    for (std::size_t r = 1; r < rows; ++r) m[r] = block + r * columns;
    return m;
}

void VCD_equ0(dComplex* X, std::size_t size) { std::fill(X, X + size, dComplex{0.0, 0.0}); }

void VCD_addV(dComplex* Z, const dComplex* X, const dComplex* Y, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) Z[i] = X[i] + Y[i];
}

void V_free(void* v) { ::operator delete[](v); }

void Mfree(dComplex** M) {
    if (M == nullptr) return;
    ::operator delete[](M[0], std::align_val_t{kHugePage});
    delete[] M;
}

// The library runs every call on the calling thread; should it have started
// worker threads anyway, they end here.
void ReleaseLapackThreads() {
    Library().set_num_threads(1);
    Library().thread_shutdown();
}

std::uint64_t LapackWorkBytes() { return kWorkBufferBytes; }

void ReserveLapackWork() {
    if (ownBlockMapped) return;
    Library();
    if (ThreadsThatFit(1) == 0) throw std::bad_alloc();
    MapOwnBlock();
}

std::size_t MCDb_solve_sizeBuf(std::size_t n) { return n / 4 + 1; }

int MCDbsolve(dComplex* X, dComplex* A, const dComplex* B, std::size_t n, dComplex* Buf) {
    Pivots piv(n, Buf);
    if (Factor(A, n, piv.p) != 0) return 1;
    if (X != B) std::memmove(X, B, n * sizeof(dComplex));
    Solve(A, n, piv.p, X);
    return 0;
}

int MCDbLUdecompose(dComplex* LU, std::uint64_t* Ind, const dComplex* A, std::size_t n, dComplex* Buf) {
    if (LU != A) std::memmove(LU, A, CheckedProduct(CheckedProduct(n, n), sizeof(dComplex)));
    Pivots piv(n, Buf);
    const int result = Factor(LU, n, piv.p);
    for (std::size_t i = 0; i < n; ++i) Ind[i] = static_cast<std::uint64_t>(piv.p[i]);
    return result;
}

void MCDLUsolve(dComplex* X, const dComplex* LU, const dComplex* B, const std::uint64_t* Ind, std::size_t n) {
    std::vector<int> ipiv(n == 0 ? 1 : n);
    for (std::size_t i = 0; i < n; ++i) ipiv[i] = static_cast<int>(Ind[i]);
    if (X != B) std::memmove(X, B, n * sizeof(dComplex));
    Solve(LU, n, ipiv.data(), X);
}
