#include "fields/IntegrandEField.h"

#include <cmath>

#include "EMMath64/Geometry.h"
#include "EMMath64/PiConstants.h"
#include "EMMath64/SpecialFunctions.h"
#include "fields/IntegrandFarField.h"
#include "model/Wire.h"
#include "records/Configuration.h"

ComplexIntegrand IntegrandEField::ExFuncPtr = nullptr;
ComplexIntegrand IntegrandEField::EyFuncPtr = nullptr;
ComplexIntegrand IntegrandEField::EzFuncPtr = nullptr;
Wire* IntegrandEField::wire = nullptr;
unsigned IntegrandEField::p = 0;
int IntegrandEField::sig = 0;
double IntegrandEField::beta = 0.0;
double IntegrandEField::beta2 = 0.0;
double IntegrandEField::X = 0.0;
double IntegrandEField::Y = 0.0;
double IntegrandEField::Z = 0.0;
double IntegrandEField::Zhx2 = 0.0;
dComplex IntegrandEField::nr = {0.0, 0.0};

namespace {

constexpr double PI2 = 9.869604401089358;  // pi squared

// Point and derivative of the curve at s, the triangle weight F (1 at the
// node s = p Ds, 0 at the outer end of the half) and its slope DF = sig / Ds,
// the charge density of the half in units of the current. a2 is the squared
// tenth of the wire radius that keeps every distance from the current line at
// least that large.
struct Sample {
    double x, y, z, Dx, Dy, Dz;
    double DF, F, a2;
};

inline Sample Evaluate(double s) {
    const Wire& w = *IntegrandEField::wire;
    Sample q;
    w.CurveXYZ(s, q.x, q.y, q.z, q.Dx, q.Dy, q.Dz);
    q.DF = IntegrandEField::sig / w.Ds;
    q.F = q.DF * s + 1.0 - static_cast<double>(static_cast<int>(IntegrandEField::p) * IntegrandEField::sig);
    q.a2 = SQR(0.1 * w.radius);
    return q;
}

// Spherical wave e^(-j beta r) / r.
inline dComplex Wave(double r) { return Cexpj(-IntegrandEField::beta * r) * (1.0 / r); }

// One component of the field of a current element seen at distance r with the
// scalar kernel G: G [(1/r + j beta) DF u / r - beta^2 F t], u the component of
// the vector from the source to the observation point, t that of the current
// direction. The first term is DF times minus the gradient of G (the charge,
// or scalar-potential, term), the second the current (vector-potential) term.
inline dComplex ElementTerm(double r, const dComplex& G, double DF, double u, double F, double t) {
    dComplex a{1.0 / r, IntegrandEField::beta};
    a *= DF * u / r;
    a.Re -= IntegrandEField::beta2 * F * t;
    return G * a;
}

inline dComplex FreeSpace(const Sample& q, double u, double t) {
    const double r = std::sqrt(SQR(IntegrandEField::X - q.x) + SQR(IntegrandEField::Y - q.y) +
                               SQR(IntegrandEField::Z - q.z) + q.a2);
    return ElementTerm(r, Wave(r), q.DF, u, q.F, t);
}

// Direct and image rays over a perfect ground plane at z = Zhx2 / 2; the image
// point is (x, y, Zhx2 - z).
struct ImagePair {
    double r0, r1;
    dComplex G0, G1;
};

inline ImagePair PerfectGround(const Sample& q) {
    const double rho2 = SQR(IntegrandEField::X - q.x) + SQR(IntegrandEField::Y - q.y) + q.a2;
    ImagePair g;
    g.r0 = std::sqrt(rho2 + SQR(IntegrandEField::Z - q.z));
    g.r1 = std::sqrt(rho2 + SQR(IntegrandEField::Z + q.z - IntegrandEField::Zhx2));
    g.G0 = Wave(g.r0);
    g.G1 = Wave(g.r1);
    return g;
}

// The lossy ground at one sample: the direct ray, and the ray reflected at the
// plane z = 0 (from the image point (x, y, -z)) with its azimuth and its angle
// from the vertical, the plane-wave Fresnel coefficient Rv of the reflected
// ray and the ground-wave attenuation Fw of the vertical polarisation.
struct LossyGround {
    double R0;
    dComplex G0, G1;
    double CosPhi, SinPhi, CosThetar, SinThetar;
    double W;  // real factor of the numerical distance, beta R1 / (2 sin^2 theta_r)
    dComplex aux1, Delta, Rv, Fw;
};

inline LossyGround Lossy(const Sample& q) {
    LossyGround g;
    const double dx = IntegrandEField::X - q.x;
    const double dy = IntegrandEField::Y - q.y;
    const double rho = std::sqrt(SQR(dx) + SQR(dy) + q.a2);  // never 0
    const double zd = IntegrandEField::Z - q.z;
    const double zr = IntegrandEField::Z + q.z;
    g.R0 = std::sqrt(SQR(rho) + SQR(zd));
    const double R1 = std::sqrt(SQR(rho) + SQR(zr));
    g.G0 = Wave(g.R0);
    g.G1 = Wave(R1);
    g.CosPhi = dx / rho;
    g.SinPhi = dy / rho;
    g.CosThetar = zr / R1;
    g.SinThetar = rho / R1;

    const dComplex& nr = IntegrandEField::nr;
    g.aux1 = csqrt(1.0 - (nr * nr) * SQR(g.SinThetar));
    g.Delta = nr * g.aux1;  // normalised surface impedance seen by the vertical polarisation
    g.Rv = (g.CosThetar - g.Delta) / (g.CosThetar + g.Delta);
    g.W = (IntegrandEField::beta * 0.5 * R1) / SQR(g.SinThetar);
    g.Fw = GNDAttFunc(C_j(SQR(g.Delta + g.CosThetar) * g.W));
    return g;
}

// The direct wave over a lossy ground: the exact field of the current element,
// as in free space (charge and current terms, near zone included), divided
// by beta^2 because this family's factor is j omega mu / (4 pi) rather than
// j / (4 pi omega eps).
inline dComplex LossyDirect(const Sample& q, const LossyGround& g, double u, double t) {
    return ElementTerm(g.R0, g.G0, q.DF, u, q.F, t) * (1.0 / IntegrandEField::beta2);
}

// The reflected wave's parts (Erv - Erh) and Eph over a lossy ground, in
// their far-zone form: along the horizontal direction away from the source
// (vertical and horizontal current) and along the azimuth (horizontal current
// only), the latter with the horizontal polarisation's reflection coefficient
// Rh and its ground-wave attenuation Fq.
inline void LossyReflectedHorizontalParts(const Sample& q, const LossyGround& g, dComplex& ErvMinusErh,
                                          dComplex& Eph) {
    const dComplex& nr = IntegrandEField::nr;
    const dComplex aux2 = nr * g.CosThetar;
    const dComplex Rh = (aux2 - g.aux1) / (aux2 + g.aux1);
    const dComplex delta = g.aux1 / nr;
    const dComplex Fq = GNDAttFunc(C_j(SQR(delta + g.CosThetar) * g.W));
    const dComplex oneMinusRv = 1.0 - g.Rv;

    const dComplex Erh = -(g.G1 * (g.Rv * SQR(g.CosThetar) + oneMinusRv * g.Fw * (g.Delta * g.Delta))) *
                         (q.Dx * g.CosPhi + q.Dy * g.SinPhi);
    Eph = (g.G1 * (Rh + (1.0 - Rh) * Fq)) * (q.Dx * g.SinPhi - q.Dy * g.CosPhi);
    const dComplex Erv = (g.G1 * g.SinThetar * (g.Rv * g.CosThetar - oneMinusRv * g.Delta * g.Fw)) * q.Dz;
    ErvMinusErh = Erv - Erh;
}

}  // namespace

