#include "solver/PieceRules.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "EMMath64/GaussLegendre.h"
#include "EMMath64/Geometry.h"
#include "solver/KernelPhase.h"

namespace {

// Relative error the sized rules aim at: a far piece's rule, and each panel
// of the graded rule (whose check against a rule of higher order makes it
// safe to aim close to the rounding level).
constexpr double kFarTolerance = 1e-11;
constexpr double kPanelTolerance = 1e-13;
// Highest order of a graded panel's rule (its check takes three more points).
constexpr int kMaxPanelOrder = 16;
constexpr int kMaxOrder = kMaxPanelOrder + 3;
// The series of the straight piece converges for every beta R; it takes the
// part of the piece where beta R stays below this, so that its terms never
// grow much beyond the sum. The rest of the piece lies that far from the
// point or farther and takes Gauss panels.
constexpr double kSeriesReach = 4.0;
// Longest piece, in radians of phase, that the near rule of a straight piece
// takes (longer ones take the graded panels of a curved piece).
constexpr double kSeriesTurn = 64.0;
// Terms of the series at most, and the reciprocals 1/n it divides by.
constexpr int kMaxTerms = 64;
constexpr auto kInverse = [] {
    std::array<double, kMaxTerms + 2> inverse{};
    for (int n = 1; n < kMaxTerms + 2; n++) inverse[n] = 1.0 / n;
    return inverse;
}();
// Bisection depth of the graded rule: enough to reach a panel of 1e-12 of
// the piece.
constexpr int kMaxDepth = 40;
// Panels of one graded integral beyond which the rest are taken as they come.
constexpr int kMaxPanels = 500;
// Splits of a panel that the sized rule trusts but its check does not.
constexpr int kMaxChecks = 3;

// The Gauss-Legendre rules of 1 .. kMaxOrder points, built once.
struct GaussTables {
    std::array<std::vector<double>, kMaxOrder + 1> x, w;
    GaussTables() {
        for (int n = 1; n <= kMaxOrder; n++) GaussLegendre(static_cast<unsigned>(n), x[n], w[n]);
    }
};
const GaussTables& Tables() {
    static const GaussTables tables;
    return tables;
}

// Thresholds of the sized rule for a relative error eps. The n-point rule on
// a function analytic inside the Bernstein ellipse of parameter rho errs by
// about rho^(-2n): a kernel singular at distance d from the centre of a piece
// of half length h along its line has rho = r + sqrt(r^2 - 1), r = d / h (the
// worst direction), so the rule reaches eps when r^2 >= ((p + 1/p) / 2)^2, p =
// eps^(-1/(2n)). The phase e^(j beta R) turning by up to beta h over the half
// piece adds the rule's error on an exponential, 2^(2n+1) (n!)^4 /
// ((2n+1) ((2n)!)^3) (beta h)^(2n).
struct OrderTable {
    std::array<double, kMaxOrder + 1> ratio2;  // least (d/h)^2 of the n-point rule
    std::array<double, kMaxOrder + 1> turn;    // largest beta h of the n-point rule
    explicit OrderTable(double eps) {
        ratio2[0] = turn[0] = 0.0;
        for (int n = 1; n <= kMaxOrder; n++) {
            const double p = std::pow(eps, -0.5 / n);
            ratio2[n] = 0.25 * (p + 1.0 / p) * (p + 1.0 / p);
            // log of the exponential's error constant
            double logc = (2 * n + 1) * std::log(2.0) - std::log(2.0 * n + 1.0);
            logc += 4.0 * std::lgamma(n + 1.0) - 3.0 * std::lgamma(2.0 * n + 1.0);
            turn[n] = std::exp((std::log(eps) - logc) / (2.0 * n));
        }
    }
    // The least order of at least `least` points that meets both, or 0.
    int Order(double r2, double bh, int least, int most) const {
        for (int n = least; n <= most; n++)
            if (r2 >= ratio2[n] && bh <= turn[n]) return n;
        return 0;
    }
};
const OrderTable& FarTable() {
    static const OrderTable table(kFarTolerance);
    return table;
}
const OrderTable& PanelTable() {
    static const OrderTable table(kPanelTolerance);
    return table;
}

// log((x1 + R1) / (x0 + R0)) for R = sqrt(x^2 + rho2): the asinh difference
// written so that no step subtracts nearly equal numbers.
double AsinhDifference(double x0, double x1, double R0, double R1, double rho2) {
    if (x0 >= 0.0) return std::log((x1 + R1) / (x0 + R0));
    if (x1 <= 0.0) return std::log((R0 - x0) / (R1 - x1));
    return std::log((x1 + R1) * (R0 - x0) / rho2);
}

// Integrals over [u0, u1] of e^(j beta R)/R and of u e^(j beta R)/R, R^2 =
// A u^2 + rho2, by the series of the exponential term by term:
//   J_k = integral of R^k = [u R^k]/(k + 1) + k rho2/(k + 1) J_(k-2),
//   integral of u R^k = [R^(k+2)] / ((k + 2) A),
// with J_-1 the logarithm and J_0 = u1 - u0. The differences R1^m - R0^m are
// built from R1 - R0 = A (u1^2 - u0^2)/(R1 + R0), so that a piece short
// against its distance keeps its digits. The caller keeps beta R within
// kSeriesReach over the interval, so that no term grows much beyond the sum.
void SeriesMoments(double A, double rho2, double u0, double u1, double beta, dComplex& Q0, dComplex& Q1) {
    const double R0 = std::sqrt(A * u0 * u0 + rho2);
    const double R1 = std::sqrt(A * u1 * u1 + rho2);
    const double Rmax = std::max(R0, R1);
    const double b = std::fabs(beta);
    const double sA = std::sqrt(A);
    // n = 0: J_-1 and the integral of u / R.
    const double Jlog = AsinhDifference(sA * u0, sA * u1, R0, R1, rho2) / sA;
    const double E1 = (u1 - u0) * (u1 + u0) / (R1 + R0);  // (R1 - R0) / A
    // Running values for k = n - 1 from 0: J_(k-1), J_(k-2), u_i R_i^k,
    // R0^(k+1) and E_(k+1) = (R1^(k+1) - R0^(k+1)) / A. The coefficient
    // (j beta)^n / n! is j^n t with t real: the terms go by turns to the
    // real and the imaginary parts, with the sign of j^n.
    double Jprev = Jlog, Jprev2 = 0.0;
    double U1 = u1, U0 = u0;
    double P0 = R0;
    double E = E1;
    double t = 1.0;
    double size = 1.0;  // (b Rmax)^n / n!, which bounds the rest against the sum
    double re0 = Jlog, im0 = 0.0, re1 = E1, im1 = 0.0;
    const double bR = b * Rmax;
    for (int n = 1; n < kMaxTerms; n++) {
        const int k = n - 1;
        t *= beta * kInverse[n];
        size *= bR * kInverse[n];
        const double J = (U1 - U0) * kInverse[k + 1] + (k * rho2 * kInverse[k + 1]) * Jprev2;
        E = R1 * E + P0 * E1;  // E_(k+2)
        P0 *= R0;
        const double F = E * kInverse[k + 2];
        switch (n & 3) {
            case 0:
                re0 += t * J, re1 += t * F;
                break;
            case 1:
                im0 += t * J, im1 += t * F;
                break;
            case 2:
                re0 -= t * J, re1 -= t * F;
                break;
            default:
                im0 -= t * J, im1 -= t * F;
                break;
        }
        Jprev2 = Jprev;
        Jprev = J;
        U1 *= R1;
        U0 *= R0;
        if (n > 1 && size < 1e-17) break;
    }
    Q0 = dComplex{re0, im0};
    Q1 = dComplex{re1, im1};
}

// The same integrals over [u0, u1] (u0 < u1) where beta R is at least
// kSeriesReach, by Gauss panels: a panel is halved until its sized rule
// (PanelTable, at most kMaxPanelOrder points) serves it. Every point lies a
// fixed fraction of a wavelength or more from P, so a panel passes once it
// is shorter than a few radians of phase and than its distance: a piece of
// kSeriesTurn radians takes a few tens of panels. The depth and the panel
// count are capped all the same.
void PanelMoments(double A, double rho2, double u0, double u1, double beta, dComplex& Q0, dComplex& Q1) {
    struct Panel {
        double a, b;
        int depth;
    };
    const GaussTables& t = Tables();
    const double b = std::fabs(beta);
    const double sA = std::sqrt(A);
    Panel stack[kMaxDepth + 2];
    int top = 0;
    stack[top++] = Panel{u0, u1, 0};
    double re0 = 0.0, im0 = 0.0, re1 = 0.0, im1 = 0.0;
    int panels = 0;
    while (top > 0) {
        const Panel p = stack[--top];
        const double xm = 0.5 * (p.a + p.b);
        const double xr = 0.5 * (p.b - p.a);
        const double h = xr * sA;
        int n = PanelTable().Order((A * xm * xm + rho2) / (h * h), b * h, 4, kMaxPanelOrder);
        if (n == 0 && p.depth < kMaxDepth && panels < kMaxPanels) {
            // Depth-first, the lower panel first: a fixed order of sums.
            stack[top++] = Panel{xm, p.b, p.depth + 1};
            stack[top++] = Panel{p.a, xm, p.depth + 1};
            continue;
        }
        if (n == 0) n = kMaxPanelOrder;
        double a0 = 0.0, b0 = 0.0, a1 = 0.0, b1 = 0.0;
        for (int i = 0; i < n; i++) {
            const double u = xm + xr * t.x[n][i];
            const double R = std::sqrt(A * u * u + rho2);
            const dComplex e = phase::Of(beta * R);
            const double g = t.w[n][i] / R;
            a0 += g * e.Re;
            b0 += g * e.Im;
            a1 += u * g * e.Re;
            b1 += u * g * e.Im;
        }
        re0 += a0 * xr;
        im0 += b0 * xr;
        re1 += a1 * xr;
        im1 += b1 * xr;
        panels++;
    }
    Q0 = dComplex{re0, im0};
    Q1 = dComplex{re1, im1};
}

// The moments over [u0, u1]: by the series where beta R stays within
// kSeriesReach (rho2 <= (kSeriesReach / beta)^2 given), by panels on the
// parts beyond, |u| > uc. A piece within reach from end to end is within it
// throughout and takes the series whole.
void LineIntervalMoments(double A, double rho2, double u0, double u1, double beta, dComplex& Q0,
                         dComplex& Q1) {
    const double b = std::fabs(beta);
    const double R0 = std::sqrt(A * u0 * u0 + rho2);
    const double R1 = std::sqrt(A * u1 * u1 + rho2);
    if (b * std::max(R0, R1) <= kSeriesReach) {
        SeriesMoments(A, rho2, u0, u1, beta, Q0, Q1);
        return;
    }
    if (u1 < u0) {
        LineIntervalMoments(A, rho2, u1, u0, beta, Q0, Q1);
        Q0 = -Q0;
        Q1 = -Q1;
        return;
    }
    const double reach = kSeriesReach / b;
    const double uc = std::sqrt(std::max(0.0, reach * reach - rho2) / A);
    Q0 = Q1 = dComplex{0.0, 0.0};
    dComplex q0, q1;
    if (u0 < -uc) {
        PanelMoments(A, rho2, u0, std::min(u1, -uc), beta, q0, q1);
        Q0 += q0;
        Q1 += q1;
    }
    const double i0 = std::max(u0, -uc), i1 = std::min(u1, uc);
    if (i0 < i1) {
        SeriesMoments(A, rho2, i0, i1, beta, q0, q1);
        Q0 += q0;
        Q1 += q1;
    }
    if (u1 > uc) {
        PanelMoments(A, rho2, std::max(u0, uc), u1, beta, q0, q1);
        Q0 += q0;
        Q1 += q1;
    }
}

}  // namespace

