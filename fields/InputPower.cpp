#include "fields/InputPower.h"

#include <cmath>

#include "EMMath64/Geometry.h"
#include "model/Wire.h"
#include "model/WireList.h"
#include "records/Configuration.h"
#include "solver/Loads.h"

namespace {

// A source sits on a transmission-line source port when the first load on its
// node is a PORT load that the solver classed as a source port (class 2).
const Load* SourcePortLoad(const Wire& w, const Source& src) {
    const Load* L = w.GetLoad(src.Pos);
    if (L != nullptr && L->tload == PORT && L->Lx == 2.0) return L;
    return nullptr;
}

// Surface impedance per metre of the wire (ohm/m): conductor loss, coating, or both.
dComplex WireSurfaceImpedance(const Wire& w, double freq, bool resistivity, bool coating) {
    const dComplex zi = resistivity ? InternalImpedance(freq, w.Resistivity, w.radius) : dComplex{0.0, 0.0};
    if (!coating) return zi;
    return CoatedImpedance(freq, zi, w.Permeability, w.CoatingThickness, w.radius);
}

}  // namespace

void InputPower(WireList* wirelist, const WORD& n, dComplex* Iv, const double& freq, double& Win,
                double& Wloss, std::vector<const Load*>* givingLoads) {
    const Configuration& C = EMSetup::Config;
    Win = 0.0;
    Wloss = 0.0;
    if (givingLoads != nullptr) givingLoads->clear();
    if (wirelist == nullptr || Iv == nullptr) return;

    WORD ii = 0;  // the wire's first node among the unknowns
    for (Wire* w = wirelist->location; w != nullptr; w = w->Next) {
        if (!C.IncWave) {
            for (Source* src = w->Source1; src != nullptr; src = src->Next) {
                const Load* port = SourcePortLoad(*w, *src);
                dComplex I{0.0, 0.0};
                if (!port)
                    I = Iv[static_cast<WORD>(ii + src->Pos)];
                else if (port->R >= 0.0 && port->R < 65536.0)  // a port index the solver can have written
                    I = Iv[n + static_cast<int>(port->R)];
                const dComplex Zs = RLCimpedance(static_cast<BYTE>(src->tload), freq, src->R, src->Lx, 0.0);
                const dComplex E = Cexpj(src->Phase) * src->Amplitude;
                dComplex VS;
                if (src->tsource == VOLTAGE)
                    VS = E;
                else if (port)
                    VS = I * (Zs - Cj(I) / E);
                else
                    VS = Zs * E;
                src->VS = dctocd(VS);
                if (I.Re == 0.0 && I.Im == 0.0) continue;
                // Impedance at the antenna terminals, beyond the source's own impedance.
                const dComplex Zin = VS / I - Zs;
                const double I2 = (src->tsource == CURRENT && port) ? SQR(src->Amplitude) : cnorm(I);
                Win += I2 * Zin.Re;
            }
        }

        if (C.TakeLoads) {
            for (const Load* L = w->Load1; L != nullptr; L = L->Next) {
                if (L->tload == PORT) continue;
                const double loss = RLCloss(static_cast<BYTE>(L->tload), Iv[static_cast<WORD>(ii + L->Pos)],
                                            freq, L->R, L->Lx);
                if (givingLoads != nullptr && loss < 0.0) givingLoads->push_back(L);
                Wloss += loss;
            }
        }

        if (C.TakeResistivity || C.TakeCoating) {
            const dComplex Zw = WireSurfaceImpedance(*w, C.Frequency, C.TakeResistivity, C.TakeCoating);
            const bool uniform =
                w->twire == LINE || w->twire == ARC || w->twire == CIRCLE || w->twire == HELIX;
            // Each node carries its current over one piece length: half a piece
            // either side of it.
            const double Rpiece = uniform ? (Zw * w->WireLength(w->Smin, w->Smin + w->Ds)).Re : 0.0;
            for (WORD k = 0; k < w->Segments; ++k) {
                const double R =
                    uniform
                        ? Rpiece
                        : (Zw * w->WireLength(w->Smin + (k + 0.5) * w->Ds, w->Smin + (k + 1.5) * w->Ds)).Re;
                Wloss += cnorm(Iv[static_cast<WORD>(ii + k)]) * R;
            }
        }
        ii = static_cast<WORD>(ii + w->Segments);
    }
}
