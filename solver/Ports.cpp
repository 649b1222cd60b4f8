/*
 * Keeps transmission lines and the PORT loads at their ends consistent before a run, and adds and
 * removes the auxiliary port wires through which a current source drives a line port.
 * UpdateTLPorts takes a snapshot of which sources sit on ports, clears line-end flags that meet no
 * port, resets the port loads, recounts the connected and lossy lines, prunes port loads that no
 * flagged end meets, and compares the snapshot again. AdjustPortSources must run before the solve
 * and RestorePortSources after it with the same Nc, since the latter finds the auxiliary wires and
 * lines as the last Nc members of each list. TransLinesStatus and TransLinesChange write and
 * compare one snapshot row per connected line.
 */
#include "solver/Ports.h"

#include <cmath>
#include <cstddef>
#include <vector>

#include "EMMath64/Geometry.h"
#include "EMMath64/PiConstants.h"
#include "model/TransLine.h"
#include "model/Wire.h"
#include "model/WireList.h"
#include "records/Configuration.h"

namespace {

// Sources that the port snapshot counts: those with an internal impedance.
bool Counted(const Source* s) { return s->R != 0.0 || s->Lx != 0.0; }

// The load looked up is the one at the source's own node, so a source counts as on a port only
// when a PORT load shares its Pos; no load there gives 0.
int PortStatus(const Wire* w, const Source* s) {
    const Load* L = w->GetLoad(s->Pos);
    return L != nullptr && L->tload == PORT ? 1 : 0;
}

// A load whose Pos is not a node has no point, so it fails every match below.
bool PortPoint(const Wire* w, const Load* L, Point3Dd& P) { return PortNodePoint(w, L->Pos, P); }

// Both radii passed to Peq are the port wire's, so the tolerance depends only on that wire;
// returns at the first match.
bool MeetsSomePort(WireList* wirelist, const Point3Dd& E) {
    for (Wire* w = wirelist->location; w != nullptr; w = w->Next) {
        for (Load* L = w->Load1; L != nullptr; L = L->Next) {
            Point3Dd P;
            if (L->tload == PORT && PortPoint(w, L, P) && Peq(P, w->radius, E, w->radius)) return true;
        }
    }
    return false;
}

// Whether a line dissipates power: an attenuation (the coefficients that carry
// it depend on its loss model), or a conductance in a shunt admittance at
// either end.
bool Lossy(const TransLine* t) {
    // A conductance in either shunt admittance makes the line lossy whatever its Type.
    if (t->Y1.r != 0.0 || t->Y2.r != 0.0) return true;
    // For Type 2 and Types above 8, K1 also counts; for the other types only K0 and K2 do.
    if (t->Type > 8 || t->Type == 2) return t->K0 != 0.0 || t->K1 != 0.0 || t->K2 != 0.0;
    return t->K0 != 0.0 || t->K2 != 0.0;
}

}  // namespace

// With Segments 3, Pos 0..2 are nodes, and Pos 2 lies at Smin + 3 Ds; the curve's direction is
// computed but discarded.
bool PortNodePoint(const Wire* w, WORD Pos, Point3Dd& P) {
    if (Pos >= w->Segments) return false;
    double dx, dy, dz;
    w->CurveXYZ(w->Smin + (static_cast<double>(Pos) + 1.0) * w->Ds, P.x, P.y, P.z, dx, dy, dz);
    return true;
}

// Only counted sources take a slot, in the same traversal order as SourcePortChange, so index i
// names the same source in both.
void SourcePortStatus(WireList* wirelist, int* Src) {
    std::size_t i = 0;
    for (Wire* w = wirelist->location; w != nullptr; w = w->Next)
        for (Source* s = w->Source1; s != nullptr; s = s->Next)
            if (Counted(s)) Src[i++] = PortStatus(w, s);
}

// Stops at the first counted source whose status differs.
bool SourcePortChange(WireList* wirelist, int* Src) {
    std::size_t i = 0;
    for (Wire* w = wirelist->location; w != nullptr; w = w->Next)
        for (Source* s = w->Source1; s != nullptr; s = s->Next)
            if (Counted(s) && PortStatus(w, s) != Src[i++]) return true;
    return false;
}

