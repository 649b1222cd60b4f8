#pragma once
// The method-of-moments solver's chief header: the thin-wire integrand class
// whose static kernels the quadrature rules call back, the closed-form
// singular self term, the interaction of two basis functions and the
// block-by-block fill of the impedance matrix.
//
// Current basis. A wire's parameter range is cut into pieces of parameter
// length Ds; piece p runs from Smin + p Ds to Smin + (p + 1) Ds. A half is one
// piece of a triangle basis function, given as (wire, node end, piece index),
// the node end telling at which end of the piece the basis node lies (END at
// the upper parameter, START at the lower). An unknown is an ordered pair of
// halves; its reference direction runs through the first half towards the
// node and through the second half away from it:
//   wire node k of wire w:  (w, END, k) then (w, START, k + 1)
//   junction c:             (wire1, WirePoint1, end piece) then (wire2, WirePoint2, end piece)
//   ground junction g:      (wire, WirePoint, end piece), its image standing for the second half
// with the end piece 0 at START and Segments at END. Unknowns are numbered
// wire nodes first (wire by wire in list order), then junctions, then ground
// junctions; the rows and columns of the impedance matrix follow it.
#include <cstdint>
#include <functional>

#include "model/Wire.h"
#include "model/WireList.h"
#include "platform/Complex.h"
#include "platform/Types.h"

// Where the kernels observe: the point P (m), the observation vector D (dr/ds
// of the test wire times its Ds, reversed where the test half runs against the
// parameter) and the test wire's radius squared (m^2).
struct KernelPoint {
    double X, Y, Z;
    double DX, DY, DZ;
    double Radius2;
};

// The terms of the kernels that the frequency and the ground fix.
struct KernelMedium {
    double beta;   // -Beta (1/m): the retarded phase is beta R
    double Zhx2;   // twice the height of the ground plane (m)
    dComplex Z_R;  // normalised surface impedance of a lossy ground
};

// Integration context of the thin-wire kernels. The kernels are static so that
// the quadrature rules can take them as plain function addresses; they read
// every parameter of the integration in progress through the statics below.
// The piece integrals (PieceIntegral.h) set all of them from the values handed
// to them (the interaction's rule, the observation point, the source half)
// immediately before each quadrature, so no quadrature reads a value left by
// an earlier one; point and medium then address those values. The statics
// are thread_local: one integration context per thread, so the fill, split
// over threads, gives the same entries bit for bit on any number of them.
class Integrand {
public:
    static thread_local constinit const KernelPoint* point;    // observation
    static thread_local constinit const KernelMedium* medium;  // frequency and ground terms
    static thread_local constinit Wire* wire;                  // source wire: the kernels evaluate its curve
    // Source current I(s) = C1 s + C2 (0.25 beta^2 times the ramp of the source
    // half) and charge term C3 (+-1/Ds, 0 for the vector part only).
    static thread_local constinit double C1, C2, C3;
    // Static part C4 / sqrt(T2 (S - s)^2 + Radius2) removed by FuncMutualSing:
    // T2 = |dr/ds|^2 at the observation point, S its parameter.
    static thread_local constinit double C4, T2, S;

    // Free-space reduced thin-wire kernel at the source parameter s:
    // e^(-j beta R) (I(s) D.r'(s) + C3) / R, R = sqrt(|P - r(s)|^2 + Radius2).
    static dComplex FuncMutual(double s);
    // FuncMutual with the static term C4 / sqrt(T2 (S - s)^2 + Radius2) taken
    // off its real part: the smooth remainder of a piece acting on itself.
    static dComplex FuncMutualSing(double s);
    // Image of the source in a perfect ground plane at z = Zhx2 / 2.
    static dComplex FuncGNDMutual(double s);
    // Image of the source in a lossy ground at z = 0, weighted by the plane-wave
    // reflection coefficients at the angle of the image ray.
    static dComplex FuncRealGNDMutual(double s);
};

// Integral of the static thin-wire kernel along a wire of unit radius from the
// singular point over delta radii (delta > 0): the reduced closed form, or
// with the configuration's bExactKernel the circumference-averaged exact one.
double ThinWireSing(const double& delta);

// One impedance-matrix entry (ohm) in the unbounded medium: test unknown given
// by its two halves (m1, m2), source unknown by its two halves (n1, n2).
dComplex Zcnt_cnt(Wire* WIREm1, const TConnection& TWIREm1, const WORD& m1, Wire* WIREm2,
                  const TConnection& TWIREm2, const WORD& m2, Wire* WIREn1, const TConnection& TWIREn1,
                  const WORD& n1, Wire* WIREn2, const TConnection& TWIREn2, const WORD& n2);