piece::LineMoments piece::StraightMoments(const KernelPoint& P, double Ox, double Oy, double Oz, double Kx,
                                          double Ky, double Kz, double s0, double s1, double beta) {
    LineMoments m;
    m.sc = 0.5 * (s0 + s1);
    const double A = Kx * Kx + Ky * Ky + Kz * Kz;
    if (!(A > 0.0) || s0 == s1) {
        m.M0 = m.M1 = dComplex{0.0, 0.0};
        return m;
    }
    // Foot of the perpendicular from P on the line, and the distance from the
    // line with the test radius.
    const double dx = P.X - Ox, dy = P.Y - Oy, dz = P.Z - Oz;
    const double sf = (dx * Kx + dy * Ky + dz * Kz) / A;
    const double ex = dx - sf * Kx, ey = dy - sf * Ky, ez = dz - sf * Kz;
    const double rho2 = ex * ex + ey * ey + ez * ez + P.Radius2;
    const double b = std::fabs(beta);
    if (!(b * std::sqrt(rho2) <= kSeriesReach && b * std::sqrt(A) * std::fabs(s1 - s0) <= kSeriesTurn)) {
        m.M0 = m.M1 = dComplex{0.0, 0.0};
        m.valid = false;
        return m;
    }
    dComplex Q0, Q1;
    LineIntervalMoments(A, rho2, s0 - sf, s1 - sf, beta, Q0, Q1);
    m.M0 = Q0;
    m.M1 = Q1 + Q0 * (sf - m.sc);
    return m;
}

