#include "model/TransLine.h"

namespace {

struct CableRow {
    double Z0, VF, K0, K1, K2, K3;
};

constexpr CableRow kCables[TL_CABLE_TYPES] = {
    {50, 1.0, 0, 1e6, 0, 1e8},
    {50, 0.65, 0.1, 1e6, 1.0, 1e8},
    {50, 0.66, 0, 1e-06, 5e-12, 0},
};

}  // namespace

bool TLParameters(WORD Type, double& Z0, double& VF, double& K0, double& K1, double& K2, double& K3) {
    if (Type >= TL_CABLE_TYPES) return false;
    const CableRow& row = kCables[Type];
    Z0 = row.Z0;
    VF = row.VF;
    K0 = row.K0;
    K1 = row.K1;
    K2 = row.K2;
    K3 = row.K3;
    return true;
}
