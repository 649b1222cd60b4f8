#include "solver/IncidentWave.h"

#include <algorithm>
#include <cmath>

#include "EMMath64/Geometry.h"
#include "EMMath64/PiConstants.h"
#include "model/Wire.h"
#include "records/Configuration.h"

ComplexIntegrand IntegrandIncWave::FuncPtr = nullptr;
Wire* IntegrandIncWave::wire = nullptr;
double IntegrandIncWave::beta = 0.0;
double IntegrandIncWave::Zh = 0.0;
double IntegrandIncWave::K2z = 0.0;
dComplex IntegrandIncWave::Rv = {1.0, 0.0};
dComplex IntegrandIncWave::Rh = {-1.0, 0.0};
double IntegrandIncWave::CosTheta = 0.0;
double IntegrandIncWave::CosPhi_SinTheta = 0.0;
double IntegrandIncWave::SinPhi_SinTheta = 0.0;
dComplex IntegrandIncWave::E1 = {0.0, 0.0};
dComplex IntegrandIncWave::E2 = {0.0, 0.0};
dComplex IntegrandIncWave::E3 = {0.0, 0.0};
dComplex IntegrandIncWave::E4 = {0.0, 0.0};
dComplex IntegrandIncWave::E5 = {0.0, 0.0};

void IncField(const double& b, const double& AR, const double& G, const double& Delta0, dComplex& Ephi_inc,
              dComplex& Etheta_inc) {
    if (AR == 0.0) {
        const dComplex phase = Cexpj(Delta0);
        Ephi_inc = phase * (b * std::sin(G));
        Etheta_inc = phase * (-b * std::cos(G));
        return;
    }
    // Polarisation ellipse of semi-axes b (tilted by G) and a = |AR| b, written
    // as A E_phi^2 + B E_phi E_theta + C E_theta^2 = 1 in the (phi, theta)
    // plane; the amplitudes of the two components and their phase difference
    // follow from its coefficients.
    if (b == 0.0) {
        // A wave of no amplitude: no field (the ellipse coefficients would be 0/0).
        Ephi_inc = Etheta_inc = dComplex{0.0, 0.0};
        return;
    }
    const double a = std::fabs(AR) * b;
    const double p = SQR(std::sin(G));
    const double q = SQR(a * b);
    const double A = 1.0 / (a * a) + (a + b) * (a - b) * p / q;
    const double B = (a + b) * (b - a) * std::sin(2.0 * G) / q;
    const double C = 1.0 / (b * b) + (a + b) * (b - a) * p / q;
    // The cosine of the phase difference; rounding can push it just beyond
    // +-1 for a nearly linear ellipse.
    const double cosDelta = std::clamp(-B / (2.0 * std::sqrt(A * C)), -1.0, 1.0);
    const double rotation = std::acos(cosDelta);
    const double Delta = AR > 0.0 ? -rotation : rotation;
    Ephi_inc = Cexpj(Delta0) * (a * b * std::sqrt(C));
    Etheta_inc = Cexpj(Delta0 + Delta) * (a * b * std::sqrt(A));
}

