#pragma once
// Series impedances added to the diagonal of a filled impedance matrix, each in
// series with the current of one unknown. The solver run applies them in this
// order after the fill and before the excitation. Wire-node unknown k of wire W
// is off(W) + k, off(W) being the sum of Segments of the wires before W.
// Nothing is ever written at or beyond n, nor outside the unknowns of the wire
// that carries the load.
#include "platform/Complex.h"
#include "platform/Types.h"

class WireList;
class ConnectList;
class GNDConnectList;

// Lumped loads (only with Configuration::TakeLoads): every load but PORT adds
// its impedance at Configuration::Frequency to the entry of its node. A load
// whose Pos is not a node of its wire is skipped.
void AddLumpedLoads(WireList* wirelist, dComplex** Z, const WORD& n);

// Surface impedance of finitely conducting and of insulated wires (only with
// Configuration::TakeResistivity or TakeCoating): the impedance per metre times
// the arc length of one parameter step centred on the node, on every
// wire-node unknown. With TakeCoating the wire radii are expected to be the
// outer radii of the insulation, as the solver run sets them, and the
// impedance is the conductor's own (at the conductor radius) in series with
// the coating's gap inductance; the rest of the coating is in CoatingGap.h.
void AddWireSurfaceImpedance(WireList* wirelist, dComplex** Z, const WORD& n);

// Loss impedance of a real ground under the wires (REALGND with SOM_WAIT or
// RAD_SCREEN; nothing otherwise): every wire-node and junction unknown with a
// vertical extent whose node lies above the ground and below half a
// wavelength, and every ground junction unless bZeroOhmGNDs is set, gets the
// loss of bare soil, or of the radial screen when its foot lies on the
// screen's disc.
void AddGroundLossImpedance(WireList* wirelist, ConnectList* connectlist, GNDConnectList* gndconnectlist,
                            dComplex** Z, const WORD& n);
