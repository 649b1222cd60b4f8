#pragma once
// The solver run: the currents of every wire unknown at every frequency of the
// configuration's FreqList, one currents record per frequency.
#include <cstddef>

#include "platform/Types.h"

class WireList;
class ConnectList;
class GNDConnectList;
class TransLineList;

// Largest number of current unknowns a run accepts: records count them in 16 bits.
constexpr unsigned kMaxUnknowns = 65535;

// For every frequency of FreqList, in order: sets Frequency, Beta (wire
// medium), ConstantZ and Z_R (and Diel_eff once), fills the impedance matrix,
// adds lumped loads, wire surface impedance and ground losses to its diagonal,
// builds the excitation from the sources, folds in the network of the
// transmission lines with both ends connected, solves Z I = V by LU with
// partial pivoting and appends one currents record to iFileCurrent: wire nodes
// wire by wire, then junctions, then ground junctions, then the currents of
// the source ports (translinelist->SourcePorts of them, in source-port order).
// With bNGF the LU factors of every frequency are appended to iFileNGF as
// well. Shows the progress line and closes both handles (iFileNGF only with
// bNGF).
//
// Lines: current sources on line ports are driven through auxiliary port
// wires for the run (AdjustPortSources, RestorePortSources); their unknowns
// are solved but left out of the records. Every PORT load keeps its port
// class in Lx after the run and every source port its number in R.
//
// IVComputed ends true only when every frequency was solved: a singular
// matrix or passive-port system, a failed factorisation or a non-finite value
// in the matrix, the excitation or the currents at any frequency makes it
// false; that frequency's record is still written, with all currents 0.
// NGFComputed is set with bNGF when every frequency was solved.
//
// Refused before any allocation, with a console line, no record and
// IVComputed false: more than kMaxUnknowns unknowns (auxiliary port wires
// included) or record values, and an incident-wave run over a finite ground
// slab (its diffraction is not modelled).
//
// With TakeCoating the wire radii are enlarged by the insulation for the run
// and restored exactly afterwards; the gap between conductor and coating
// surface comes back as its inductance and elastance (CoatingGap.h).
//
// A currents record that cannot be written whole ends the run at that
// frequency with IVComputed false; the caller names the file.
//
// The result says why IVComputed is false: a refusal has already been
// printed, an unsolved matrix and a failed write are left to the caller.
enum TCurrentsOutcome { CURRENTS_SOLVED, CURRENTS_UNSOLVED, CURRENTS_REFUSED, CURRENTS_WRITE_FAILED };
TCurrentsOutcome RunCurrents(int& iFileCurrent, int& iFileNGF, WireList* wirelist, ConnectList* connectlist,
                             GNDConnectList* gndconnectlist, TransLineList* translinelist);

// How a sweep shares its frequencies out over the threads: the first
// sideBySide frequencies side by side, lanes at a time, each on one thread
// with its own matrix; the rest one after another, each on all threads.
struct SweepShare {
    unsigned lanes = 1;
    WORD sideBySide = 0;
};
// The share of a sweep of `frequencies` over a model of `unknowns`, on
// `threads` idle threads, whose LU in turn would take luThreads of them, when
// at most lanesThatFit matrices can be held at once: side by side only in
// rounds, and a last partly filled round, that the time estimates make
// clearly faster than the same frequencies in turn. The records and values
// are the same whatever the share.
SweepShare ShareSweep(std::size_t unknowns, WORD frequencies, unsigned threads, unsigned luThreads,
                      unsigned lanesThatFit);
