#pragma once
// Consistency of transmission lines and the PORT loads at their ends.
#include "platform/Types.h"

class WireList;
class TransLineList;

// Called once per run before the solver. Clears Connected1 / Connected2 of
// every line end that meets no PORT load (the port point being the position
// of the load's node, matched within 0.05 (r + r), r the radius of the port's
// wire), resets R and Lx of every PORT load to 0, recounts ConnectedTLs and
// LossyTLs over the lines with both ends connected, deletes every PORT load
// that no connected line end meets, and clears Configuration::NGFComputed when
// the set of sources that sit on PORT loads has changed (not in an
// incident-wave run). A PORT load whose Pos is not a node of its wire meets no
// line end.
//
// Not done yet: the lines it keeps are not folded into the solve. The solver
// run refuses a model with lines joined at both ends; the auxiliary port
// wires for current sources and the port classes are not built.
void UpdateTLPorts(WireList* wirelist, TransLineList* translinelist);

// Snapshot of the port status of every source whose R or Lx is not 0, in wire
// order and source-list order: 1 when its node carries a PORT load, else 0.
// Src must hold one entry per such source.
void SourcePortStatus(WireList* wirelist, int* Src);

// True when the port status of some counted source differs from the snapshot Src.
bool SourcePortChange(WireList* wirelist, int* Src);