IntegrandEField::IntegrandEField() {
    const Configuration& C = EMSetup::Config;
    const double f = C.Frequency;
    beta = C.Beta;
    // j / (4 pi omega eps) = j / (8 pi^2 f eps).
    const dComplex electric{0.0, 0.125 / (PI2 * f * C.FieldDielr * EPS0)};
    switch (C.tground) {
        case NONEGND:
            beta2 = SQR(C.Beta);
            ConstantE = electric;
            break;
        case PECGND:
            beta2 = SQR(C.Beta);
            Zhx2 = 2.0 * C.Zheight;
            ConstantE = electric;
            break;
        case REALGND:
            // The lossy-ground integrands take j omega mu / (4 pi) = j f mu / 2
            // in front; their exact direct wave divides by beta^2.
            beta2 = SQR(C.Beta);
            nr = GroundRelativeImpedance(f, C.FieldDielr, C.FieldMagr, C.GDielr, C.GMagr, C.GConduct);
            ConstantE = dComplex{0.0, 0.5 * f * C.FieldMagr * MU0};
            break;
        default:
            // Grounded substrate: the image integrands of the ground plane and
            // a charge term of the substrate surface for Ez.
            beta2 = SQR(C.Beta);
            Zhx2 = 2.0 * C.Zheight;
            ConstantE = electric;
            ConstantEz = dComplex{0.0, 0.5 * f * C.FieldMagr * MU0 * C.Zheight * (1.0 - 1.0 / C.Dielr)};
            break;
    }
}

