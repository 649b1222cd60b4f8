#include "solver/Excitation.h"

#include <cmath>
#include <cstddef>

#include "engine/Configuration.h"
#include "model/Wire.h"
#include "model/WireList.h"
#include "platform/NumPack.h"
#include "solver/Loads.h"

void FillUVector(WireList* wirelist, ConnectList* /*connectlist*/, GNDConnectList* /*gndconnectlist*/,
                 const WORD& n, dComplex** Z, dComplex* U, const bool& AddZs) {
    const Configuration& cfg = EMSetup::Config;
    const std::size_t size = n;
    VCD_equ0(U, size);
    if (cfg.IncWave) return;  // incident-wave excitation is not modelled yet

    // Index of the first wire-node unknown of the wire being walked.
    std::size_t first = 0;
    for (Wire* w = wirelist->location; w != nullptr; w = w->Next) {
        for (Source* s = w->Source1; s != nullptr; s = s->Next) {
            // Every source of the model has a series internal impedance (INDUCTIVE kind).
            const dComplex Zs = RLCimpedance(static_cast<BYTE>(s->tload), cfg.Frequency, s->R, s->Lx, 0.0);
            const dComplex drive = dComplex{std::cos(s->Phase), std::sin(s->Phase)} * s->Amplitude;
            // A current source is its Norton equivalent turned into a Thevenin
            // source behind the same internal impedance.
            const dComplex VS = s->tsource == VOLTAGE ? drive : Zs * drive;
            s->VS = dctocd(VS);
            if (s->Pos >= w->Segments) continue;
            const std::size_t kk = first + s->Pos;
            if (kk >= size) continue;
            U[kk] = VS;
            if (AddZs) Z[kk][kk] += Zs;
        }
        first += w->Segments;
    }
}
