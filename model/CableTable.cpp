#include "model/TransLine.h"

namespace {

struct CableRow {
    double Z0, VF, K0, K1, K2, K3;
};

// The cable catalogue, one row per cable type, known by number only.
//
// Types 0, 1 and 3 to 8 give the attenuation in dB per 100 m at two
// frequencies: K0 at K1 = 1 MHz and K2 at K3 = 100 MHz. Type 2 and types 9 to
// 168 give the three loss coefficients of a line, in dB per metre: K0
// constant, K1 times sqrt(f) (skin-effect conductor loss) and K2 times f
// (dielectric loss), f in hertz, and K3 = 0.
//
// Where the row is not a fixed one of the catalogue, its values come from
// public cable data: K1 and K2 are a least-squares fit (on relative error) to
// the attenuation figures that manufacturers publish for the cable class named
// in the comment, approximate to the few per cent that such figures carry; the
// balanced lines use typical published loss and velocity figures for their
// kind. The rows marked "computed" hold coaxial cables of the size given,
// from the closed forms of a smooth coaxial line with copper conductors
// (resistivity 1.72e-8 ohm m): conductor loss Rs (1/d + 1/D) / (2 pi Z0)
// nepers per metre, Rs = sqrt(pi f mu0 rho), with d from
// Z0 = 59.96 ln(D/d) / sqrt(er), times 1.3 for a braided outer conductor
// (1.05 for a smooth hardline); dielectric loss pi f sqrt(er) tan(delta) / c,
// with the published permittivity and loss tangent of the dielectric
// (solid PE 2.28 and 3e-4, foam PE 1.49 and 1.5e-4, PTFE 2.07 and 3e-4,
// air-spaced 1.29 and 1e-4).
constexpr CableRow kCables[TL_CABLE_TYPES] = {
    /*   0 */ {50, 1.0, 0, 1e6, 0, 1e8},  // lossless 50 ohm line in free space
    /*   1 */ {50, 0.65, 0.1, 1e6, 1.0, 1e8},
    /*   2 */ {50, 0.66, 0, 1e-06, 5e-12, 0},
    /*   3 */ {50, 0.66, 0, 1e6, 0, 1e8},  // lossless, solid PE
    /*   4 */ {75, 0.66, 0, 1e6, 0, 1e8},  // lossless, solid PE
    /*   5 */ {50.2, 0.81, 0.2, 1e6, 2.754, 1e8},
    /*   6 */ {50, 0.66, 0.52, 1e6, 6.2, 1e8},  // RG-213 class: 0.16 and 1.9 dB/100 ft
    /*   7 */ {75, 0.66, 0.66, 1e6, 6.2, 1e8},  // RG-11 class: 0.2 and 1.9 dB/100 ft
    /*   8 */ {75.2, 0.81, 0.09, 1e6, 1.961, 1e8},
    /*   9 */ {50, 0.85, 0, 5.834e-06, 3.305e-11, 0},
    /*  10 */ {50, 0.66, 0, 1.38561e-05, 2.18448e-10, 0},  // RG-58/U, solid PE: 4.59, 16.1, 65.6 dB/100 m at
                                                           // 10, 100, 1000 MHz
    /*  11 */ {50, 0.78, 0, 1.10867e-05, 1.26416e-10, 0},  // RG-58 foam PE: 3.61, 12.5, 47.6 dB/100 m at 10,
                                                           // 100, 1000 MHz
    /*  12 */ {50, 0.66, 0, 5.76245e-06, 7.63103e-11, 0},  // RG-8/U, solid PE: 1.97, 6.23, 26.2 dB/100 m at
                                                           // 10, 100, 1000 MHz
    /*  13 */ {50, 0.78, 0, 4.98255e-06, 3.80712e-11, 0},  // RG-8 foam PE: 1.64, 5.25, 19.7 dB/100 m at 10,
                                                           // 100, 1000 MHz
    /*  14 */ {400, 0.902, 0.00820066, 1.46191e-06, 3.93701e-11, 0},
    /*  15 */ {350, 0.91, 0.0075, 1.62e-06, 4.2e-11, 0},   // window line, 350 ohm
    /*  16 */ {360, 0.91, 0.0072, 1.58e-06, 4e-11, 0},     // window line, 360 ohm
    /*  17 */ {370, 0.91, 0.0068, 1.55e-06, 3.9e-11, 0},   // window line, 370 ohm
    /*  18 */ {380, 0.91, 0.0064, 1.51e-06, 3.8e-11, 0},   // window line, 380 ohm
    /*  19 */ {390, 0.92, 0.006, 1.48e-06, 3.6e-11, 0},    // window line, 390 ohm
    /*  20 */ {400, 0.93, 0.005, 1.4e-06, 3e-11, 0},       // window line, 400 ohm, wide windows
    /*  21 */ {375, 0.95, 0.003, 1.3e-06, 1.5e-11, 0},     // ladder line with spreaders, 375 ohm
    /*  22 */ {50, 0.66, 0, 1.43608e-05, 3.29159e-10, 0},  // RG-58A/U, stranded centre: 4.92, 17.4, 78.7
                                                           // dB/100 m at 10, 100, 1000 MHz
    /*  23 */ {50, 0.82, 0, 1.03173e-05, 1.22672e-10, 0},  // RG-8X: 3.28, 12.1, 44.3 dB/100 m at 10, 100,
                                                           // 1000 MHz
    /*  24 */ {50, 0.66, 0, 5.81125e-06, 9.26828e-11, 0},  // RG-213/U: 1.97, 6.56, 27.9 dB/100 m at 10, 100,
                                                           // 1000 MHz
    /*  25 */ {50, 0.66, 0, 6.95641e-06, 7.06796e-11, 0},  // RG-214/U: 2.3, 7.55, 29.2 dB/100 m at 10, 100,
                                                           // 1000 MHz
    /*  26 */ {50, 0.66, 0, 5.75778e-06, 1.13199e-10, 0},  // RG-9: 6.89, 29.5 dB/100 m at 100, 1000 MHz
    /*  27 */ {50, 0.66, 0, 1.48743e-05, 8.73775e-11, 0},  // RG-55: 15.7, 55.8 dB/100 m at 100, 1000 MHz
    /*  28 */ {50, 0.66, 0, 1.48743e-05, 8.73775e-11, 0},  // RG-223: 15.7, 55.8 dB/100 m at 100, 1000 MHz
    /*  29 */ {50, 0.66, 0, 3.0964e-05, 1.05099e-10, 0},  // RG-174: 10.8, 29.2, 112 dB/100 m at 10, 100, 1000
                                                          // MHz
    /*  30 */ {50, 0.695, 0, 2.8603e-05, 0, 0},   // RG-316, PTFE: 9.84, 27.2, 88.6 dB/100 m at 10, 100, 1000
                                                  // MHz
    /*  31 */ {50, 0.69, 0, 4.82636e-05, 0, 0},   // RG-178, PTFE: 16.4, 45.9, 151 dB/100 m at 10, 100, 1000
                                                  // MHz
    /*  32 */ {50, 0.695, 0, 3.56727e-05, 0, 0},  // RG-188, PTFE: 36.1, 112 dB/100 m at 100, 1000 MHz
    /*  33 */ {50, 0.695, 0, 1.48462e-05, 0, 0},  // RG-142, PTFE: 4.92, 14.8, 45.3 dB/100 m at 10, 100, 1000
                                                  // MHz
    /*  34 */ {50, 0.695, 0, 1.34348e-05, 6.72799e-11, 0},  // RG-400, PTFE: 14.1, 49.2 dB/100 m at 100, 1000
                                                            // MHz
    /*  35 */ {50, 0.695, 0, 6.23759e-06, 3.24088e-11, 0},  // RG-393, PTFE: 6.56, 23 dB/100 m at 100, 1000
                                                            // MHz
    /*  36 */ {50, 0.7, 0, 1.17555e-05, 5.55627e-12, 0},    // RG-402, semi-rigid PTFE: 11.8, 37.7 dB/100 m at
                                                            // 100, 1000 MHz
    /*  37 */ {50, 0.7, 0, 2.37866e-05, 0, 0},  // RG-405, semi-rigid PTFE: 24.9, 72.2 dB/100 m at 100, 1000
                                                // MHz
    /*  38 */ {50, 0.66, 0, 4.07843e-06, 5.14751e-11, 0},  // RG-217: 4.59, 18 dB/100 m at 100, 1000 MHz
    /*  39 */ {50, 0.66, 0, 2.68696e-06, 5.93877e-11, 0},  // RG-218: 3.28, 14.4 dB/100 m at 100, 1000 MHz
    /*  40 */ {50, 0.84, 0, 4.08782e-06, 1.83161e-11, 0},  // 9913 class, semi-air: 1.31, 4.27, 14.8 dB/100 m
                                                           // at 10, 100, 1000 MHz
    /*  41 */ {50, 0.78, 0, 4.4143e-06, 5.06964e-11, 0},   // low-loss RG-8 class, foam: 4.92, 19 dB/100 m at
                                                           // 100, 1000 MHz
    /*  42 */ {50, 0.66, 0, 2.62802e-05, 1.73673e-11, 0},  // LMR-100 class: 14.4, 32.5, 80.4 dB/100 m at 30,
                                                           // 150, 900 MHz
    /*  43 */ {50, 0.8, 0, 1.18202e-05, 9.20373e-12, 0},   // LMR-195 class: 6.56, 14.4, 36.4 dB/100 m at 30,
                                                           // 150, 900 MHz
    /*  44 */ {50, 0.83, 0, 1.06113e-05, 1.70678e-11, 0},  // LMR-200 class: 5.91, 13.1, 33.5 dB/100 m at 30,
                                                           // 150, 900 MHz
    /*  45 */ {50, 0.84, 0, 7.72071e-06, 2.03463e-11, 0},  // LMR-240 class: 4.27, 9.84, 24.9 dB/100 m at 30,
                                                           // 150, 900 MHz
    /*  46 */ {300, 0.82, 0.0008, 3e-06, 9e-12, 0},        // 300 ohm flat twin-lead
    /*  47 */ {450, 0.91, 0.003, 1.2e-06, 2.5e-11, 0},     // 450 ohm window line
    /*  48 */ {600, 0.92, 0.000118734, 6.30545e-07, 2.95276e-12, 0},
    /*  49 */ {50, 0.85, 0, 6.47406e-06, 5.4584e-12, 0},   // LMR-300 class: 3.61, 7.87, 20 dB/100 m at 30,
                                                           // 150, 900 MHz
    /*  50 */ {50, 0.85, 0, 4.07169e-06, 5.22795e-12, 0},  // LMR-400 class: 2.3, 4.92, 12.8 dB/100 m at 30,
                                                           // 150, 900 MHz
    /*  51 */ {50, 0.86, 0, 2.95694e-06, 1.51763e-11, 0},  // LMR-500 class: 1.64, 3.94, 10.2 dB/100 m at 30,
                                                           // 150, 900 MHz
    /*  52 */ {50, 0.87, 0, 2.40194e-06, 1.22818e-11, 0},  // LMR-600 class: 1.31, 3.28, 8.2 dB/100 m at 30,
                                                           // 150, 900 MHz
    /*  53 */ {50, 0.87, 0, 1.81262e-06, 1.90552e-12, 0},  // LMR-900 class: 0.984, 2.3, 5.58 dB/100 m at 30,
                                                           // 150, 900 MHz
    /*  54 */ {50, 0.88, 0, 1.18184e-06, 8.54381e-12, 0},  // LMR-1200 class: 0.656, 1.64, 4.27 dB/100 m at
                                                           // 30, 150, 900 MHz
    /*  55 */ {50, 0.89, 0, 9.32274e-07, 3.44714e-12, 0},  // LMR-1700 class: 0.525, 1.18, 3.12 dB/100 m at
                                                           // 30, 150, 900 MHz
    /*  56 */ {50, 0.88, 0, 3.40668e-06, 7.10057e-12, 0},  // 3/8 inch foam hardline: 3.48, 11.5 dB/100 m at
                                                           // 100, 1000 MHz
    /*  57 */ {50, 0.88, 0, 2.15682e-06, 7.26745e-12, 0},  // 1/2 inch foam hardline: 0.689, 2.23, 7.55 dB/100
                                                           // m at 10, 100, 1000 MHz
    /*  58 */ {50, 0.89, 0, 1.12848e-06, 7.10069e-12, 0},  // 7/8 inch foam hardline: 0.361, 1.21, 4.27 dB/100
                                                           // m at 10, 100, 1000 MHz
    /*  59 */ {50, 0.89, 0, 7.96492e-07, 5.65259e-12, 0},  // 1-1/4 inch foam hardline: 0.853, 3.08 dB/100 m
                                                           // at 100, 1000 MHz
    /*  60 */ {50, 0.88, 0, 6.33355e-07, 5.56209e-12, 0},  // 1-5/8 inch foam hardline: 0.689, 2.56 dB/100 m
                                                           // at 100, 1000 MHz
    /*  61 */ {50, 0.84, 0, 5.61383e-06, 2.91679e-11, 0},  // 1/4 inch superflexible: 5.91, 20.7 dB/100 m at
                                                           // 100, 1000 MHz
    /*  62 */ {50, 0.81, 0, 3.45467e-06, 1.54258e-11, 0},  // 1/2 inch superflexible: 3.61, 12.5 dB/100 m at
                                                           // 100, 1000 MHz
    /*  63 */ {50, 0.86, 0, 2.7787e-06, 2.12969e-12, 0},   // 10.2 mm low-loss foam: 2.8, 9 dB/100 m at 100,
                                                           // 1000 MHz
    /*  64 */ {50, 0.86, 0, 1.81347e-06, 8.65306e-12, 0},  // 14.6 mm low-loss foam: 1.9, 6.6 dB/100 m at 100,
                                                           // 1000 MHz
    /*  65 */ {50, 0.83, 0, 6.50802e-06, 9.19849e-12, 0},  // 7.3 mm semi-air: 6.6, 21.5 dB/100 m at 100, 1000
                                                           // MHz
    /*  66 */ {50, 0.79, 0, 1.04676e-05, 0, 0},            // 5.4 mm foam: 10.5, 33 dB/100 m at 100, 1000 MHz
    /*  67 */ {50, 0.83, 0, 4.3143e-06, 1.85698e-11, 0},  // 10.3 mm semi-air: 4.5, 15.5 dB/100 m at 100, 1000
                                                          // MHz
    /*  68 */ {75, 0.66, 0, 1.104e-05, 4.17232e-11, 0},   // RG-59/U, solid PE: 3.61, 11.2, 39.4 dB/100 m at
                                                          // 10, 100, 1000 MHz
    /*  69 */ {75, 0.78, 0, 9.11648e-06, 3.97956e-11, 0},  // RG-59 foam PE: 9.51, 32.8 dB/100 m at 100, 1000
                                                           // MHz
    /*  70 */ {75, 0.82, 0, 6.24222e-06, 2.01178e-11, 0},  // RG-6/U, foam PE: 1.97, 6.56, 21.7 dB/100 m at
                                                           // 10, 100, 1000 MHz
    /*  71 */ {75, 0.82, 0, 6.38154e-06, 1.80144e-11, 0},  // RG-6 quad shield: 6.56, 22 dB/100 m at 100, 1000
                                                           // MHz
    /*  72 */ {75, 0.66, 0, 6.62425e-06, 1.74649e-11, 0},  // RG-11/U, solid PE: 2.3, 6.23, 23.3 dB/100 m at
                                                           // 10, 100, 1000 MHz
    /*  73 */ {75, 0.84, 0, 4.07843e-06, 1.86667e-11, 0},  // RG-11 foam PE: 4.27, 14.8 dB/100 m at 100, 1000
                                                           // MHz
    /*  74 */ {75, 0.66, 0, 5.90172e-06, 6.59959e-11, 0},  // RG-216: 6.56, 25.3 dB/100 m at 100, 1000 MHz
    /*  75 */ {75, 0.7, 0, 2.60902e-05, 0, 0},             // RG-179, PTFE: 26.2, 82 dB/100 m at 100, 1000 MHz
    /*  76 */ {75, 0.7, 0, 3.19223e-05, 0, 0},   // RG-187, PTFE: 32.8, 98.4 dB/100 m at 100, 1000 MHz
    /*  77 */ {75, 0.69, 0, 1.27689e-05, 0, 0},  // RG-302, PTFE: 13.1, 39.4 dB/100 m at 100, 1000 MHz
    /*  78 */ {75, 0.66, 0, 5.85374e-06, 7.0794e-11, 0},   // RG-12: 6.56, 25.6 dB/100 m at 100, 1000 MHz
    /*  79 */ {75, 0.66, 0, 5.9497e-06, 6.11977e-11, 0},   // RG-13: 6.56, 24.9 dB/100 m at 100, 1000 MHz
    /*  80 */ {75, 0.88, 0, 2.25513e-06, 1.07075e-11, 0},  // 1/2 inch foam hardline: 2.36, 8.2 dB/100 m at
                                                           // 100, 1000 MHz
    /*  81 */ {75, 0.87, 0, 1.75132e-06, 5.31382e-12, 0},  // 0.500 inch CATV trunk: 1.8, 6.07 dB/100 m at
                                                           // 100, 1000 MHz
    /*  82 */ {75, 0.88, 0, 1.17555e-06, 7.11731e-12, 0},  // 0.750 inch CATV trunk: 1.25, 4.43 dB/100 m at
                                                           // 100, 1000 MHz
    /*  83 */ {75, 0.88, 0, 1.02201e-06, 6.06718e-12, 0},  // 0.875 inch CATV trunk: 1.08, 3.84 dB/100 m at
                                                           // 100, 1000 MHz
    /*  84 */ {75, 0.83, 0, 8.25281e-06, 2.7737e-11, 0},  // RG-59 class, gas-injected foam: 8.53, 28.9 dB/100
                                                          // m at 100, 1000 MHz
    /*  85 */ {75, 0.82, 0, 5.75778e-06, 1.47735e-11, 0},  // RG-6 class, gas-injected foam: 5.91, 19.7 dB/100
                                                           // m at 100, 1000 MHz
    /*  86 */ {75, 0.83, 0, 1.39146e-05, 1.92984e-11, 0},  // mini RG-59 class: 14.1, 45.9 dB/100 m at 100,
                                                           // 1000 MHz
    /*  87 */ {93, 0.84, 0, 8.78061e-06, 7.76582e-12, 0},  // RG-62, 93 ohm semi-air: 8.86, 28.5 dB/100 m at
                                                           // 100, 1000 MHz
    /*  88 */ {93, 0.84, 0, 8.63667e-06, 2.21603e-11, 0},  // RG-71, 93 ohm semi-air: 8.86, 29.5 dB/100 m at
                                                           // 100, 1000 MHz
    /*  89 */ {95, 0.7, 0, 1.1075e-05, 0, 0},  // RG-180, 95 ohm PTFE: 11.2, 34.8 dB/100 m at 100, 1000 MHz
    /*  90 */ {125, 0.84, 0, 5.99768e-06, 2.35912e-11, 0},  // RG-63, 125 ohm semi-air: 6.23, 21.3 dB/100 m at
                                                            // 100, 1000 MHz
    /*  91 */ {50, 0.662, 0, 2.82385e-05, 4.12318e-11, 0},  // 50 ohm solid PE, 1.5 mm dielectric (computed)
    /*  92 */ {50, 0.662, 0, 1.43585e-05, 4.12318e-11, 0},  // 50 ohm solid PE, 2.95 mm dielectric (computed)
    /*  93 */ {50, 0.662, 0, 1.1448e-05, 4.12318e-11, 0},   // 50 ohm solid PE, 3.7 mm dielectric (computed)
    /*  94 */ {50, 0.662, 0, 8.82452e-06, 4.12318e-11, 0},  // 50 ohm solid PE, 4.8 mm dielectric (computed)
    /*  95 */ {50, 0.662, 0, 5.84244e-06, 4.12318e-11, 0},  // 50 ohm solid PE, 7.25 mm dielectric (computed)
    /*  96 */ {50, 0.662, 0, 4.45871e-06, 4.12318e-11, 0},  // 50 ohm solid PE, 9.5 mm dielectric (computed)
    /*  97 */ {50, 0.662, 0, 3.52981e-06, 4.12318e-11, 0},  // 50 ohm solid PE, 12 mm dielectric (computed)
    /*  98 */ {50, 0.662, 0, 2.44842e-06, 4.12318e-11, 0},  // 50 ohm solid PE, 17.3 mm dielectric (computed)
    /*  99 */ {50, 0.662, 0, 1.7649e-06, 4.12318e-11, 0},   // 50 ohm solid PE, 24 mm dielectric (computed)
    /* 100 */ {50, 0.662, 0, 1.41192e-06, 4.12318e-11, 0},  // 50 ohm solid PE, 30 mm dielectric (computed)
    /* 101 */ {50, 0.819, 0, 2.35237e-05, 1.66659e-11, 0},  // 50 ohm foam PE, 1.5 mm dielectric (computed)
    /* 102 */ {50, 0.819, 0, 1.19612e-05, 1.66659e-11, 0},  // 50 ohm foam PE, 2.95 mm dielectric (computed)
    /* 103 */ {50, 0.819, 0, 9.53662e-06, 1.66659e-11, 0},  // 50 ohm foam PE, 3.7 mm dielectric (computed)
    /* 104 */ {50, 0.819, 0, 7.35115e-06, 1.66659e-11, 0},  // 50 ohm foam PE, 4.8 mm dielectric (computed)
    /* 105 */ {50, 0.819, 0, 4.86697e-06, 1.66659e-11, 0},  // 50 ohm foam PE, 7.25 mm dielectric (computed)
    /* 106 */ {50, 0.819, 0, 3.71426e-06, 1.66659e-11, 0},  // 50 ohm foam PE, 9.5 mm dielectric (computed)
    /* 107 */ {50, 0.819, 0, 2.94046e-06, 1.66659e-11, 0},  // 50 ohm foam PE, 12 mm dielectric (computed)
    /* 108 */ {50, 0.819, 0, 2.03962e-06, 1.66659e-11, 0},  // 50 ohm foam PE, 17.3 mm dielectric (computed)
    /* 109 */ {50, 0.819, 0, 1.47023e-06, 1.66659e-11, 0},  // 50 ohm foam PE, 24 mm dielectric (computed)
    /* 110 */ {50, 0.819, 0, 1.17618e-06, 1.66659e-11, 0},  // 50 ohm foam PE, 30 mm dielectric (computed)
    /* 111 */ {50, 0.695, 0, 2.69703e-05, 3.92871e-11, 0},  // 50 ohm PTFE, 1.5 mm dielectric (computed)
    /* 112 */ {50, 0.695, 0, 1.37137e-05, 3.92871e-11, 0},  // 50 ohm PTFE, 2.95 mm dielectric (computed)
    /* 113 */ {50, 0.695, 0, 1.09339e-05, 3.92871e-11, 0},  // 50 ohm PTFE, 3.7 mm dielectric (computed)
    /* 114 */ {50, 0.695, 0, 8.42821e-06, 3.92871e-11, 0},  // 50 ohm PTFE, 4.8 mm dielectric (computed)
    /* 115 */ {50, 0.695, 0, 5.58006e-06, 3.92871e-11, 0},  // 50 ohm PTFE, 7.25 mm dielectric (computed)
    /* 116 */ {50, 0.695, 0, 4.25846e-06, 3.92871e-11, 0},  // 50 ohm PTFE, 9.5 mm dielectric (computed)
    /* 117 */ {50, 0.695, 0, 3.37128e-06, 3.92871e-11, 0},  // 50 ohm PTFE, 12 mm dielectric (computed)
    /* 118 */ {50, 0.695, 0, 2.33846e-06, 3.92871e-11, 0},  // 50 ohm PTFE, 17.3 mm dielectric (computed)
    /* 119 */ {50, 0.695, 0, 1.68564e-06, 3.92871e-11, 0},  // 50 ohm PTFE, 24 mm dielectric (computed)
    /* 120 */ {50, 0.695, 0, 1.34851e-06, 3.92871e-11, 0},  // 50 ohm PTFE, 30 mm dielectric (computed)
    /* 121 */ {50, 0.88, 0, 1.80462e-05, 1.0338e-11, 0},    // 50 ohm air-spaced hardline, 1.5 mm dielectric
                                                            // (computed)
    /* 122 */ {50, 0.88, 0, 9.17605e-06, 1.0338e-11, 0},    // 50 ohm air-spaced hardline, 2.95 mm dielectric
                                                            // (computed)
    /* 123 */ {50, 0.88, 0, 7.31604e-06, 1.0338e-11, 0},    // 50 ohm air-spaced hardline, 3.7 mm dielectric
                                                            // (computed)
    /* 124 */ {50, 0.88, 0, 5.63944e-06, 1.0338e-11, 0},    // 50 ohm air-spaced hardline, 4.8 mm dielectric
                                                            // (computed)
    /* 125 */ {50, 0.88, 0, 3.7337e-06, 1.0338e-11, 0},     // 50 ohm air-spaced hardline, 7.25 mm dielectric
                                                            // (computed)
    /* 126 */ {50, 0.88, 0, 2.8494e-06, 1.0338e-11, 0},     // 50 ohm air-spaced hardline, 9.5 mm dielectric
                                                            // (computed)
    /* 127 */ {50, 0.88, 0, 2.25578e-06, 1.0338e-11, 0},    // 50 ohm air-spaced hardline, 12 mm dielectric
                                                            // (computed)
    /* 128 */ {50, 0.88, 0, 1.5647e-06, 1.0338e-11, 0},     // 50 ohm air-spaced hardline, 17.3 mm dielectric
                                                            // (computed)
    /* 129 */ {50, 0.88, 0, 1.12789e-06, 1.0338e-11, 0},    // 50 ohm air-spaced hardline, 24 mm dielectric
                                                            // (computed)
    /* 130 */ {50, 0.88, 0, 9.02311e-07, 1.0338e-11, 0},    // 50 ohm air-spaced hardline, 30 mm dielectric
                                                            // (computed)
    /* 131 */ {75, 0.662, 0, 3.16827e-05, 4.12318e-11, 0},  // 75 ohm solid PE, 1.5 mm dielectric (computed)
    /* 132 */ {75, 0.662, 0, 1.61099e-05, 4.12318e-11, 0},  // 75 ohm solid PE, 2.95 mm dielectric (computed)
    /* 133 */ {75, 0.662, 0, 1.28443e-05, 4.12318e-11, 0},  // 75 ohm solid PE, 3.7 mm dielectric (computed)
    /* 134 */ {75, 0.662, 0, 9.90085e-06, 4.12318e-11, 0},  // 75 ohm solid PE, 4.8 mm dielectric (computed)
    /* 135 */ {75, 0.662, 0, 6.55505e-06, 4.12318e-11, 0},  // 75 ohm solid PE, 7.25 mm dielectric (computed)
    /* 136 */ {75, 0.662, 0, 5.00253e-06, 4.12318e-11, 0},  // 75 ohm solid PE, 9.5 mm dielectric (computed)
    /* 137 */ {75, 0.662, 0, 3.96034e-06, 4.12318e-11, 0},  // 75 ohm solid PE, 12 mm dielectric (computed)
    /* 138 */ {75, 0.662, 0, 2.74706e-06, 4.12318e-11, 0},  // 75 ohm solid PE, 17.3 mm dielectric (computed)
    /* 139 */ {75, 0.662, 0, 1.98017e-06, 4.12318e-11, 0},  // 75 ohm solid PE, 24 mm dielectric (computed)
    /* 140 */ {75, 0.662, 0, 1.58414e-06, 4.12318e-11, 0},  // 75 ohm solid PE, 30 mm dielectric (computed)
    /* 141 */ {75, 0.819, 0, 2.33265e-05, 1.66659e-11, 0},  // 75 ohm foam PE, 1.5 mm dielectric (computed)
    /* 142 */ {75, 0.819, 0, 1.18609e-05, 1.66659e-11, 0},  // 75 ohm foam PE, 2.95 mm dielectric (computed)
    /* 143 */ {75, 0.819, 0, 9.45669e-06, 1.66659e-11, 0},  // 75 ohm foam PE, 3.7 mm dielectric (computed)
    /* 144 */ {75, 0.819, 0, 7.28953e-06, 1.66659e-11, 0},  // 75 ohm foam PE, 4.8 mm dielectric (computed)
    /* 145 */ {75, 0.819, 0, 4.82617e-06, 1.66659e-11, 0},  // 75 ohm foam PE, 7.25 mm dielectric (computed)
    /* 146 */ {75, 0.819, 0, 3.68313e-06, 1.66659e-11, 0},  // 75 ohm foam PE, 9.5 mm dielectric (computed)
    /* 147 */ {75, 0.819, 0, 2.91581e-06, 1.66659e-11, 0},  // 75 ohm foam PE, 12 mm dielectric (computed)
    /* 148 */ {75, 0.819, 0, 2.02253e-06, 1.66659e-11, 0},  // 75 ohm foam PE, 17.3 mm dielectric (computed)
    /* 149 */ {75, 0.819, 0, 1.45791e-06, 1.66659e-11, 0},  // 75 ohm foam PE, 24 mm dielectric (computed)
    /* 150 */ {75, 0.819, 0, 1.16633e-06, 1.66659e-11, 0},  // 75 ohm foam PE, 30 mm dielectric (computed)
    /* 151 */ {75, 0.695, 0, 2.93372e-05, 3.92871e-11, 0},  // 75 ohm PTFE, 1.5 mm dielectric (computed)
    /* 152 */ {75, 0.695, 0, 1.49172e-05, 3.92871e-11, 0},  // 75 ohm PTFE, 2.95 mm dielectric (computed)
    /* 153 */ {75, 0.695, 0, 1.18934e-05, 3.92871e-11, 0},  // 75 ohm PTFE, 3.7 mm dielectric (computed)
    /* 154 */ {150, 0.77, 0.002, 4.5e-06, 1.5e-11, 0},      // 150 ohm flat twin-lead
    /* 155 */ {75, 0.695, 0, 9.16786e-06, 3.92871e-11, 0},  // 75 ohm PTFE, 4.8 mm dielectric (computed)
    /* 156 */ {75, 0.695, 0, 6.06976e-06, 3.92871e-11, 0},  // 75 ohm PTFE, 7.25 mm dielectric (computed)
    /* 157 */ {75, 0.695, 0, 4.63218e-06, 3.92871e-11, 0},  // 75 ohm PTFE, 9.5 mm dielectric (computed)
    /* 158 */ {75, 0.695, 0, 3.66715e-06, 3.92871e-11, 0},  // 75 ohm PTFE, 12 mm dielectric (computed)
    /* 159 */ {75, 0.695, 0, 2.54368e-06, 3.92871e-11, 0},  // 75 ohm PTFE, 17.3 mm dielectric (computed)
    /* 160 */ {75, 0.695, 0, 1.83357e-06, 3.92871e-11, 0},  // 75 ohm PTFE, 24 mm dielectric (computed)
    /* 161 */ {25, 0.7, 0, 1.435e-05, 2.657e-11, 0},
    /* 162 */ {75, 0.695, 0, 1.46686e-06, 3.92871e-11, 0},  // 75 ohm PTFE, 30 mm dielectric (computed)
    /* 163 */ {100, 0.64, 0, 2e-05, 2e-11, 0},              // 100 ohm data pair, 22 dB/100 m at 100 MHz
    /* 164 */ {100, 0.68, 0, 1.8e-05, 1.8e-11, 0},          // 100 ohm data pair, 19.8 dB/100 m at 100 MHz
    /* 165 */ {100, 0.66, 0, 5.5e-06, 5e-12, 0},            // 100 ohm shielded twinax, 6 dB/100 m at 100 MHz
    /* 166 */ {75, 0.88, 0, 1.72816e-05, 1.0338e-11, 0},    // 75 ohm air-spaced hardline, 1.5 mm dielectric
                                                            // (computed)
    /* 167 */ {75, 0.88, 0, 8.78724e-06, 1.0338e-11, 0},    // 75 ohm air-spaced hardline, 2.95 mm dielectric
                                                            // (computed)
    /* 168 */ {50, 0.85, 0, 3.549e-06, 2.072e-11, 0},
};

}  // namespace

bool TLParameters(WORD Type, double& Z0, double& VF, double& K0, double& K1, double& K2, double& K3) {
    if (Type >= TL_CABLE_TYPES) return false;
    const CableRow& row = kCables[Type];
    Z0 = row.Z0;
    VF = row.VF;
    K0 = row.K0;
    K1 = row.K1;
    K2 = row.K2;
    K3 = row.K3;
    return true;
}