double piece::StaticLineIntegral(double A, double rho2, double u0, double u1) {
    const double sA = std::sqrt(A);
    const double R0 = std::sqrt(A * u0 * u0 + rho2);
    const double R1 = std::sqrt(A * u1 * u1 + rho2);
    return AsinhDifference(sA * u0, sA * u1, R0, R1, rho2) / sA;
}

piece::LineMoments piece::GaussMoments(int n, double s0, double s1, const double* s, const double* Ra,
                                       const double* re, const double* im) {
    const double sc = 0.5 * (s0 + s1);
    // The two-point rule weighs both samples by 1.
    const double* w = n == 2 ? nullptr : GaussWeights(n);
    double g0r[kMaxFarOrder], g0i[kMaxFarOrder], g1r[kMaxFarOrder], g1i[kMaxFarOrder];
    for (int i = 0; i < n; i++) {
        const double g = (w != nullptr ? w[i] : 1.0) / Ra[i];
        const double u = (s[i] - sc) * g;
        g0r[i] = g * re[i];
        g0i[i] = g * im[i];
        g1r[i] = u * re[i];
        g1i[i] = u * im[i];
    }
    return MomentsFromProducts(n, sc, 0.5 * (s1 - s0), g0r, g0i, g1r, g1i);
}

piece::LineMoments piece::MomentsFromProducts(int n, double sc, double xr, const double* g0r,
                                              const double* g0i, const double* g1r, const double* g1i) {
    double a0 = 0.0, b0 = 0.0, a1 = 0.0, b1 = 0.0;
    for (int i = 0; i < n; i++) {
        a0 += g0r[i];
        b0 += g0i[i];
        a1 += g1r[i];
        b1 += g1i[i];
    }
    LineMoments m;
    m.sc = sc;
    m.M0 = dComplex{a0 * xr, b0 * xr};
    m.M1 = dComplex{a1 * xr, b1 * xr};
    return m;
}

