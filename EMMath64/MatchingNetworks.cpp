#include "EMMath64/MatchingNetworks.h"

#include <cmath>

#include "EMMath64/Geometry.h"

namespace {

// Series element: reactance Xs with its loss resistance in series.
inline dComplex SeriesZ(double Xs, double Qind, double Qcap) {
    const double Rs = Xs >= 0.0 ? Xs / Qind : -Xs / Qcap;
    return {Rs, Xs};
}

// Shunt branch of inverse reactance Bp (not 0): Rp + j/Bp.
inline dComplex ShuntZ(double Bp, double Qind, double Qcap) {
    const double Rp = Bp > 0.0 ? 1.0 / (Bp * Qind) : -1.0 / (Bp * Qcap);
    return {Rp, 1.0 / Bp};
}

inline bool PositiveResistance(const dComplex& Z) { return Z.Re > 0.0; }  // false for NaN too

inline bool IsZero(const dComplex& Z) { return Z.Re == 0.0 && Z.Im == 0.0; }

// A short between the ports (a zero series impedance) has no admittance form.
double Refused(dComplex& Y11, dComplex& Y12) {
    Y11 = {0.0, 0.0};
    Y12 = {0.0, 0.0};
    return NETWORK_REFUSED;
}

}  // namespace

double L_network(const BYTE& Type, const dComplex& ZG, const dComplex& ZL, double& X1s, double& B1p) {
    if (!PositiveResistance(ZG) || !PositiveResistance(ZL)) {
        X1s = 0.0;
        B1p = 0.0;
        return NETWORK_REFUSED;
    }
    // The low-resistance side takes the series element, the high side the shunt.
    double Rs, X2s;
    dComplex H;
    if (ZL.Re >= ZG.Re) {
        Rs = ZG.Re;
        X2s = ZG.Im;
        H = ZL;
    } else {
        Rs = ZL.Re;
        X2s = ZL.Im;
        H = ZG;
    }
    // Parallel form of the high side: Rp in parallel with inverse reactance B2p.
    double Rp, B2p;
    if (H.Im == 0.0) {
        Rp = H.Re;
        B2p = 0.0;
    } else {
        const double Qsq = SQR(H.Im / H.Re);
        Rp = H.Re * (1.0 + Qsq);
        B2p = Qsq / (H.Im * (1.0 + Qsq));
    }
    const double Q = Rp >= Rs ? std::sqrt(Rp / Rs - 1.0) : std::sqrt(Rs / Rp - 1.0);
    double Xs = Q * Rs;
    double Bp = Q / Rp;
    if (Type == 0)
        Bp = -Bp;  // shunt capacitor, series inductor
    else
        Xs = -Xs;  // series capacitor, shunt inductor
    // What must be added to the terminations' own reactances.
    X1s = Xs - X2s;
    B1p = Bp - B2p;
    return Q;
}

double PI_network(const BYTE& Type, const dComplex& ZG, const dComplex& ZL, const double& Qd, double& B1p,
                  double& Xs, double& B2p) {
    double X1s, X2s;
    double Q = L_network(Type, ZG, ZL, X1s, B1p);  // the smallest Q that matches directly
    double Q1 = NETWORK_REFUSED, Q2 = NETWORK_REFUSED;
    if (Q >= 0.0 && std::isfinite(Qd)) {
        Q = MAX(Qd, Q);
        // Virtual resistance in the middle, below both terminations.
        const double Rv = MAX(ZG.Re, ZL.Re) / (Q * Q + 1.0);
        Q1 = L_network(Type, ZG, dComplex{Rv, 0.0}, X1s, B1p);
        Q2 = L_network(Type, dComplex{Rv, 0.0}, ZL, X2s, B2p);
    }
    if (Q1 < 0.0 || Q2 < 0.0) {
        B1p = 0.0;
        Xs = 0.0;
        B2p = 0.0;
        return NETWORK_REFUSED;
    }
    Xs = X1s + X2s;
    return MAX(Q1, Q2);
}

double T_network(const BYTE& Type, const dComplex& ZG, const dComplex& ZL, const double& Qd, double& X1s,
                 double& Bp, double& X2s) {
    double B1p, B2p;
    double Q = L_network(Type, ZG, ZL, X1s, B1p);
    double Q1 = NETWORK_REFUSED, Q2 = NETWORK_REFUSED;
    if (Q >= 0.0 && std::isfinite(Qd)) {
        Q = MAX(Qd, Q);
        // Virtual resistance in the middle, above both terminations.
        const double Rv = MIN(ZG.Re, ZL.Re) * (Q * Q + 1.0);
        Q1 = L_network(Type, ZG, dComplex{Rv, 0.0}, X1s, B1p);
        Q2 = L_network(Type, dComplex{Rv, 0.0}, ZL, X2s, B2p);
    }
    if (Q1 < 0.0 || Q2 < 0.0) {
        X1s = 0.0;
        Bp = 0.0;
        X2s = 0.0;
        return NETWORK_REFUSED;
    }
    Bp = B1p + B2p;
    return MAX(Q1, Q2);
}

