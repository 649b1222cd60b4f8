/*
 * Allocates and frees 1-based-style vectors, matrices, sub-matrix views and 3-tensors of several
 * element types, each addressed with the caller's own index bounds. Every allocation goes through
 * Count, Mul and Block, which size one malloc block with a spare element at its front and end the
 * process through ErrorMsg on a bad range, an overflowing size or a failed malloc. The pointer
 * handed back is shifted so that the low bound addresses the block's second element, and each free
 * routine undoes the same shift. Matrices and tensors keep their elements in one contiguous block,
 * with the row and column pointers stored in separate blocks. A free routine must be called with
 * the same low bounds that were used to allocate.
 */
#include "EMMath64/Arrays.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>

// Every allocator below calls this on any failure, so none of them ever returns a null pointer to
// its caller.
void ErrorMsg(const char* error_text) {
    std::fprintf(stderr, "Program run-time error...\n");
    std::fprintf(stderr, "%s\n", error_text);
    std::fprintf(stderr, "...now exiting to system...\n");
    std::exit(1);
}

namespace {

// Number of indices in lo..hi; an empty range (hi = lo - 1) is 0. A range that
// runs backwards further than that is refused like a failed allocation.
std::size_t Count(long lo, long hi, const char* msg) {
    if (hi < lo - 1) ErrorMsg(msg);
    // The difference is taken in 64 bits, so a span such as lo = -2^31, hi = 2^31 - 1 on a 32-bit
    // long does not overflow. For example, lo = 5 and hi = 4 gives 0.
    return static_cast<std::size_t>(static_cast<std::int64_t>(hi) - lo + 1);
}

std::size_t Mul(std::size_t a, std::size_t b, const char* msg) {
    // Refuses any product above SIZE_MAX by testing b against max / a before multiplying. A zero
    // factor skips the division and yields 0.
    if (a != 0 && b > std::numeric_limits<std::size_t>::max() / a) ErrorMsg(msg);
    return a * b;
}

// One block of n + 1 elements; the spare one in front. Sizes are checked in
// size_t so that no product wraps into a short block.
template <class T>
T* Block(std::size_t n, const char* msg) {
    const std::size_t count = n + 1;
    // n + 1 wraps to 0 only when n is SIZE_MAX.
    if (count == 0) ErrorMsg(msg);
    const std::size_t bytes = Mul(count, sizeof(T), msg);
    void* p = std::malloc(bytes);
    if (p == nullptr) ErrorMsg(msg);
    return static_cast<T*>(p);
}

template <class T>
T* Vector(long nl, long nh, const char* msg) {
    const std::size_t n = Count(nl, nh, msg);
    // Example: nl = 0, nh = 2 gives n = 3 and a block of 4 elements, and the pointer returned is
    // start + 1, so v[0] is the second element. With nl = 1 the pointer is start itself and v[0]
    // is the spare.
    return Block<T>(n, msg) + 1 - nl;
}

template <class T>
void FreeVector(T* v, long nl) {
    // v + nl - 1 undoes the shift in Vector and gives back the block's start, which is the pointer
    // malloc returned.
    std::free(v + nl - 1);
}

template <class T>
T** Matrix(long nrl, long nrh, long ncl, long nch, const char* msg1, const char* msg2) {
    const std::size_t nrow = Count(nrl, nrh, msg1);
    const std::size_t ncol = Count(ncl, nch, msg2);
    // Row-pointer block, shifted by the row low bound in the same way as a vector.
    T** m = Block<T*>(nrow, msg1) + 1 - nrl;
    // All elements sit in one block of nrow * ncol, and the + 1 steps past its spare element.
    T* data = Block<T>(Mul(nrow, ncol, msg2), msg2) + 1;
    if (nrow == 0) {
        // No row to hang the element block on: keep it reachable through the
        // spare row pointer so that the free releases it.
        m[nrl - 1] = data - ncl;
        return m;
    }
    m[nrl] = data - ncl;
    // Consecutive rows are ncol elements apart. Example: rows 2..3 and columns 0..1 put m[2][0] at
    // data[0] and m[3][0] at data[2].
    for (long i = nrl + 1; i <= nrh; ++i) m[i] = m[i - 1] + ncol;
    return m;
}

template <class T>
void FreeMatrix(T** m, long nrl, long nrh, long ncl) {
    // Finds the element block through whichever pointer Matrix stored: the spare entry when the
    // row range was empty, the first row otherwise.
    T* first = (nrh < nrl) ? m[nrl - 1] : m[nrl];
    // first is data - ncl and data is the block start + 1, so first + ncl - 1 is the start of the
    // element block.
    std::free(first + ncl - 1);
    std::free(m + nrl - 1);
}

template <class T>
T** SubMatrix(T** a, long oldrl, long oldrh, long oldcl, long newrl, long newcl, const char* msg) {
    const std::size_t nrow = Count(oldrl, oldrh, msg);
    T** m = Block<T*>(nrow, msg) + 1 - newrl;
    for (std::size_t k = 0; k < nrow; ++k)
        m[newrl + static_cast<long>(k)] = a[oldrl + static_cast<long>(k)] + (oldcl - newcl);
    return m;
}

template <class T>
void FreeSubMatrix(T** b, long nrl) {
    // Releases only the row-pointer block. The elements still belong to the matrix the view was
    // made from.
    std::free(b + nrl - 1);
}

template <class T>
T*** Tensor(long nrl, long nrh, long ncl, long nch, long ndl, long ndh, const char* msg1, const char* msg2,
            const char* msg3) {
    const std::size_t nrow = Count(nrl, nrh, msg1);
    const std::size_t ncol = Count(ncl, nch, msg2);
    const std::size_t ndep = Count(ndl, ndh, msg3);
    T*** t = Block<T**>(nrow, msg1) + 1 - nrl;
    T** cols = Block<T*>(Mul(nrow, ncol, msg2), msg2) + 1;
    T* data = Block<T>(Mul(Mul(nrow, ncol, msg3), ndep, msg3), msg3) + 1;
    // Keep both inner blocks reachable from the spare entries even when a
    // range is empty, so that the free can always find them.
    t[nrl - 1] = cols - ncl;
    // cols[-1] is the spare element of the column-pointer block, so the element block's address is
    // stored inside that block.
    cols[-1] = data - ndl;
    for (std::size_t i = 0; i < nrow; ++i) {
        T** row = cols + i * ncol;
        t[nrl + static_cast<long>(i)] = row - ncl;
        // Element (i, j, k) lies at data[(i * ncol + j) * ndep + k - ndl]. Example: a 2x3x4 tensor
        // with zero low bounds puts (1, 2, 3) at offset 1 * 12 + 2 * 4 + 3 = 23, the last of its
        // 24 elements.
        for (std::size_t j = 0; j < ncol; ++j) row[j] = data + (i * ncol + j) * ndep - ndl;
    }
    return t;
}

template <class T>
void FreeTensor(T*** t, long nrl, long ncl, long ndl) {
    // Both inner block addresses are read back from the spare entries before any block is freed,
    // because freeing t first would lose them.
    T** cols = t[nrl - 1] + ncl;
    T* data = cols[-1] + ndl;
    std::free(data - 1);
    std::free(cols - 1);
    std::free(t + nrl - 1);
}

}  // namespace