void IntegrandIncWave::Constants(const double& phi, const double& theta, const dComplex& Ephi_inc,
                                 const dComplex& Etheta_inc) {
    const Configuration& C = EMSetup::Config;
    Zh = C.Zheight;
    const double SinPhi = std::sin(phi), CosPhi = std::cos(phi), SinTheta = std::sin(theta);
    CosTheta = std::cos(theta);
    CosPhi_SinTheta = CosPhi * SinTheta;
    SinPhi_SinTheta = SinPhi * SinTheta;

    switch (C.tground) {
        case NONEGND:
        case PECGND:
            // Cartesian components of E_theta theta-hat + E_phi phi-hat.
            beta = C.Beta;
            E1 = Etheta_inc * (CosPhi * CosTheta) - Ephi_inc * SinPhi;
            E2 = Ephi_inc * CosPhi + Etheta_inc * (SinPhi * CosTheta);
            E3 = Etheta_inc * (-SinTheta);
            break;
        case REALGND: {
            // The theta part split into its horizontal and vertical components,
            // the phi part kept apart: they reflect with Rv and Rh respectively.
            beta = C.Beta;
            E1 = Etheta_inc * CosPhi * CosTheta;
            E2 = Etheta_inc * SinPhi * CosTheta;
            E3 = Ephi_inc * CosPhi;
            E4 = Ephi_inc * SinPhi;
            E5 = Etheta_inc * SinTheta;
            dComplex nr = 1.0 / csqrt(dComplex{1.0, -C.GConduct / (TWO_PI * C.Frequency * C.GDielr * EPS0)});
            nr = nr * std::sqrt(C.FieldDielr * C.GMagr / (C.GDielr * C.FieldMagr));
            const dComplex aux1 = csqrt(1.0 - (nr * nr) * SQR(SinTheta));
            dComplex aux2 = nr * aux1;
            Rv = (CosTheta - aux2) / (CosTheta + aux2);
            aux2 = nr * CosTheta;
            Rh = (aux2 - aux1) / (aux2 + aux1);
            break;
        }
        default: {
            // Grounded substrate: the wave refracted into the dielectric layer
            // of thickness Zh over the ground plane, with the multiple
            // reflections in the layer summed.
            beta = C.Beta * std::sqrt(C.FieldDielr / C.Diel_eff);
            const double er = C.Dielr / C.FieldDielr;
            const double aux = std::sqrt(er - SQR(SinTheta));
            const double rTE = (CosTheta - aux) / (CosTheta + aux);
            const double rTM = (er * CosTheta - aux) / (er * CosTheta + aux);
            K2z = beta * std::sqrt((C.Dielr - SQR(SinTheta)) / C.FieldDielr);
            const dComplex e = Cexpj(2.0 * K2z * Zh);
            E4 = e;
            E3 = Etheta_inc * (-SinTheta * (1.0 + rTM) / C.Dielr);
            E3 = E3 / (1.0 + rTM * e);
            const dComplex RTE = (rTE - e) / (1.0 - rTE * e) + 1.0;
            const dComplex RTM = 1.0 - (e + rTM) / (1.0 + rTM * e);
            E1 = Etheta_inc * RTM * (CosPhi * CosTheta) - Ephi_inc * RTE * SinPhi;
            E2 = Etheta_inc * RTM * (SinPhi * CosTheta) + Ephi_inc * RTE * CosPhi;
            break;
        }
    }
}

namespace {

struct Sample {
    double X, Y, Z, DX, DY, DZ;
};

inline Sample Evaluate(double s) {
    Sample q;
    IntegrandIncWave::wire->CurveXYZ(s, q.X, q.Y, q.Z, q.DX, q.DY, q.DZ);
    return q;
}

// Phase of the wave at the point, relative to the origin.
inline dComplex Phase(const Sample& q) {
    return Cexpj(IntegrandIncWave::beta *
                 (q.X * IntegrandIncWave::CosPhi_SinTheta + q.Y * IntegrandIncWave::SinPhi_SinTheta +
                  q.Z * IntegrandIncWave::CosTheta));
}

}  // namespace

dComplex IntegrandIncWave::IncWave(double s) {
    const Sample q = Evaluate(s);
    return (E1 * q.DX + E2 * q.DY + E3 * q.DZ) * Phase(q);
}

dComplex IntegrandIncWave::PECGNDIncWave(double s) {
    // The reflected wave has the opposite horizontal and the same vertical
    // field, delayed by the extra path 2 (Zh - z) cos theta.
    const Sample q = Evaluate(s);
    const dComplex G1 = Cexpj(2.0 * beta * (Zh - q.Z) * CosTheta);
    return ((E1 * q.DX + E2 * q.DY) * (1.0 - G1) + E3 * q.DZ * (1.0 + G1)) * Phase(q);
}

dComplex IntegrandIncWave::REALGNDIncWave(double s) {
    const Sample q = Evaluate(s);
    const dComplex G1 = Cexpj(-2.0 * beta * q.Z * CosTheta);
    return ((1.0 - Rv * G1) * (E1 * q.DX + E2 * q.DY) + (1.0 + Rh * G1) * (E3 * q.DY - E4 * q.DX) -
            (1.0 + Rv * G1) * E5 * q.DZ) *
           Phase(q);
}

dComplex IntegrandIncWave::PCBIncWave(double s) {
    const Sample q = Evaluate(s);
    const dComplex Gxy = Cexpj(beta * (q.X * CosPhi_SinTheta + q.Y * SinPhi_SinTheta));
    const dComplex G1 = Cexpj(K2z * q.Z) + Cexpj(K2z * (2.0 * Zh - q.Z));
    return (E1 * q.DX + E2 * q.DY + E3 * G1 * q.DZ) * Gxy;
}

ComplexIntegrand IncidentWaveIntegrand(int tground) {
    switch (tground) {
        case NONEGND:
            return IntegrandIncWave::IncWave;
        case PECGND:
            return IntegrandIncWave::PECGNDIncWave;
        case REALGND:
            return IntegrandIncWave::REALGNDIncWave;
        default:
            return IntegrandIncWave::PCBIncWave;
    }
}
