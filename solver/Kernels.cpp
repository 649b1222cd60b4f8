// Thin-wire kernels: the integrands of every impedance-matrix entry, as
// functions of the source wire's curve parameter, and the closed-form integral
// of the static kernel over a piece acting on itself.
//
// Reduced kernel: the source current flows on the wire axis and the field is
// observed on the surface of the test wire, so every distance carries the
// test radius squared and stays finite when the two points meet.
#include <cmath>

#include "EMMath64/Geometry.h"
#include "engine/Configuration.h"
#include "solver/Calculation.h"
#include "solver/PieceIntegral.h"

constinit thread_local Wire* Integrand::wire = nullptr;
constinit thread_local double Integrand::X = 0.0;
constinit thread_local double Integrand::Y = 0.0;
constinit thread_local double Integrand::Z = 0.0;
constinit thread_local double Integrand::DX = 0.0;
constinit thread_local double Integrand::DY = 0.0;
constinit thread_local double Integrand::DZ = 0.0;
constinit thread_local double Integrand::C1 = 0.0;
constinit thread_local double Integrand::C2 = 0.0;
constinit thread_local double Integrand::C3 = 0.0;
constinit thread_local double Integrand::C4 = 0.0;
constinit thread_local double Integrand::T2 = 0.0;
constinit thread_local double Integrand::S = 0.0;
constinit thread_local double Integrand::Radius2 = 0.0;
constinit thread_local double Integrand::_beta = 0.0;
constinit thread_local double Integrand::Zhx2 = 0.0;
constinit thread_local dComplex Integrand::Z_R = {0.0, 0.0};

Integrand::Integrand() {
    const Configuration& config = EMSetup::Config;
    ConstantZ = config.ConstantZ;
    _beta = -config.Beta;
    Zhx2 = config.Zheight + config.Zheight;
    Z_R = config.Z_R;
}

namespace {

// The parts of the free-space kernel that do not depend on the source ramp:
// the distance, the retarded phase factor and the product of the test vector
// with the source tangent.
struct MutualSample {
    double Ra;
    dComplex phase;
    double dot;
};

inline MutualSample SampleMutual(double s) {
    double x, y, z, Dx, Dy, Dz;
    Integrand::wire->CurveXYZ(s, x, y, z, Dx, Dy, Dz);
    MutualSample m;
    m.Ra = std::sqrt(SQR(Integrand::X - x) + SQR(Integrand::Y - y) + SQR(Integrand::Z - z) + Integrand::Radius2);
    m.phase = Cexpj(Integrand::_beta * m.Ra);
    m.dot = Integrand::DX * Dx + Integrand::DY * Dy + Integrand::DZ * Dz;
    return m;
}

// Vector potential (current along the source tangent, tested along D) plus the
// scalar potential of the piece's charge.
inline dComplex MutualValue(double s, const MutualSample& m) {
    const double weight = ((Integrand::C1 * s + Integrand::C2) * m.dot + Integrand::C3) / m.Ra;
    return m.phase * weight;
}

// Samples of the last recorded quadrature, replayed for another ramp over the
// same piece at the same observation point.
constexpr int kRecordSize = 4;
struct SampleRecord {
    int count = 0;
    int next = 0;
    double s[kRecordSize];
    MutualSample sample[kRecordSize];
};
thread_local SampleRecord record;

}  // namespace

dComplex Integrand::FuncMutual(double s) { return MutualValue(s, SampleMutual(s)); }

dComplex piece::FuncMutualRecord(double s) {
    const MutualSample m = SampleMutual(s);
    if (record.count < kRecordSize) {
        record.s[record.count] = s;
        record.sample[record.count] = m;
        record.count++;
    }
    return MutualValue(s, m);
}

dComplex piece::FuncMutualReplay(double s) {
    const int k = record.next++;
    if (k < record.count && record.s[k] == s) return MutualValue(s, record.sample[k]);
    return MutualValue(s, SampleMutual(s));
}

void piece::StartRecord() {
    record.count = 0;
    record.next = 0;
}

void piece::StartReplay() { record.next = 0; }

dComplex Integrand::FuncMutualSing(double s) {
    dComplex value = FuncMutual(s);
    const double R = std::sqrt(T2 * SQR(S - s) + Radius2);
    value.Re -= C4 / R;
    return value;
}