dComplex IntegrandEField::ExField(double s) {
    const Sample q = Evaluate(s);
    return FreeSpace(q, X - q.x, q.Dx);
}

dComplex IntegrandEField::EyField(double s) {
    const Sample q = Evaluate(s);
    return FreeSpace(q, Y - q.y, q.Dy);
}

dComplex IntegrandEField::EzField(double s) {
    const Sample q = Evaluate(s);
    return FreeSpace(q, Z - q.z, q.Dz);
}

// The image carries the opposite charge, the opposite horizontal current and
// the same vertical current: in x and y both terms of the image change sign,
// in z only the charge term, measured to the image point.
dComplex IntegrandEField::PECGNDExField(double s) {
    const Sample q = Evaluate(s);
    const ImagePair g = PerfectGround(q);
    const double u = X - q.x;
    return ElementTerm(g.r0, g.G0, q.DF, u, q.F, q.Dx) + ElementTerm(g.r1, g.G1, -q.DF, u, q.F, -q.Dx);
}

dComplex IntegrandEField::PECGNDEyField(double s) {
    const Sample q = Evaluate(s);
    const ImagePair g = PerfectGround(q);
    const double u = Y - q.y;
    return ElementTerm(g.r0, g.G0, q.DF, u, q.F, q.Dy) + ElementTerm(g.r1, g.G1, -q.DF, u, q.F, -q.Dy);
}

dComplex IntegrandEField::PECGNDEzField(double s) {
    const Sample q = Evaluate(s);
    const ImagePair g = PerfectGround(q);
    return ElementTerm(g.r0, g.G0, q.DF, Z - q.z, q.F, q.Dz) +
           ElementTerm(g.r1, g.G1, -q.DF, Z + q.z - Zhx2, q.F, q.Dz);
}

dComplex IntegrandEField::REALGNDExField(double s) {
    const Sample q = Evaluate(s);
    const LossyGround g = Lossy(q);
    dComplex ErvMinusErh, Eph;
    LossyReflectedHorizontalParts(q, g, ErvMinusErh, Eph);
    return LossyDirect(q, g, X - q.x, q.Dx) + (ErvMinusErh * g.CosPhi - Eph * g.SinPhi) * q.F;
}

dComplex IntegrandEField::REALGNDEyField(double s) {
    const Sample q = Evaluate(s);
    const LossyGround g = Lossy(q);
    dComplex ErvMinusErh, Eph;
    LossyReflectedHorizontalParts(q, g, ErvMinusErh, Eph);
    return LossyDirect(q, g, Y - q.y, q.Dy) + (ErvMinusErh * g.SinPhi + Eph * g.CosPhi) * q.F;
}

dComplex IntegrandEField::REALGNDEzField(double s) {
    const Sample q = Evaluate(s);
    const LossyGround g = Lossy(q);
    const dComplex oneMinusRv = 1.0 - g.Rv;
    const dComplex horizontal = (g.G1 * g.SinThetar * (oneMinusRv * g.Fw * g.Delta - g.Rv * g.CosThetar)) *
                                (q.Dx * g.CosPhi + q.Dy * g.SinPhi);
    const dComplex vertical = (g.G1 * SQR(g.SinThetar) * (g.Rv + oneMinusRv * g.Fw)) * q.Dz;
    return LossyDirect(q, g, Z - q.z, q.Dz) + (horizontal - vertical) * q.F;
}

dComplex IntegrandEField::PCBEzField(double s) {
    const Wire& w = *wire;
    double x, y, z, Dx, Dy, Dz;
    w.CurveXYZ(s, x, y, z, Dx, Dy, Dz);
    const double r = std::sqrt(SQR(X - x) + SQR(Y - y) + SQR(Z - z) + SQR(0.1 * w.radius));
    return Cexpj(-beta * r) * (sig / (w.Ds * r));
}

dComplex GNDAttFunc(const dComplex& p) {
    const dComplex w = csqrt(p);
    return 1.0 + C_j(std::sqrt(PI) * (w * Wofz(-w)));
}
