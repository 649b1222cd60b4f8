#pragma once
// Context of the far-field radiation integral. Everything that depends only on
// the observation direction is formed once per direction in Constants; the
// integrands, called at every quadrature sample along a wire, only multiply.
// The integrands are plain functions called through a pointer, so their
// parameters are statics. What is written per direction or per triangle is
// thread_local: each thread sets up and integrates its own directions, and
// the pattern's directions may be evaluated on several threads at once. They
// are constinit (constant-initialised), so every file reaches them directly
// rather than through a per-thread initialisation call. The integrand of the
// run's ground (FuncPtr) is set once before any of them.
#include "platform/Complex.h"
#include "platform/Types.h"

class Wire;

// Shape of a far-field integrand: at the curve parameter s of the current
// wire, the contributions to E_phi and E_theta of one triangle basis.
using FarFieldIntegrand = void (*)(double s, dComplex& dEphi, dComplex& dEtheta);

class IntegrandFarField {
public:
    // j omega mu / (4 pi Distance) with the phase of the distance from the
    // pattern centre (X0, Y0, Z0); ohm per square metre.
    dComplex ConstantE;
    // Factor of the charge term of a grounded substrate; written only then.
    dComplex ConstantEtheta;

    static FarFieldIntegrand FuncPtr;           // the integrand of the run's ground
    static constinit thread_local Wire* wire;   // wire being integrated
    static constinit thread_local unsigned p;   // basis index: the triangle peaks at s = p Ds
    static constinit thread_local double beta;  // wave number of the field medium, rad/m
    static constinit thread_local double SinPhi, CosPhi, SinTheta, CosTheta;
    static constinit thread_local double CosPhi_SinTheta, CosPhi_CosTheta, SinPhi_SinTheta, SinPhi_CosTheta;
    static constinit thread_local double Zh;  // height of the ground plane, m
    // Fresnel reflection coefficients of the real ground at the direction's
    // polar angle (vertical: E in the plane of incidence; horizontal: E
    // parallel to the ground). Start as those of a perfect conductor, 1 and -1.
    static constinit thread_local dComplex Rv, Rh;

    // Sets the statics of the direction (phi azimuth, theta polar angle,
    // radians) and ConstantE from Config.Frequency and Config.Beta; with a
    // real ground also Rv and Rh, with a substrate ConstantEtheta.
    void Constants(const double& phi, const double& theta);

    // Free space.
    static void FarField(double s, dComplex& dEphi, dComplex& dEtheta);
    // Perfect ground plane at z = Zh: the wire and its image.
    static void PECGNDFarField(double s, dComplex& dEphi, dComplex& dEtheta);
    // Real ground in the plane z = 0: the image weighted by Rv and Rh.
    static void REALGNDFarField(double s, dComplex& dEphi, dComplex& dEtheta);
    // Charge density of triangle p with the phase of the direction (grounded substrate).
    static dComplex PCBFarField(double s);
};

// Ratio of the ground's wave impedance to that of the field medium,
// sqrt(mu_g eps_f / (eps_g mu_f)) / sqrt(1 - j sigma / (omega eps_g eps0)).
dComplex GroundRelativeImpedance(const double& freq, const double& FieldDielr, const double& FieldMagr,
                                 const double& GDielr, const double& GMagr, const double& GConduct);

// Fresnel plane-wave reflection coefficients of a half-space of relative wave
// impedance nr for the polar angle theta of the direction (the angle of
// incidence from the normal): Rv = (cos t - nr a) / (cos t + nr a) and
// Rh = (nr cos t - a) / (nr cos t + a), a = sqrt(1 - nr^2 sin^2 t).
void FresnelCoefficients(const dComplex& nr, const double& CosTheta, const double& SinTheta, dComplex& Rv,
                         dComplex& Rh);
