#pragma once
// Near electric field on a grid of points (the deck's XQ 2 run).
class WireList;
class ConnectList;
class GNDConnectList;
class TransLineList;

// Computes the near field of every frequency into iFileEField and closes both
// handles. The near-field computation is not available in this engine: it
// writes no record and reports the failure through EFieldComputed = false,
// so that the run says so instead of leaving an empty result.
void RunEField(int& iFileCurrent, int& iFileEField, WireList* wirelist, ConnectList* connectlist,
               GNDConnectList* gndconnectlist, TransLineList* translinelist);