float* fvector(long nl, long nh) { return Vector<float>(nl, nh, "Allocation failure in float vector"); }
double* dvector(long nl, long nh) { return Vector<double>(nl, nh, "Allocation failure in double vector"); }
dComplex* Cvector(long nl, long nh) {
    return Vector<dComplex>(nl, nh, "Allocation failure in dComplex vector");
}
int* ivector(long nl, long nh) { return Vector<int>(nl, nh, "Allocation failure in int vector"); }
unsigned long* lvector(long nl, long nh) {
    return Vector<unsigned long>(nl, nh, "Allocation failure in long vector");
}
unsigned char* chvector(long nl, long nh) {
    return Vector<unsigned char>(nl, nh, "Allocation failure in char vector");
}

float** fmatrix(long nrl, long nrh, long ncl, long nch) {
    return Matrix<float>(nrl, nrh, ncl, nch, "Allocation failure 1 in float matrix",
                         "Allocation failure 2 in float matrix");
}
double** dmatrix(long nrl, long nrh, long ncl, long nch) {
    return Matrix<double>(nrl, nrh, ncl, nch, "Allocation failure 1 in double matrix",
                          "Allocation failure 2 in double matrix");
}
dComplex** Cmatrix(long nrl, long nrh, long ncl, long nch) {
    return Matrix<dComplex>(nrl, nrh, ncl, nch, "Allocation failure 1 in complex double matrix",
                            "Allocation failure 2 in complex double matrix");
}
int** imatrix(long nrl, long nrh, long ncl, long nch) {
    return Matrix<int>(nrl, nrh, ncl, nch, "Allocation failure 1 in int matrix",
                       "Allocation failure 2 in int matrix");
}

