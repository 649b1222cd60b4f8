#pragma once
// Impedance seen at the terminals of every source, from one frequency's
// solved currents.
#include "platform/Complex.h"
#include "platform/Types.h"

class WireList;

// Iv is the currents record of one frequency (n ordinary unknowns, then the
// source-port currents) and freq its frequency in Hz. For every source, wire
// by wire in list order and on each wire in source-list order, writes the
// source's equivalent voltage into its VS and Zin[k] = VS / I - Zs: the
// impedance beyond the source's own internal impedance Zs. I is the current of
// the source's node, or, for a source on a source port (a PORT load of class
// 2.0 on its node), the port current Iv[n + the load's R]. A source without
// current (exactly 0, or a Pos that is not a node of its wire) gets
// 1e308 + j0. Zin must hold one entry per source of the model.
void InputImpedances(WireList* wirelist, const WORD& n, dComplex* Iv, const double& freq, dComplex* Zin);
