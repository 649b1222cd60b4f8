#include "solver/DiagonalLoading.h"

#include <cmath>
#include <cstddef>

#include "EMMath64/Geometry.h"
#include "EMMath64/PiConstants.h"
#include "model/Wire.h"
#include "model/WireList.h"
#include "records/Configuration.h"
#include "solver/GroundLoss.h"
#include "solver/Loads.h"

namespace {

// Curve parameter of a wire end.
double EndParameter(const Wire* w, TConnection end) { return end == START ? w->Smin : w->Smax; }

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
            // The RLC kinds keep L and C as two floats in the bits of Lx.
            const dComplex Zl = StoredLoadImpedance(static_cast<BYTE>(l->tload), cfg.Frequency, l->R, l->Lx);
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
            Zw = CoatedImpedance(cfg.Frequency, Zi, w->Permeability, w->CoatingThickness, inner);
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

void AddGroundLossImpedance(WireList* wirelist, ConnectList* connectlist, GNDConnectList* gndconnectlist,
                            dComplex** Z, const WORD& n) {
    const Configuration& cfg = EMSetup::Config;
    if (cfg.tground != REALGND || cfg.trealground == REF_COEFF) return;
    const double beta = cfg.Beta;
    const dComplex Zs = SoilImpedance(beta, cfg.GConduct, cfg.GDielr);
    // Only elements below half a wavelength drive a surface current worth
    // counting in the ground disc under them.
    const double halfWave = PI / beta;
    const bool screen = cfg.trealground == RAD_SCREEN;
    if (!screen && cfg.trealground != SOM_WAIT) return;  // no loss formula for the other methods
    // Loss of an element at (x0, y0, z) over the soil, or over the radial
    // screen when its foot lies on the screen (the rim included).
    auto loss = [&](double x0, double y0, double z, double Dz, double a) {
        if (screen && x0 * x0 + y0 * y0 <= cfg.RadialsLength * cfg.RadialsLength)
            return RadialsZgp(Zs, beta, z, Dz, a, cfg.RadialsNumber, cfg.RadialsLength, cfg.RadialsRadius);
        return BareSoilZgp(Zs, beta, z, Dz, a);
    };
    std::size_t u = 0;
    for (Wire* w = wirelist->location; w != nullptr; w = w->Next) {
        for (std::size_t k = 0; k < w->Segments; ++k, ++u) {
            double x0, y0, z0, dx, dy, dz;
            w->CurveXYZ(w->Smin + (static_cast<double>(k) + 1.0) * w->Ds, x0, y0, z0, dx, dy, dz);
            if (!(z0 > 0.0 && z0 < halfWave && dz != 0.0) || u >= n) continue;
            Z[u][u] += loss(x0, y0, z0, std::fabs(dz) * w->Ds, w->radius);
        }
    }

    for (Connection* c = connectlist->location; c != nullptr; c = c->Next, ++u) {
        Wire* w1 = c->wire1;
        Wire* w2 = c->wire2;
        double x0, y0, z0, dx, dy, dz1, dz2;
        w1->CurveXYZ(EndParameter(w1, c->WirePoint1), x0, y0, z0, dx, dy, dz1);
        w2->CurveXYZ(EndParameter(w2, c->WirePoint2), x0, y0, z0, dx, dy, dz2);
        if (!(z0 > 0.0 && z0 < halfWave && (dz1 != 0.0 || dz2 != 0.0)) || u >= n) continue;
        const double Dz = 0.5 * (std::fabs(dz1) * w1->Ds + std::fabs(dz2) * w2->Ds);
        const double a = 0.5 * (w1->radius + w2->radius);
        Z[u][u] += loss(x0, y0, z0, Dz, a);
    }

    // A grounded end always loses into the soil at its foot, unless the deck
    // asked for ground junctions without loss (a ground rod or a buried
    // screen that the model does not describe); the elements above keep the
    // loss of the soil, or of the screen, under them.
    if (cfg.bZeroOhmGNDs) return;
    auto footLoss = [&](const Wire* w, TConnection end) {
        double x0, y0, z0, dx, dy, dz;
        w->CurveXYZ(EndParameter(w, end), x0, y0, z0, dx, dy, dz);
        return loss(x0, y0, 0.0, 0.0, w->radius);
    };
    for (GNDConnection* g = gndconnectlist->location; g != nullptr; g = g->Next, ++u) {
        if (u >= n) continue;
        dComplex Zg = footLoss(g->wire, g->WirePoint);
        // Grounded ends that share the junction each take their own foot's
        // loss: the ground current divides among them as among impedances
        // in parallel (a current that runs down one and up another meets
        // nothing else), so the junction sees them in parallel.
        if (!g->Sharing.empty()) {
            bool shorted = Zg.Re == 0.0 && Zg.Im == 0.0;
            dComplex Y = shorted ? dComplex{0.0, 0.0} : cinv(Zg);
            for (const GroundedEnd& e : g->Sharing) {
                const dComplex Ze = footLoss(e.wire, e.end);
                if (Ze.Re == 0.0 && Ze.Im == 0.0) shorted = true;
                if (!shorted) Y += cinv(Ze);
            }
            Zg = shorted ? dComplex{0.0, 0.0} : cinv(Y);
        }
        Z[u][u] += Zg;
    }
}
