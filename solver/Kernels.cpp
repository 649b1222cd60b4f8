// Thin-wire kernels: the integrands of every impedance-matrix entry, as
// functions of the source wire's curve parameter, and the closed-form integral
// of the static kernel over a piece acting on itself.
//
// Reduced kernel: the source current flows on the wire axis and the field is
// observed on the surface of the test wire, so every distance carries the
// test radius squared and stays finite when the two points meet.
#include "solver/Kernels.h"

#include <cmath>

#include "EMMath64/Geometry.h"
#include "records/Configuration.h"
#include "solver/Calculation.h"
#include "solver/KernelPhase.h"

constinit thread_local const KernelPoint* Integrand::point = nullptr;
constinit thread_local const KernelMedium* Integrand::medium = nullptr;
constinit thread_local Wire* Integrand::wire = nullptr;
constinit thread_local double Integrand::C1 = 0.0;
constinit thread_local double Integrand::C2 = 0.0;
constinit thread_local double Integrand::C3 = 0.0;
constinit thread_local double Integrand::C4 = 0.0;
constinit thread_local double Integrand::T2 = 0.0;
constinit thread_local double Integrand::S = 0.0;

namespace {

// The parts of a kernel that do not depend on the source ramp (C1, C2, C3):
// the distance, the retarded phase factor, the product of the test vector
// with the source tangent (or its image) and, for the lossy image, the
// reflection coefficients at the angle of the image ray.
struct KernelSample {
    double Ra;
    dComplex phase;  // e(Ra); for the lossy image e(Ra)/Ra
    double dot;      // D . r' or the image product (DZ Dz - DX Dx - DY Dy)
    double normal;   // lossy image: (D . p)(r' . p), p normal to the plane of incidence
    dComplex Rv;     // lossy image: vertical reflection coefficient
    dComplex Rhv;    // lossy image: horizontal minus vertical coefficient
};

// The sample and value parts below are inlined into each kernel and each of
// its record and replay forms, so that a kernel sample stays one function
// with no struct passed through memory, whatever the size of this unit.

[[gnu::always_inline]] inline KernelSample SampleMutual(double s) {
    const KernelPoint& P = *Integrand::point;
    const KernelMedium& M = *Integrand::medium;
    double x, y, z, Dx, Dy, Dz;
    Integrand::wire->CurveXYZ(s, x, y, z, Dx, Dy, Dz);
    KernelSample m;
    m.Ra = std::sqrt(SQR(P.X - x) + SQR(P.Y - y) + SQR(P.Z - z) + P.Radius2);
    m.phase = phase::Of(M.beta * m.Ra);
    m.dot = P.DX * Dx + P.DY * Dy + P.DZ * Dz;
    return m;
}

// Mirror image (x, y, Zhx2 - z) of the source point in a perfect plane; the
// image current keeps its vertical component and reverses the horizontal ones.
[[gnu::always_inline]] inline KernelSample SampleGND(double s) {
    const KernelPoint& P = *Integrand::point;
    const KernelMedium& M = *Integrand::medium;
    double x, y, z, Dx, Dy, Dz;
    Integrand::wire->CurveXYZ(s, x, y, z, Dx, Dy, Dz);
    KernelSample m;
    m.Ra = std::sqrt(SQR(P.X - x) + SQR(P.Y - y) + SQR(P.Z + z - M.Zhx2) + P.Radius2);
    m.phase = phase::Of(M.beta * m.Ra);
    m.dot = P.DZ * Dz - P.DX * Dx - P.DY * Dy;
    return m;
}

// Vector potential (current along the source tangent, tested along D) plus the
// scalar potential of the piece's charge.
[[gnu::always_inline]] inline dComplex MutualValue(double s, const KernelSample& m) {
    const double weight = ((Integrand::C1 * s + Integrand::C2) * m.dot + Integrand::C3) / m.Ra;
    return m.phase * weight;
}

// Image in a lossy ground at z = 0 weighted by the plane-wave reflection
// coefficients of the surface impedance Z_R at the angle of the image ray.
[[gnu::always_inline]] inline KernelSample SampleRealGND(double s) {
    const KernelPoint& P = *Integrand::point;
    const KernelMedium& M = *Integrand::medium;
    double x, y, z, Dx, Dy, Dz;
    Integrand::wire->CurveXYZ(s, x, y, z, Dx, Dy, Dz);
    // Horizontal unit vector normal to the plane of incidence of the image ray.
    double px = P.Y - y;
    double py = x - P.X;
    const double rho2 = px * px + py * py;
    double c = P.Z + z;
    KernelSample m;
    m.Ra = std::sqrt(rho2 + c * c + P.Radius2);
    c = c / m.Ra;  // cosine of the image ray's angle from the vertical
    const double r = std::sqrt(rho2);
    if (r != 0.0) {
        px = px / r;
        py = py / r;
    }
    // Vertical polarisation Rv, and the horizontal one minus Rv as Rhv. With a
    // finite ground (Z_R not 0) a denominator is exactly zero only at grazing
    // incidence (c = 0) on a ground matched to the medium (Z_R = 1), which
    // reflects nothing at any other angle: its coefficient is then 0, not 0/0.
    const dComplex Z_R = M.Z_R;
    const dComplex zero{0.0, 0.0};
    const bool finiteGround = !Ceq(Z_R, zero);
    const dComplex aux = csqrt(1.0 - Z_R * Z_R * (1.0 - c * c));
    const dComplex dv = c + Z_R * aux;
    const dComplex dh = aux + Z_R * c;
    m.Rv = finiteGround && Ceq(dv, zero) ? zero : (c - Z_R * aux) / dv;
    const dComplex Rh = finiteGround && Ceq(dh, zero) ? zero : (aux - Z_R * c) / dh;
    m.Rhv = Rh - m.Rv;
    m.dot = P.DZ * Dz - P.DX * Dx - P.DY * Dy;
    // Straight below the point the plane of incidence is the limit of those
    // along the source, which holds its tangent: no part of the current lies
    // normal to it.
    m.normal = r != 0.0 ? (P.DX * px + P.DY * py) * (Dx * px + Dy * py) : 0.0;
    m.phase = phase::Of(M.beta * m.Ra) / m.Ra;
    return m;
}

// The perfect-ground image product is reweighted along the normal to the plane
// of incidence; the charge term carries Rv only.
[[gnu::always_inline]] inline dComplex RealGNDValue(double s, const KernelSample& m) {
    const double current = Integrand::C1 * s + Integrand::C2;
    const dComplex weight = current * (m.Rv * m.dot - m.Rhv * m.normal) + m.Rv * Integrand::C3;
    return m.phase * weight;
}

// Samples of the last recorded quadrature, replayed for another ramp over the
// same piece at the same observation point.
// Room for the two-point rule and for the first levels of the adaptive rule;
// samples beyond it are evaluated afresh.
constexpr int kRecordSize = 64;
struct SampleRecord {
    int count = 0;
    int next = 0;
    double s[kRecordSize];
    KernelSample sample[kRecordSize];
};
thread_local SampleRecord record;

template <KernelSample (*Sample)(double), dComplex (*Value)(double, const KernelSample&)>
dComplex Record(double s) {
    const KernelSample m = Sample(s);
    if (record.count < kRecordSize) {
        record.s[record.count] = s;
        record.sample[record.count] = m;
        record.count++;
    }
    return Value(s, m);
}

template <KernelSample (*Sample)(double), dComplex (*Value)(double, const KernelSample&)>
dComplex Replay(double s) {
    const int k = record.next++;
    if (k < record.count && record.s[k] == s) return Value(s, record.sample[k]);
    return Value(s, Sample(s));
}

}  // namespace

