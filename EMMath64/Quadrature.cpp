#include "EMMath64/Quadrature.h"

#include <cmath>
#include <type_traits>

#include "EMMath64/Arrays.h"

namespace {

// Closed 9-point Newton-Cotes weights times 4: the rule is (h/14175) sum w_i y_i
// for the step h (the classic form is 4h/14175 times 989, 5888, -928, ...).
const double NC9[9] = {3956.0, 23552.0, -3712.0, 41984.0, -18160.0, 41984.0, -3712.0, 23552.0, 3956.0};
// Boole's rule 2h/45 (7, 32, 12, 32, 7) on the even samples (step 2h): h/11.25.
const double Boole[5] = {7.0, 32.0, 12.0, 32.0, 7.0};

// 10-point Gauss-Legendre: the positive nodes to ten digits and their weights
// kept in single precision.
const double Gauss10Node[5] = {0.1488743389, 0.4333953941, 0.6794095682, 0.8650633666, 0.9739065285};
const float Gauss10Weight[5] = {0.2955242247f, 0.2692667193f, 0.2190863625f, 0.1494513492f, 0.0666713443f};

// Rounded Gauss-Legendre constants: sqrt(3/5), 8/9, 5/9 (and 1/sqrt(3),
// Gauss2Node, in the header).
const double Gauss3Node = 0.774596669241483;
const double Gauss3Middle = 0.888888888888889;
const double Gauss3Outer = 0.555555555555556;

// Modulus sqrt(Re^2 + Im^2); the adaptive test runs once per panel.
inline double Modulus(const dComplex& z) { return std::sqrt(z.Re * z.Re + z.Im * z.Im); }

// Weighted 9-point sum over y[0..8] (index order), not yet scaled.
template <class T>
inline T Sum9(const double* w, const T* y) {
    T s = y[0] * w[0];
    for (int i = 1; i < 9; i++) s += y[i] * w[i];
    return s;
}

inline double Magnitude(const dComplex& z) { return Modulus(z); }
inline double Magnitude(double x) { return std::fabs(x); }

// Shared body of EMQuad_Recur and dEMQuad_Recur: split [a, b] into two halves
// of eight steps, sample only the eight new midpoints, and refine each half
// whose 9-point value disagrees with the parent's estimate of it.
template <class T, class F>
T RecurLevel(F func, double a, double b, const double& tol, const BYTE& lev, const double* w,
             const double* x0, const T* y0, const T& Q0) {
    double x[17];
    T y[17];
    for (int i = 0; i < 9; i++) {
        x[2 * i] = x0[i];
        y[2 * i] = y0[i];
    }
    for (int i = 0; i < 8; i++) x[2 * i + 1] = 0.5 * (x0[i] + x0[i + 1]);
    for (int i = 0; i < 8; i++) y[2 * i + 1] = func(x[2 * i + 1]);

    // Step of the half panels is (b - a)/16, so h/14175 = (b - a)/226800.
    const double scale = (b - a) / 226800.0;
    T Q1 = Sum9(w, y) * scale;
    T Q2 = Sum9(w, y + 8) * scale;
    T Q = Q1 + Q2;

    if (Magnitude(Q - Q0) > tol * Magnitude(Q) && lev <= LEVMAX) {
        const double c = 0.5 * (a + b);
        const double tol2 = 0.5 * tol;
        const BYTE next = static_cast<BYTE>(lev + 1);
        if constexpr (std::is_same_v<T, double>) {
            Q1 = dEMQuad_Recur(func, a, c, tol2, next, w, x, y, Q1);
            Q2 = dEMQuad_Recur(func, c, b, tol2, next, w, x + 8, y + 8, Q2);
        } else {
            Q1 = EMQuad_Recur(func, a, c, tol2, next, w, x, y, Q1);
            Q2 = EMQuad_Recur(func, c, b, tol2, next, w, x + 8, y + 8, Q2);
        }
        Q = Q1 + Q2;
    }
    return Q;
}

// Abscissae of the first level: x_i = a + i h, h = (b - a)/8.
inline void FirstAbscissae(double a, double b, double* x) {
    const double h = 0.125 * (b - a);
    for (int i = 0; i < 9; i++) x[i] = a + i * h;
}

// The first level from its nine samples y at the abscissae x: the 9-point
// value checked against Boole's rule on the even samples.
template <class T, class F>
T FirstLevelFrom(F func, double a, double b, const double& tol, double* x, T* y) {
    const double h = 0.125 * (b - a);
    const T Q = Sum9(NC9, y) * (h / 14175.0);
    T q = y[0] * Boole[0];
    for (int i = 1; i < 5; i++) q += y[2 * i] * Boole[i];
    q = q * (h / 11.25);

    if (Magnitude(Q - q) > tol * Magnitude(Q)) {
        const BYTE lev = 1;
        if constexpr (std::is_same_v<T, double>)
            return dEMQuad_Recur(func, a, b, tol, lev, NC9, x, y, Q);
        else
            return EMQuad_Recur(func, a, b, tol, lev, NC9, x, y, Q);
    }
    return Q;
}

// Shared body of EMQuad and dEMQuad: nine samples, then the first level.
template <class T, class F>
T FirstLevel(F func, double a, double b, const double& tol) {
    double x[9];
    T y[9];
    FirstAbscissae(a, b, x);
    for (int i = 0; i < 9; i++) y[i] = func(x[i]);
    return FirstLevelFrom(func, a, b, tol, x, y);
}

}  // namespace

