#include "solver/DiagonalLoading.h"

#include <cstddef>

#include "EMMath64/Geometry.h"
#include "engine/Configuration.h"
#include "model/Wire.h"
#include "model/WireList.h"
#include "solver/Loads.h"

namespace {

// Kinds whose equal parameter steps are congruent pieces: one step length serves every node.
bool UniformSteps(const Wire* w) {
    return w->twire == LINE || w->twire == ARC || w->twire == CIRCLE || w->twire == HELIX;
}

}  // namespace

void AddLumpedLoads(WireList* wirelist, dComplex** Z, const WORD& n) {
    const Configuration& cfg = EMSetup::Config;
    if (!cfg.TakeLoads) return;
    std::size_t first = 0;
    for (Wire* w = wirelist->location; w != nullptr; w = w->Next) {
        for (Load* l = w->Load1; l != nullptr; l = l->Next) {
            if (l->tload == PORT) continue;  // a line end acts through the port network only
            if (l->Pos >= w->Segments) continue;
            const std::size_t u = first + l->Pos;
            if (u >= n) continue;
            dComplex Zl;
            if (l->tload == INDUCTIVE || l->tload == CAPACITIVE || l->tload == IMPEDANCE) {
                Zl = RLCimpedance(static_cast<BYTE>(l->tload), cfg.Frequency, l->R, l->Lx, 0.0);
            } else {
                // The RLC kinds keep L and C as two floats in the bits of Lx.
                float L = 0.0f;
                float C = 0.0f;
                unpackFloats(l->Lx, L, C);
                Zl = RLCimpedance(static_cast<BYTE>(l->tload), cfg.Frequency, l->R, static_cast<double>(L),
                                  static_cast<double>(C));
            }
            Z[u][u] += Zl;
        }
        first += w->Segments;
    }
}

void AddWireSurfaceImpedance(WireList* wirelist, dComplex** Z, const WORD& n) {
    const Configuration& cfg = EMSetup::Config;
    if (!cfg.TakeResistivity && !cfg.TakeCoating) return;
    std::size_t first = 0;
    for (Wire* w = wirelist->location; w != nullptr; w = w->Next) {
        const std::size_t segments = w->Segments;
        if (segments == 0) continue;
        // Impedance per metre; with a coating the conductor radius is the
        // (enlarged) radius less the coating thickness.
        dComplex Zw;
        if (cfg.TakeResistivity && !cfg.TakeCoating) {
            Zw = InternalImpedance(cfg.Frequency, w->Resistivity, w->radius);
        } else {
            const double inner = w->radius - w->CoatingThickness;
            const dComplex Zi = cfg.TakeResistivity ? InternalImpedance(cfg.Frequency, w->Resistivity, inner)
                                                    : dComplex{0.0, 0.0};
            Zw = CoatedImpedance(cfg.Frequency, Zi, w->Permittivity, w->Permeability, w->CoatingThickness,
                                 inner);
        }
        const bool uniform = UniformSteps(w);
        const double step = uniform ? w->WireLength(w->Smin, w->Smin + w->Ds) : 0.0;
        for (std::size_t k = 0; k < segments && first + k < n; ++k) {
            const double length = uniform ? step
                                          : w->WireLength(w->Smin + (static_cast<double>(k) + 0.5) * w->Ds,
                                                          w->Smin + (static_cast<double>(k) + 1.5) * w->Ds);
            Z[first + k][first + k] += Zw * length;
        }
        first += segments;
    }
}

void AddGroundLossImpedance(WireList* /*wirelist*/, ConnectList* /*connectlist*/,
                            GNDConnectList* /*gndconnectlist*/, dComplex** /*Z*/, const WORD& /*n*/) {
    // The soil impedance and the Wait and radial-screen loss terms belong to the
    // lossy ground; no ground adds a term yet.
}
