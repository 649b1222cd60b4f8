#include "NumPack.h"

#include <dlfcn.h>
#include <sys/mman.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <vector>

#include "Memory.h"
#include "Parallel.h"

namespace {

// The LAPACK library (OpenBLAS), loaded at its first use. Linked in at start
// it would start a worker thread per processor as the process loads, which
// then poll for work while the run reads its deck and fills its first
// matrix; loaded here, it is told to start with one thread, and threaded
// factorisations ask for their threads themselves.
struct Lapack {
    // Double complex, column-major; the trailing size_t is the hidden length
    // of the Fortran character argument.
    void (*zgetrf)(const int* m, const int* n, void* a, const int* lda, int* ipiv, int* info);
    void (*zgetrs)(const char* trans, const int* n, const int* nrhs, const void* a, const int* lda,
                   const int* ipiv, void* b, const int* ldb, int* info, std::size_t trans_len);
    // The number of threads of the following calls, and the end of the
    // library's worker threads (started again by a call that wants them).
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
    Bind(handle, "openblas_set_num_threads", lib.set_num_threads);
    Bind(handle, "blas_thread_shutdown_", lib.thread_shutdown);
    return lib;
}

const Lapack& Library() {
    static const Lapack lib = Load();
    return lib;
}

// True once the library's worker threads have been ended and its thread
// count set to one (the state between threaded factorisations).
bool lapackReleased = false;

// Address space that each thread of a factorisation maps for its work: the
// library takes a block of 128 MiB per thread the first time the thread
// works (the calling thread at its first factorisation, a worker as it
// starts), and keeps the calling thread's to the end of the process. Should
// the mapping fail, the library retries it for ever, so the room for it is
// checked first.
constexpr std::uint64_t kWorkBufferBytes = std::uint64_t{128} << 20;
// The library's other allocations during a threaded factorisation (a few
// MiB measured), with room to spare.
constexpr std::uint64_t kWorkMargin = std::uint64_t{16} << 20;

// True once the calling thread's work block is mapped.
bool ownBufferMapped = false;

// The threads, at most wanted, whose stacks and work blocks the address space
// left can hold; 0 when it cannot even hold the calling thread's block. Each
// further thread is counted with a block of its own, although the library may
// reuse the block of a thread it ended: a worker that cannot map its block
// would spin for ever, a thread too few only costs time.
unsigned ThreadsThatFit(unsigned wanted) {
    if (ownBufferMapped && wanted <= 1) return 1;
    const std::uint64_t left = MappableBytesLeft();
    std::uint64_t room = left > kWorkMargin ? left - kWorkMargin : 0;
    if (!ownBufferMapped) {
        if (room < kWorkBufferBytes) return 0;
        room -= kWorkBufferBytes;
    }
    const std::uint64_t workers = room / (kWorkBufferBytes + ThreadStackBytes());
    return static_cast<unsigned>(std::min<std::uint64_t>(wanted, workers + 1));
}

// Order of the smallest matrix whose LU takes more than one thread.
constexpr std::size_t kThreadedOrder = 640;
// Rows of the matrix per thread of its LU.
constexpr std::size_t kRowsPerThread = 256;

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

// A threaded LU pays only for larger matrices: below the order where it
// surely does, one thread, then one thread per kRowsPerThread rows. Never
// more than the threads allowed (OMP_NUM_THREADS, OPENBLAS_NUM_THREADS) nor
// than the processors that no other work wants: a thread of the LU that has
// to wait for a processor holds back all the others at every step of the
// factorisation, and on a loaded machine a threaded LU takes many times as
// long as one thread.
int LapackThreads(std::size_t n) {
    if (n < kThreadedOrder) return 1;
    unsigned threads = static_cast<unsigned>(std::min<std::size_t>(n / kRowsPerThread, 1024));
    threads = std::min(threads, AvailableThreads());
    const long user = Library().userThreads;
    if (user > 0) threads = std::min(threads, static_cast<unsigned>(std::min(user, 1024L)));
    if (threads <= 1) return 1;
    return static_cast<int>(std::max(1u, std::min(threads, IdleProcessors())));
}

// The threads of a factorisation of order n, fewer when the address space
// left cannot hold their work blocks; throws std::bad_alloc when it cannot
// hold the calling thread's.
int FactorThreads(std::size_t n) {
    const unsigned fit = ThreadsThatFit(static_cast<unsigned>(LapackThreads(n)));
    if (fit == 0) throw std::bad_alloc();
    return static_cast<int>(fit);
}

// The row-major block read column-major is A^T; zgetrf factors A^T = P L U and
// zgetrs with 'T' then solves (A^T)^T X = A X = B without any transposition.
int Factor(dComplex* a, std::size_t n, int* ipiv) {
    const int N = LapackSize(n);
    int info = 0;
    if (N == 0) return 0;
    const int threads = FactorThreads(n);
    if (threads > 1) {
        Library().set_num_threads(threads);
        Library().zgetrf(&N, &N, a, &N, ipiv, &info);
        ReleaseLapackThreads();
    } else {
        if (!lapackReleased) ReleaseLapackThreads();
        Library().zgetrf(&N, &N, a, &N, ipiv, &info);
    }
    ownBufferMapped = true;
    return info == 0 ? 0 : 1;
}

void Solve(const dComplex* lu, std::size_t n, const int* ipiv, dComplex* x) {
    const int N = LapackSize(n);
    const int one = 1;
    int info = 0;
    const char trans = 'T';
    if (N == 0) return;
    // Two triangular solves of one right-hand side: too little work for threads.
    if (!lapackReleased) ReleaseLapackThreads();
    Library().zgetrs(&trans, &N, &one, lu, &N, ipiv, x, &N, &info, 1);
}

}  // namespace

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

// One thread first: asking for one thread once the workers have ended would
// start them all again. With one thread the library starts none.
void ReleaseLapackThreads() {
    Library().set_num_threads(1);
    Library().thread_shutdown();
    lapackReleased = true;
}

std::uint64_t LapackWorkBytes() { return kWorkBufferBytes; }

void ReserveLapackWork() {
    if (ownBufferMapped) return;
    if (!lapackReleased) ReleaseLapackThreads();
    if (ThreadsThatFit(1) == 0) throw std::bad_alloc();
    // The library maps the block at the first factorisation, whatever its order.
    dComplex one{1.0, 0.0};
    int pivot = 0, info = 0;
    const int N = 1;
    Library().zgetrf(&N, &N, &one, &N, &pivot, &info);
    ownBufferMapped = true;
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
