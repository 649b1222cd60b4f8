/*
 * Holds a straight wire as an origin O and a vector K, so that parameter s gives the point O + sK
 * and the tangent is always K. Put_0 and Put_1 set O and K, and on a new wire they reset s to run
 * from 0 to 1 and store its end points. Both then set the step Ds from Smin, Smax and Segments.
 * The drawing and picking methods do nothing.
 */
#include <cmath>

#include "model/Wire.h"
#include "records/Configuration.h"

Linear::Linear() {
    Next = nullptr;
    Source1 = nullptr;
    Load1 = nullptr;
    twire = LINE;
    color = EMSetup::Config.WireDefaultColor;
}

void Linear::Put_0(const double& X1, const double& Y1, const double& Z1, const double& X2, const double& Y2,
                   const double& Z2, const bool& NewWire) {
    tlinear = TWO_POINTS;
    Ox = X1;
    Oy = Y1;
    Oz = Z1;
    Kx = X2 - X1;
    Ky = Y2 - Y1;
    Kz = Z2 - Z1;
    // Otherwise the earlier Smin, Smax, p1 and p2 stay, and only O and K change.
    if (NewWire) {
        Smin = 0.0;
        Smax = 1.0;
        p1 = Point3Dd{X1, Y1, Z1};
        p2 = Point3Dd{X2, Y2, Z2};
    }
    // An open wire has no unknown at its ends: Segments + 1 pieces.
    Ds = (Smax - Smin) / (Segments + 1);
}

void Linear::Put_1(const double& X1, const double& Y1, const double& Z1, const double& phi,
                   const double& theta, const double& Length, const bool& NewWire) {
    tlinear = START_DIR_LENGTH;
    Ox = X1;
    Oy = Y1;
    Oz = Z1;
    // Example: phi = 0, theta = pi/2 and Length = 2 give K = (2, 0, 0), along x.
    Kx = Length * std::cos(phi) * std::sin(theta);
    Ky = Length * std::sin(phi) * std::sin(theta);
    Kz = Length * std::cos(theta);
    if (NewWire) {
        Smin = 0.0;
        Smax = 1.0;
        p1 = Point3Dd{X1, Y1, Z1};
        p2 = Point3Dd{X1 + Kx, Y1 + Ky, Z1 + Kz};
    }
    Ds = (Smax - Smin) / (Segments + 1);
}

void Linear::Delete() {
    delete[] WParameters;
    WParameters = nullptr;
    // The object must have come from new and must not be touched after this call.
    delete this;
}

void Linear::CurveXYZ(double s, double& x, double& y, double& z, double& Dx, double& Dy, double& Dz) const {
    x = Ox + s * Kx;
    y = Oy + s * Ky;
    z = Oz + s * Kz;
    Dx = Kx;
    Dy = Ky;
    Dz = Kz;
}

void Linear::DrawCurveXYZ(float s, float& x, float& y, float& z) const {
    x = static_cast<float>(Ox + s * Kx);
    y = static_cast<float>(Oy + s * Ky);
    z = static_cast<float>(Oz + s * Kz);
}

void Linear::DrawTangXYZ(float, float& Tx, float& Ty, float& Tz) const {
    Tx = static_cast<float>(Kx);
    Ty = static_cast<float>(Ky);
    Tz = static_cast<float>(Kz);
}

double Linear::WireLength(double s1, double s2) const {
    // Example: s1 = 0.25, s2 = 0.75 and |K| = 4 give a length of 2.
    return (s2 - s1) * std::sqrt(Kx * Kx + Ky * Ky + Kz * Kz);
}

void Linear::AutoScale() {}

void Linear::Draw() {}

void Linear::DrawSelectedWire() {}

int Linear::Belong(int, int, float, float, bool) { return 0; }
