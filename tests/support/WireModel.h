#pragma once
// The lists of one model, linked as the engine links them, for tests (and
// benchmarks) that build their wires with the model classes directly.
#include <cstddef>
#include <vector>

#include "EMMath64/Point3D.h"
#include "model/TransLine.h"
#include "model/Wire.h"
#include "model/WireList.h"

namespace zt {

// The wires with their junctions (found as the wires are added), the ground
// junctions and the transmission lines.
struct Model {
    WireList wires;
    ConnectList connects;
    GNDConnectList grounds;
    TransLineList lines;
    Model() { wires.connectlist = &connects; }

    // A straight round wire from a to b with `segments` unknowns, as a GW card
    // gives it; returns it (owned by the list), or null when the list refuses it.
    Linear* AddLine(const Point3Dd& a, const Point3Dd& b, WORD segments, double radius,
                    double resistivity = 0.0) {
        auto* w = new Linear();
        w->Put(segments, CIRCULAR, radius, 0.0, resistivity, 1.0, 1.0, 0.0);
        w->Put_0(a.x, a.y, a.z, b.x, b.y, b.z, true);
        if (!wires.AddWire(w)) {
            w->Delete();
            return nullptr;
        }
        return w;
    }

    // Currents on wire pieces, junctions, ground junctions and line ports.
    std::size_t Unknowns() const {
        return std::size_t{wires.AllSeg} + connects.AllConnects + grounds.AllGND + lines.SourcePorts;
    }

    std::vector<Wire*> WireVector() const {
        std::vector<Wire*> v;
        for (Wire* w = wires.location; w != nullptr; w = w->Next) v.push_back(w);
        return v;
    }
    std::vector<TransLine*> LineVector() const {
        std::vector<TransLine*> v;
        for (TransLine* l = lines.location; l != nullptr; l = l->Next) v.push_back(l);
        return v;
    }
};

}  // namespace zt
