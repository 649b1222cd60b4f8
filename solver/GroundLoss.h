#pragma once
// Loss impedance of a real ground under the wires. The impedance matrix then
// carries the image in a perfect ground plane, and the power that the near
// field of each current element deposits in the soil is charged to that
// element as a series impedance on its diagonal entry.
//
// The soil is a surface impedance Zs. A current element of vertical extent Dz
// at height z drives a surface current in the ground disc around its foot out
// to the radius where the distance to the element is half a wavelength; the
// loss integral over an annulus of that disc is Zs times an annulus factor.
// A radial screen of N wires of radius a0 and length R shunts the soil with
// the inductive surface impedance of the wires' spacing inside the screen.
//
// Units: wavenumbers in rad/m, lengths in m, conductivity in S/m, impedances in
// ohm. The formulas take their arguments as given; the callers keep the node
// heights inside 0 < z < pi/beta above the ground.
#include "platform/Complex.h"

// Surface impedance (ohm) of a ground of conductivity sigma and relative
// permittivity epsr at the wavenumber beta: Z0 / sqrt(epsr - j Z0 sigma / beta),
// with Z0 the free-space wave impedance. A lossless ground (sigma 0) gives the
// real Z0 / sqrt(epsr).
dComplex SoilImpedance(const double& beta, const double& sigma, const double& epsr);

// Loss impedance (ohm) over bare soil of surface impedance Zs of an element
// at height z with vertical extent Dz, on a wire of radius a. A node on or
// below the ground (z <= 0, also a z that is not a number) is a ground
// junction: its loss depends on the wire radius only.
dComplex BareSoilZgp(const dComplex Zs, const double& beta, const double& z, const double& Dz,
                     const double& a);

// Loss impedance (ohm) of the same element over a radial screen of N radials
// of length R and wire radius a0 centred on the z axis, at
// Configuration::Frequency (beta must belong to it). The screen is cut at half
// a wavelength and never taken shorter than the element's wire radius a.
// A screen that is no screen (N or a0 not a positive finite number, or R not
// a number) leaves the bare soil: BareSoilZgp is returned. Above the ground
// that is also the limit of the screen's loss as its radials become ever
// fewer or thinner.
dComplex RadialsZgp(const dComplex Zs, const double& beta, const double& z, const double& Dz, const double& a,
                    const double& N, const double& R, const double& a0);
