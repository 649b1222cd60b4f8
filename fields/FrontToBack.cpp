#include "fields/FrontToBack.h"

#include <cmath>

#include "EMMath64/Arrays.h"
#include "EMMath64/PiConstants.h"
#include "records/Configuration.h"

namespace {

inline double Power(dComplex** EphiM, dComplex** EthetaM, int i, int k) {
    return cnorm(EphiM[i][k]) + cnorm(EthetaM[i][k]);
}

// Index of the azimuth opposite azimuth index a (phi + 180 degrees) on the
// configured grid, or -1 when the grid holds no such azimuth. Found from the
// grid angles, so 0 to 355 degrees (no closing 360) works like 0 to 360.
int OppositeAzimuth(WORD Nphi, WORD a) {
    const double start = EMSetup::Config.PhiStart;
    const double step = EMSetup::Config.PhiStep;
    if (!std::isfinite(step) || step == 0.0 || !std::isfinite(start)) return -1;
    const double tol = 1e-6 + 1e-3 * std::fabs(step);
    const double target = start + a * step + PI;
    auto matches = [&](long i) {
        if (i < 0 || i >= Nphi) return false;
        return std::fabs(std::remainder(start + i * step - target, TWO_PI)) <= tol;
    };
    // Half a turn in steps; the first choice goes up from the lower half of the
    // grid and down from the upper half, so on a closed 0..360 grid the
    // opposite of 180 degrees is 360.
    const long J = std::lround(PI / std::fabs(step));
    const long up = a + J, down = a - J;
    const long first = (a <= J) ? up : down;
    const long second = (a <= J) ? down : up;
    if (matches(first)) return static_cast<int>(first);
    if (matches(second)) return static_cast<int>(second);
    for (long i = 0; i < Nphi; ++i)
        if (matches(i)) return static_cast<int>(i);
    return -1;
}

}  // namespace

dComplex FrontToBack(dComplex** EphiM, dComplex** EthetaM, const WORD& Nphi, const WORD& Ntheta,
                     const bool& bThetaConst, const WORD& AngleIndex, const double& PatternMax) {
    const Configuration& C = EMSetup::Config;
    dComplex result{0.0, 0.0};
    if (EphiM == nullptr || EthetaM == nullptr || Nphi == 0 || Ntheta == 0) return result;
    // An index outside the pattern names no cut.
    if (bThetaConst ? AngleIndex >= Ntheta : AngleIndex >= Nphi) return result;

    // A horizontal cut always closes on itself; a vertical one does only when
    // there is no ground plane cutting it in half.
    const bool fullCircle =
        bThetaConst || C.tground == NONEGND || (C.tground == SUBSTRATE && C.SlabType == 1);
    const bool fullPattern = C.tfarfield == FULL3D;
    const int nt = Ntheta;

    int opposite = -1;
    if (!bThetaConst && fullPattern) {
        opposite = OppositeAzimuth(Nphi, AngleIndex);
        if (opposite < 0) return result;  // the grid holds no opposite half-plane
    }

    const long NPoints = bThetaConst ? Nphi : (fullPattern ? 2L * nt - 1 : nt);
    double* cut = dvector(0, NPoints - 1);

    if (bThetaConst) {
        for (int i = 0; i < Nphi; ++i) cut[i] = Power(EphiM, EthetaM, i, AngleIndex);
    } else if (!fullPattern) {
        for (int i = 0; i < nt; ++i) cut[i] = Power(EphiM, EthetaM, AngleIndex, i);
    } else if (fullCircle) {
        // Down the half-plane of the maximum, back up through the opposite one.
        for (int i = 0; i < nt; ++i) cut[i] = Power(EphiM, EthetaM, AngleIndex, i);
        for (int i = 1; i < nt; ++i) cut[nt - 1 + i] = Power(EphiM, EthetaM, opposite, nt - 1 - i);
    } else {
        // From the opposite horizon over the zenith down to the horizon of the maximum.
        for (int i = 0; i < nt; ++i) cut[i] = Power(EphiM, EthetaM, opposite, nt - 1 - i);
        for (int i = 1; i < nt; ++i) cut[nt - 1 + i] = Power(EphiM, EthetaM, AngleIndex, i);
    }

    // Front: the maximum, the last of equal maxima.
    double front = 0.0;
    long iMax = 0;
    for (long i = 0; i < NPoints; ++i) {
        if (cut[i] >= front) {
            front = cut[i];
            iMax = i;
        }
    }

    const long j = fullCircle ? NPoints / 4 : NPoints / 2;
    double rear = 0.0;
    auto scan = [&](long from, long to) {
        // Inclusive; the index NPoints wraps to entry 0.
        for (long k = from; k <= to; ++k) {
            const double v = cut[k % NPoints];
            if (v >= rear) rear = v;
        }
    };
    long iBack = 0;
    if (fullCircle) {
        // The back lies half a turn (2j entries) from the front; the rear
        // sector spans a quarter turn either side of it.
        iBack = (iMax <= 2 * j) ? iMax + 2 * j : iMax - 2 * j;
        iBack %= NPoints;
        if (iMax <= j) {
            scan(iMax + j, iMax + 3 * j);
        } else if (iMax <= 3 * j) {
            scan(iMax + j, NPoints - 1);
            scan(0, iMax - j);
        } else {
            scan(iMax - 3 * j, iMax - j);
        }
    } else {
        // Over a ground: the rear is the half of the arc away from the front.
        if (iMax <= j)
            scan(j, NPoints - 1);
        else
            scan(0, j);
    }

    // A rear or back value that is zero to rounding (the direct and reflected
    // waves cancelling at grazing incidence leave some 1e-32 of the maximum)
    // is a null, not a figure of the antenna: it counts as an exact zero. Real
    // pattern nulls of a finite grid stay far above this floor.
    const double floor = NULL_POWER_RATIO * front;
    // A cut that is null as a whole (a horizontal cut at the horizon over a
    // ground, where direct and reflected waves cancel) has only rounding noise
    // for its front: no figure.
    const bool nullCut = !(front > NULL_POWER_RATIO * PatternMax);
    if (nullCut) {
        free_dvector(cut, 0, NPoints - 1);
        return result;
    }
    if (rear > floor) result.Re = 10.0 * std::log10(front / rear);
    if (fullCircle && cut[iBack] > floor) result.Im = 10.0 * std::log10(front / cut[iBack]);

    free_dvector(cut, 0, NPoints - 1);
    return result;
}
