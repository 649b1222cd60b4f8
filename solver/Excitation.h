#pragma once
// Right-hand side of the moment equations Z I = U for the frequency being
// processed (EMSetup::Config.Frequency).
#include "platform/Complex.h"
#include "platform/Types.h"

class WireList;
class ConnectList;
class GNDConnectList;

// Excitation by the wire sources: U[0 .. n-1] is cleared, then every source
// puts its voltage on the unknown of its node (wire-node unknowns are numbered
// wire by wire in list order), records that voltage in its VS and, with AddZs,
// adds its internal impedance to that unknown's diagonal entry of Z. A current
// source acts as the equivalent voltage source behind the same internal
// impedance. A source whose Pos is not a node of its wire, or whose unknown
// would lie at or beyond n, drives nothing and touches neither U nor Z (its VS
// is still written).
//
// Excitation by an incident plane wave (Configuration::IncWave) is not
// available yet: U[0 .. n-1] is cleared and nothing else is written, so the
// run has no excitation. RunCurrents refuses incident-wave runs before it gets
// here.
void FillUVector(WireList* wirelist, ConnectList* connectlist, GNDConnectList* gndconnectlist, const WORD& n,
                 dComplex** Z, dComplex* U, const bool& AddZs);
