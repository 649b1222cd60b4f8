#pragma once
// Context of the near electric field integrals. The field at an observation
// point is the sum over every triangle basis of its current times the integral
// of an integrand along each half of the triangle, scaled at the end by one
// complex constant. The integrands are static so that the quadrature rules can
// take them as plain function addresses; they read the half being integrated
// and the observation point from the statics below, which the caller sets
// immediately before each quadrature (single-threaded by design).
#include "EMMath64/Quadrature.h"
#include "platform/Complex.h"
#include "platform/Types.h"

class Wire;

class IntegrandEField {
public:
    // Factor of the summed integrals of all three components: j / (4 pi omega
    // eps) (ohm m) for free space, a perfect ground and a substrate; j omega
    // mu / (4 pi) (ohm per metre) for a lossy ground.
    dComplex ConstantE{0.0, 0.0};
    // Factor of the substrate charge term of Ez (ohm); set only for a substrate.
    dComplex ConstantEz{0.0, 0.0};

    // Per observation point: beta from Config.Beta and, by ground, beta2, Zhx2
    // or nr and the two factors above from Config.Frequency and the media.
    IntegrandEField();

    // The x, y and z integrands of the run's ground, chosen once per run.
    static ComplexIntegrand ExFuncPtr, EyFuncPtr, EzFuncPtr;
    static Wire* wire;      // wire carrying the half being integrated
    static unsigned p;      // basis index: the triangle peaks at s = p Ds
    static int sig;         // +1 on the rising half of the triangle, -1 on the falling half
    static double beta;     // wave number of the field medium, rad/m
    static double beta2;    // beta squared
    static double X, Y, Z;  // observation point, m
    static double Zhx2;     // twice the height of the perfect ground plane, m
    // Wave impedance of the lossy ground relative to that of the field medium.
    static dComplex nr;

    // Free space: charge (scalar-potential) term and current (vector-potential)
    // term of the half at curve parameter s.
    static dComplex ExField(double s);
    static dComplex EyField(double s);
    static dComplex EzField(double s);
    // Perfect ground plane at z = Zhx2 / 2: the half and its image.
    static dComplex PECGNDExField(double s);
    static dComplex PECGNDEyField(double s);
    static dComplex PECGNDEzField(double s);
    // Lossy ground in the plane z = 0: the exact direct wave (as in free space,
    // divided by beta^2 for this family's factor), and the Fresnel-reflected
    // wave with the surface-wave correction in their far-zone form (the parts
    // falling off as 1/R from the image).
    static dComplex REALGNDExField(double s);
    static dComplex REALGNDEyField(double s);
    static dComplex REALGNDEzField(double s);
    // Charge of the half with the scalar kernel, for the substrate term of Ez.
    static dComplex PCBEzField(double s);
};

// Attenuation function of the ground wave over a lossy plane at the complex
// numerical distance p: F(p) = 1 - j sqrt(pi p) e^(-p) erfc(j sqrt(p)).
dComplex GNDAttFunc(const dComplex& p);
