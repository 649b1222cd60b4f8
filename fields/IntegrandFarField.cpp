#include "fields/IntegrandFarField.h"

#include <cmath>

#include "EMMath64/Geometry.h"
#include "EMMath64/PiConstants.h"
#include "model/Wire.h"
#include "records/Configuration.h"

FarFieldIntegrand IntegrandFarField::FuncPtr = nullptr;
constinit thread_local Wire* IntegrandFarField::wire = nullptr;
constinit thread_local unsigned IntegrandFarField::p = 0;
constinit thread_local double IntegrandFarField::beta = 0.0;
constinit thread_local double IntegrandFarField::SinPhi = 0.0;
constinit thread_local double IntegrandFarField::CosPhi = 0.0;
constinit thread_local double IntegrandFarField::SinTheta = 0.0;
constinit thread_local double IntegrandFarField::CosTheta = 0.0;
constinit thread_local double IntegrandFarField::CosPhi_SinTheta = 0.0;
constinit thread_local double IntegrandFarField::CosPhi_CosTheta = 0.0;
constinit thread_local double IntegrandFarField::SinPhi_SinTheta = 0.0;
constinit thread_local double IntegrandFarField::SinPhi_CosTheta = 0.0;
constinit thread_local double IntegrandFarField::Zh = 0.0;
constinit thread_local dComplex IntegrandFarField::Rv = {1.0, 0.0};
constinit thread_local dComplex IntegrandFarField::Rh = {-1.0, 0.0};

dComplex GroundRelativeImpedance(const double& freq, const double& FieldDielr, const double& FieldMagr,
                                 const double& GDielr, const double& GMagr, const double& GConduct) {
    // Complex relative permittivity of the ground divided by its real part.
    const dComplex t{1.0, -GConduct / (TWO_PI * freq * GDielr * EPS0)};
    return cinv(csqrt(t)) * std::sqrt(FieldDielr * GMagr / (GDielr * FieldMagr));
}

void FresnelCoefficients(const dComplex& nr, const double& CosTheta, const double& SinTheta, dComplex& Rv,
                         dComplex& Rh) {
    // Plane wave on a half-space, angle of incidence theta from the normal;
    // nr = Z_ground / Z_medium, so nr a is the normalised surface impedance
    // seen by the vertical polarisation.
    const dComplex a = csqrt(1.0 - (nr * nr) * (SinTheta * SinTheta));
    const dComplex nra = nr * a;
    Rv = (CosTheta - nra) / (CosTheta + nra);
    const dComplex nrc = nr * CosTheta;
    Rh = (nrc - a) / (nrc + a);
}

void IntegrandFarField::Constants(const double& phi, const double& theta) {
    const Configuration& C = EMSetup::Config;
    beta = C.Beta;
    SinPhi = std::sin(phi);
    CosPhi = std::cos(phi);
    SinTheta = std::sin(theta);
    CosTheta = std::cos(theta);
    CosPhi_SinTheta = CosPhi * SinTheta;
    CosPhi_CosTheta = CosPhi * CosTheta;
    SinPhi_SinTheta = SinPhi * SinTheta;
    SinPhi_CosTheta = SinPhi * CosTheta;

    // j omega mu / (4 pi r) = j (f mu / 2) / r, phase referred to the pattern centre.
    const double A = 0.5 * C.Frequency * C.FieldMagr * MU0 / C.Distance;
    const double a = -beta * (C.Distance + C.X0 * CosPhi_SinTheta + C.Y0 * SinPhi_SinTheta + C.Z0 * CosTheta);
    ConstantE = dComplex{0.0, A} * Cexpj(a);

    if (C.tground == SUBSTRATE) ConstantEtheta = ConstantE * ((1.0 / C.Dielr - 1.0) * C.Zheight * SinTheta);
    Zh = C.Zheight;
    if (C.tground == REALGND) {
        const dComplex nr =
            GroundRelativeImpedance(C.Frequency, C.FieldDielr, C.FieldMagr, C.GDielr, C.GMagr, C.GConduct);
        FresnelCoefficients(nr, CosTheta, SinTheta, Rv, Rh);
    }
}

namespace {

// Point, phase factor times triangle weight, and the tangent projections on
// -phi-hat (A) and on the horizontal (H) and vertical (V) parts of theta-hat.
struct Sample {
    double z;
    dComplex G;
    double A, H, V;
};

inline Sample Evaluate(double s) {
    const Wire& w = *IntegrandFarField::wire;
    double x, y, z, Dx, Dy, Dz;
    w.CurveXYZ(s, x, y, z, Dx, Dy, Dz);
    const double La = x * IntegrandFarField::CosPhi_SinTheta + y * IntegrandFarField::SinPhi_SinTheta +
                      z * IntegrandFarField::CosTheta;
    const double weight = 1.0 - std::fabs(s / w.Ds - IntegrandFarField::p);
    Sample r;
    r.z = z;
    r.G = Cexpj(IntegrandFarField::beta * La) * weight;
    r.A = Dx * IntegrandFarField::SinPhi - Dy * IntegrandFarField::CosPhi;
    r.H = Dx * IntegrandFarField::CosPhi_CosTheta + Dy * IntegrandFarField::SinPhi_CosTheta;
    r.V = Dz * IntegrandFarField::SinTheta;
    return r;
}

}  // namespace

void IntegrandFarField::FarField(double s, dComplex& dEphi, dComplex& dEtheta) {
    const Sample q = Evaluate(s);
    dEphi = q.G * q.A;
    dEtheta = q.G * (q.V - q.H);
}

void IntegrandFarField::PECGNDFarField(double s, dComplex& dEphi, dComplex& dEtheta) {
    // Image in the plane z = Zh: horizontal current reversed, vertical kept,
    // delayed by the extra path 2 (z - Zh) cos theta.
    const Sample q = Evaluate(s);
    const dComplex g = Cexpj((beta * -2.0) * (q.z - Zh) * CosTheta);
    dEphi = (1.0 - g) * q.G * q.A;
    dEtheta = q.G * ((g - 1.0) * q.H + (g + 1.0) * q.V);
}

void IntegrandFarField::REALGNDFarField(double s, dComplex& dEphi, dComplex& dEtheta) {
    // As the perfect ground, the image weighted by the plane-wave reflection
    // coefficients of the direction (the ground lies in z = 0).
    const Sample q = Evaluate(s);
    const dComplex g = Cexpj((beta * -2.0) * q.z * CosTheta);
    const dComplex gv = Rv * g;
    dEphi = (1.0 + Rh * g) * q.G * q.A;
    dEtheta = q.G * ((gv - 1.0) * q.H + (gv + 1.0) * q.V);
}

dComplex IntegrandFarField::PCBFarField(double s) {
    const Wire& w = *wire;
    double x, y, z, Dx, Dy, Dz;
    w.CurveXYZ(s, x, y, z, Dx, Dy, Dz);
    // Derivative of the triangle: +1/Ds on its rising half, -1/Ds on its falling half.
    return Cexpj(beta * (x * CosPhi_SinTheta + y * SinPhi_SinTheta + z * CosTheta)) *
           (Sign(p * w.Ds - s) / w.Ds);
}
