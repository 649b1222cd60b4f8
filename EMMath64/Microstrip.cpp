#include "EMMath64/Microstrip.h"

#include <cmath>

#include "EMMath64/PiConstants.h"

double PCBEquivRadius(const double& w, const double& t) {
    // Effective width with the thickness correction of the usual microstrip formulas.
    double we = w;
    if (t != 0.0) {
        if (w <= 0.159154943091895)
            we = w + 0.397887357729738 * t * (1.0 + std::log(FOUR_PI_15_DIGITS * w / t));
        else
            we = w + 0.397887357729738 * t * (1.0 + std::log(2.0 / t));
    }
    // u = Z0 / 60 of the strip in free space; narrow and wide forms.
    const double u =
        (w <= 1.0) ? std::log(8.0 / we + 0.25 * we) : TWO_PI / (we + 1.393 + 0.667 * std::log(we + 1.444));
    return 2.0 * std::exp(-u);
}

double PCBEffDielectric(const double& Diel_up, const double& Diel_sb, const double& w, const double& t) {
    const double sb = Diel_sb, up = Diel_up;
    return 0.5 * (sb + up) + 0.5 * (sb - up) / std::sqrt(10.0 / w + 1.0) +
           (sb - up) * t / (-4.6 * std::sqrt(w));
}

// d = 127 um x 92^((36 - AWG)/39).
double WireGaugeDiam(const double& AWG) {
    return 0.001 * std::exp(2.11039049398326 - 0.11594329684741 * AWG);
}

bool OddNumber(const WORD& N) { return (N & 1u) != 0; }
