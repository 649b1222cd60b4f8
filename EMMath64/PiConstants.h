#pragma once
// Pi, its multiples and the angle conversions: one name for each value used in
// the engine. Each is written with the digits that read back as the double
// nearest the exact value (PI is M_PI), except the two marked otherwise, which
// are other doubles: results depend on them, so they keep their own values
// under their own names.

constexpr double PI = 3.141592653589793;
constexpr double TWO_PI = 6.283185307179586;
constexpr double FOUR_PI = 12.566370614359172;
constexpr double HALF_PI = 1.5707963267948966;
constexpr double QUARTER_PI = 0.7853981633974483;
constexpr double SQRT_TWO_PI = 2.5066282746310007;   // sqrt(2 pi)
constexpr double DEG_TO_RAD = 0.017453292519943295;  // pi / 180
constexpr double RAD_TO_DEG = 57.29577951308232;     // 180 / pi

// 4 pi written with 16 digits, one unit in the last place below FOUR_PI: the
// divisor of the diffraction coefficients of the slab edges.
constexpr double FOUR_PI_ONE_ULP_LOW = 12.56637061435917;
// 4 pi written with 15 digits, 16 units in the last place above FOUR_PI: in
// the effective strip width of a microstrip line with a thick strip.
constexpr double FOUR_PI_15_DIGITS = 12.5663706143592;