dComplex Integrand::FuncMutual(double s) { return MutualValue(s, SampleMutual(s)); }

dComplex Integrand::FuncMutualSing(double s) {
    dComplex value = FuncMutual(s);
    const double R = std::sqrt(T2 * SQR(S - s) + point->Radius2);
    value.Re -= C4 / R;
    return value;
}

dComplex Integrand::FuncGNDMutual(double s) { return MutualValue(s, SampleGND(s)); }

dComplex Integrand::FuncRealGNDMutual(double s) { return RealGNDValue(s, SampleRealGND(s)); }

piece::SharedKernel piece::SharingOf(ComplexIntegrand func) {
    if (func == Integrand::FuncGNDMutual)
        return {Record<SampleGND, MutualValue>, Replay<SampleGND, MutualValue>};
    if (func == Integrand::FuncRealGNDMutual)
        return {Record<SampleRealGND, RealGNDValue>, Replay<SampleRealGND, RealGNDValue>};
    return {Record<SampleMutual, MutualValue>, Replay<SampleMutual, MutualValue>};
}

void piece::StartRecord() {
    record.count = 0;
    record.next = 0;
}

void piece::StartReplay() { record.next = 0; }

namespace {

// The kernel at n abscissae from samples taken elsewhere: the test vector's
// product with the source tangent, or with the tangent of the source's image
// in a perfect plane (its horizontal part reversed).
template <bool Image>
void ValuesFrom(int n, const double* s, const double* Ra, const double* re, const double* im,
                const double* tx, const double* ty, const double* tz, dComplex* y) {
    const KernelPoint& P = *Integrand::point;
    for (int i = 0; i < n; i++) {
        KernelSample m;
        m.Ra = Ra[i];
        m.phase = dComplex{re[i], im[i]};
        m.dot =
            Image ? P.DZ * tz[i] - P.DX * tx[i] - P.DY * ty[i] : P.DX * tx[i] + P.DY * ty[i] + P.DZ * tz[i];
        y[i] = MutualValue(s[i], m);
    }
}

}  // namespace

void piece::MutualValuesFrom(int n, const double* s, const double* Ra, const double* re, const double* im,
                             const double* tx, const double* ty, const double* tz, dComplex* y) {
    ValuesFrom<false>(n, s, Ra, re, im, tx, ty, tz, y);
}

void piece::ImageValuesFrom(int n, const double* s, const double* Ra, const double* re, const double* im,
                            const double* tx, const double* ty, const double* tz, dComplex* y) {
    ValuesFrom<true>(n, s, Ra, re, im, tx, ty, tz, y);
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
