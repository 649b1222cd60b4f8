// Row-wise evaluation of impedance-matrix entries: one test unknown against
// every node of a source wire. Neighbouring source nodes share a piece (the
// second half of node p and the first half of node p + 1), and a wire-node
// test unknown sees the same node point from both of its halves, so most
// piece integrals of a row serve two entries. Each is computed once, by the
// same rule and with the same statics as the entry-by-entry routines, and the
// entries are summed in their order: the row equals Zcnt_cnt (Zcnt_cnti)
// entry by entry, bit for bit. In free space and over a perfect ground the
// rows of a run take the far pieces of a whole source wire at once: its
// samples once for the run, the distances and phase factors in loops that the
// compiler vectorises, and on a straight wire the two moments of each piece,
// which serve every ramp and charge term at that position.
#include <atomic>
#include <cstddef>
#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "EMMath64/Quadrature.h"
#include "platform/NumPack.h"
#include "platform/Parallel.h"
#include "solver/Calculation.h"
#include "solver/KernelPhase.h"
#include "solver/PieceIntegral.h"
#include "solver/WideLoop.h"

namespace {

// The products that GaussMoments sums, at samples j0 .. j1 - 1: the weight
// wt over the distance Ra times the phase factor (re, im) in (g0r, g0i), and
// times the abscissa's offset u as well in (g1r, g1i).
[[gnu::always_inline]] inline void MomentRange(std::size_t j0, std::size_t j1, const double* __restrict wt,
                                               const double* __restrict u, const double* __restrict Ra,
                                               const double* __restrict re, const double* __restrict im,
                                               double* __restrict g0r, double* __restrict g0i,
                                               double* __restrict g1r, double* __restrict g1i) {
    for (std::size_t j = j0; j < j1; j++) {
        const double g = wt[j] / Ra[j];
        const double gu = u[j] * g;
        g0r[j] = g * re[j];
        g0i[j] = g * im[j];
        g1r[j] = gu * re[j];
        g1i[j] = gu * im[j];
    }
}

// MomentRange over n samples, whole vectors first so that the vectorised
// loop needs no scalar remainder. Built for wider vectors as well
// (WideLoop.h).
[[gnu::always_inline]] inline void MomentLoop(std::size_t n, const double* __restrict wt,
                                              const double* __restrict u, const double* __restrict Ra,
                                              const double* __restrict re, const double* __restrict im,
                                              double* __restrict g0r, double* __restrict g0i,
                                              double* __restrict g1r, double* __restrict g1i) {
    const std::size_t whole = n & ~std::size_t{3};
    MomentRange(0, whole, wt, u, Ra, re, im, g0r, g0i, g1r, g1i);
    MomentRange(whole, n, wt, u, Ra, re, im, g0r, g0i, g1r, g1i);
}

WIDE_TARGET void MomentWide(std::size_t n, const double* __restrict wt, const double* __restrict u,
                            const double* __restrict Ra, const double* __restrict re,
                            const double* __restrict im, double* __restrict g0r, double* __restrict g0i,
                            double* __restrict g1r, double* __restrict g1i) {
    MomentLoop(n, wt, u, Ra, re, im, g0r, g0i, g1r, g1i);
}

void MomentBase(std::size_t n, const double* __restrict wt, const double* __restrict u,
                const double* __restrict Ra, const double* __restrict re, const double* __restrict im,
                double* __restrict g0r, double* __restrict g0i, double* __restrict g1r,
                double* __restrict g1i) {
    MomentLoop(n, wt, u, Ra, re, im, g0r, g0i, g1r, g1i);
}

// The products that GaussMoments sums at n samples (MomentLoop), on the
// processor's widest vectors.
void MomentProducts(std::size_t n, const double* wt, const double* u, const double* Ra, const double* re,
                    const double* im, double* g0r, double* g0i, double* g1r, double* g1i) {
    (WideVectors() ? MomentWide : MomentBase)(n, wt, u, Ra, re, im, g0r, g0i, g1r, g1i);
}

// The two-point samples of every piece (0 .. N) of a source wire: abscissae,
// points and tangents there and the centres of the pieces, the same for
// every observation point. A straight wire's points are computed in place, a
// curved one's by its curve, each as CurveXYZ gives it.
struct SourceGeometry {
    std::vector<double> xr;              // half the piece's parameter length
    std::vector<double> s;               // abscissae: upper sample at 2q, lower at 2q + 1
    std::vector<double> x, y, z;         // points at the abscissae
    std::vector<double> tx, ty, tz;      // tangents there (curved wires only)
    std::vector<double> xc, yc, zc;      // centres of the pieces
    std::vector<double> half2;           // squared half lengths of the pieces
    std::vector<double> C2end, C2start;  // C2 of the two ramps of the sample's piece
    std::vector<double> sc;              // middles of the pieces' parameter intervals
    std::vector<double> one, u;          // the rule's weights, the abscissae's offsets from the middle
};

void SampleSourceGeometry(const Wire* w, const Linear* l, double beta2, SourceGeometry& g) {
    const std::size_t n = std::size_t{w->Segments} + 1;
    for (std::vector<double>* v : {&g.xr, &g.xc, &g.yc, &g.zc, &g.half2, &g.sc}) v->resize(n);
    for (std::vector<double>* v :
         {&g.s, &g.x, &g.y, &g.z, &g.tx, &g.ty, &g.tz, &g.C2end, &g.C2start, &g.one, &g.u})
        v->resize(2 * n);
    const double Smin = w->Smin, Ds = w->Ds;
    for (std::size_t i = 0; i < n; i++) {
        const double q = static_cast<double>(i);
        const double s0 = Smin + q * Ds;
        const double s1 = s0 + Ds;
        const double xm = 0.5 * (s1 + s0);
        const double xr = 0.5 * (s1 - s0);
        const double dx = Gauss2Node * xr;
        g.xr[i] = xr;
        g.s[2 * i] = xm + dx;
        g.s[2 * i + 1] = xm - dx;
        // As GaussMoments takes them.
        g.sc[i] = 0.5 * (s0 + s1);
        g.one[2 * i] = g.one[2 * i + 1] = 1.0;
        g.u[2 * i] = g.s[2 * i] - g.sc[i];
        g.u[2 * i + 1] = g.s[2 * i + 1] - g.sc[i];
        // As LoadIntegrand sets them for the halves (w, END, i) and (w, START, i).
        g.C2end[2 * i] = g.C2end[2 * i + 1] = -beta2 * q;
        g.C2start[2 * i] = g.C2start[2 * i + 1] = beta2 * (q + 1.0);
    }
    if (l != nullptr) {
        const double Ox = l->Ox, Oy = l->Oy, Oz = l->Oz, Kx = l->Kx, Ky = l->Ky, Kz = l->Kz;
        for (std::size_t i = 0; i < n; i++) {
            const double sc = Smin + (static_cast<double>(i) + 0.5) * Ds;
            g.xc[i] = Ox + sc * Kx;
            g.yc[i] = Oy + sc * Ky;
            g.zc[i] = Oz + sc * Kz;
            g.half2[i] = piece::HalfLength2(Ds, Kx, Ky, Kz);
        }
        for (std::size_t j = 0; j < 2 * n; j++) {
            const double t = g.s[j];
            g.x[j] = Ox + t * Kx;
            g.y[j] = Oy + t * Ky;
            g.z[j] = Oz + t * Kz;
        }
    } else {
        double tx, ty, tz;
        for (std::size_t i = 0; i < n; i++) {
            w->CurveXYZ(Smin + (static_cast<double>(i) + 0.5) * Ds, g.xc[i], g.yc[i], g.zc[i], tx, ty, tz);
            g.half2[i] = piece::HalfLength2(Ds, tx, ty, tz);
        }
        for (std::size_t j = 0; j < 2 * n; j++)
            w->CurveXYZ(g.s[j], g.x[j], g.y[j], g.z[j], g.tx[j], g.ty[j], g.tz[j]);
    }
}

// The kernel samples of a source wire, or of its mirror image in a perfect
// ground plane, seen from the observation point o (with the rule's -Beta and
// ground height), taken in loops over the pieces so that the square roots and
// phase factors are computed many at once. Each value is the one that the two-point rule over
// the kernel and CentreDistance2 give for its piece, bit for bit: the same
// operations in the same order.
struct SourceRow {
    std::vector<double> centre2;  // squared distance to the piece's centre
    std::vector<double> dot;      // test vector times the tangent (or its image); curved wires only
    std::vector<double> Ra;       // distances at the abscissae
    std::vector<double> arg;      // -Beta Ra
    std::vector<double> re, im;   // phase factors
};

// The squared distances from o to the centres of the pieces, which size
// their rules.
void SampleCentres(const piece::Rule& rule, const piece::Observation& o, const SourceGeometry& g, bool image,
                   SourceRow& m) {
    const std::size_t n = g.xr.size();
    m.centre2.resize(n);
    const double X = o.point.X, Y = o.point.Y, Z = o.point.Z;
    if (image) {
        const double Zhx2 = rule.medium.Zhx2;
        for (std::size_t i = 0; i < n; i++)
            m.centre2[i] = SQR(X - g.xc[i]) + SQR(Y - g.yc[i]) + SQR(Z + g.zc[i] - Zhx2);
    } else {
        for (std::size_t i = 0; i < n; i++)
            m.centre2[i] = SQR(X - g.xc[i]) + SQR(Y - g.yc[i]) + SQR(Z - g.zc[i]);
    }
}

// The two-point samples of every piece (after SampleCentres).
void SampleSourceRow(const piece::Rule& rule, const piece::Observation& o, const SourceGeometry& g,
                     bool image, bool curved, SourceRow& m) {
    const std::size_t n = g.xr.size();
    for (std::vector<double>* v : {&m.dot, &m.Ra, &m.arg, &m.re, &m.im}) v->resize(2 * n);
    // A straight wire's values come from moments, which take the test
    // vector's product with the line once per observation.
    if (curved) {
        const double DX = o.point.DX, DY = o.point.DY, DZ = o.point.DZ;
        for (std::size_t j = 0; j < 2 * n; j++)
            m.dot[j] = image ? DZ * g.tz[j] - DX * g.tx[j] - DY * g.ty[j]
                             : DX * g.tx[j] + DY * g.ty[j] + DZ * g.tz[j];
    }
    const double X = o.point.X, Y = o.point.Y, Z = o.point.Z;
    const double Radius2 = o.point.Radius2;
    const double beta = rule.medium.beta;
    const double Zhx2 = rule.medium.Zhx2;
    // Squared distances in arg first, then their roots.
    if (image) {
        for (std::size_t j = 0; j < 2 * n; j++)
            m.arg[j] = SQR(X - g.x[j]) + SQR(Y - g.y[j]) + SQR(Z + g.z[j] - Zhx2) + Radius2;
    } else {
        for (std::size_t j = 0; j < 2 * n; j++)
            m.arg[j] = SQR(X - g.x[j]) + SQR(Y - g.y[j]) + SQR(Z - g.z[j]) + Radius2;
    }
    phase::SquareRoots(2 * n, m.arg.data(), m.Ra.data());
    for (std::size_t j = 0; j < 2 * n; j++) m.arg[j] = beta * m.Ra[j];
    phase::Batch(2 * n, m.arg.data(), m.re.data(), m.im.data());
}

// Ramp weights of the kernel at n samples: the current C1 s + C2 along the
// tangent's product with the test vector, plus the charge term C3, over the
// distance. Built for wider vectors as well (WideLoop.h).
[[gnu::always_inline]] inline void RampLoop(std::size_t n, double C1, const double* __restrict C2, double C3,
                                            const double* __restrict s, const double* __restrict dot,
                                            const double* __restrict Ra, double* __restrict w) {
    const std::size_t whole = n & ~std::size_t{3};
    for (std::size_t j = 0; j < whole; j++) w[j] = ((C1 * s[j] + C2[j]) * dot[j] + C3) / Ra[j];
    for (std::size_t j = whole; j < n; j++) w[j] = ((C1 * s[j] + C2[j]) * dot[j] + C3) / Ra[j];
}

WIDE_TARGET void RampWide(std::size_t n, double C1, const double* __restrict C2, double C3,
                          const double* __restrict s, const double* __restrict dot,
                          const double* __restrict Ra, double* __restrict w) {
    RampLoop(n, C1, C2, C3, s, dot, Ra, w);
}

void RampBase(std::size_t n, double C1, const double* __restrict C2, double C3, const double* __restrict s,
              const double* __restrict dot, const double* __restrict Ra, double* __restrict w) {
    RampLoop(n, C1, C2, C3, s, dot, Ra, w);
}

void RampWeights(std::size_t n, double C1, const double* __restrict C2, double C3, const double* __restrict s,
                 const double* __restrict dot, const double* __restrict Ra, double* __restrict w) {
    if (WideVectors())
        RampWide(n, C1, C2, C3, s, dot, Ra, w);
    else
        RampBase(n, C1, C2, C3, s, dot, Ra, w);
}

// The moments of every piece of a straight source wire by the two-point rule
// from the row's samples, as FarLineMoments forms them.
void SourceRowMoments(const SourceGeometry& g, const SourceRow& m, std::vector<piece::LineMoments>& moments) {
    const std::size_t n = g.xr.size();
    thread_local std::vector<double> g0r, g0i, g1r, g1i;
    for (std::vector<double>* v : {&g0r, &g0i, &g1r, &g1i}) v->resize(2 * n);
    MomentProducts(2 * n, g.one.data(), g.u.data(), m.Ra.data(), m.re.data(), m.im.data(), g0r.data(),
                   g0i.data(), g1r.data(), g1i.data());
    moments.resize(n);
    for (std::size_t i = 0; i < n; i++)
        moments[i] = piece::MomentsFromProducts(2, g.sc[i], g.xr[i], &g0r[2 * i], &g0i[2 * i], &g1r[2 * i],
                                                &g1i[2 * i]);
}

// The far-piece integrals of both ramps on every piece from the samples (on
// a straight wire from the moments of its pieces), for an observation of the
// given charge: what LoadIntegrand and the two-point rule give for the halves
// (w, END, q) in E[q] and (w, START, q) in S[q] (E[N] and S[0], halves of no
// node, are left). The image reverses the charge.
void SourceRowValues(const piece::Rule& rule, const piece::Observation& o, const Wire* w, const Linear* line,
                     bool image, const SourceGeometry& g, const SourceRow& m,
                     const std::vector<piece::LineMoments>& moments, dComplex* E, dComplex* S) {
    const std::size_t N = w->Segments;
    const double Ds = w->Ds;
    const double chargeSign = image ? -1.0 : 1.0;
    const double C1e = rule.beta2 / Ds;
    const double C3e = -o.charge * chargeSign / Ds;
    const double C1s = -rule.beta2 / Ds;
    const double C3s = o.charge * chargeSign / Ds;
    if (line != nullptr) {
        const double dot =
            piece::LineDot(o.point, line, image ? piece::Kernel::IMAGE : piece::Kernel::DIRECT);
        for (std::size_t i = 0; i < N; i++)
            E[i] = piece::RampFromMoments(moments[i], C1e, g.C2end[2 * i], C3e, dot);
        for (std::size_t i = 1; i <= N; i++)
            S[i] = piece::RampFromMoments(moments[i], C1s, g.C2start[2 * i], C3s, dot);
        return;
    }
    thread_local std::vector<double> wE, wS;
    wE.resize(2 * N + 2);
    wS.resize(2 * N + 2);
    // Pieces 0 .. N - 1 for the halves ending at their node, 1 .. N for
    // those starting at it.
    RampWeights(2 * N, C1e, g.C2end.data(), C3e, g.s.data(), m.dot.data(), m.Ra.data(), wE.data());
    RampWeights(2 * N, C1s, g.C2start.data() + 2, C3s, g.s.data() + 2, m.dot.data() + 2, m.Ra.data() + 2,
                wS.data() + 2);
    for (std::size_t i = 0; i < N; i++) {
        const std::size_t u = 2 * i, d = 2 * i + 1;
        const dComplex eu = dComplex{m.re[u], m.im[u]} * wE[u];
        const dComplex ed = dComplex{m.re[d], m.im[d]} * wE[d];
        E[i] = (eu + ed) * g.xr[i];
    }
    for (std::size_t i = 1; i <= N; i++) {
        const std::size_t u = 2 * i, d = 2 * i + 1;
        const dComplex tu = dComplex{m.re[u], m.im[u]} * wS[u];
        const dComplex td = dComplex{m.re[d], m.im[d]} * wS[d];
        S[i] = (tu + td) * g.xr[i];
    }
}

// A piece integral from the moments of its straight piece, as Direct, Image
// and ChargePair form it with the integrand loaded for the given charge sign
// (-1 for the image), the direction sign of the half applied.
dComplex FromMoments(const piece::Rule& rule, const piece::Observation& o, const piece::SourceHalf& src,
                     const Linear* l, piece::Kernel k, double chargeSign, const piece::LineMoments& m) {
    using namespace piece;
    const HalfRamp r = RampOf(rule, o.charge, src, chargeSign);
    const dComplex I = RampFromMoments(m, r.C1, r.C2, r.C3, LineDot(o.point, l, k));
    return src.sign < 0.0 ? -I : I;
}

// The samples of a source row's far pieces whose rule takes more than two
// points, gathered over all its pieces so that their square roots and phase
// factors are formed in one batch: per piece q its rule's order (0 for a
// near piece or the test half's own one) and the place of its first sample.
struct FarRowSamples {
    std::vector<int> order;
    std::vector<std::size_t> from;
    std::size_t total = 0;
    std::vector<double> s, Ra, arg, re, im, tx, ty, tz;
    // On a straight wire: the rule's weights and the abscissae's offsets from
    // the middle and their products (MomentProducts).
    std::vector<double> wt, u, g0r, g0i, g1r, g1i;
};

// The squared distances (plus the test radius squared) from the point P to
// the samples at abscissae s[j0 .. j1 - 1] of a straight line, as the line's
// curve places them, or of its mirror image in the ground plane (Zhx2 twice
// the plane's height), in arg.
template <bool image>
[[gnu::always_inline]] inline void LineDistanceRange(std::size_t j0, std::size_t j1,
                                                     const double* __restrict s, const Linear& l,
                                                     const KernelPoint& P, double Zhx2,
                                                     double* __restrict arg) {
    const double Ox = l.Ox, Oy = l.Oy, Oz = l.Oz, Kx = l.Kx, Ky = l.Ky, Kz = l.Kz;
    const double X = P.X, Y = P.Y, Z = P.Z, Radius2 = P.Radius2;
    for (std::size_t j = j0; j < j1; j++) {
        const double x = Ox + s[j] * Kx, y = Oy + s[j] * Ky, z = Oz + s[j] * Kz;
        const double dz = image ? Z + z - Zhx2 : Z - z;
        arg[j] = SQR(X - x) + SQR(Y - y) + SQR(dz) + Radius2;
    }
}

// LineDistanceRange over n samples, whole vectors first; then, after their
// square roots, the phase arguments beta Ra. Built for wider vectors as well
// (WideLoop.h).
[[gnu::always_inline]] inline void LineDistanceLoop(std::size_t n, const double* __restrict s,
                                                    const Linear& l, const KernelPoint& P, bool image,
                                                    double Zhx2, double* __restrict arg) {
    const std::size_t whole = n & ~std::size_t{3};
    if (image) {
        LineDistanceRange<true>(0, whole, s, l, P, Zhx2, arg);
        LineDistanceRange<true>(whole, n, s, l, P, Zhx2, arg);
    } else {
        LineDistanceRange<false>(0, whole, s, l, P, Zhx2, arg);
        LineDistanceRange<false>(whole, n, s, l, P, Zhx2, arg);
    }
}

[[gnu::always_inline]] inline void PhaseArgumentLoop(std::size_t n, double beta, const double* __restrict Ra,
                                                     double* __restrict arg) {
    const std::size_t whole = n & ~std::size_t{3};
    for (std::size_t j = 0; j < whole; j++) arg[j] = beta * Ra[j];
    for (std::size_t j = whole; j < n; j++) arg[j] = beta * Ra[j];
}

WIDE_TARGET void LineDistanceWide(std::size_t n, const double* __restrict s, const Linear& l,
                                  const KernelPoint& P, bool image, double Zhx2, double* __restrict arg) {
    LineDistanceLoop(n, s, l, P, image, Zhx2, arg);
}

void LineDistanceBase(std::size_t n, const double* __restrict s, const Linear& l, const KernelPoint& P,
                      bool image, double Zhx2, double* __restrict arg) {
    LineDistanceLoop(n, s, l, P, image, Zhx2, arg);
}

WIDE_TARGET void PhaseArgumentWide(std::size_t n, double beta, const double* __restrict Ra,
                                   double* __restrict arg) {
    PhaseArgumentLoop(n, beta, Ra, arg);
}

void PhaseArgumentBase(std::size_t n, double beta, const double* __restrict Ra, double* __restrict arg) {
    PhaseArgumentLoop(n, beta, Ra, arg);
}

// The squared distances of a straight wire's far samples, their roots in Ra
// and the phase arguments beta Ra (the rule's beta) in arg, on the
// processor's widest vectors.
void LineDistances(std::size_t n, const double* s, const Linear& l, const KernelPoint& P, bool image,
                   double Zhx2, double beta, double* arg, double* Ra) {
    const bool wide = WideVectors();
    (wide ? LineDistanceWide : LineDistanceBase)(n, s, l, P, image, Zhx2, arg);
    phase::SquareRoots(n, arg, Ra);
    (wide ? PhaseArgumentWide : PhaseArgumentBase)(n, beta, Ra, arg);
}

// The nodes on [-1, 1] and the weights of the far rules of 3 ..
// kMaxFarOrder points, as RuleAbscissae and GaussWeights give them.
struct FarRuleTables {
    double node[piece::kMaxFarOrder + 1][piece::kMaxFarOrder];
    const double* weight[piece::kMaxFarOrder + 1];
};
const FarRuleTables& FarRules() {
    static const FarRuleTables tables = [] {
        FarRuleTables t{};
        for (int n = 3; n <= piece::kMaxFarOrder; n++) {
            // On [-1, 1] the abscissae are the nodes themselves (0 + 1 x).
            piece::RuleAbscissae(-1.0, 1.0, n, t.node[n]);
            t.weight[n] = piece::GaussWeights(n);
        }
        return t;
    }();
    return tables;
}

// The rule of every piece (f.order, f.from); returns how many take the
// two-point rule.
std::size_t PieceOrders(const piece::Rule& rule, const piece::Observation& a, Wire* w, const SourceRow& m,
                        const SourceGeometry& g, bool image, FarRowSamples& f) {
    using namespace piece;
    const std::size_t N = w->Segments;
    f.order.resize(N + 1);
    f.from.resize(N + 1);
    std::size_t total = 0, twoPoint = 0;
    for (std::size_t q = 0; q <= N; q++) {
        const bool own = !image && w == a.wire && q == a.piece;
        f.order[q] = own ? 0 : PieceOrder(rule, m.centre2[q], g.half2[q]);
        f.from[q] = total;
        if (f.order[q] > 2) total += static_cast<std::size_t>(f.order[q]);
        if (f.order[q] == 2) twoPoint++;
    }
    f.total = total;
    return twoPoint;
}

// The samples of the far pieces of more than two points (after
// PieceOrders), and on a straight wire their moments in moments[q].
void SampleFarPieces(const piece::Rule& rule, const piece::Observation& a, Wire* w, bool image,
                     FarRowSamples& f, std::vector<piece::LineMoments>& moments) {
    using namespace piece;
    const std::size_t N = w->Segments;
    const std::size_t total = f.total;
    if (total == 0) return;
    for (std::vector<double>* v : {&f.s, &f.Ra, &f.arg, &f.re, &f.im, &f.tx, &f.ty, &f.tz}) v->resize(total);
    const Linear* line = StraightSource(w, image ? Kernel::IMAGE : Kernel::DIRECT);
    if (line != nullptr)
        for (std::vector<double>* v : {&f.wt, &f.u, &f.g0r, &f.g0i, &f.g1r, &f.g1i}) v->resize(total);
    const KernelPoint& P = a.point;
    const double X = P.X, Y = P.Y, Z = P.Z, Radius2 = P.Radius2, Zhx2 = rule.medium.Zhx2;
    if (line != nullptr) {
        // The abscissae as RuleAbscissae places them, with the rule's weights
        // and the offsets from the middle; then the points, as the line's
        // curve gives them, and their squared distances in one loop over
        // every sample.
        const FarRuleTables& rules = FarRules();
        for (std::size_t q = 0; q <= N; q++) {
            const int n = f.order[q];
            if (n <= 2) continue;
            const double s0 = w->Smin + static_cast<WORD>(q) * w->Ds;
            const double s1 = s0 + w->Ds;
            const double xm = 0.5 * (s1 + s0);
            const double xr = 0.5 * (s1 - s0);
            const double mid = 0.5 * (s0 + s1);
            const double* node = rules.node[n];
            const double* weight = rules.weight[n];
            double* __restrict sj = &f.s[f.from[q]];
            double* __restrict wj = &f.wt[f.from[q]];
            double* __restrict uj = &f.u[f.from[q]];
            for (int i = 0; i < n; i++) {
                sj[i] = xm + xr * node[i];
                wj[i] = weight[i];
                uj[i] = sj[i] - mid;
            }
        }
        LineDistances(total, f.s.data(), *line, P, image, Zhx2, rule.medium.beta, f.arg.data(), f.Ra.data());
    } else {
        for (std::size_t q = 0; q <= N; q++) {
            const int n = f.order[q];
            if (n <= 2) continue;
            const double s0 = w->Smin + static_cast<WORD>(q) * w->Ds;
            const double s1 = s0 + w->Ds;
            RuleAbscissae(s0, s1, n, &f.s[f.from[q]]);
            for (int i = 0; i < n; i++) {
                const std::size_t j = f.from[q] + static_cast<std::size_t>(i);
                double x, y, z;
                w->CurveXYZ(f.s[j], x, y, z, f.tx[j], f.ty[j], f.tz[j]);
                const double dz = image ? Z + z - Zhx2 : Z - z;
                f.arg[j] = SQR(X - x) + SQR(Y - y) + SQR(dz) + Radius2;
            }
        }
    }
    if (line == nullptr) {
        phase::SquareRoots(total, f.arg.data(), f.Ra.data());
        for (std::size_t j = 0; j < total; j++) f.arg[j] = rule.medium.beta * f.Ra[j];
    }
    phase::Batch(total, f.arg.data(), f.re.data(), f.im.data());
    if (line == nullptr) return;
    MomentProducts(total, f.wt.data(), f.u.data(), f.Ra.data(), f.re.data(), f.im.data(), f.g0r.data(),
                   f.g0i.data(), f.g1r.data(), f.g1i.data());
    moments.resize(N + 1);
    for (std::size_t q = 0; q <= N; q++) {
        const int n = f.order[q];
        if (n <= 2) continue;
        const double s0 = w->Smin + static_cast<WORD>(q) * w->Ds;
        const double s1 = s0 + w->Ds;
        const std::size_t j = f.from[q];
        moments[q] = piece::MomentsFromProducts(n, 0.5 * (s0 + s1), 0.5 * (s1 - s0), &f.g0r[j], &f.g0i[j],
                                                &f.g1r[j], &f.g1i[j]);
    }
}

// The integrals of the halves on far piece q of a curved wire by a rule of
// more than two points, at observation a and at b when given, from the row's
// samples f. (A straight wire's far pieces take their values from their
// moments, all pieces at once.)
void FarPieceRow(const piece::Rule& rule, const piece::Observation& a, const piece::Observation* b, Wire* w,
                 std::size_t q, bool image, const FarRowSamples& f, dComplex* aE, dComplex* aS, dComplex* bE,
                 dComplex* bS) {
    using namespace piece;
    const std::size_t N = w->Segments;
    const WORD p = static_cast<WORD>(q);
    const int n = f.order[q];
    const std::size_t j = f.from[q];
    const double s0 = w->Smin + p * w->Ds;
    const double s1 = s0 + w->Ds;
    const double chargeSign = image ? -1.0 : 1.0;
    const auto value = [&](const Observation& o, const SourceHalf& h) {
        LoadIntegrand(rule, o, h, chargeSign);
        dComplex y[kMaxFarOrder];
        if (image)
            ImageValuesFrom(n, &f.s[j], &f.Ra[j], &f.re[j], &f.im[j], &f.tx[j], &f.ty[j], &f.tz[j], y);
        else
            MutualValuesFrom(n, &f.s[j], &f.Ra[j], &f.re[j], &f.im[j], &f.tx[j], &f.ty[j], &f.tz[j], y);
        return GaussRuleFrom(s0, s1, n, y);
    };
    if (q < N) {
        aE[q] = value(a, FirstHalf(w, END, p));
        if (b != nullptr) bE[q] = value(*b, FirstHalf(w, END, p));
    }
    if (q > 0) {
        aS[q] = value(a, SecondHalf(w, START, p));
        if (b != nullptr) bS[q] = value(*b, SecondHalf(w, START, p));
    }
}

// Piece integrals of every half on source wire w with samples g (directly,
// or its image in a perfect ground by the image kernel func with its sharing
// forms) at observation a, and at b (the same point with the other charge)
// when b is given: E[q] of the half on piece q ending at node q, S[q] of the half on
// piece q starting at node q - 1. Far pieces from the batched samples; near
// pieces, far pieces of a rule of more points and the test half's own piece
// by the rules of Direct, Image and their pair forms.
void SourceRowPairs(const piece::Rule& rule, const piece::Observation& a, const piece::Observation* b,
                    Wire* w, const SourceGeometry& g, bool image, ComplexIntegrand func,
                    const piece::SharedKernel& shared, dComplex* aE, dComplex* aS, dComplex* bE,
                    dComplex* bS) {
    using namespace piece;
    thread_local SourceRow m;
    thread_local std::vector<LineMoments> moments;
    thread_local FarRowSamples far;
    const std::size_t N = w->Segments;
    const Linear* line = StraightSource(w, image ? Kernel::IMAGE : Kernel::DIRECT);
    SampleCentres(rule, a, g, image, m);
    // The two-point samples of every piece, where any piece takes that rule
    // (a straight wire's values come from the moments of each piece's own
    // rule: without a two-point piece, those of the other rules alone).
    const std::size_t twoPoint = PieceOrders(rule, a, w, m, g, image, far);
    if (twoPoint != 0 || line == nullptr) {
        SampleSourceRow(rule, a, g, image, line == nullptr, m);
        if (line != nullptr) SourceRowMoments(g, m, moments);
    } else {
        moments.assign(N + 1, LineMoments{});
    }
    SampleFarPieces(rule, a, w, image, far, moments);
    SourceRowValues(rule, a, w, line, image, g, m, moments, aE, aS);
    if (b != nullptr) SourceRowValues(rule, *b, w, line, image, g, m, moments, bE, bS);
    for (std::size_t q = 0; q <= N; q++) {
        const int order = far.order[q];
        if (order == 2) continue;
        if (order > 2) {
            if (line == nullptr) FarPieceRow(rule, a, b, w, q, image, far, aE, aS, bE, bS);
            continue;
        }
        const WORD p = static_cast<WORD>(q);
        if (q == 0 || q == N) {
            const SourceHalf h = q == 0 ? FirstHalf(w, END, 0) : SecondHalf(w, START, p);
            dComplex& Ia = q == 0 ? aE[0] : aS[N];
            Ia = image ? Image(rule, a, h, func) : Direct(rule, a, h);
            if (b != nullptr) {
                dComplex& Ib = q == 0 ? bE[0] : bS[N];
                Ib = image ? Image(rule, *b, h, func) : Direct(rule, *b, h);
            }
        } else if (image && b != nullptr) {
            ImagePairTwice(rule, a, *b, w, p, shared, aE[q], aS[q], bE[q], bS[q]);
        } else if (image) {
            ImagePair(rule, a, w, p, shared, aE[q], aS[q]);
        } else if (b != nullptr) {
            DirectPairTwice(rule, a, *b, w, p, aE[q], aS[q], bE[q], bS[q]);
        } else {
            DirectPair(rule, a, w, p, aE[q], aS[q]);
        }
    }
}

// Entries of one row from the half-piece integrals of its observation
// points (the two centres, the first node point and, as node2, the second
// or the shared one), summed in the order of the entry-by-entry fill; an
// image row adds to the direct row already there.
void SumRow(dComplex* const E[4], dComplex* const S[4], int node2, std::size_t N, bool image,
            const dComplex& ConstantZ, dComplex* row) {
    for (std::size_t p = 0; p < N; p++) {
        const dComplex Im1n1 = E[0][p];
        const dComplex Im1n2 = S[0][p + 1];
        const dComplex Im2n1 = E[1][p];
        const dComplex Im2n2 = S[1][p + 1];
        const dComplex Im10n1 = E[2][p];
        const dComplex Im10n2 = S[2][p + 1];
        const dComplex Im20n1 = E[node2][p];
        const dComplex Im20n2 = S[node2][p + 1];
        dComplex Zc = Im1n1 + Im1n2;
        Zc += (Im2n1 + Im2n2);
        Zc += (Im10n1 + Im10n2);
        Zc += (Im20n1 + Im20n2);
        if (image)
            row[p] += Zc * ConstantZ;
        else
            row[p] = Zc * ConstantZ;
    }
}

}  // namespace

