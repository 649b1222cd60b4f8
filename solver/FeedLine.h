#pragma once
// Impedance seen through the station's feed line and through its antenna
// tuner, from the feed-line and tuner settings of EMSetup::Config at the
// working Frequency (Hz). Both read only the configuration and keep no state.
#include "platform/Complex.h"

// Input impedance (ohms) of the feed line loaded by ZL.
//
// The load is first seen through the line balun: ZL / LineBalunFactor (the
// ratio is ignored when not positive) plus the series resistance
// (1 - 10^(-LineBalunIL/10)) LineBalunZ0 that stands for its insertion loss.
// The line has the phase constant of its VelocityFactor (free space when that
// is not positive) and one of two loss models chosen by CableType: above 8 or
// exactly 2, the loss K0 + K1 sqrt(f) + K2 f dB/m of the LineK coefficients;
// otherwise the attenuation Att1, Att2 (dB per 100 m) at AttFreq1, AttFreq2
// (Hz), interpolated as a power of the frequency (a lossless line unless all
// four are positive and the two frequencies differ).
//
// Guards: a load of exactly -Z0 gives Z0; an input reflection coefficient of
// exactly 1 (an open at the input, e.g. a shorted lossless quarter-wave line)
// gives the open-circuit value 1e308 + j0; an open load (1e308, also when the
// balun steps it up to infinity) is a reflection coefficient of 1. At
// Frequency 0 a lossless line passes the load through.
dComplex Zin_FeedLine(const dComplex& ZL);

// Input impedance (ohms) of the antenna tuner loaded by ZL.
//
// The load is seen through the tuner balun (TunerBalunFactor, TunerBalunZ0,
// TunerBalunIL, as for the line balun) and the stray capacitance Cstray (F)
// across it, then through the network of TunerType: 0 none; 1 or 2 an L
// network whose side TunerNetType names (L_LEFT_NETWORK: series element at the
// input, shunt across the load; L_RIGHT_NETWORK: shunt element at the input);
// 3 or 4 a pi network (TunerX3 shunt at the input, TunerX1 series, TunerX2
// shunt at the load); 5 or 6 a T network (TunerX1 series at the input, TunerX2
// shunt, TunerX3 series at the load). Series elements are reactances (ohms),
// shunt elements inverse reactances 1/X (1/ohm), positive for inductors; they
// are given at TunerFreq0 and scaled to Frequency as inductors and
// capacitors. Losses follow InductorQ and CapacitorQ.
//
// Settings that name no network (another TunerType, or an L network with a
// TunerNetType that names no side) pass the load through like TunerType 0.
// A TunerFreq0 that is not positive means the elements are given at the
// working frequency; a zero element stays zero at every frequency; a quality
// factor that is not positive means loss-free elements of that kind. A load
// in exact parallel resonance with Cstray is an open, and so is, in front of a
// network, any load above 1e150 ohms (the open-circuit value 1e308 among
// them): the networks see it as 1e150 ohms, a value their arithmetic still
// carries without overflow.
dComplex Zin_Tuner(const dComplex& ZL);