// The oldch argument is unnamed and never read; the view's column extent comes only from the
// shift.
float** fsubmatrix(float** a, long oldrl, long oldrh, long oldcl, long, long newrl, long newcl) {
    return SubMatrix(a, oldrl, oldrh, oldcl, newrl, newcl, "Allocation failure in float submatrix");
}
double** dsubmatrix(double** a, long oldrl, long oldrh, long oldcl, long, long newrl, long newcl) {
    return SubMatrix(a, oldrl, oldrh, oldcl, newrl, newcl, "Allocation failure in double submatrix");
}
dComplex** Csubmatrix(dComplex** a, long oldrl, long oldrh, long oldcl, long, long newrl, long newcl) {
    return SubMatrix(a, oldrl, oldrh, oldcl, newrl, newcl, "Allocation failure in complex double submatrix");
}
int** isubmatrix(int** a, long oldrl, long oldrh, long oldcl, long, long newrl, long newcl) {
    return SubMatrix(a, oldrl, oldrh, oldcl, newrl, newcl, "Allocation failure in int submatrix");
}

float*** f3tensor(long nrl, long nrh, long ncl, long nch, long ndl, long ndh) {
    return Tensor<float>(nrl, nrh, ncl, nch, ndl, ndh, "Allocation failure 1 in float 3-tensor",
                         "Allocation failure 2 in float 3-tensor", "Allocation failure 3 in float 3-tensor");
}
double*** d3tensor(long nrl, long nrh, long ncl, long nch, long ndl, long ndh) {
    return Tensor<double>(nrl, nrh, ncl, nch, ndl, ndh, "Allocation failure 1 in double 3-tensor",
                          "Allocation failure 2 in double 3-tensor",
                          "Allocation failure 3 in double 3-tensor");
}
dComplex*** C3tensor(long nrl, long nrh, long ncl, long nch, long ndl, long ndh) {
    return Tensor<dComplex>(nrl, nrh, ncl, nch, ndl, ndh, "Allocation failure 1 in dComplex 3-tensor",
                            "Allocation failure 2 in dComplex 3-tensor",
                            "Allocation failure 3 in dComplex 3-tensor");
}

// The upper bound is unused, because the block start follows from the low bound alone.
void free_fvector(float* v, long nl, long) { FreeVector(v, nl); }
void free_dvector(double* v, long nl, long) { FreeVector(v, nl); }
void free_Cvector(dComplex* v, long nl, long) { FreeVector(v, nl); }
void free_ivector(int* v, long nl, long) { FreeVector(v, nl); }
void free_lvector(unsigned long* v, long nl, long) { FreeVector(v, nl); }
void free_chvector(unsigned char* v, long nl, long) { FreeVector(v, nl); }

// nch is not needed, since the element block is found through a row pointer.
void free_fmatrix(float** m, long nrl, long nrh, long ncl, long) { FreeMatrix(m, nrl, nrh, ncl); }
void free_dmatrix(double** m, long nrl, long nrh, long ncl, long) { FreeMatrix(m, nrl, nrh, ncl); }
void free_Cmatrix(dComplex** m, long nrl, long nrh, long ncl, long) { FreeMatrix(m, nrl, nrh, ncl); }
void free_imatrix(int** m, long nrl, long nrh, long ncl, long) { FreeMatrix(m, nrl, nrh, ncl); }

// Only nrl matters here, because a view owns nothing but its row pointers.
void free_fsubmatrix(float** b, long nrl, long, long, long) { FreeSubMatrix(b, nrl); }
void free_dsubmatrix(double** b, long nrl, long, long, long) { FreeSubMatrix(b, nrl); }
void free_Csubmatrix(dComplex** b, long nrl, long, long, long) { FreeSubMatrix(b, nrl); }
void free_isubmatrix(int** b, long nrl, long, long, long) { FreeSubMatrix(b, nrl); }

// Only the three low bounds are used, to find the blocks through the spare entries.
void free_f3tensor(float*** t, long nrl, long, long ncl, long, long ndl, long) {
    FreeTensor(t, nrl, ncl, ndl);
}
void free_d3tensor(double*** t, long nrl, long, long ncl, long, long ndl, long) {
    FreeTensor(t, nrl, ncl, ndl);
}
void free_C3tensor(dComplex*** t, long nrl, long, long ncl, long, long ndl, long) {
    FreeTensor(t, nrl, ncl, ndl);
}