void piece::RowAgainstWire(const TestUnknown& t, Wire* wn, bool image, dComplex* row, dComplex* scratch) {
    const Rule rule = CurrentRule();
    const ComplexIntegrand Func = image ? ImageKernel() : Integrand::FuncMutual;
    const SharedKernel shared = SharingOf(Func);
    const WORD N = wn->Segments;

    // The node point of a wire-node test unknown is one point with one test
    // vector for both halves; its integrals differ only where the same-piece
    // rule tells the two test pieces apart, which never happens for images or
    // for a source on another wire.
    const bool wireNode = t.w1 == t.w2 && t.e1 == END && t.e2 == START && t.m2 == t.m1 + 1;
    const bool shareNode = wireNode && (image || t.w1 != wn);
    const int points = shareNode ? 3 : 4;
    const Point kinds[4] = {Point::CENTRE_FIRST, Point::CENTRE_SECOND, Point::NODE_FIRST, Point::NODE_SECOND};
    Wire* const wires[4] = {t.w1, t.w2, t.w1, t.w2};
    const TConnection ends[4] = {t.e1, t.e2, t.e1, t.e2};
    const WORD pieces[4] = {t.m1, t.m2, t.m1, t.m2};

    // E[o][q]: integral of the half on piece q with its node at the piece end
    // (first half of node q); S[o][q]: the half with its node at the piece
    // start (second half of node q - 1); both with their signs applied.
    dComplex* E[4];
    dComplex* S[4];
    for (int o = 0; o < 4; o++) {
        E[o] = scratch + (2 * o) * (std::size_t{N} + 1);
        S[o] = scratch + (2 * o + 1) * (std::size_t{N} + 1);
    }
    for (int o = 0; o < points; o++) {
        const Observation obs = Observe(kinds[o], wires[o], ends[o], pieces[o]);
        if (image) {
            E[o][0] = Image(rule, obs, FirstHalf(wn, END, 0), Func);
            for (WORD q = 1; q < N; q++) ImagePair(rule, obs, wn, q, shared, E[o][q], S[o][q]);
            S[o][N] = Image(rule, obs, SecondHalf(wn, START, N), Func);
        } else {
            E[o][0] = Direct(rule, obs, FirstHalf(wn, END, 0));
            for (WORD q = 1; q < N; q++) DirectPair(rule, obs, wn, q, E[o][q], S[o][q]);
            S[o][N] = Direct(rule, obs, SecondHalf(wn, START, N));
        }
    }
    SumRow(E, S, shareNode ? 2 : 3, N, image, rule.ConstantZ, row);
}

