#pragma once
// Excitation by an incident plane wave: the polarisation of the wave, and the
// incident plus ground-reflected field along a wire as integrands of the
// excitation's test integrals.
#include "EMMath64/Quadrature.h"
#include "platform/Complex.h"

class Wire;

// Phi and theta components of the incident electric field (V/m) from the
// major-axis amplitude b, the axial ratio AR (0: linear; its sign the sense
// of rotation), the tilt G of the major axis (radians from the theta
// direction towards phi, 0 meaning along -theta) and the reference phase
// Delta0 (radians).
void IncField(const double& b, const double& AR, const double& G, const double& Delta0, dComplex& Ephi_inc,
              dComplex& Etheta_inc);

// Context of the incident-wave integrands. The wave arrives from the
// direction (phi, theta) and carries the phase e^(j beta r.k) at the point r,
// k the unit vector towards that direction (phase 0 at the origin). The
// integrands give the tangential field E.dr/ds at a curve parameter of `wire`,
// so that their integral along the wire is a voltage. Per-call parameters are
// statics (single-threaded by design).
class IntegrandIncWave {
public:
    static ComplexIntegrand FuncPtr;  // the integrand of the run's ground
    static Wire* wire;                // wire along which the field is taken
    static double beta;               // wave number, rad/m
    static double Zh;                 // height of the ground plane, m
    static double K2z;                // vertical wave number in the substrate, rad/m
    // Fresnel reflection coefficients of the lossy ground for the theta- and
    // phi-polarised parts of the wave; those of a perfect conductor at start.
    static dComplex Rv, Rh;
    static double CosTheta, CosPhi_SinTheta, SinPhi_SinTheta;
    // Field constants; their meaning depends on the ground (the Cartesian
    // components of the wave in free space and over a perfect ground).
    static dComplex E1, E2, E3, E4, E5;

    // Sets the statics for the direction of incidence (radians) and the
    // wave's phi and theta components, from Config.Beta, Config.Frequency and
    // the ground of the configuration.
    void Constants(const double& phi, const double& theta, const dComplex& Ephi_inc,
                   const dComplex& Etheta_inc);

    // Free space.
    static dComplex IncWave(double s);
    // Perfect ground plane at z = Zh: the wave and its reflection.
    static dComplex PECGNDIncWave(double s);
    // Lossy ground in the plane z = 0: the reflection weighted by Rv and Rh.
    static dComplex REALGNDIncWave(double s);
    // Grounded dielectric substrate of infinite extent.
    static dComplex PCBIncWave(double s);
};

// The incident-wave integrand of a ground: IncWave in free space,
// PECGNDIncWave over a perfect ground, REALGNDIncWave over a lossy ground and
// PCBIncWave for a substrate (any other value).
ComplexIntegrand IncidentWaveIntegrand(int tground);