int piece::FarOrder(double centre2, double half2, double Beta) {
    if (!(half2 > 0.0)) return 2;
    return FarTable().Order(centre2 / half2, Beta * std::sqrt(half2), 2, kMaxFarOrder);
}

const double* piece::GaussWeights(int n) { return Tables().w[n].data(); }

void piece::RuleAbscissae(double s0, double s1, int n, double* s) {
    if (n == 2) {
        Gauss2Abscissae(s0, s1, s);
        return;
    }
    const double xm = 0.5 * (s1 + s0);
    const double xr = 0.5 * (s1 - s0);
    const double* node = Tables().x[n].data();
    for (int i = 0; i < n; i++) s[i] = xm + xr * node[i];
}

dComplex piece::GaussRule(ComplexIntegrand func, double a, double b, int n) {
    if (n == 2) return GaussQuad2(func, a, b);
    const GaussTables& t = Tables();
    const double xm = 0.5 * (b + a);
    const double xr = 0.5 * (b - a);
    dComplex s{0.0, 0.0};
    for (int i = 0; i < n; i++) s += func(xm + xr * t.x[n][i]) * t.w[n][i];
    return s * xr;
}

dComplex piece::GaussRuleFrom(double a, double b, int n, const dComplex* y) {
    const GaussTables& t = Tables();
    const double xr = 0.5 * (b - a);
    dComplex s{0.0, 0.0};
    for (int i = 0; i < n; i++) s += y[i] * t.w[n][i];
    return s * xr;
}