namespace {

// A far straight piece seen from a point: the piece q of line l (or its
// mirror image in the perfect plane, k IMAGE) by the Gauss rule of the given
// order.
struct FarRequest {
    const KernelPoint* P;
    const Linear* l;
    WORD q;
    piece::Kernel k;
    int order;
};

// The moments of many far straight pieces, each as FarLineMoments forms it
// (the same samples, distances and phase factors), their square roots and
// phase factors taken in one batch.
void BatchFarMoments(const piece::Rule& rule, const std::vector<FarRequest>& req,
                     std::vector<piece::LineMoments>& out) {
    using namespace piece;
    thread_local std::vector<double> s, arg, Ra, re, im;
    std::size_t total = 0;
    for (const FarRequest& r : req) total += static_cast<std::size_t>(r.order);
    for (std::vector<double>* v : {&s, &arg, &Ra, &re, &im}) v->resize(total);
    std::size_t j = 0;
    for (const FarRequest& r : req) {
        const Linear* l = r.l;
        const double s0 = l->Smin + r.q * l->Ds;
        const double s1 = s0 + l->Ds;
        RuleAbscissae(s0, s1, r.order, &s[j]);
        const KernelPoint& P = *r.P;
        for (int i = 0; i < r.order; i++, j++) {
            const double x = l->Ox + s[j] * l->Kx, y = l->Oy + s[j] * l->Ky, z = l->Oz + s[j] * l->Kz;
            const double dzP = r.k == Kernel::IMAGE ? P.Z + z - rule.medium.Zhx2 : P.Z - z;
            arg[j] = SQR(P.X - x) + SQR(P.Y - y) + SQR(dzP) + P.Radius2;
        }
    }
    phase::SquareRoots(total, arg.data(), Ra.data());
    for (std::size_t i = 0; i < total; i++) arg[i] = rule.medium.beta * Ra[i];
    phase::Batch(total, arg.data(), re.data(), im.data());
    out.resize(req.size());
    j = 0;
    for (std::size_t i = 0; i < req.size(); i++) {
        const FarRequest& r = req[i];
        const double s0 = r.l->Smin + r.q * r.l->Ds;
        out[i] = GaussMoments(r.order, s0, s0 + r.l->Ds, &s[j], &Ra[j], &re[j], &im[j]);
        j += static_cast<std::size_t>(r.order);
    }
}

}  // namespace

