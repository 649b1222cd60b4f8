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
// Excitation by an incident plane wave (Configuration::IncWave): every unknown
// gets the test integral (three-point Gauss) of the incident plus
// ground-reflected field along its testing pulse, from the middle of the piece
// before its node to the middle of the piece after it, taken in the unknown's
// reference direction; a ground junction's half counts twice for its image.
// The integrand is IntegrandIncWave::FuncPtr, which the solver chooses by the
// ground. Sources are not read and Z is not touched. Over a finite ground slab
// (not modelled) or with no integrand chosen U stays cleared.
//
// With recordVS false the sources' VS are left as they are: frequencies
// solved side by side must not write the same model fields; the run records
// the last frequency's voltages afterwards (RecordSourceVoltages).
void FillUVector(WireList* wirelist, ConnectList* connectlist, GNDConnectList* gndconnectlist, const WORD& n,
                 dComplex** Z, dComplex* U, const bool& AddZs, bool recordVS = true);

// Writes into VS of every source of the wires the voltage that FillUVector
// gives it at the configuration's Frequency.
void RecordSourceVoltages(WireList* wirelist);
