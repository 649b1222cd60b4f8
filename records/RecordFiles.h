#pragma once
// Per-frequency record files: one record appended per frequency, little-endian,
// no header or padding; a record is found again by walking the records before
// it. The starts of the records walked are kept for each open handle (of
// platform/FileIO), so that a file read through one handle is walked once
// whatever the order of the reads: reading record k costs the same for every
// k. Records are only ever appended to a file while a handle to it is open.
//
//   CvectorRecord   WORD rows, WORD cols (=1), double freq, rows complex values
//   CmatrixRecord   WORD n, WORD m, double freq, n*m complex values (first index outer)
//   C3tensorsRecord WORD Ni, Nj, Nk, double freq, three blocks of Ni*Nj*Nk complex values
//                   (near field in V/m, RMS like the currents; [i][j][k] at (i*Nj + j)*Nk + k)
//   PoyntingRecord  seven doubles: freq, Pmax, Pav, PhiMax, ThetaMax, Win, Wloss
//   NGFRecord       WORD n, double freq, n*n complex LU factors, n uint64 pivots
//
// Writers return false when the record could not be written whole. Readers
// take the capacity of the caller's storage and return false, leaving it
// untouched, when the record is missing, short, or larger than that capacity.
#include <cstddef>
#include <cstdint>

#include "platform/Complex.h"
#include "platform/Types.h"

bool SaveCvector(const int& iFileHandle, const WORD& n, const double& freq, const dComplex* U, const WORD& Ng,
                 const dComplex* Ig);
// Reads record index into V (capacity elements); rows receives the record's count.
bool ReadCvector(const int& iFileHandle, const WORD& index, dComplex* V, std::size_t capacity,
                 WORD* rows = nullptr);

bool SaveCmatrix(const int& iFileHandle, const WORD& n, const WORD& m, const double& freq, dComplex** V);
// V must hold at least n x m values as V[i][j]; the record's n and m must not
// exceed them. n and m receive the record's counts.
bool ReadCmatrix(const int& iFileHandle, const WORD& index, dComplex** V, WORD nCapacity, WORD mCapacity,
                 WORD* n = nullptr, WORD* m = nullptr);

bool SaveC3tensors(const int& iFileHandle, const WORD& Ni, const WORD& Nj, const WORD& Nk, const double& freq,
                   dComplex*** V1, dComplex*** V2, dComplex*** V3);
bool ReadC3tensors(const int& iFileHandle, const WORD& index, complexd* V1, complexd* V2, complexd* V3,
                   std::size_t capacity);

bool SavePoynting(const int& iFileHandle, const double& freq, const double& Pmax, const double& Pav,
                  const double& PhiMax, const double& ThetaMax, const double& Win, const double& Wloss);
bool ReadPoynting(const int& iFileHandle, const WORD& index, double& Pmax, double& Pav, double& PhiMax,
                  double& ThetaMax, double& Win, double& Wloss);

bool SaveNGF(const int& iFileHandle, const WORD& n, const double& freq, dComplex** LU, const UINT64* Ind);
bool ReadNGF(const int& iFileHandle, const WORD& index, dComplex** LU, UINT64* Ind, WORD nCapacity);