void piece::ColumnOfWire(Wire* wm, const SourceUnknown& src, bool image, dComplex** Z, std::size_t r0,
                         std::size_t c) {
    // Indices in full width: with 65535 pieces the piece count itself is
    // 65536, beyond a 16-bit counter.
    const std::size_t N = wm->Segments;
    if (N == 0) return;
    const Rule rule = CurrentRule();
    const ComplexIntegrand Func = image ? ImageKernel() : Integrand::FuncMutual;
    const SharedKernel shared = SharingOf(Func);
    const SourceHalf h[2] = {FirstHalf(src.w1, src.e1, src.n1), SecondHalf(src.w2, src.e2, src.n2)};
    const Kernel kernel = image ? KernelOf(Func) : Kernel::DIRECT;
    const double chargeSign = image ? -1.0 : 1.0;
    const Linear* lines[2] = {StraightSource(h[0].wire, kernel), StraightSource(h[1].wire, kernel)};

    // The test points: the centre of piece q at q (seen as the first centre
    // of node q and as the second of node q - 1), the node point of node k at
    // N + 1 + k. Far straight source pieces take the moments of their rule,
    // all of them in one batch (far[2 j + e] at point j for half e).
    std::vector<Observation> plus(N + 1), minus(N + 1), nodes(N);
    for (std::size_t q = 0; q <= N; q++) {
        plus[q] = Observe(Point::CENTRE_FIRST, wm, END, static_cast<WORD>(q));
        minus[q] = Observe(Point::CENTRE_SECOND, wm, START, static_cast<WORD>(q));
    }
    for (std::size_t k = 0; k < N; k++) nodes[k] = Observe(Point::NODE_FIRST, wm, END, static_cast<WORD>(k));
    const auto pointAt = [&](std::size_t j) -> const Observation& {
        return j <= N ? plus[j] : nodes[j - N - 1];
    };
    std::vector<FarRequest> requests;
    std::vector<std::ptrdiff_t> far(2 * (2 * N + 1), -1);
    for (std::size_t j = 0; j < 2 * N + 1; j++)
        for (int e = 0; e < 2; e++) {
            if (lines[e] == nullptr || rule.adaptive) continue;
            double half2 = 0.0;
            const double centre2 = CentreDistance2(rule, pointAt(j), h[e], image, &half2);
            const int order = KernelOrder(rule, centre2, half2, kernel);
            if (order < 2) continue;
            far[2 * j + e] = static_cast<std::ptrdiff_t>(requests.size());
            requests.push_back(FarRequest{&pointAt(j).point, lines[e], h[e].piece, kernel, order});
        }
    std::vector<LineMoments> moments;
    BatchFarMoments(rule, requests, moments);
    // The moments of half e at point j when it is far and not the point's own
    // piece (whose integral takes the same-piece rule), else null.
    const auto farMoments = [&](std::size_t j, int e, const Observation& o) -> const LineMoments* {
        const std::ptrdiff_t i = far[2 * j + e];
        if (i < 0 || (!image && h[e].wire == o.wire && h[e].piece == o.piece)) return nullptr;
        return &moments[static_cast<std::size_t>(i)];
    };

    // Centre integrals of test piece q: P as the first centre of node q, M as
    // the second centre of node q - 1, for each source half.
    std::vector<dComplex> centres(4 * (N + 1));
    dComplex* P = centres.data();
    dComplex* M = P + 2 * (N + 1);
    for (std::size_t q = 0; q <= N; q++) {
        const bool first = q < N;   // piece q is the first piece of node q
        const bool second = q > 0;  // and the second piece of node q - 1
        for (int e = 0; e < 2; e++) {
            dComplex& Ip = P[2 * q + e];
            dComplex& Im = M[2 * q + e];
            if (const LineMoments* m = farMoments(q, e, plus[q])) {
                if (first) Ip = FromMoments(rule, plus[q], h[e], lines[e], kernel, chargeSign, *m);
                if (second) Im = FromMoments(rule, minus[q], h[e], lines[e], kernel, chargeSign, *m);
                continue;
            }
            if (first && second) {
                ChargePair(rule, plus[q], minus[q], h[e], image, shared, Ip, Im);
            } else {
                const Observation& o = first ? plus[q] : minus[q];
                dComplex& I = first ? Ip : Im;
                I = image ? Image(rule, o, h[e], Func) : Direct(rule, o, h[e]);
            }
        }
    }
    // The node point of a row serves both of its halves unless a source half
    // lies on one of the row's two pieces (the same-piece rule tells them apart).
    const bool onTestWire = !image && (h[0].wire == wm || h[1].wire == wm);
    for (std::size_t k = 0; k < N; k++) {
        const std::size_t k1 = k + 1;
        dComplex node1[2], node2[2];
        const Observation& o = nodes[k];
        for (int e = 0; e < 2; e++) {
            const LineMoments* m = farMoments(N + 1 + k, e, o);
            node1[e] = m != nullptr ? FromMoments(rule, o, h[e], lines[e], kernel, chargeSign, *m)
                                    : (image ? Image(rule, o, h[e], Func) : Direct(rule, o, h[e]));
        }
        if (onTestWire) {
            const Observation o2 = Observe(Point::NODE_SECOND, wm, START, static_cast<WORD>(k1));
            for (int e = 0; e < 2; e++) {
                const LineMoments* m = farMoments(N + 1 + k, e, o2);
                node2[e] = m != nullptr ? FromMoments(rule, o2, h[e], lines[e], kernel, chargeSign, *m)
                                        : Direct(rule, o2, h[e]);
            }
        } else {
            node2[0] = node1[0];
            node2[1] = node1[1];
        }
        const dComplex Im1n1 = P[2 * k];
        const dComplex Im1n2 = P[2 * k + 1];
        const dComplex Im2n1 = M[2 * k1];
        const dComplex Im2n2 = M[2 * k1 + 1];
        dComplex Zc = Im1n1 + Im1n2;
        Zc += (Im2n1 + Im2n2);
        Zc += (node1[0] + node1[1]);
        Zc += (node2[0] + node2[1]);
        if (image)
            Z[r0 + k][c] += Zc * rule.ConstantZ;
        else
            Z[r0 + k][c] = Zc * rule.ConstantZ;
    }
}