// Ground-image contribution (ohm) to the same entry, added by the caller when
// the model has a ground.
dComplex Zcnt_cnti(Wire* WIREm1, const TConnection& TWIREm1, const WORD& m1, Wire* WIREm2,
                   const TConnection& TWIREm2, const WORD& m2, Wire* WIREn1, const TConnection& TWIREn1,
                   const WORD& n1, Wire* WIREn2, const TConnection& TWIREn2, const WORD& n2);

// Complete entries (direct and image) involving ground-junction unknowns: the
// ground half is always in position 1.
dComplex Zcnt_gnd(Wire* WIREm1, const TConnection& TWIREm1, const WORD& m1, Wire* WIREm2,
                  const TConnection& TWIREm2, const WORD& m2, Wire* WIREn1, const TConnection& TWIREn1,
                  const WORD& n1);
dComplex Zgnd_cnt(Wire* WIREm1, const TConnection& TWIREm1, const WORD& m1, Wire* WIREn1,
                  const TConnection& TWIREn1, const WORD& n1, Wire* WIREn2, const TConnection& TWIREn2,
                  const WORD& n2);
dComplex Zgnd_gnd(Wire* WIREm1, const TConnection& TWIREm1, const WORD& m1, Wire* WIREn1,
                  const TConnection& TWIREn1, const WORD& n1);

// Block-by-block fill of the impedance matrix Z (row-pointer matrix of order
// n). Each routine writes the block of its test object's unknowns (rows from
// i) against its source object's unknowns (columns from j); the first
// parameter names the test object, the second the source object. Every entry
// of the matrix belongs to exactly one block, so Z needs no clearing.
void MSelf(Wire* wire1, dComplex** Z, const WORD& n, const WORD& i, const WORD& j);
void MMutual(Wire* wire1, Wire* wire2, dComplex** Z, const WORD& n, const WORD& i, const WORD& j);
void MMutual(Connection* connect1, Connection* connect2, dComplex** Z, const WORD& n, const WORD& i,
             const WORD& j);
void MMutual(Wire* wire, Connection* connect, dComplex** Z, const WORD& n, const WORD& i, const WORD& j);
void MMutual(Connection* connect, Wire* wire, dComplex** Z, const WORD& n, const WORD& i, const WORD& j);
void MMutual(GNDConnection* gndconnect1, GNDConnection* gndconnect2, dComplex** Z, const WORD& n,
             const WORD& i, const WORD& j);
void MMutual(Wire* wire, GNDConnection* gndconnect, dComplex** Z, const WORD& n, const WORD& i,
             const WORD& j);
void MMutual(Connection* connect, GNDConnection* gndconnect, dComplex** Z, const WORD& n, const WORD& i,
             const WORD& j);
void MMutual(GNDConnection* gndconnect, Wire* wire, dComplex** Z, const WORD& n, const WORD& i,
             const WORD& j);
void MMutual(GNDConnection* gndconnect, Connection* connect, dComplex** Z, const WORD& n, const WORD& i,
             const WORD& j);

// The whole impedance matrix Z of order n: the nine blocks of the routines
// above (wire nodes, junctions, ground junctions against each other), every
// entry the value its block routine gives (in free space, the blocks between
// straight wires that are translates of each other beyond their
// near-interaction distance are copied along their diagonals, equal to it to
// rounding), the rows spread over worker threads; the same bytes for any
// number of threads. progress(share, show) is called on the calling thread
// after each block, with the block's share of the progress line.
void FillImpedanceMatrix(WireList* wirelist, ConnectList* connectlist, GNDConnectList* gndconnectlist,
                         dComplex** Z, const WORD& n, const std::function<void(int, bool)>& progress);

// The entries of the impedance matrix of order n (the unknowns of the wires'
// nodes, their junctions and their ground junctions) by how
// FillImpedanceMatrix obtains them at the frequency whose constants are set:
// the free-space entries it integrates, those it copies along the diagonals
// of a Toeplitz block (the self block of a uniform wire, the block between
// translated straight wires in free space) and, over a ground, the entries of
// the image, every one integrated. curved: the entries integrated, in free
// space or as images, over the pieces of a curved wire (an arc, a helix).
struct FillEntries {
    std::uint64_t integrated = 0;
    std::uint64_t copied = 0;
    std::uint64_t images = 0;
    std::uint64_t curved = 0;
};
FillEntries CountFillEntries(WireList* wirelist, const WORD& n);
