#pragma once
// Small wire models with prescribed currents for the far-field tests.
#include <cmath>
#include <vector>

#include "model/TransLine.h"
#include "model/Wire.h"
#include "model/WireList.h"
#include "records/Configuration.h"

namespace ft {

constexpr double PI = 3.141592653589793;
constexpr double C0 = 299792458.0;

// The four lists of one model, linked as the engine links them.
struct Model {
    WireList wires;
    ConnectList connects;
    GNDConnectList grounds;
    TransLineList lines;
    Model() { wires.connectlist = &connects; }

    // A straight round wire with `segments` unknowns; returns it (owned by the list).
    Linear* AddStraight(double x1, double y1, double z1, double x2, double y2, double z2, WORD segments,
                        double radius = 1e-3) {
        auto* w = new Linear();
        w->Put(segments, CIRCULAR, radius, radius, 0.0, 1.0, 1.0, 0.0);
        w->Put_0(x1, y1, z1, x2, y2, z2, true);
        if (!wires.AddWire(w)) {
            w->Delete();
            return nullptr;
        }
        return w;
    }
    WORD Unknowns() const {
        return static_cast<WORD>(wires.AllSeg + connects.AllConnects + grounds.AllGND + lines.SourcePorts);
    }
};

// Free-space settings for a frequency whose wavelength is `lambda` metres.
inline void SetFrequency(double lambda) {
    Configuration& C = EMSetup::Config;
    C.Frequency = C0 / lambda;
    C.Beta = C.Frequency * 6.283185307179586 * std::sqrt(C.FieldDielr * EPS0 * C.FieldMagr * MU0);
}

// Every test starts from the engine's defaults (free space).
struct ConfigGuard {
    ConfigGuard() {
        SetConfigDefaults();
        EMSetup::Config.tground = NONEGND;
        EMSetup::Config.Zheight = 0.0;
    }
};

}  // namespace ft