void piece::RowsAgainstWire(Wire* wm, std::size_t k0, std::size_t k1, Wire* wn, bool image, dComplex** Z,
                            std::size_t r0, std::size_t c0, dComplex* scratch) {
    const Rule rule = CurrentRule();
    const ComplexIntegrand Func = image ? ImageKernel() : Integrand::FuncMutual;
    const SharedKernel shared = SharingOf(Func);
    const std::size_t N = wn->Segments;
    const WORD last = wn->Segments;
    const Linear* line = StraightSource(wn, Kernel::DIRECT);
    // In free space or over a perfect ground: whole rows of far pieces
    // sampled at once. Otherwise (the image in a reflection-coefficient
    // ground) piece by piece.
    const bool batched = !image || Func == Integrand::FuncGNDMutual;
    thread_local SourceGeometry geometry;
    if (batched) SampleSourceGeometry(wn, line, rule.beta2, geometry);

    // As in RowAgainstWire: a wire node's node point serves both of its halves
    // unless the same-piece rule can tell them apart.
    const bool shareNode = image || wm != wn;
    const int points = shareNode ? 3 : 4;
    const Point kinds[4] = {Point::CENTRE_FIRST, Point::CENTRE_SECOND, Point::NODE_FIRST, Point::NODE_SECOND};
    const TConnection ends[4] = {END, START, END, START};

    const std::size_t stride = N + 1;
    dComplex* E[4];
    dComplex* S[4];
    for (int o = 0; o < 4; o++) {
        E[o] = scratch + (2 * o) * stride;
        S[o] = scratch + (2 * o + 1) * stride;
    }
    // The first-centre integrals of the next row, found with this row's second centre.
    dComplex* En = scratch + 8 * stride;
    dComplex* Sn = scratch + 9 * stride;
    bool carried = false;
    for (std::size_t k = k0; k < k1; k++) {
        const WORD pieces[4] = {static_cast<WORD>(k), static_cast<WORD>(k + 1), static_cast<WORD>(k),
                                static_cast<WORD>(k + 1)};
        const bool pass = k + 1 < k1;
        for (int o = 0; o < points; o++) {
            if (o == 0 && carried) {
                std::swap(E[0], En);
                std::swap(S[0], Sn);
                continue;
            }
            const Observation obs = Observe(kinds[o], wm, ends[o], pieces[o]);
            if (o == 1 && pass) {
                const Observation next = Observe(Point::CENTRE_FIRST, wm, END, pieces[1]);
                if (batched) {
                    SourceRowPairs(rule, obs, &next, wn, geometry, image, Func, shared, E[1], S[1], En, Sn);
                } else {
                    E[1][0] = Image(rule, obs, FirstHalf(wn, END, 0), Func);
                    En[0] = Image(rule, next, FirstHalf(wn, END, 0), Func);
                    for (std::size_t q = 1; q < N; q++)
                        ImagePairTwice(rule, obs, next, wn, static_cast<WORD>(q), shared, E[1][q], S[1][q],
                                       En[q], Sn[q]);
                    S[1][N] = Image(rule, obs, SecondHalf(wn, START, last), Func);
                    Sn[N] = Image(rule, next, SecondHalf(wn, START, last), Func);
                }
                continue;
            }
            if (batched) {
                SourceRowPairs(rule, obs, nullptr, wn, geometry, image, Func, shared, E[o], S[o], nullptr,
                               nullptr);
            } else {
                E[o][0] = Image(rule, obs, FirstHalf(wn, END, 0), Func);
                for (std::size_t q = 1; q < N; q++)
                    ImagePair(rule, obs, wn, static_cast<WORD>(q), shared, E[o][q], S[o][q]);
                S[o][N] = Image(rule, obs, SecondHalf(wn, START, last), Func);
            }
        }
        carried = pass;
        SumRow(E, S, shareNode ? 2 : 3, N, image, rule.ConstantZ, Z[r0 + k] + c0);
    }
}