dComplex Zin_L_left(const double& Xs, const double& Bp, const double& Qind, const double& Qcap,
                    const dComplex& ZL) {
    const dComplex Zs = SeriesZ(Xs, Qind, Qcap);
    if (Bp == 0.0) return Zs + ZL;
    const dComplex Zp = ShuntZ(Bp, Qind, Qcap);
    return Zs + ZL * Zp / (ZL + Zp);
}

dComplex Zin_L_right(const double& Xs, const double& Bp, const double& Qind, const double& Qcap,
                     const dComplex& ZL) {
    const double none = 0.0;
    return Zin_L_left(none, Bp, Qind, Qcap, Zin_L_left(Xs, none, Qind, Qcap, ZL));
}

dComplex Zin_PI(const double& Bp1, const double& Xs, const double& Bp2, const double& Qind,
                const double& Qcap, const dComplex& ZL) {
    const double none = 0.0;
    return Zin_L_left(none, Bp1, Qind, Qcap, Zin_L_left(Xs, Bp2, Qind, Qcap, ZL));
}

dComplex Zin_T(const double& Xs1, const double& Bp, const double& Xs2, const double& Qind, const double& Qcap,
               const dComplex& ZL) {
    const double none = 0.0;
    return Zin_L_left(Xs1, Bp, Qind, Qcap, Zin_L_left(Xs2, none, Qind, Qcap, ZL));
}

double Y_L_left(const double& Xs, const double& Qind, const double& Qcap, dComplex& Y11, dComplex& Y12) {
    const dComplex Zs = SeriesZ(Xs, Qind, Qcap);
    if (IsZero(Zs)) return Refused(Y11, Y12);
    Y11 = 1.0 / Zs;
    Y12 = -Y11;
    return 0.0;
}

double Y_L_right(const double& Xs, const double& Bp, const double& Qind, const double& Qcap, dComplex& Y11,
                 dComplex& Y12) {
    const dComplex Zs = SeriesZ(Xs, Qind, Qcap);
    if (IsZero(Zs)) return Refused(Y11, Y12);
    const dComplex Ys = 1.0 / Zs;
    if (Bp == 0.0) {
        Y11 = Ys;
        Y12 = -Ys;
        return 0.0;
    }
    Y11 = 1.0 / ShuntZ(Bp, Qind, Qcap) + Ys;
    Y12 = -Ys;
    return 0.0;
}

double Y_PI(const double& Bp1, const double& Xs, const double& Qind, const double& Qcap, dComplex& Y11,
            dComplex& Y12) {
    return Y_L_right(Xs, Bp1, Qind, Qcap, Y11, Y12);
}

double Y_T(const double& Xs1, const double& Bp, const double& Xs2, const double& Qind, const double& Qcap,
           dComplex& Y11, dComplex& Y12) {
    const dComplex Z1 = SeriesZ(Xs1, Qind, Qcap);
    const dComplex Z2 = SeriesZ(Xs2, Qind, Qcap);
    if (Bp == 0.0) {
        const dComplex Z = Z1 + Z2;
        if (IsZero(Z)) return Refused(Y11, Y12);
        Y11 = 1.0 / Z;
        Y12 = -Y11;
        return 0.0;
    }
    // Inverse of the open-circuit matrix [Z1 + Zp, Zp; Zp, Z2 + Zp].
    const dComplex Zp = ShuntZ(Bp, Qind, Qcap);
    const dComplex D = (Z2 + Zp) * Z1 + Z2 * Zp;
    if (IsZero(D)) return Refused(Y11, Y12);
    Y11 = (Z2 + Zp) / D;
    Y12 = -Zp / D;
    return 0.0;
}

double NetworkLoss(const dComplex& Zin, const dComplex& ZL, const dComplex& Y11, const dComplex& Y12) {
    if (!PositiveResistance(ZL) || IsZero(Zin)) return NETWORK_REFUSED;
    // I1 = Y11 V1 + Y12 V2 with I1 = V1/Zin: t = V1/V2 = Y12/(1/Zin - Y11).
    const dComplex d = 1.0 / Zin - Y11;
    if (IsZero(d)) return NETWORK_REFUSED;
    const dComplex t = Y12 / d;
    // |V1|^2 Re(1/Zin) over |V2|^2 Re(1/ZL).
    return cnorm(t) * Zin.Re * cnorm(ZL) / (cnorm(Zin) * ZL.Re);
}
