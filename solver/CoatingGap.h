#pragma once
// What an insulating coating adds beyond the surface impedance of the wire
// nodes: its elastance on the charge of every piece, and its gap inductance
// on the currents of the junctions.
//
// The solve sees an insulated wire at the outer radius b of its coating. What
// lies between the conductor (radius a) and b is put back as two line
// constants per metre: the gap inductance on the current (a surface impedance,
// AddWireSurfaceImpedance) and the gap elastance S = ln(b/a) / (2 pi eps0 eps)
// on the line charge q = -(1/(j w)) dI/dl, done here. The conductor then sits
// at the potential S q above the coating surface. Tested like the scalar
// potential of the fill, as the difference of S q between the centres of the
// test unknown's two pieces, it adds
//   Z[m][n] += S / (j w l) * s_m * s_n
// for every piece of length l that carries a half of both unknowns, s = +1 on
// a first half (the current rises towards the node) and -1 on a second half.
// Charge on a piece is the sum over every unknown with a half on it, so the
// term couples neighbouring unknowns: wire nodes, and the junction and
// ground-junction unknowns at the wire ends. A ground junction's test path
// runs on into the image of its piece, where the image coating has the
// opposite potential: its row takes the term twice. Only with
// Configuration::TakeCoating; wires without coating add nothing. The wire
// radii are those of the run, enlarged by the coating.
#include "platform/Complex.h"
#include "platform/Types.h"

class WireList;
class ConnectList;
class GNDConnectList;

void AddCoatingElastance(WireList* wirelist, ConnectList* connectlist, GNDConnectList* gndconnectlist,
                         dComplex** Z, const WORD& n);

// The gap inductance mu mu0 ln(b/a) / (2 pi) per metre on the current of a
// junction over its share of wire, half of the end piece on either side (the
// wire nodes carry theirs as surface impedance). A ground junction's row
// holds its image half too: twice its real half. Purely reactive, so the
// loss budget is unchanged. Only with Configuration::TakeCoating.
void AddCoatingJunctionInductance(WireList* wirelist, ConnectList* connectlist,
                                  GNDConnectList* gndconnectlist, dComplex** Z, const WORD& n);
