#pragma once
// Complex vectors, row-pointer matrices and the dense complex LU solve of the
// impedance matrix. Matrices are row-major in one contiguous block with an
// array of row pointers; M[r][c] is entry c of row r and M[0] is the block.
#include <cstddef>
#include <cstdint>

#include "Complex.h"

dComplex* VCD_vector(std::size_t size);
std::uint64_t* VUQ_vector(std::size_t size);
dComplex** MCD_matrix(std::size_t rows, std::size_t columns);
void VCD_equ0(dComplex* X, std::size_t size);
void VCD_addV(dComplex* Z, const dComplex* X, const dComplex* Y, std::size_t size);
void V_free(void* v);
void Mfree(dComplex** M);

// Leaves the LAPACK library on one thread and ends any worker threads it has
// started. The LU below makes only single-threaded calls of the library and
// shares them out over the process's own worker threads; the library, when
// loaded, is told to start no threads of its own, and this is the guarantee
// for a library that was already loaded with more.
void ReleaseLapackThreads();

// Address space that the LAPACK library maps, once, for the calls of the
// calling thread (each further thread of a threaded factorisation maps as
// much again at its first share of the work, and a thread stack).
std::uint64_t LapackWorkBytes();

// Loads the LAPACK library and has it map the calling thread's work block now,
// ahead of the matrix it will factor, so that a memory limit is met by an
// allocation of the run (std::bad_alloc) rather than inside the library,
// which retries a failed mapping for ever. Factorisations after it take
// only the threads whose blocks the address space left can hold; the
// factorisation itself throws std::bad_alloc when no block fits.
void ReserveLapackWork();

// Threads that the LU of an n x n matrix takes now (one below the order
// where threads pay, then one per 128 rows, within the threads allowed and
// the idle processors).
unsigned LuThreads(std::size_t n);

// Size, in complex elements, of the work buffer that the solves below take.
// The factorisation works in place, so the buffer only holds the pivots.
std::size_t MCDb_solve_sizeBuf(std::size_t n);

// The LU below takes up to one thread per 128 rows, no more than the idle
// processors (ThreadsForIdleProcessors, or the count of SetParallelThreads),
// and gives the same factors, bit for bit, on any number of threads.

// Solves A X = B by LU with partial pivoting; A is overwritten by its factors.
// X may be B. Buf is a work buffer of MCDb_solve_sizeBuf(n) elements, or null.
// Returns 0, or 1 when A is singular (X is then left unchanged).
int MCDbsolve(dComplex* X, dComplex* A, const dComplex* B, std::size_t n, dComplex* Buf);

// LU with partial pivoting of A into LU (LU may be A) and its pivots into Ind.
// Returns 0, or 1 when A is singular.
int MCDbLUdecompose(dComplex* LU, std::uint64_t* Ind, const dComplex* A, std::size_t n, dComplex* Buf);

// Solves A X = B from the factors and pivots of MCDbLUdecompose. X may be B.
void MCDLUsolve(dComplex* X, const dComplex* LU, const dComplex* B, const std::uint64_t* Ind, std::size_t n);