piece::SourceSet piece::SourcesOf(const std::vector<SourceUnknown>& unknowns) {
    SourceSet set;
    // Pieces in the order of their first appearance; the map only finds them.
    std::map<std::pair<const Wire*, WORD>, std::size_t> index;
    const auto place = [&](Wire* w, TConnection end, WORD p) {
        const auto found = index.try_emplace({w, p}, set.pieces.size());
        if (found.second) set.pieces.push_back(SourceSet::Piece{w, p, -1, -1});
        SourceSet::Piece& piece = set.pieces[found.first->second];
        std::ptrdiff_t& slot = end == END ? piece.end : piece.start;
        if (slot < 0) slot = static_cast<std::ptrdiff_t>(set.halves++);
        return static_cast<std::size_t>(slot);
    };
    for (const SourceUnknown& u : unknowns) {
        set.first.push_back(place(u.w1, u.e1, u.n1));
        set.second.push_back(place(u.w2, u.e2, u.n2));
        set.firstNegative.push_back(FirstHalf(u.w1, u.e1, u.n1).sign < 0.0);
        set.secondNegative.push_back(SecondHalf(u.w2, u.e2, u.n2).sign < 0.0);
    }
    // The source geometry of every piece, the same for every observation
    // point: the centre as CentreDistance2 takes it, the abscissae as the
    // rules take them.
    const std::size_t np = set.pieces.size();
    const std::size_t K = SourceSet::kSamples;
    for (std::vector<double>* v : {&set.cx, &set.cy, &set.cz, &set.half2}) v->resize(np);
    for (std::vector<double>* v : {&set.s, &set.x, &set.y, &set.z, &set.tx, &set.ty, &set.tz})
        v->resize(K * np);
    for (std::size_t i = 0; i < np; i++) {
        const Wire* w = set.pieces[i].wire;
        const WORD q = set.pieces[i].piece;
        double dx, dy, dz;
        w->CurveXYZ(w->Smin + (q + 0.5) * w->Ds, set.cx[i], set.cy[i], set.cz[i], dx, dy, dz);
        set.half2[i] = HalfLength2(w->Ds, dx, dy, dz);
        const double s0 = w->Smin + q * w->Ds;
        const double s1 = s0 + w->Ds;
        double* a = set.s.data() + K * i;
        for (int n = 2; n <= kMaxFarOrder; n++) RuleAbscissae(s0, s1, n, a + SourceSet::SampleOffset(n));
        for (std::size_t j = 0; j < K; j++)
            w->CurveXYZ(set.s[K * i + j], set.x[K * i + j], set.y[K * i + j], set.z[K * i + j],
                        set.tx[K * i + j], set.ty[K * i + j], set.tz[K * i + j]);
    }
    set.straight.assign(np, 0);
    for (std::vector<double>* v : {&set.kx, &set.ky, &set.kz, &set.sc, &set.xr}) v->assign(np, 0.0);
    for (std::vector<double>* v : {&set.wt, &set.u}) v->assign(K * np, 0.0);
    for (std::size_t i = 0; i < np; i++) {
        const Linear* l = StraightSource(set.pieces[i].wire, Kernel::DIRECT);
        if (l == nullptr) continue;
        set.straight[i] = 1;
        set.kx[i] = l->Kx;
        set.ky[i] = l->Ky;
        set.kz[i] = l->Kz;
        const double s0 = l->Smin + set.pieces[i].piece * l->Ds;
        const double s1 = s0 + l->Ds;
        set.sc[i] = 0.5 * (s0 + s1);
        set.xr[i] = 0.5 * (s1 - s0);
        for (int n = 2; n <= kMaxFarOrder; n++) {
            const std::size_t j0 = K * i + SourceSet::SampleOffset(n);
            for (int k = 0; k < n; k++) {
                set.wt[j0 + k] = n == 2 ? 1.0 : GaussWeights(n)[k];
                set.u[j0 + k] = set.s[j0 + k] - set.sc[i];
            }
        }
    }
    return set;
}

