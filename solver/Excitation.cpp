#include "solver/Excitation.h"

#include <cmath>
#include <cstddef>

#include "model/Wire.h"
#include "model/WireList.h"
#include "platform/NumPack.h"
#include "records/Configuration.h"
#include "solver/IncidentWave.h"
#include "solver/Loads.h"

namespace {

// Test integral of the incident field over the half piece of wire w at its end
// `end`: from the wire end to the middle of the end piece.
dComplex EndHalfTest(ComplexIntegrand func, Wire* w, TConnection end) {
    IntegrandIncWave::wire = w;
    if (end == START) return TestQuad(func, w->Smin, w->Smin + 0.5 * w->Ds);
    return TestQuad(func, w->Smax - 0.5 * w->Ds, w->Smax);
}

// Excitation by the incident plane wave: every unknown gets the voltage of
// the incident (and ground-reflected) field along its testing pulse, which
// runs from the middle of the piece before its node to the middle of the
// piece after it, in the unknown's reference direction.
void FillIncidentWave(WireList* wirelist, ConnectList* connectlist, GNDConnectList* gndconnectlist,
                      std::size_t size, dComplex* U) {
    const Configuration& cfg = EMSetup::Config;
    // The diffraction of a finite ground slab is not modelled: no excitation.
    if (cfg.tground == SUBSTRATE && cfg.SlabType != 0) return;
    const ComplexIntegrand Func = IntegrandIncWave::FuncPtr;
    if (Func == nullptr) return;
    dComplex Ephi_inc, Etheta_inc;
    IncField(cfg.Emajor, cfg.AxialRatio, cfg.Gamma, cfg.DeltaRef, Ephi_inc, Etheta_inc);
    IntegrandIncWave wave;
    wave.Constants(cfg.IncPhi, cfg.IncTheta, Ephi_inc, Etheta_inc);

    std::size_t ii = 0;
    for (Wire* w = wirelist->location; w != nullptr; w = w->Next) {
        IntegrandIncWave::wire = w;
        for (WORD k = 0; k < w->Segments; ++k) {
            const dComplex v = TestQuad(Func, w->Smin + (k + 0.5) * w->Ds, w->Smin + (k + 1.5) * w->Ds);
            if (ii + k < size) U[ii + k] = v;
        }
        ii += w->Segments;
    }
    // Junctions: the current runs along wire1 into the junction and on along
    // wire2 away from it; a half counts + where that is the direction of
    // increasing curve parameter.
    if (connectlist != nullptr) {
        for (Connection* c = connectlist->location; c != nullptr; c = c->Next, ++ii) {
            const dComplex A = EndHalfTest(Func, c->wire1, c->WirePoint1);
            const dComplex B = EndHalfTest(Func, c->wire2, c->WirePoint2);
            const dComplex a = c->WirePoint1 == END ? A : -A;
            const dComplex b = c->WirePoint2 == START ? B : -B;
            if (ii < size) U[ii] = a + b;
        }
    }
    // Ground junctions: the current runs along the wire into the ground; the
    // image half doubles the test integral.
    if (gndconnectlist != nullptr) {
        for (GNDConnection* g = gndconnectlist->location; g != nullptr; g = g->Next, ++ii) {
            const dComplex A = EndHalfTest(Func, g->wire, g->WirePoint);
            if (ii < size) U[ii] = 2.0 * (g->WirePoint == END ? A : -A);
        }
    }
}

// The voltage that a source drives and its internal impedance (a series
// INDUCTIVE one for every source) at the configuration's Frequency. A current
// source is its Norton equivalent turned into a Thevenin source behind the
// same internal impedance.
void SourceDrive(const Source* s, dComplex& VS, dComplex& Zs) {
    Zs = RLCimpedance(static_cast<BYTE>(s->tload), EMSetup::Config.Frequency, s->R, s->Lx, 0.0);
    const dComplex drive = dComplex{std::cos(s->Phase), std::sin(s->Phase)} * s->Amplitude;
    VS = s->tsource == VOLTAGE ? drive : Zs * drive;
}

}  // namespace

void RecordSourceVoltages(WireList* wirelist) {
    for (Wire* w = wirelist->location; w != nullptr; w = w->Next)
        for (Source* s = w->Source1; s != nullptr; s = s->Next) {
            dComplex VS, Zs;
            SourceDrive(s, VS, Zs);
            s->VS = dctocd(VS);
        }
}

void FillUVector(WireList* wirelist, ConnectList* connectlist, GNDConnectList* gndconnectlist, const WORD& n,
                 dComplex** Z, dComplex* U, const bool& AddZs, bool recordVS) {
    const Configuration& cfg = EMSetup::Config;
    const std::size_t size = n;
    VCD_equ0(U, size);
    if (cfg.IncWave) {
        FillIncidentWave(wirelist, connectlist, gndconnectlist, size, U);
        return;
    }

    // Index of the first wire-node unknown of the wire being walked.
    std::size_t first = 0;
    for (Wire* w = wirelist->location; w != nullptr; w = w->Next) {
        for (Source* s = w->Source1; s != nullptr; s = s->Next) {
            dComplex VS, Zs;
            SourceDrive(s, VS, Zs);
            if (recordVS) s->VS = dctocd(VS);
            if (s->Pos >= w->Segments) continue;
            const std::size_t kk = first + s->Pos;
            if (kk >= size) continue;
            U[kk] = VS;
            if (AddZs) Z[kk][kk] += Zs;
        }
        first += w->Segments;
    }
}
