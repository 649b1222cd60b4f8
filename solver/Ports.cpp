#include "solver/Ports.h"

#include <cstddef>
#include <vector>

#include "engine/Configuration.h"
#include "model/TransLine.h"
#include "model/Wire.h"
#include "model/WireList.h"

namespace {

// Sources that the port snapshot counts: those with an internal impedance.
bool Counted(const Source* s) { return s->R != 0.0 || s->Lx != 0.0; }

int PortStatus(const Wire* w, const Source* s) {
    const Load* L = w->GetLoad(s->Pos);
    return L != nullptr && L->tload == PORT ? 1 : 0;
}

// Position of the node of a PORT load; false when Pos is not a node of the wire.
bool PortPoint(const Wire* w, const Load* L, Point3Dd& P) {
    if (L->Pos >= w->Segments) return false;
    double dx, dy, dz;
    w->CurveXYZ(w->Smin + (static_cast<double>(L->Pos) + 1.0) * w->Ds, P.x, P.y, P.z, dx, dy, dz);
    return true;
}

bool MeetsSomePort(WireList* wirelist, const Point3Dd& E) {
    for (Wire* w = wirelist->location; w != nullptr; w = w->Next) {
        for (Load* L = w->Load1; L != nullptr; L = L->Next) {
            Point3Dd P;
            if (L->tload == PORT && PortPoint(w, L, P) && Peq(P, w->radius, E, w->radius)) return true;
        }
    }
    return false;
}

// Whether a line has a loss: the coefficients that carry an attenuation depend on its loss model.
bool Lossy(const TransLine* t) {
    if (t->Type > 8 || t->Type == 2) return t->K0 != 0.0 || t->K1 != 0.0 || t->K2 != 0.0;
    return t->K0 != 0.0 || t->K2 != 0.0;
}

}  // namespace

void SourcePortStatus(WireList* wirelist, int* Src) {
    std::size_t i = 0;
    for (Wire* w = wirelist->location; w != nullptr; w = w->Next)
        for (Source* s = w->Source1; s != nullptr; s = s->Next)
            if (Counted(s)) Src[i++] = PortStatus(w, s);
}

bool SourcePortChange(WireList* wirelist, int* Src) {
    std::size_t i = 0;
    for (Wire* w = wirelist->location; w != nullptr; w = w->Next)
        for (Source* s = w->Source1; s != nullptr; s = s->Next)
            if (Counted(s) && PortStatus(w, s) != Src[i++]) return true;
    return false;
}

void UpdateTLPorts(WireList* wirelist, TransLineList* translinelist) {
    Configuration& cfg = EMSetup::Config;

    std::vector<int> Src;
    if (!cfg.IncWave) {
        std::size_t Ns = 0;
        for (Wire* w = wirelist->location; w != nullptr; w = w->Next)
            for (Source* s = w->Source1; s != nullptr; s = s->Next)
                if (Counted(s)) ++Ns;
        Src.resize(Ns);
        if (Ns > 0) SourcePortStatus(wirelist, Src.data());
    }

    for (TransLine* t = translinelist->location; t != nullptr; t = t->Next) {
        if (t->Connected1 && !MeetsSomePort(wirelist, t->P1)) t->Connected1 = false;
        if (t->Connected2 && !MeetsSomePort(wirelist, t->P2)) t->Connected2 = false;
    }

    for (Wire* w = wirelist->location; w != nullptr; w = w->Next) {
        for (Load* L = w->Load1; L != nullptr; L = L->Next) {
            if (L->tload == PORT) {
                L->R = 0.0;
                L->Lx = 0.0;
            }
        }
    }

    translinelist->ConnectedTLs = 0;
    translinelist->LossyTLs = false;
    for (TransLine* t = translinelist->location; t != nullptr; t = t->Next) {
        if (!(t->Connected1 && t->Connected2)) continue;
        ++translinelist->ConnectedTLs;
        if (Lossy(t)) translinelist->LossyTLs = true;
    }

    // A port load stays only where a line end with its flag set meets it.
    for (Wire* w = wirelist->location; w != nullptr; w = w->Next) {
        Load* L = w->Load1;
        while (L != nullptr) {
            Load* next = L->Next;
            if (L->tload == PORT) {
                Point3Dd P;
                bool met = false;
                if (PortPoint(w, L, P)) {
                    for (TransLine* t = translinelist->location; t != nullptr && !met; t = t->Next) {
                        met = (t->Connected1 && Peq(P, w->radius, t->P1, w->radius)) ||
                              (t->Connected2 && Peq(P, w->radius, t->P2, w->radius));
                    }
                }
                // DelLoad removes the first load at this Pos: with one load per node, this one.
                if (!met) w->DelLoad(L->Pos);
            }
            L = next;
        }
    }

    if (!Src.empty() && SourcePortChange(wirelist, Src.data())) cfg.NGFComputed = false;
}