namespace {

// An observation point of a test half on its own: its centre or its node
// point, seen with the direction sign +1 (at the centre the charge is +1 for
// a half that ends at its node, -1 for one that starts at it, the charge of
// the role with that sign).
struct HalfPoint {
    Wire* wire;
    WORD piece;
    TConnection end;
    bool centre;
    bool operator<(const HalfPoint& o) const {
        if (wire != o.wire) return std::less<const Wire*>()(wire, o.wire);
        if (piece != o.piece) return piece < o.piece;
        if (centre != o.centre) return centre < o.centre;
        return end < o.end;
    }
};

piece::Observation ObserveHalf(const HalfPoint& h) {
    using piece::Point;
    if (h.centre)
        return piece::Observe(h.end == END ? Point::CENTRE_FIRST : Point::CENTRE_SECOND, h.wire, h.end,
                              h.piece);
    return piece::Observe(h.end == END ? Point::NODE_FIRST : Point::NODE_SECOND, h.wire, h.end, h.piece);
}

// Where an observation point lies: the kernel distances depend on its
// position and on the test radius only.
struct Place {
    double X, Y, Z, Radius2;
    bool operator<(const Place& o) const {
        if (X != o.X) return X < o.X;
        if (Y != o.Y) return Y < o.Y;
        if (Z != o.Z) return Z < o.Z;
        return Radius2 < o.Radius2;
    }
};

// The ramps of every piece's two halves (RampOf) for the frequency of a
// fill: C1 and C2 per piece, C3 per piece and charge of the observation (+1,
// -1 and 0, in that order).
struct SetRamps {
    std::vector<double> C1e, C2e, C1s, C2s;
    std::vector<double> C3e[3], C3s[3];
};

constexpr double kCharges[3] = {1.0, -1.0, 0.0};

int ChargeIndex(double charge) { return charge > 0.0 ? 0 : (charge < 0.0 ? 1 : 2); }

SetRamps RampsOf(const piece::Rule& rule, const piece::SourceSet& set) {
    using namespace piece;
    SetRamps r;
    const std::size_t np = set.pieces.size();
    for (std::vector<double>* v : {&r.C1e, &r.C2e, &r.C1s, &r.C2s}) v->resize(np);
    for (int c = 0; c < 3; c++) {
        r.C3e[c].resize(np);
        r.C3s[c].resize(np);
    }
    for (std::size_t i = 0; i < np; i++) {
        const SourceSet::Piece& p = set.pieces[i];
        const SourceHalf e = FirstHalf(p.wire, END, p.piece), st = SecondHalf(p.wire, START, p.piece);
        // The ramp is the charge's alone to set C3.
        for (int c = 0; c < 3; c++) {
            r.C3e[c][i] = RampOf(rule, kCharges[c], e, 1.0).C3;
            r.C3s[c][i] = RampOf(rule, kCharges[c], st, 1.0).C3;
        }
        const HalfRamp re = RampOf(rule, 0.0, e, 1.0), rs = RampOf(rule, 0.0, st, 1.0);
        r.C1e[i] = re.C1;
        r.C2e[i] = re.C2;
        r.C1s[i] = rs.C1;
        r.C2s[i] = rs.C2;
    }
    return r;
}

// The values of both ramps of the straight pieces i0 .. i1 - 1 from their
// moments (M0r, M0i, M1r, M1i) for one test vector D and the charge terms C3e
// and C3s of its charge, as RampFromMoments forms them: (vEr, vEi) of the
// half ending at the node, (vSr, vSi) of the half starting at it.
[[gnu::always_inline]] inline void ValueRange(std::size_t i0, std::size_t i1, double DX, double DY, double DZ,
                                              const double* __restrict kx, const double* __restrict ky,
                                              const double* __restrict kz, const double* __restrict sc,
                                              const double* __restrict C1e, const double* __restrict C2e,
                                              const double* __restrict C1s, const double* __restrict C2s,
                                              const double* __restrict C3e, const double* __restrict C3s,
                                              const double* __restrict M0r, const double* __restrict M0i,
                                              const double* __restrict M1r, const double* __restrict M1i,
                                              double* __restrict vEr, double* __restrict vEi,
                                              double* __restrict vSr, double* __restrict vSi) {
    for (std::size_t i = i0; i < i1; i++) {
        const double dot = DX * kx[i] + DY * ky[i] + DZ * kz[i];
        const double Ae = (C1e[i] * sc[i] + C2e[i]) * dot + C3e[i];
        const double Be = C1e[i] * dot;
        const double As = (C1s[i] * sc[i] + C2s[i]) * dot + C3s[i];
        const double Bs = C1s[i] * dot;
        vEr[i] = M0r[i] * Ae + M1r[i] * Be;
        vEi[i] = M0i[i] * Ae + M1i[i] * Be;
        vSr[i] = M0r[i] * As + M1r[i] * Bs;
        vSi[i] = M0i[i] * As + M1i[i] * Bs;
    }
}

// ValueRange over n pieces, whole vectors first. Built for wider vectors as
// well (WideLoop.h).
[[gnu::always_inline]] inline void ValueLoop(
    std::size_t n, double DX, double DY, double DZ, const double* __restrict kx, const double* __restrict ky,
    const double* __restrict kz, const double* __restrict sc, const double* __restrict C1e,
    const double* __restrict C2e, const double* __restrict C1s, const double* __restrict C2s,
    const double* __restrict C3e, const double* __restrict C3s, const double* __restrict M0r,
    const double* __restrict M0i, const double* __restrict M1r, const double* __restrict M1i,
    double* __restrict vEr, double* __restrict vEi, double* __restrict vSr, double* __restrict vSi) {
    const std::size_t whole = n & ~std::size_t{3};
    ValueRange(0, whole, DX, DY, DZ, kx, ky, kz, sc, C1e, C2e, C1s, C2s, C3e, C3s, M0r, M0i, M1r, M1i, vEr,
               vEi, vSr, vSi);
    ValueRange(whole, n, DX, DY, DZ, kx, ky, kz, sc, C1e, C2e, C1s, C2s, C3e, C3s, M0r, M0i, M1r, M1i, vEr,
               vEi, vSr, vSi);
}

WIDE_TARGET void ValueWide(std::size_t n, double DX, double DY, double DZ, const double* __restrict kx,
                           const double* __restrict ky, const double* __restrict kz,
                           const double* __restrict sc, const double* __restrict C1e,
                           const double* __restrict C2e, const double* __restrict C1s,
                           const double* __restrict C2s, const double* __restrict C3e,
                           const double* __restrict C3s, const double* __restrict M0r,
                           const double* __restrict M0i, const double* __restrict M1r,
                           const double* __restrict M1i, double* __restrict vEr, double* __restrict vEi,
                           double* __restrict vSr, double* __restrict vSi) {
    ValueLoop(n, DX, DY, DZ, kx, ky, kz, sc, C1e, C2e, C1s, C2s, C3e, C3s, M0r, M0i, M1r, M1i, vEr, vEi, vSr,
              vSi);
}

void ValueBase(std::size_t n, double DX, double DY, double DZ, const double* __restrict kx,
               const double* __restrict ky, const double* __restrict kz, const double* __restrict sc,
               const double* __restrict C1e, const double* __restrict C2e, const double* __restrict C1s,
               const double* __restrict C2s, const double* __restrict C3e, const double* __restrict C3s,
               const double* __restrict M0r, const double* __restrict M0i, const double* __restrict M1r,
               const double* __restrict M1i, double* __restrict vEr, double* __restrict vEi,
               double* __restrict vSr, double* __restrict vSi) {
    ValueLoop(n, DX, DY, DZ, kx, ky, kz, sc, C1e, C2e, C1s, C2s, C3e, C3s, M0r, M0i, M1r, M1i, vEr, vEi, vSr,
              vSi);
}

// Integrals of every half of the set at the observations obs[0 .. n - 1],
// which share one position and test radius (their test vectors and charges
// may differ), written to V[k][place of the half]. Per source piece the
// kernel samples of its far rule are taken once, many pieces at a time, and
// on a straight piece the two moments once, near or far (as GaussMoments and
// SharedMoments form them); each observation forms the values of both ramps
// of every straight piece from them with its own test vector, in loops over
// the pieces, as RampFromMoments does. Curved pieces take the rules of
// Direct from the same samples; on the piece of an observation the
// same-piece rule applies to that observation alone.
void PlaceAgainstSources(const piece::Rule& rule, const piece::Observation* obs, std::size_t n,
                         const piece::SourceSet& set, const SetRamps& ramps, dComplex* const* V) {
    using namespace piece;
    const std::size_t np = set.pieces.size();
    const std::size_t K = SourceSet::kSamples;
    thread_local std::vector<int> order;
    thread_local std::vector<std::size_t> from;
    thread_local std::vector<double> Ra, arg, re, im, wm, um, p0r, p0i, p1r, p1i;
    thread_local std::vector<char> moment;
    thread_local std::vector<double> M0r, M0i, M1r, M1i, vEr, vEi, vSr, vSi;
    order.resize(np);
    from.resize(np);
    moment.resize(np);
    for (std::vector<double>* v : {&M0r, &M0i, &M1r, &M1i, &vEr, &vEi, &vSr, &vSi}) v->resize(np);
    const KernelPoint& P = obs[0].point;
    // The rule of every piece, then its samples: the arrays hold as many as
    // this position takes.
    std::size_t m = 0;
    for (std::size_t i = 0; i < np; i++) {
        const double centre2 = SQR(P.X - set.cx[i]) + SQR(P.Y - set.cy[i]) + SQR(P.Z - set.cz[i]);
        order[i] = PieceOrder(rule, centre2, set.half2[i]);
        from[i] = m;
        if (order[i] >= 2) m += static_cast<std::size_t>(order[i]);
    }
    if (Ra.size() < m)
        for (std::vector<double>* v : {&Ra, &arg, &re, &im, &wm, &um, &p0r, &p0i, &p1r, &p1i}) v->resize(m);
    for (std::size_t i = 0; i < np; i++) {
        if (order[i] < 2) continue;
        const std::size_t j0 = K * i + SourceSet::SampleOffset(order[i]);
        for (std::size_t j = j0, k = from[i]; j < j0 + static_cast<std::size_t>(order[i]); j++, k++) {
            arg[k] = SQR(P.X - set.x[j]) + SQR(P.Y - set.y[j]) + SQR(P.Z - set.z[j]) + P.Radius2;
            wm[k] = set.wt[j];
            um[k] = set.u[j];
        }
    }
    phase::SquareRoots(m, arg.data(), Ra.data());
    for (std::size_t j = 0; j < m; j++) arg[j] = rule.medium.beta * Ra[j];
    phase::Batch(m, arg.data(), re.data(), im.data());
    // The products that GaussMoments sums, sample by sample.
    MomentProducts(m, wm.data(), um.data(), Ra.data(), re.data(), im.data(), p0r.data(), p0i.data(),
                   p1r.data(), p1i.data());
    // The moments of every straight piece; zero where there are none.
    for (std::size_t i = 0; i < np; i++) {
        moment[i] = 0;
        M0r[i] = M0i[i] = M1r[i] = M1i[i] = 0.0;
        if (!set.straight[i]) continue;
        if (order[i] >= 2) {
            const std::size_t j = from[i];
            const LineMoments mm = piece::MomentsFromProducts(order[i], set.sc[i], set.xr[i], &p0r[j],
                                                              &p0i[j], &p1r[j], &p1i[j]);
            M0r[i] = mm.M0.Re;
            M0i[i] = mm.M0.Im;
            M1r[i] = mm.M1.Re;
            M1i[i] = mm.M1.Im;
            moment[i] = 1;
        } else if (order[i] == 0) {
            LineMoments mm;
            const SourceSet::Piece& p = set.pieces[i];
            if (SharedMoments(rule, obs[0], p.wire, p.piece, Kernel::DIRECT, 0, mm) != nullptr) {
                M0r[i] = mm.M0.Re;
                M0i[i] = mm.M0.Im;
                M1r[i] = mm.M1.Re;
                M1i[i] = mm.M1.Im;
                moment[i] = 1;
            }
        }
    }
    // An observation with the test vector and charge of an earlier one here
    // (the node of a wire seen from its two pieces) has the integrals of the
    // curved pieces, except on the pieces where the same-piece rule tells the
    // two apart.
    std::vector<std::ptrdiff_t> same(n, -1);
    for (std::size_t k = 1; k < n; k++)
        for (std::size_t j = 0; j < k && same[k] < 0; j++)
            if (obs[j].point.DX == obs[k].point.DX && obs[j].point.DY == obs[k].point.DY &&
                obs[j].point.DZ == obs[k].point.DZ && obs[j].charge == obs[k].charge &&
                obs[j].centre == obs[k].centre)
                same[k] = static_cast<std::ptrdiff_t>(j);

    for (std::size_t k = 0; k < n; k++) {
        const Observation& o = obs[k];
        const int c = ChargeIndex(o.charge);
        (WideVectors() ? ValueWide : ValueBase)(
            np, o.point.DX, o.point.DY, o.point.DZ, set.kx.data(), set.ky.data(), set.kz.data(),
            set.sc.data(), ramps.C1e.data(), ramps.C2e.data(), ramps.C1s.data(), ramps.C2s.data(),
            ramps.C3e[c].data(), ramps.C3s[c].data(), M0r.data(), M0i.data(), M1r.data(), M1i.data(),
            vEr.data(), vEi.data(), vSr.data(), vSi.data());
        dComplex* const row = V[k];
        for (std::size_t i = 0; i < np; i++) {
            const SourceSet::Piece& p = set.pieces[i];
            const bool own = o.wire == p.wire && o.piece == p.piece;
            if (moment[i] && !own) {
                if (p.end >= 0) row[p.end] = dComplex{vEr[i], vEi[i]};
                if (p.start >= 0) row[p.start] = dComplex{vSr[i], vSi[i]};
                continue;
            }
            const SourceHalf halves[2] = {FirstHalf(p.wire, END, p.piece),
                                          SecondHalf(p.wire, START, p.piece)};
            const std::ptrdiff_t places[2] = {p.end, p.start};
            const double s0 = p.wire->Smin + p.piece * p.wire->Ds;
            const double s1 = s0 + p.wire->Ds;
            const std::size_t j = K * i + (order[i] >= 2 ? SourceSet::SampleOffset(order[i]) : 0);
            const std::size_t f = from[i];
            for (int e = 0; e < 2; e++) {
                if (places[e] < 0) continue;
                if (own) {
                    row[places[e]] = Direct(rule, o, halves[e]);
                    continue;
                }
                if (same[k] >= 0) {
                    const Observation& t = obs[same[k]];
                    if (t.wire != p.wire || t.piece != p.piece) {
                        row[places[e]] = V[same[k]][places[e]];
                        continue;
                    }
                }
                LoadIntegrand(rule, o, halves[e], 1.0);
                if (order[i] == 0) {
                    row[places[e]] =
                        PieceValue(rule, o, halves[e], Kernel::DIRECT, 0, nullptr, Integrand::FuncMutual);
                } else if (order[i] == 2) {
                    dComplex y[2];
                    MutualValuesFrom(2, set.s.data() + j, Ra.data() + f, re.data() + f, im.data() + f,
                                     set.tx.data() + j, set.ty.data() + j, set.tz.data() + j, y);
                    row[places[e]] = GaussQuad2From(s0, s1, y);
                } else {
                    dComplex y[kMaxFarOrder];
                    MutualValuesFrom(order[i], set.s.data() + j, Ra.data() + f, re.data() + f, im.data() + f,
                                     set.tx.data() + j, set.ty.data() + j, set.tz.data() + j, y);
                    row[places[e]] = GaussRuleFrom(s0, s1, order[i], y);
                }
            }
        }
    }
}

}  // namespace

