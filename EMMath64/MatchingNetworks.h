#pragma once
// Design and analysis of the antenna-tuner networks: the L network (series
// element at the input or shunt element at the input), the pi network and
// the T network, with Q-limited (lossy) inductors and capacitors.
//
// Element conventions (ohms):
// - a series element is its reactance X: X >= 0 an inductor, X < 0 a capacitor;
// - a shunt element is its inverse reactance B = 1/X (1/ohm, not the usual
//   susceptance sign): B > 0 an inductor, B < 0 a capacitor, B = 0 no shunt branch.
// Losses: each element is its reactance with a series loss resistance |X|/Qind
// for an inductor and |X|/Qcap for a capacitor. Qind, Qcap must be positive;
// a very large Q gives a lossless element.
// Port 1 is the input (generator side), port 2 the load side.
//
// Refusals: the designs need a positive source and load resistance, and the
// loss ratio a positive load resistance and a finite voltage ratio. Where that
// does not hold the function divides by nothing: it returns NETWORK_REFUSED (a
// negative number, which no Q and no loss ratio can be) and sets its element
// outputs to 0.
#include "platform/Complex.h"
#include "platform/Types.h"

constexpr double NETWORK_REFUSED = -1.0;

// Lossless L network matching generator ZG to load ZL, absorbing both
// reactances, so that the input impedance is conj(ZG). The side with the
// larger resistance takes the shunt element (the load side on a tie):
// Re ZL >= Re ZG gives the series element X1s at the input and the shunt B1p
// across the load (Zin_L_left); otherwise the shunt B1p is at the input and the
// series X1s on the load side (Zin_L_right). Type 0: series inductor and shunt
// capacitor (low-pass); any other Type: series capacitor and shunt inductor.
// Returns the network Q, or NETWORK_REFUSED unless Re ZG > 0 and Re ZL > 0.
double L_network(const BYTE& Type, const dComplex& ZG, const dComplex& ZL, double& X1s, double& B1p);
// Pi network (shunt B1p at the input, series Xs, shunt B2p across the load)
// of network Q at least Qd, built from two L sections through a virtual
// resistance below both terminations. Returns the larger section Q, or
// NETWORK_REFUSED unless Re ZG > 0, Re ZL > 0 and Qd is finite.
double PI_network(const BYTE& Type, const dComplex& ZG, const dComplex& ZL, const double& Qd, double& B1p,
                  double& Xs, double& B2p);
// T network (series X1s at the input, shunt Bp, series X2s towards the load)
// of network Q at least Qd, through a virtual resistance above both
// terminations. Returns the larger section Q, or NETWORK_REFUSED as for
// PI_network.
double T_network(const BYTE& Type, const dComplex& ZG, const dComplex& ZL, const double& Qd, double& X1s,
                 double& Bp, double& X2s);

// Input impedances of the lossy networks terminated in ZL.
// Zs + (ZL parallel Zp): series element at the input, shunt across the load.
dComplex Zin_L_left(const double& Xs, const double& Bp, const double& Qind, const double& Qcap,
                    const dComplex& ZL);
// Zp parallel (Zs + ZL): shunt element at the input.
dComplex Zin_L_right(const double& Xs, const double& Bp, const double& Qind, const double& Qcap,
                     const dComplex& ZL);
// Zp1 parallel (Zs + (ZL parallel Zp2)).
dComplex Zin_PI(const double& Bp1, const double& Xs, const double& Bp2, const double& Qind,
                const double& Qcap, const dComplex& ZL);
// Zs1 + (Zp parallel (Zs2 + ZL)).
dComplex Zin_T(const double& Xs1, const double& Bp, const double& Xs2, const double& Qind, const double& Qcap,
               const dComplex& ZL);

// Two-port admittances Y11 and Y12 (= Y21) of the lossy networks. An element
// across port 2 changes neither, so it is not an argument. Each returns 0, or
// NETWORK_REFUSED with Y11 = Y12 = 0 where the series path between the ports
// has zero impedance (a short between the ports has no admittance form): a
// zero series reactance of the L and pi networks, or a T network whose
// open-circuit matrix is singular.
double Y_L_left(const double& Xs, const double& Qind, const double& Qcap, dComplex& Y11, dComplex& Y12);
double Y_L_right(const double& Xs, const double& Bp, const double& Qind, const double& Qcap, dComplex& Y11,
                 dComplex& Y12);
double Y_PI(const double& Bp1, const double& Xs, const double& Qind, const double& Qcap, dComplex& Y11,
            dComplex& Y12);
double Y_T(const double& Xs1, const double& Bp, const double& Xs2, const double& Qind, const double& Qcap,
           dComplex& Y11, dComplex& Y12);

// Power entering port 1 divided by the power delivered to the load ZL (1 for
// a lossless network, above 1 with losses), from the input impedance Zin and
// the network's Y11, Y12. NETWORK_REFUSED unless Re ZL > 0, Zin is not zero
// and 1/Zin differs from Y11.
double NetworkLoss(const dComplex& Zin, const dComplex& ZL, const dComplex& Y11, const dComplex& Y12);