void UpdateTLPorts(WireList* wirelist, TransLineList* translinelist) {
    Configuration& cfg = EMSetup::Config;

    // The snapshot must precede the pruning below, which deletes port loads and so changes
    // PortStatus; in an incident-wave run it stays empty and the final check is skipped.
    std::vector<int> Src;
    if (!cfg.IncWave) {
        std::size_t Ns = 0;
        for (Wire* w = wirelist->location; w != nullptr; w = w->Next)
            for (Source* s = w->Source1; s != nullptr; s = s->Next)
                if (Counted(s)) ++Ns;
        Src.resize(Ns);
        if (Ns > 0) SourcePortStatus(wirelist, Src.data());
    }

    // The pruning below tests each end's own flag, so a port stays at a line end whose flag
    // survives even when the other end's flag was cleared here.
    for (TransLine* t = translinelist->location; t != nullptr; t = t->Next) {
        if (t->Connected1 && !MeetsSomePort(wirelist, t->P1)) t->Connected1 = false;
        if (t->Connected2 && !MeetsSomePort(wirelist, t->P2)) t->Connected2 = false;
    }

    for (Wire* w = wirelist->location; w != nullptr; w = w->Next) {
        for (Load* L = w->Load1; L != nullptr; L = L->Next) {
            if (L->tload == PORT) {
                // Classify and AfterSolve later keep the port class in Lx and a number in R, so
                // values left from an earlier run are cleared.
                L->R = 0.0;
                L->Lx = 0.0;
            }
        }
    }

    translinelist->ConnectedTLs = 0;
    translinelist->LossyTLs = false;
    // Only lines with both ends connected are counted; one lossy line among them sets LossyTLs.
    for (TransLine* t = translinelist->location; t != nullptr; t = t->Next) {
        if (!(t->Connected1 && t->Connected2)) continue;
        ++translinelist->ConnectedTLs;
        if (Lossy(t)) translinelist->LossyTLs = true;
    }

    // A port load stays only where a line end with its flag set meets it.
    for (Wire* w = wirelist->location; w != nullptr; w = w->Next) {
        Load* L = w->Load1;
        while (L != nullptr) {
            // Saved first because DelLoad may free L.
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

    // The NGF factors belong to the earlier set of sources on ports, so they are marked stale.
    if (!Src.empty() && SourcePortChange(wirelist, Src.data())) cfg.NGFComputed = false;
}

namespace {

// Internal resistance of a current source (its Norton shunt), as the deck gives it.
constexpr double kCurrentSourceR = 1e6;

// Removes a wire that was just appended, through the selection.
void DropWire(WireList* wirelist, Wire* w) {
    // DelWire acts on the selected wire; the selection is cleared afterwards so no pointer to the
    // freed wire remains.
    WireList::SelectedWire = w;
    wirelist->DelWire(wirelist->connectlist);
    WireList::SelectedWire = nullptr;
}

// Builds the auxiliary wire number k with its voltage source and port load,
// and the inverter line from its node to the port point Pport. False, with
// nothing left in the lists, when either list refuses its new member.
bool AddAuxiliaryPort(WireList* wirelist, TransLineList* translinelist, const Source& current,
                      const Point3Dd& Pport, double D, double L, WORD k) {
    // Each axis coordinate starts at a = D + 2kL and runs for L, so k = 0 spans D..D+L and k = 1
    // starts at D+2L, leaving a gap of L per axis between neighbours.
    const double a = D + 2.0 * static_cast<double>(k) * L;
    auto* w = new Linear();
    w->Put(1, CIRCULAR, 0.05 * L, 0.0, 0.0, 1.0, 1.0, 0.0);
    w->Put_0(a, a, a, a + L, a + L, a + L, true);
    // The list did not take the wire, so it is freed here.
    if (!wirelist->AddWire(w)) {
        w->Delete();
        return false;
    }

    auto* s = new Source{};
    s->tload = INDUCTIVE;
    s->R = 0.0;
    s->Lx = 0.0;
    s->tsource = VOLTAGE;
    s->Amplitude = current.Amplitude;
    // The auxiliary drive leads the current source by a quarter period: through
    // the inverter of transfer admittance j S, a port voltage j I delivers I.
    s->Phase = current.Phase + HALF_PI;
    s->VS = complexd{0.0, 0.0};
    // Source and port load share node 0 of the one-node wire, which makes the auxiliary node a
    // source port when Classify runs.
    w->PutSource(s, 0);
    auto* port = new Load{};
    port->tload = PORT;
    port->R = 0.0;
    port->Lx = 0.0;
    w->PutLoad(port, 0);

    // RestorePortSources finds this line by matching P1 with node 0 of the auxiliary wire, so P1
    // is placed at the wire's midpoint.
    const double mid = a + 0.5 * L;
    auto* t = new TransLine();
    t->Put(Point3Dd{mid, mid, mid}, Pport, true, true, 0, 0.0, 1.0, 0.0, 0.0, 0.0, 1.0, 0.0,
           Complex(0.0, 0.0), Complex(0.0, 0.0));
    // Dropping the wire keeps both lists free of a half-built auxiliary port.
    if (!translinelist->AddTransLine(t)) {
        t->Delete();
        DropWire(wirelist, w);
        return false;
    }
    return true;
}

}  // namespace

void AdjustPortSources(WireList* wirelist, TransLineList* translinelist, WORD& Nc) {
    Nc = 0;
    if (translinelist->ConnectedTLs == 0) return;
    const Configuration& cfg = EMSetup::Config;

    // A hundred wavelengths at the first frequency keep the auxiliary wires
    // out of the model's near field; a thousandth of the shortest wavelength
    // keeps them electrically tiny.
    const double D = 100.0 / (cfg.Frequency * std::sqrt(cfg.Dielr * EPS0 * cfg.Magr * MU0));
    double betaMax = cfg.BetaMax;
    // The negated comparison also catches a NaN BetaMax.
    if (!(betaMax > 0.0) || !std::isfinite(betaMax)) {
        // A stale BetaMax: take the highest frequency of the run instead.
        double fmax = cfg.Frequency;
        for (WORD k = 0; k < cfg.NFreq; ++k) fmax = std::fmax(fmax, cfg.FreqList[k]);
        betaMax = TWO_PI * fmax * std::sqrt(cfg.Dielr * EPS0 * cfg.Magr * MU0);
    }
    // A thousandth of the shortest wavelength: at a highest frequency of 300 MHz in vacuum, L = 1
    // mm.
    const double L = 0.001 * TWO_PI / betaMax;

    // Only the model's own wires are walked, not the auxiliary ones appended on the way.
    std::size_t own = 0;
    // Counted first because AddAuxiliaryPort appends to the list being walked.
    for (Wire* w = wirelist->location; w != nullptr; w = w->Next) ++own;
    Wire* w = wirelist->location;
    for (std::size_t i = 0; i < own && w != nullptr; ++i, w = w->Next) {
        for (Source* s = w->Source1; s != nullptr; s = s->Next) {
            const Load* L0 = w->GetLoad(s->Pos);
            if (L0 == nullptr || L0->tload != PORT) continue;
            if (s->tsource == CURRENT) {
                Point3Dd P;
                // On failure the continue skips the reset below, so the source keeps its internal
                // impedance; Nc doubles as the number k of the next auxiliary wire.
                if (!PortNodePoint(w, s->Pos, P) ||
                    !AddAuxiliaryPort(wirelist, translinelist, *s, P, D, L, Nc))
                    continue;
                ++Nc;
            }
            // Reached by voltage sources on ports and by current sources whose auxiliary port was
            // added.
            s->tload = INDUCTIVE;
            s->R = 0.0;
            s->Lx = 0.0;
        }
    }
}

void RestorePortSources(WireList* wirelist, ConnectList* connectlist, TransLineList* translinelist,
                        const WORD& Nc) {
    // In an incident-wave run AdjustPortSources was never called, so nothing was appended.
    if (translinelist->ConnectedTLs == 0 || EMSetup::Config.IncWave) return;

    // The auxiliary lines and wires are the last Nc of their lists.
    std::size_t lines = 0;
    for (TransLine* t = translinelist->location; t != nullptr; t = t->Next) ++lines;
    std::size_t wires = 0;
    for (Wire* w = wirelist->location; w != nullptr; w = w->Next) ++wires;
    // Guards against lists shorter than Nc, which would run NT0 or W0 past the end.
    if (Nc == 0 || Nc > lines || Nc > wires) return;
    TransLine* NT0 = translinelist->location;
    for (std::size_t i = 0; i < lines - Nc; ++i) NT0 = NT0->Next;
    Wire* W0 = wirelist->location;
    for (std::size_t i = 0; i < wires - Nc; ++i) W0 = W0->Next;

    // For each auxiliary line, the auxiliary wire whose node 0 meets P1 supplies its port load,
    // and every current source on a PORT load at P2 is its driven line port.
    for (TransLine* t = NT0; t != nullptr; t = t->Next) {
        for (Wire* W1 = W0; W1 != nullptr; W1 = W1->Next) {
            Point3Dd A;
            const Load* L1 = W1->GetLoad(0);
            if (L1 == nullptr || !PortNodePoint(W1, 0, A) || !Peq(A, W1->radius, t->P1, W1->radius)) continue;
            for (Wire* W2 = wirelist->location; W2 != nullptr; W2 = W2->Next) {
                for (Source* s = W2->Source1; s != nullptr; s = s->Next) {
                    Point3Dd P;
                    if (s->tsource != CURRENT || !PortNodePoint(W2, s->Pos, P) ||
                        !Peq(P, W2->radius, t->P2, W2->radius))
                        continue;
                    Load* port = W2->GetLoad(s->Pos);
                    if (port == nullptr || port->tload != PORT) continue;
                    // The auxiliary port's class and number, written during the run, move onto the
                    // model's own port load.
                    port->R = L1->R;
                    port->Lx = L1->Lx;
                    s->R = kCurrentSourceR;
                }
            }
        }
    }

    TransLineList::SelectedTL = NT0;
    // The next line is read before DelTransLine frees the selected one.
    while (TransLineList::SelectedTL != nullptr) {
        TransLine* next = TransLineList::SelectedTL->Next;
        translinelist->DelTransLine();
        TransLineList::SelectedTL = next;
    }
    WireList::SelectedWire = W0;
    while (WireList::SelectedWire != nullptr) {
        Wire* next = WireList::SelectedWire->Next;
        // Passing connectlist lets DelWire rebuild the junction list.
        wirelist->DelWire(connectlist);
        WireList::SelectedWire = next;
    }
}

void TransLinesStatus(TransLineList* translinelist, double** TL) {
    std::size_t row = 0;
    // TL must hold ConnectedTLs rows of 18 values; the row cap stops the walk after that many.
    for (TransLine* t = translinelist->location; t != nullptr && row < translinelist->ConnectedTLs;
         t = t->Next) {
        if (!(t->Connected1 && t->Connected2)) continue;
        const double values[kTLSnapshotColumns] = {static_cast<double>(t->Type),
                                                   t->Z0,
                                                   t->VF,
                                                   t->Length,
                                                   t->K0,
                                                   t->K1,
                                                   t->K2,
                                                   t->K3,
                                                   t->Y1.r,
                                                   t->Y1.i,
                                                   t->Y2.r,
                                                   t->Y2.i,
                                                   t->P1.x,
                                                   t->P1.y,
                                                   t->P1.z,
                                                   t->P2.x,
                                                   t->P2.y,
                                                   t->P2.z};
        for (int c = 0; c < kTLSnapshotColumns; ++c) TL[row][c] = values[c];
        ++row;
    }
}

bool TransLinesChange(TransLineList* translinelist, const WORD& n, double** TL) {
    // A different count is a change outright; with no rows there is nothing to compare.
    if (translinelist->ConnectedTLs != n) return true;
    if (n == 0) return false;
    constexpr double kTolerance = 1e-06;
    std::size_t row = 0;
    bool changed = false;
    for (TransLine* t = translinelist->location; t != nullptr && row < n && !changed; t = t->Next) {
        if (!(t->Connected1 && t->Connected2)) continue;
        const double* r = TL[row];
        // Column indices follow TransLinesStatus: these values must match exactly.
        changed = r[0] != static_cast<double>(t->Type) || r[1] != t->Z0 || r[2] != t->VF || r[8] != t->Y1.r ||
                  r[9] != t->Y1.i || r[10] != t->Y2.r || r[11] != t->Y2.i;
        const double close[] = {t->Length, t->K0,   t->K1,   t->K2,   t->K3,  t->P1.x,
                                t->P1.y,   t->P1.z, t->P2.x, t->P2.y, t->P2.z};
        const int column[] = {3, 4, 5, 6, 7, 12, 13, 14, 15, 16, 17};
        // Length, K0..K3 and the end coordinates need only agree within kTolerance as dEquals
        // measures it.
        for (int i = 0; i < 11 && !changed; ++i) changed = !dEquals(r[column[i]], close[i], kTolerance);
        ++row;
    }
    return changed;
}