void piece::RowsAgainstSources(const TestUnknown* tests, std::size_t count, const SourceSet& set,
                               dComplex* const* rows, unsigned threads) {
    const Rule rule = CurrentRule();
    // The distinct observation points of the rows, and for each row the
    // places of its four (first centre, second centre, first node, second
    // node) and whether the role of each half reverses it.
    std::map<HalfPoint, std::size_t> index;
    std::vector<HalfPoint> points;
    std::vector<std::size_t> rowPoint(4 * count);
    std::vector<char> rowNegative(2 * count);
    const auto place = [&](const HalfPoint& h) {
        const auto found = index.try_emplace(h, points.size());
        if (found.second) points.push_back(h);
        return found.first->second;
    };
    for (std::size_t r = 0; r < count; r++) {
        const TestUnknown& t = tests[r];
        rowPoint[4 * r + 0] = place(HalfPoint{t.w1, t.m1, t.e1, true});
        rowPoint[4 * r + 1] = place(HalfPoint{t.w2, t.m2, t.e2, true});
        rowPoint[4 * r + 2] = place(HalfPoint{t.w1, t.m1, t.e1, false});
        rowPoint[4 * r + 3] = place(HalfPoint{t.w2, t.m2, t.e2, false});
        rowNegative[2 * r] = FirstSign(t.e1) < 0.0;
        rowNegative[2 * r + 1] = SecondSign(t.e2) < 0.0;
    }
    // The points by position: those at one place (the centre of a piece seen
    // with both charges, the node of a wire seen from its two pieces, the
    // wire ends at a junction) share their kernel samples.
    std::vector<Observation> observations(points.size());
    ParallelFor(
        points.size(), [&](std::size_t k) { observations[k] = ObserveHalf(points[k]); }, threads);
    std::map<Place, std::vector<std::size_t>> byPlace;
    for (std::size_t k = 0; k < points.size(); k++) {
        const KernelPoint& P = observations[k].point;
        byPlace[Place{P.X, P.Y, P.Z, P.Radius2}].push_back(k);
    }
    std::vector<const std::vector<std::size_t>*> places;
    for (const auto& entry : byPlace) places.push_back(&entry.second);

    // Kept from one call to the next on the calling thread: a table of tens
    // of megabytes, fresh pages each time, costs more to map than to fill.
    // It is one block of the matrices' kind, on huge pages where the system
    // gives them. Every element read is written first.
    struct Table {
        dComplex** block = nullptr;
        std::size_t size = 0;
        ~Table() { Mfree(block); }
    };
    thread_local Table table;
    if (table.size < points.size() * set.halves) {
        Mfree(table.block);
        table.block = nullptr;
        table.size = 0;
        table.block = MCD_matrix(1, points.size() * set.halves);
        table.size = points.size() * set.halves;
    }
    dComplex* const values = table.block[0];
    // The places differ in cost (a junction node holds many points, a near
    // piece refines): each thread takes the next place not yet taken, so that
    // none waits long for the slowest. Every place writes only its own
    // points' values and computes them alike on any thread.
    const SetRamps ramps = RampsOf(rule, set);
    std::atomic<std::size_t> nextPlace{0};
    const unsigned placeThreads = static_cast<unsigned>(
        std::min<std::size_t>(threads != 0 ? threads : ParallelThreads(), places.size()));
    ParallelFor(
        placeThreads,
        [&](std::size_t) {
            std::vector<Observation> obs;
            std::vector<dComplex*> V;
            for (std::size_t i = nextPlace++; i < places.size(); i = nextPlace++) {
                obs.clear();
                V.clear();
                for (std::size_t k : *places[i]) {
                    obs.push_back(observations[k]);
                    V.push_back(values + k * set.halves);
                }
                PlaceAgainstSources(rule, obs.data(), obs.size(), set, ramps, V.data());
            }
        },
        placeThreads);

    const auto signed_ = [](const dComplex& I, bool negative) { return negative ? -I : I; };
    ParallelFor(
        count,
        [&](std::size_t r) {
            const dComplex* V[4];
            for (int o = 0; o < 4; o++) V[o] = values + rowPoint[4 * r + o] * set.halves;
            const bool t1 = rowNegative[2 * r] != 0, t2 = rowNegative[2 * r + 1] != 0;
            const dComplex ConstantZ = rule.ConstantZ;
            dComplex* row = rows[r];
            for (std::size_t b = 0; b < set.first.size(); b++) {
                const std::size_t h1 = set.first[b], h2 = set.second[b];
                const bool n1 = set.firstNegative[b] != 0, n2 = set.secondNegative[b] != 0;
                // Negated once for a reversed test role, once for a reversed
                // source role: exactly what the entry's own integrals give.
                const dComplex Im1n1 = signed_(V[0][h1], t1 != n1);
                const dComplex Im1n2 = signed_(V[0][h2], t1 != n2);
                const dComplex Im2n1 = signed_(V[1][h1], t2 != n1);
                const dComplex Im2n2 = signed_(V[1][h2], t2 != n2);
                const dComplex Im10n1 = signed_(V[2][h1], t1 != n1);
                const dComplex Im10n2 = signed_(V[2][h2], t1 != n2);
                const dComplex Im20n1 = signed_(V[3][h1], t2 != n1);
                const dComplex Im20n2 = signed_(V[3][h2], t2 != n2);
                dComplex Zc = Im1n1 + Im1n2;
                Zc += (Im2n1 + Im2n2);
                Zc += (Im10n1 + Im10n2);
                Zc += (Im20n1 + Im20n2);
                row[b] = Zc * ConstantZ;
            }
        },
        threads);
}