dComplex EMQuad(ComplexIntegrand func, double a, double b, const double& tol) {
    return FirstLevel<dComplex>(func, a, b, tol);
}

void EMQuadAbscissae(double a, double b, double x[9]) { FirstAbscissae(a, b, x); }

dComplex EMQuadFrom(ComplexIntegrand func, double a, double b, const double& tol, const dComplex* y0) {
    double x[9];
    dComplex y[9];
    FirstAbscissae(a, b, x);
    for (int i = 0; i < 9; i++) y[i] = y0[i];
    return FirstLevelFrom(func, a, b, tol, x, y);
}

dComplex EMQuad_Recur(ComplexIntegrand func, double a, double b, const double& tol, const BYTE& lev,
                      const double* w, const double* x0, const dComplex* y0, const dComplex& Q0) {
    return RecurLevel<dComplex>(func, a, b, tol, lev, w, x0, y0, Q0);
}

double dEMQuad(RealIntegrand func, double a, double b) {
    const double tol = 1e-6;
    return FirstLevel<double>(func, a, b, tol);
}

double dEMQuad_Recur(RealIntegrand func, double a, double b, const double& tol, const BYTE& lev,
                     const double* w, const double* x0, const double* y0, const double& Q0) {
    return RecurLevel<double>(func, a, b, tol, lev, w, x0, y0, Q0);
}

dComplex TestQuad(ComplexIntegrand func, double a, double b) {
    const double xm = 0.5 * (b + a);
    const double xr = 0.5 * (b - a);
    const double dx = Gauss3Node * xr;
    const dComplex fm = func(xm);
    const dComplex fp = func(xm + dx);
    const dComplex fn = func(xm - dx);
    return (fm * Gauss3Middle + (fp + fn) * Gauss3Outer) * xr;
}

dComplex GaussQuad2(ComplexIntegrand func, double a, double b) {
    const double xm = 0.5 * (b + a);
    const double xr = 0.5 * (b - a);
    const double dx = Gauss2Node * xr;
    const dComplex fp = func(xm + dx);
    const dComplex fn = func(xm - dx);
    return (fp + fn) * xr;
}

void Gauss2Abscissae(double a, double b, double x[2]) {
    const double xm = 0.5 * (b + a);
    const double xr = 0.5 * (b - a);
    const double dx = Gauss2Node * xr;
    x[0] = xm + dx;
    x[1] = xm - dx;
}

dComplex GaussQuad2From(double a, double b, const dComplex* y) {
    const double xr = 0.5 * (b - a);
    return (y[0] + y[1]) * xr;
}

dComplex GaussQuad1(ComplexIntegrand func, double a, double b) { return func(0.5 * (b + a)) * (b - a); }

dComplex SimpQuad(ComplexIntegrand func, double a, double b) {
    const double h = 0.5 * (b - a);
    dComplex s = func(a);
    s += func(a + h) * 4.0;
    s += func(a + 2.0 * h);
    return s * (h / 3.0);
}

dComplex NewtonQuad5(ComplexIntegrand func, double a, double b) {
    const double h = 0.25 * (b - a);
    dComplex s = func(a) * Boole[0];
    for (int i = 1; i < 5; i++) s += func(a + i * h) * Boole[i];
    return s * (h / 22.5);
}

dComplex GaussQuad10(ComplexIntegrand func, double a, double b) {
    const double xm = 0.5 * (b + a);
    const double xr = 0.5 * (b - a);
    dComplex s{0.0, 0.0};
    for (int j = 0; j < 5; j++) {
        const double dx = xr * Gauss10Node[j];
        const dComplex fp = func(xm + dx);
        const dComplex fn = func(xm - dx);
        s += (fp + fn) * static_cast<double>(Gauss10Weight[j]);
    }
    return s * xr;
}