dComplex Integrand::FuncGNDMutual(double s) {
    double x, y, z, Dx, Dy, Dz;
    wire->CurveXYZ(s, x, y, z, Dx, Dy, Dz);
    // Mirror image (x, y, Zhx2 - z) of the source point; the image current keeps
    // its vertical component and reverses the horizontal ones.
    const double Ra = std::sqrt(SQR(X - x) + SQR(Y - y) + SQR(Z + z - Zhx2) + Radius2);
    const double weight = ((C1 * s + C2) * (DZ * Dz - DX * Dx - DY * Dy) + C3) / Ra;
    return Cexpj(_beta * Ra) * weight;
}

dComplex Integrand::FuncRealGNDMutual(double s) {
    double x, y, z, Dx, Dy, Dz;
    wire->CurveXYZ(s, x, y, z, Dx, Dy, Dz);
    // Horizontal unit vector normal to the plane of incidence of the image ray.
    double px = Y - y;
    double py = x - X;
    const double rho2 = px * px + py * py;
    double c = Z + z;
    const double Ra = std::sqrt(rho2 + c * c + Radius2);
    c = c / Ra;  // cosine of the image ray's angle from the vertical
    const double r = std::sqrt(rho2);
    if (r != 0.0) {
        px = px / r;
        py = py / r;
    } else {
        px = 1.0;
        py = 0.0;
    }
    // Plane-wave reflection coefficients of the surface impedance Z_R: vertical
    // polarisation Rv, and the horizontal one minus Rv as Rhv.
    const dComplex aux = csqrt(1.0 - Z_R * Z_R * (1.0 - c * c));
    const dComplex Rv = (c - Z_R * aux) / (c + Z_R * aux);
    const dComplex Rhv = (aux - Z_R * c) / (aux + Z_R * c) - Rv;
    const double current = C1 * s + C2;
    const double image = DZ * Dz - DX * Dx - DY * Dy;
    const double normal = (DX * px + DY * py) * (Dx * px + Dy * py);
    const dComplex weight = current * (Rv * image - Rhv * normal) + Rv * C3;
    return Cexpj(_beta * Ra) / Ra * weight;
}

namespace {

// Nodes of the 5-point Gauss-Legendre rule over the circumference angle and
// the matching constants: chord^2 = 2 + 2 sin(pi x / 2) in the numerator,
// (1 + x)^2 in the denominator (see ThinWireSing).
constexpr double kOuterChordMinus = 0.02167933081637238;
constexpr double kOuterChordPlus = 3.978320669183627;
constexpr double kOuterOffsetMinus = 0.008802221308092828;
constexpr double kOuterOffsetPlus = 3.633521605062748;
constexpr double kInnerChordMinus = 0.5029623134040838;
constexpr double kInnerChordPlus = 3.497037686595916;
constexpr double kInnerOffsetMinus = 0.2130105777143241;
constexpr double kInnerOffsetPlus = 2.366887818137056;
constexpr double kOuterWeight = 0.2369268850561891;
constexpr double kInnerWeight = 0.4786286704993665;
constexpr double kCentreWeight = 0.5688888888888889;

}  // namespace

double ThinWireSing(const double& delta) {
    const double d = delta;
    const double b = d * d;
    if (!EMSetup::Config.bExactKernel) return std::log(d + std::sqrt(b + 2.0));
    // Exact kernel of a unit-radius tube averaged over its circumference,
    // integrated along the wire: the Gauss-Legendre rule is applied to the
    // circumference mean with a smooth logarithm subtracted, whose integral is
    // added back in closed form.
    const double L1 = std::log((d + std::sqrt(b + kOuterChordMinus)) * (d + std::sqrt(b + kOuterChordPlus)) /
                               std::sqrt((b + kOuterOffsetMinus) * (b + kOuterOffsetPlus)));
    const double L2 = std::log((d + std::sqrt(b + kInnerChordMinus)) * (d + std::sqrt(b + kInnerChordPlus)) /
                               std::sqrt((b + kInnerOffsetMinus) * (b + kInnerOffsetPlus)));
    const double L0 = std::log((d + std::sqrt(b + 2.0)) / std::sqrt(b + 1.0));
    const double sum = kOuterWeight * L1 + kInnerWeight * L2 + kCentreWeight * L0 + std::log(b + 4.0) +
                       d * std::atan(2.0 / d);
    return 0.5 * sum - 1.0;
}
