#pragma once
// Small wire models with prescribed currents for the far-field tests.
#include <cmath>
#include <vector>

#include "model/TransLine.h"
#include "model/Wire.h"
#include "model/WireList.h"
#include "records/Configuration.h"
#include "support/WireModel.h"

namespace ft {

constexpr double PI = 3.141592653589793;
constexpr double C0 = 299792458.0;

using Model = zt::Model;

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