namespace {

// The n-point rule on a panel with the sum of |f| w alongside (the scale of
// the panel's check).
dComplex PanelRule(ComplexIntegrand func, double a, double b, int n, double& scale) {
    const GaussTables& t = Tables();
    const double xm = 0.5 * (b + a);
    const double xr = 0.5 * (b - a);
    dComplex s{0.0, 0.0};
    double m = 0.0;
    for (int i = 0; i < n; i++) {
        const dComplex f = func(xm + xr * t.x[n][i]);
        s += f * t.w[n][i];
        m += (std::fabs(f.Re) + std::fabs(f.Im)) * t.w[n][i];
    }
    scale = m * std::fabs(xr);
    return s * xr;
}

}  // namespace

dComplex piece::GradedIntegral(ComplexIntegrand func, const Wire* w, double s0, double s1,
                               const KernelPoint& P, Mirror mirror, double Zhx2, double Beta) {
    struct Panel {
        double a, b;
        int depth;
        int checks;  // splits of its ancestors whose rules disagreed
    };
    // The scale of the whole integral (of |func|) by the highest rule: each
    // panel is accepted when its two rules agree to kPanelTolerance of its own
    // scale or of the whole one's share of its length, so that the whole
    // integral errs by at most about kPanelTolerance of the integral of
    // |func| (a panel where the integrand is a small difference of large
    // terms cannot ask for more digits than the terms hold).
    double whole = 0.0;
    PanelRule(func, s0, s1, kMaxPanelOrder, whole);
    const double length = std::fabs(s1 - s0);
    // Depth-first, the lower panel first: a fixed order of samples and sums.
    Panel stack[kMaxDepth + 2];
    int top = 0;
    stack[top++] = Panel{s0, s1, 0, 0};
    dComplex total{0.0, 0.0};
    int panels = 0;
    while (top > 0) {
        const Panel p = stack[--top];
        const double c = 0.5 * (p.a + p.b);
        double x, y, z, dx, dy, dz;
        w->CurveXYZ(c, x, y, z, dx, dy, dz);
        if (mirror == Mirror::PERFECT) z = Zhx2 - z;
        if (mirror == Mirror::LOSSY) z = -z;
        const double d2 = SQR(P.X - x) + SQR(P.Y - y) + SQR(P.Z - z) + P.Radius2;
        const double half2 = SQR(0.5 * (p.b - p.a)) * (dx * dx + dy * dy + dz * dz);
        const int n =
            half2 > 0.0 ? PanelTable().Order(d2 / half2, Beta * std::sqrt(half2), 4, kMaxPanelOrder) : 4;
        const bool last = p.depth >= kMaxDepth || panels >= kMaxPanels;
        if (n != 0 || last) {
            const int order = n != 0 ? n : kMaxPanelOrder;
            double scale, scaleHigh;
            const dComplex Q = PanelRule(func, p.a, p.b, order, scale);
            const dComplex Qh = PanelRule(func, p.a, p.b, order + 3, scaleHigh);
            const dComplex d = Qh - Q;
            const double share = length > 0.0 ? whole * std::fabs(p.b - p.a) / length : 0.0;
            // A panel that the sized rule already trusts is split a few times
            // more at most: beyond that a disagreement is rounding (a
            // difference of large terms), not a feature the rules missed.
            if (last || p.checks >= kMaxChecks ||
                std::fabs(d.Re) + std::fabs(d.Im) <= kPanelTolerance * std::max(scaleHigh, share)) {
                total += Qh;
                panels++;
                continue;
            }
        }
        const int checks = n != 0 ? p.checks + 1 : p.checks;
        stack[top++] = Panel{c, p.b, p.depth + 1, checks};
        stack[top++] = Panel{p.a, c, p.depth + 1, checks};
    }
    return total;
}