void FastQuad(TwoValueIntegrand func, double a, double b, dComplex& Q1, dComplex& Q2) {
    static const double weight[3] = {4.0, 2.0, 4.0};
    const double h = 0.25 * (b - a);
    Q1 = dComplex{0.0, 0.0};
    Q2 = dComplex{0.0, 0.0};
    dComplex y1, y2;
    for (int i = 0; i < 3; i++) {
        func(a + (i + 1) * h, y1, y2);
        Q1 += y1 * weight[i];
        Q2 += y2 * weight[i];
    }
    Q1 *= h / 3.0;
    Q2 *= h / 3.0;
}

void FastQuadStart(TwoValueIntegrand func, double a, double b, dComplex& Q1, dComplex& Q2) {
    const double h = 0.5 * (b - a);
    Q1 = dComplex{0.0, 0.0};
    Q2 = dComplex{0.0, 0.0};
    dComplex y1, y2;
    func(a, y1, y2);
    Q1 += y1;
    Q2 += y2;
    func(a + h, y1, y2);
    Q1 += y1 * 4.0;
    Q2 += y2 * 4.0;
    Q1 *= h / 3.0;
    Q2 *= h / 3.0;
}

void FastQuadEnd(TwoValueIntegrand func, double a, double b, dComplex& Q1, dComplex& Q2) {
    const double h = 0.5 * (b - a);
    Q1 = dComplex{0.0, 0.0};
    Q2 = dComplex{0.0, 0.0};
    dComplex y1, y2;
    func(a + h, y1, y2);
    Q1 += y1 * 4.0;
    Q2 += y2 * 4.0;
    func(a + 2.0 * h, y1, y2);
    Q1 += y1;
    Q2 += y2;
    Q1 *= h / 3.0;
    Q2 *= h / 3.0;
}

namespace {

// Trapezoidal rule over the grid: edge(j, last) gives the half-weighted sum of
// the first and last phi rows at theta index j, inner(i, j) the integrand at
// an inner phi index (both without sin(theta)). Counts are taken as signed so
// that a single row or column (last index 0) leaves the inner sums empty.
template <class Edge, class Inner>
double SphereTrapezoid(Edge edge, Inner inner, int Nphi, int Ntheta, double PhiStep, double ThetaStart,
                       double ThetaStep) {
    if (Nphi < 1 || Ntheta < 1) return 0.0;
    const int Nphi_1 = Nphi - 1;
    const int Ntheta_1 = Ntheta - 1;
    double* V = dvector(0, Ntheta_1);
    for (int j = 0; j < Ntheta; j++) {
        double s = edge(j, Nphi_1);
        for (int i = 1; i < Nphi_1; i++) s += inner(i, j);
        V[j] = s * std::sin(ThetaStart + j * ThetaStep);
    }
    double s = 0.5 * (V[0] + V[Ntheta_1]);
    for (int j = 1; j < Ntheta_1; j++) s += V[j];
    free_dvector(V, 0, Ntheta_1);
    return s * (PhiStep * ThetaStep);
}

}  // namespace

double QuadFarField(dComplex** Ephi, dComplex** Etheta, const WORD& Nphi, const WORD& Ntheta,
                    const double& PhiStep, const double& ThetaStart, const double& ThetaStep) {
    auto edge = [Ephi, Etheta](int j, int last) {
        return 0.5 *
               (cnorm(Ephi[0][j]) + cnorm(Etheta[0][j]) + cnorm(Ephi[last][j]) + cnorm(Etheta[last][j]));
    };
    auto inner = [Ephi, Etheta](int i, int j) { return cnorm(Ephi[i][j]) + cnorm(Etheta[i][j]); };
    return SphereTrapezoid(edge, inner, Nphi, Ntheta, PhiStep, ThetaStart, ThetaStep);
}

double QuadPoynting(double** PM, const WORD& Nphi, const WORD& Ntheta, const double& PhiStep,
                    const double& ThetaStart, const double& ThetaStep) {
    auto edge = [PM](int j, int last) { return 0.5 * (PM[0][j] + PM[last][j]); };
    auto inner = [PM](int i, int j) { return PM[i][j]; };
    return SphereTrapezoid(edge, inner, Nphi, Ntheta, PhiStep, ThetaStart, ThetaStep);
}
