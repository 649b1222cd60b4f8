#pragma once
// Consistency of transmission lines and the PORT loads at their ends, and the
// auxiliary port wires that drive a line port from a current source.
//
// A PORT load marks the node of a wire where a line end sits; its port point
// is the position of that node. A line end meets the port when it lies within
// 0.05 (r + r) of the port point, r the radius of the port's wire.
#include "EMMath64/Point3D.h"
#include "platform/Types.h"

class Wire;
class WireList;
class ConnectList;
class TransLineList;

// Position of node Pos of the wire (the point at Smin + (Pos + 1) Ds); false,
// leaving P alone, when Pos is not a node of the wire.
bool PortNodePoint(const Wire* w, WORD Pos, Point3Dd& P);

// Called once per run before the solver. Clears Connected1 / Connected2 of
// every line end that meets no PORT load (the port point being the position
// of the load's node, matched within 0.05 (r + r), r the radius of the port's
// wire), resets R and Lx of every PORT load to 0, recounts ConnectedTLs and
// LossyTLs over the lines with both ends connected, deletes every PORT load
// that no connected line end meets, and clears Configuration::NGFComputed when
// the set of sources that sit on PORT loads has changed (not in an
// incident-wave run). A PORT load whose Pos is not a node of its wire meets no
// line end.
void UpdateTLPorts(WireList* wirelist, TransLineList* translinelist);

// Snapshot of the port status of every source whose R or Lx is not 0, in wire
// order and source-list order: 1 when its node carries a PORT load, else 0.
// Src must hold one entry per such source.
void SourcePortStatus(WireList* wirelist, int* Src);

// True when the port status of some counted source differs from the snapshot Src.
bool SourcePortChange(WireList* wirelist, int* Src);

// Prepares the sources on line ports for a run excited by sources (called by
// the solver with Frequency set to the first frequency of the run). Every
// source whose node carries a PORT load loses its internal impedance (tload
// INDUCTIVE, R = 0, Lx = 0): a voltage source there sets the port voltage
// itself. A current source there is driven instead through an auxiliary port
// wire: a straight wire of one node, 0.001 wavelength (at the highest
// frequency) along (1, 1, 1), a hundred wavelengths from the origin, carrying a
// voltage source j times the current source's phasor and a PORT load, joined
// to the line port by an admittance inverter (a direct two-port of transfer
// admittance j S), which turns that voltage into the source current at the
// port. The auxiliary wires and lines are appended after the model's own, Nc
// counts them. A current source whose auxiliary wire or line cannot be added
// (a list full) keeps its internal impedance and drives its node as the
// equivalent voltage source. Nothing is done when no line has both ends
// connected (Nc = 0).
void AdjustPortSources(WireList* wirelist, TransLineList* translinelist, WORD& Nc);

// Undoes AdjustPortSources after the run: the PORT load of each line port
// driven through an auxiliary wire takes the port class and number of the
// auxiliary port (Lx, R), its current source gets back the internal resistance
// 1e6 ohm, and the Nc auxiliary lines and wires are removed (the junction list
// is rebuilt). Nothing is done in an incident-wave run or when no line has
// both ends connected. Leaves WireList::SelectedWire and
// TransLineList::SelectedTL null.
void RestorePortSources(WireList* wirelist, ConnectList* connectlist, TransLineList* translinelist,
                        const WORD& Nc);

// Columns of a row of the line snapshot.
constexpr int kTLSnapshotColumns = 18;

// Snapshot of the lines with both ends connected, one row of 18 values per
// line in list order (at most ConnectedTLs rows): Type, Z0, VF, Length, K0..K3,
// Y1 (re, im), Y2 (re, im), P1 (x, y, z), P2 (x, y, z).
void TransLinesStatus(TransLineList* translinelist, double** TL);

// True when the connected lines differ from the n-row snapshot TL: another
// count, or a line whose Type, Z0, VF, Y1 or Y2 differs at all, or whose
// Length, K0..K3 or end coordinates differ by more than a relative 1e-6.
bool TransLinesChange(TransLineList* translinelist, const WORD& n, double** TL);
