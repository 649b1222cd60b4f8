#pragma once
// Power delivered by the sources and power lost in loads and wire surfaces.
#include <vector>

#include "platform/Complex.h"
#include "platform/Types.h"

class WireList;
struct Load;

// Win: power (W, from RMS amplitudes) the sources deliver at the antenna
// terminals; Wloss: power dissipated in lumped loads and in the surface
// impedance of the wires. n is the number of ordinary unknowns of Iv (the
// source-port currents follow them). Refreshes every source's VS unless the
// run is excited by an incident wave. When givingLoads is given it receives
// the loads whose own loss is below zero (a negative resistance gives power).
void InputPower(WireList* wirelist, const WORD& n, dComplex* Iv, const double& freq, double& Win,
                double& Wloss, std::vector<const Load*>* givingLoads = nullptr);
