#pragma once
// The piece integral: one source half integrated against one observation point
// of a test unknown. Every impedance-matrix entry is a sum of such integrals:
// four observation points of the test unknown (the centres of its two pieces
// and its node, seen from each half) times its source halves, directly and,
// over a ground, against the mirror image of the source.
//
// Read as fields, an entry is minus the line integral of the electric field of
// the source current (1 at its node) along the test path from the centre of
// the first test piece through the node to the centre of the second: the
// vector potential by the trapezoidal rule on each half of the path (centre
// point and node point), the scalar potential as the difference of the
// potentials at the two centre points.
//
// Internal to the solver: included by the kernels, the interaction routines
// and the matrix fill only.
#include <cmath>
#include <cstddef>
#include <vector>

#include "EMMath64/Geometry.h"
#include "EMMath64/PiConstants.h"
#include "EMMath64/Quadrature.h"
#include "records/Configuration.h"
#include "solver/Calculation.h"
#include "solver/KernelPhase.h"
#include "solver/Kernels.h"
#include "solver/PieceRules.h"

namespace piece {

// Settings of one interaction, taken from the configuration once per entry
// (or row) and handed to every piece integral: the rules, and the terms of
// the kernels that the frequency and the ground fix.
struct Rule {
    double beta2;         // 0.25 Beta^2 (1/m^2)
    double Dist;          // squared near-interaction distance, (InteractDist lambda)^2 (m^2)
    double tol;           // relative tolerance of the adaptive rule
    bool adaptive;        // every piece by the adaptive rule at tol (the reference)
    double Beta;          // wavenumber in the wire medium (1/m)
    KernelMedium medium;  // -Beta, twice the ground height, Z_R
    dComplex ConstantZ;   // j/(4 pi omega epsilon) of the wire medium (ohm m): entries' factor
};

inline Rule CurrentRule() {
    const Configuration& config = EMSetup::Config;
    Rule rule;
    rule.beta2 = 0.25 * (config.Beta * config.Beta);
    rule.Dist = SQR(config.InteractDist * PI) / rule.beta2;
    rule.tol = config.QuadTol;
    rule.adaptive = config.bAdaptiveQuad;
    rule.Beta = config.Beta;
    rule.medium.beta = -config.Beta;
    rule.medium.Zhx2 = config.Zheight + config.Zheight;
    rule.medium.Z_R = config.Z_R;
    rule.ConstantZ = config.ConstantZ;
    return rule;
}

// Which observation point of the test unknown: the centre of the first or of
// the second test piece (where the scalar potential is taken, with opposite
// signs) or a node point (vector potential only).
enum class Point { CENTRE_FIRST, CENTRE_SECOND, NODE_FIRST, NODE_SECOND };

// An observation point on a test half, with the values that its piece
// integrals need.
struct Observation {
    Wire* wire;     // test wire
    WORD piece;     // test piece index
    double S;       // parameter of the point counted from 0 (same-piece rule)
    double sigma;   // direction sign of the test half
    double T2;      // |dr/ds|^2 at the point
    double charge;  // +1 at the first centre, -1 at the second, 0 at node points
    bool centre;
    KernelPoint point;  // P, the test vector D and the test radius squared
};

// Direction sign of a half: +1 when its reference direction runs along
// increasing s (a first half ending at its node, a second half starting at it).
inline double FirstSign(TConnection end) { return end == END ? 1.0 : -1.0; }
inline double SecondSign(TConnection end) { return end == START ? 1.0 : -1.0; }

// The observation point on the test half (wire, end, p).
inline Observation Observe(Point point, Wire* w, TConnection end, WORD p) {
    Observation o;
    o.wire = w;
    o.piece = p;
    const double Ds = w->Ds;
    double t;  // parameter counted from 0, in pieces
    switch (point) {
        case Point::CENTRE_FIRST:
            t = p + 0.5;
            o.sigma = FirstSign(end);
            o.charge = 1.0;
            o.centre = true;
            break;
        case Point::CENTRE_SECOND:
            t = p + 0.5;
            o.sigma = SecondSign(end);
            o.charge = -1.0;
            o.centre = true;
            break;
        case Point::NODE_FIRST:
            t = end == END ? p + 1.0 : static_cast<double>(p);
            o.sigma = FirstSign(end);
            o.charge = 0.0;
            o.centre = false;
            break;
        case Point::NODE_SECOND:
        default:
            t = end == START ? static_cast<double>(p) : p + 1.0;
            o.sigma = SecondSign(end);
            o.charge = 0.0;
            o.centre = false;
            break;
    }
    o.S = t * Ds;
    double x, y, z, dx, dy, dz;
    w->CurveXYZ(w->Smin + t * Ds, x, y, z, dx, dy, dz);
    o.T2 = dx * dx + dy * dy + dz * dz;
    o.point.X = x;
    o.point.Y = y;
    o.point.Z = z;
    const double scale = o.sigma * Ds;
    o.point.DX = scale * dx;
    o.point.DY = scale * dy;
    o.point.DZ = scale * dz;
    o.point.Radius2 = w->radius * w->radius;
    return o;
}

// A source half with the direction sign that its role (first or second half
// of the source unknown) gives it.
struct SourceHalf {
    Wire* wire;
    TConnection end;
    WORD piece;
    double sign;
};

inline SourceHalf FirstHalf(Wire* w, TConnection end, WORD p) {
    return SourceHalf{w, end, p, FirstSign(end)};
}
inline SourceHalf SecondHalf(Wire* w, TConnection end, WORD p) {
    return SourceHalf{w, end, p, SecondSign(end)};
}

// The current ramp C1 s + C2 of a source half (times 0.25 Beta^2; 1 at the
// node end of the piece, 0 at the other) and the charge term C3 = -dI/ds at
// a centre point of the given charge, reversed for the image (chargeSign -1).
struct HalfRamp {
    double C1, C2, C3;
};
inline HalfRamp RampOf(const Rule& rule, double charge, const SourceHalf& src, double chargeSign) {
    const double Ds = src.wire->Ds;
    const double n = src.piece;
    if (src.end == END) return HalfRamp{rule.beta2 / Ds, -rule.beta2 * n, -charge * chargeSign / Ds};
    return HalfRamp{-rule.beta2 / Ds, rule.beta2 * (n + 1.0), charge * chargeSign / Ds};
}

// Sets every static that the kernels read for one quadrature, from the
// values handed in: the medium terms of the rule and the point of the
// observation (the kernels read both where they are, so rule and o must
// outlive the quadrature), and of the source the wire and its ramp (RampOf).
// (The same-piece rule of Direct sets its static term after this.)
inline void LoadIntegrand(const Rule& rule, const Observation& o, const SourceHalf& src, double chargeSign) {
    Integrand::medium = &rule.medium;
    Integrand::point = &o.point;
    Integrand::wire = src.wire;
    const HalfRamp r = RampOf(rule, o.charge, src, chargeSign);
    Integrand::C1 = r.C1;
    Integrand::C2 = r.C2;
    Integrand::C3 = r.C3;
}

// The image kernel of the ground in force: the reflection-coefficient image
// for that method of a real ground, the perfect image for every other ground
// (whose losses, if any, go on the diagonal separately).
inline bool ReflectionCoefficientGround() {
    const Configuration& config = EMSetup::Config;
    return config.tground == REALGND && config.trealground == REF_COEFF;
}

inline ComplexIntegrand ImageKernel() {
    return ReflectionCoefficientGround() ? Integrand::FuncRealGNDMutual : Integrand::FuncGNDMutual;
}

// Squared distance from the observation point to the centre of the source
// piece, or to its mirror image in the ground plane; with half2, the squared
// half length of the piece there (its tangent times half its parameter
// length).
inline double HalfLength2(double Ds, double dx, double dy, double dz) {
    return SQR(0.5 * Ds) * (dx * dx + dy * dy + dz * dz);
}
inline double CentreDistance2(const Rule& rule, const Observation& o, const SourceHalf& src, bool image,
                              double* half2 = nullptr) {
    const Wire* w = src.wire;
    double x, y, z, dx, dy, dz;
    w->CurveXYZ(w->Smin + (src.piece + 0.5) * w->Ds, x, y, z, dx, dy, dz);
    const KernelPoint& P = o.point;
    const double dz2 = image ? P.Z + z - rule.medium.Zhx2 : P.Z - z;
    if (half2 != nullptr) *half2 = HalfLength2(w->Ds, dx, dy, dz);
    return SQR(P.X - x) + SQR(P.Y - y) + SQR(dz2);
}

// How a piece is integrated from a point at squared distance centre2 from its
// centre: 0 for the near rules (closed form on a straight piece, graded
// panels on a curved one), else the points of the far Gauss rule, sized to
// the piece's length against its distance and the wavelength; a piece that no
// rule of at most kMaxFarOrder points serves is near. A NaN distance takes
// the two-point rule, as a far piece. With the adaptive reference every piece
// is near.
inline int PieceOrder(const Rule& rule, double centre2, double half2) {
    if (std::isnan(centre2)) return 2;
    if (rule.adaptive) return 0;
    return FarOrder(centre2, half2, rule.Beta);
}

// The kernel a piece integral takes: the source itself, its image in a
// perfect plane, or its image in a lossy ground by reflection coefficients.
enum class Kernel { DIRECT, IMAGE, LOSSY_IMAGE };

// PieceOrder for the kernel. The reflection coefficients of a lossy image
// vary along the piece on top of the distance and the phase, which the
// sizing does not see: within the near-interaction distance its pieces take
// the graded panels, and beyond it the far rule takes one point more.
inline int KernelOrder(const Rule& rule, double centre2, double half2, Kernel k) {
    const int order = PieceOrder(rule, centre2, half2);
    if (k != Kernel::LOSSY_IMAGE) return order;
    if (centre2 <= rule.Dist) return 0;
    return order >= 2 && order < kMaxFarOrder ? order + 1 : order;
}

inline Kernel KernelOf(ComplexIntegrand func) {
    if (func == Integrand::FuncRealGNDMutual) return Kernel::LOSSY_IMAGE;
    if (func == Integrand::FuncGNDMutual) return Kernel::IMAGE;
    return Kernel::DIRECT;
}

inline ComplexIntegrand FuncOf(Kernel k) {
    switch (k) {
        case Kernel::IMAGE:
            return Integrand::FuncGNDMutual;
        case Kernel::LOSSY_IMAGE:
            return Integrand::FuncRealGNDMutual;
        case Kernel::DIRECT:
        default:
            return Integrand::FuncMutual;
    }
}

// The straight wire a piece lies on, or null (curved kinds, and the lossy
// image whose reflection coefficients vary along the piece).
inline const Linear* StraightSource(const Wire* w, Kernel k) {
    if (k == Kernel::LOSSY_IMAGE || w->twire != LINE) return nullptr;
    // Every other kind of wire sets its own kind; this runs for every piece
    // integral, where a dynamic cast would cost more than the integral.
    return static_cast<const Linear*>(w);
}

// Moments of the straight piece q of line l (or of its mirror image in the
// perfect plane) at the observation point.
inline LineMoments MomentsAt(const Rule& rule, const KernelPoint& P, const Linear* l, WORD q, Kernel k) {
    const double s0 = l->Smin + q * l->Ds;
    const double s1 = s0 + l->Ds;
    if (k == Kernel::IMAGE)
        return StraightMoments(P, l->Ox, l->Oy, rule.medium.Zhx2 - l->Oz, l->Kx, l->Ky, -l->Kz, s0, s1,
                               rule.medium.beta);
    return StraightMoments(P, l->Ox, l->Oy, l->Oz, l->Kx, l->Ky, l->Kz, s0, s1, rule.medium.beta);
}

// Moments of the straight piece q of line l (or of its mirror image in the
// perfect plane) far from the observation point, by the Gauss rule of the
// given order: the samples taken as the kernels take them.
inline LineMoments FarLineMoments(const Rule& rule, const KernelPoint& P, const Linear* l, WORD q, Kernel k,
                                  int order) {
    const double s0 = l->Smin + q * l->Ds;
    const double s1 = s0 + l->Ds;
    double s[kMaxFarOrder], Ra[kMaxFarOrder], re[kMaxFarOrder], im[kMaxFarOrder];
    RuleAbscissae(s0, s1, order, s);
    for (int i = 0; i < order; i++) {
        double x, y, z, dx, dy, dz;
        l->CurveXYZ(s[i], x, y, z, dx, dy, dz);
        const double dzP = k == Kernel::IMAGE ? P.Z + z - rule.medium.Zhx2 : P.Z - z;
        Ra[i] = std::sqrt(SQR(P.X - x) + SQR(P.Y - y) + SQR(dzP) + P.Radius2);
        const dComplex e = phase::Of(rule.medium.beta * Ra[i]);
        re[i] = e.Re;
        im[i] = e.Im;
    }
    return GaussMoments(order, s0, s1, s, Ra, re, im);
}

// The test vector's product with the source tangent as the kernel forms it
// (the image current keeps its vertical component, reverses the others).
inline double LineDot(const KernelPoint& P, const Linear* l, Kernel k) {
    if (k == Kernel::IMAGE) return P.DZ * l->Kz - P.DX * l->Kx - P.DY * l->Ky;
    return P.DX * l->Kx + P.DY * l->Ky + P.DZ * l->Kz;
}

// A near piece integral with the integrand loaded: by the moments on a
// straight piece (m when the caller has them for this position), by graded
// panels elsewhere, by the adaptive rule for the reference.
inline dComplex NearIntegral(const Rule& rule, const Observation& o, const SourceHalf& src, Kernel k,
                             const LineMoments* m) {
    Wire* w = src.wire;
    const double s0 = w->Smin + src.piece * w->Ds;
    const double s1 = s0 + w->Ds;
    if (rule.adaptive) return EMQuad(FuncOf(k), s0, s1, rule.tol);
    if (const Linear* l = StraightSource(w, k)) {
        const LineMoments own = m != nullptr ? LineMoments{} : MomentsAt(rule, o.point, l, src.piece, k);
        const LineMoments& moments = m != nullptr ? *m : own;
        if (moments.valid)
            return RampFromMoments(moments, Integrand::C1, Integrand::C2, Integrand::C3,
                                   LineDot(o.point, l, k));
    }
    const Mirror mirror =
        k == Kernel::DIRECT ? Mirror::NONE : (k == Kernel::IMAGE ? Mirror::PERFECT : Mirror::LOSSY);
    return GradedIntegral(FuncOf(k), w, s0, s1, o.point, mirror, rule.medium.Zhx2, rule.Beta);
}

// One piece integral with the integrand loaded, by the rule of its order:
// a far straight piece by the moments of its Gauss rule (m when the caller
// has them for this position), other far pieces by func, the kernel or a
// sharing form of it.
inline dComplex PieceValue(const Rule& rule, const Observation& o, const SourceHalf& src, Kernel k, int order,
                           const LineMoments* m, ComplexIntegrand func) {
    if (order == 0) return NearIntegral(rule, o, src, k, m);
    if (const Linear* l = StraightSource(src.wire, k)) {
        const LineMoments own =
            m != nullptr ? LineMoments{} : FarLineMoments(rule, o.point, l, src.piece, k, order);
        return RampFromMoments(m != nullptr ? *m : own, Integrand::C1, Integrand::C2, Integrand::C3,
                               LineDot(o.point, l, k));
    }
    const double s0 = src.wire->Smin + src.piece * src.wire->Ds;
    return GaussRule(func, s0, s0 + src.wire->Ds, order);
}

// Moments shared by several integrals of one straight piece at one position,
// near or far, or null where the piece takes another rule.
inline const LineMoments* SharedMoments(const Rule& rule, const Observation& o, Wire* w, WORD q, Kernel k,
                                        int order, LineMoments& m) {
    if (rule.adaptive) return nullptr;
    const Linear* l = StraightSource(w, k);
    if (l == nullptr) return nullptr;
    m = order == 0 ? MomentsAt(rule, o.point, l, q, k) : FarLineMoments(rule, o.point, l, q, k, order);
    return m.valid ? &m : nullptr;
}

// The test half's own piece, integrand and static term (C4, T2, S) loaded:
// the kernel with its static part taken off, the static part's closed form
// added back by ThinWireSing in Direct.
inline dComplex SamePiece(const Rule& rule, const Observation& o, const SourceHalf& src) {
    Wire* w = src.wire;
    const double s0 = w->Smin + src.piece * w->Ds;
    const double s1 = s0 + w->Ds;
    if (rule.adaptive) return EMQuad(Integrand::FuncMutualSing, s0, s1, rule.tol);
    if (const Linear* l = StraightSource(w, Kernel::DIRECT)) {
        const LineMoments m = MomentsAt(rule, o.point, l, src.piece, Kernel::DIRECT);
        if (m.valid) {
            dComplex I = RampFromMoments(m, Integrand::C1, Integrand::C2, Integrand::C3,
                                         LineDot(o.point, l, Kernel::DIRECT));
            I.Re -= Integrand::C4 * StaticLineIntegral(o.T2, o.point.Radius2, s0 - o.S, s1 - o.S);
            return I;
        }
    }
    return GradedIntegral(Integrand::FuncMutualSing, w, s0, s1, o.point, Mirror::NONE, rule.medium.Zhx2,
                          rule.Beta);
}

// Direct piece integral of the source half at the observation point. On the
// test half's own piece the static part of the kernel is taken off the
// rule and added back in closed form (ThinWireSing), on either side of the
// observation point; elsewhere a near piece takes the near rules and a far
// one the Gauss rule of its order.
inline dComplex Direct(const Rule& rule, const Observation& o, const SourceHalf& src) {
    LoadIntegrand(rule, o, src, 1.0);
    Wire* w = src.wire;
    dComplex I;
    if (w == o.wire && src.piece == o.piece) {
        const double DsT = o.wire->Ds;
        const double aux = std::sqrt(o.T2);
        const double a = o.wire->radius;
        Integrand::T2 = o.T2;
        Integrand::S = o.S;
        if (o.centre) {
            Integrand::C4 = o.sigma * 0.5 * rule.beta2 * DsT * o.T2 + Integrand::C3;
            I = SamePiece(rule, o, src);
            I.Re += 2.0 * Integrand::C4 * ThinWireSing(0.5 * aux * DsT / a) / aux;
        } else {
            Integrand::C4 = o.sigma * rule.beta2 * DsT * o.T2;
            I = SamePiece(rule, o, src);
            I.Re += Integrand::C4 * ThinWireSing(aux * DsT / a) / aux;
        }
    } else {
        double half2 = 0.0;
        const double centre2 = CentreDistance2(rule, o, src, false, &half2);
        I = PieceValue(rule, o, src, Kernel::DIRECT, PieceOrder(rule, centre2, half2), nullptr,
                       Integrand::FuncMutual);
    }
    return src.sign < 0.0 ? -I : I;
}

// Integrals of both ramps on piece q of the source wire (the half ending at
// its node, as the first half of node q, and the half starting at it, as the
// second half of node q - 1) at observation a, and at b (the same point with
// another charge) when b is given, directly or by the image kernel func with
// its sharing forms: one order, one set of moments (a straight piece, near or
// far) or of kernel samples (recorded once and replayed) for all of them.
inline void PiecePairs(const Rule& rule, const Observation& a, const Observation* b, Wire* w, WORD q,
                       bool image, ComplexIntegrand func, const SharedKernel& shared, dComplex& aEnd,
                       dComplex& aStart, dComplex* bEnd, dComplex* bStart) {
    const SourceHalf e = FirstHalf(w, END, q);
    const SourceHalf st = SecondHalf(w, START, q);
    const Kernel k = image ? KernelOf(func) : Kernel::DIRECT;
    const double chargeSign = image ? -1.0 : 1.0;
    double half2 = 0.0;
    const double centre2 = CentreDistance2(rule, a, e, image, &half2);
    const int order = KernelOrder(rule, centre2, half2, k);
    LineMoments moments;
    const LineMoments* m = SharedMoments(rule, a, w, q, k, order, moments);
    LoadIntegrand(rule, a, e, chargeSign);
    StartRecord();
    aEnd = PieceValue(rule, a, e, k, order, m, shared.record);
    LoadIntegrand(rule, a, st, chargeSign);
    StartReplay();
    aStart = PieceValue(rule, a, st, k, order, m, shared.replay);
    if (b == nullptr) return;
    LoadIntegrand(rule, *b, e, chargeSign);
    StartReplay();
    *bEnd = PieceValue(rule, *b, e, k, order, m, shared.replay);
    LoadIntegrand(rule, *b, st, chargeSign);
    StartReplay();
    *bStart = PieceValue(rule, *b, st, k, order, m, shared.replay);
}

// Direct piece integrals of both halves on piece q of the source wire: the one
// whose node is the piece's end (as the first half of node q) and the one
// whose node is its start (as the second half of node q - 1).
inline void DirectPair(const Rule& rule, const Observation& o, Wire* w, WORD q, dComplex& Iend,
                       dComplex& Istart) {
    if (w == o.wire && q == o.piece) {
        Iend = Direct(rule, o, FirstHalf(w, END, q));
        Istart = Direct(rule, o, SecondHalf(w, START, q));
        return;
    }
    static const SharedKernel shared = SharingOf(Integrand::FuncMutual);
    PiecePairs(rule, o, nullptr, w, q, false, Integrand::FuncMutual, shared, Iend, Istart, nullptr, nullptr);
}

// DirectPair at one point seen by two observations that differ only in their
// charge (the centre of a test piece as the second centre of one wire node
// and as the first centre of the next).
inline void DirectPairTwice(const Rule& rule, const Observation& a, const Observation& b, Wire* w, WORD q,
                            dComplex& aEnd, dComplex& aStart, dComplex& bEnd, dComplex& bStart) {
    if (w == a.wire && q == a.piece) {
        DirectPair(rule, a, w, q, aEnd, aStart);
        bEnd = Direct(rule, b, FirstHalf(w, END, q));
        bStart = Direct(rule, b, SecondHalf(w, START, q));
        return;
    }
    static const SharedKernel shared = SharingOf(Integrand::FuncMutual);
    PiecePairs(rule, a, &b, w, q, false, Integrand::FuncMutual, shared, aEnd, aStart, &bEnd, &bStart);
}

// Image piece integral: the source half mirrored in the ground plane, with the
// opposite charge, by the given image kernel; no same-piece rule.
inline dComplex Image(const Rule& rule, const Observation& o, const SourceHalf& src, ComplexIntegrand func) {
    LoadIntegrand(rule, o, src, -1.0);
    double half2 = 0.0;
    const double centre2 = CentreDistance2(rule, o, src, true, &half2);
    const dComplex I = PieceValue(rule, o, src, KernelOf(func),
                                  KernelOrder(rule, centre2, half2, KernelOf(func)), nullptr, func);
    return src.sign < 0.0 ? -I : I;
}

// Image piece integrals of both halves on piece q of the source wire, as
// DirectPair, with the sharing forms of the image kernel.
inline void ImagePair(const Rule& rule, const Observation& o, Wire* w, WORD q, const SharedKernel& shared,
                      dComplex& Iend, dComplex& Istart) {
    PiecePairs(rule, o, nullptr, w, q, true, ImageKernel(), shared, Iend, Istart, nullptr, nullptr);
}

// ImagePair for two observations that differ only in their charge, as
// DirectPairTwice.
inline void ImagePairTwice(const Rule& rule, const Observation& a, const Observation& b, Wire* w, WORD q,
                           const SharedKernel& shared, dComplex& aEnd, dComplex& aStart, dComplex& bEnd,
                           dComplex& bStart) {
    PiecePairs(rule, a, &b, w, q, true, ImageKernel(), shared, aEnd, aStart, &bEnd, &bStart);
}

// A test unknown with two halves (wire node or junction).
struct TestUnknown {
    Wire* w1;
    TConnection e1;
    WORD m1;
    Wire* w2;
    TConnection e2;
    WORD m2;
};

inline TestUnknown NodeUnknown(Wire* w, WORD k) {
    return TestUnknown{w, END, k, w, START, static_cast<WORD>(k + 1)};
}

// Kinds whose equal parameter steps are congruent pieces (straight line,
// circular arc, circle, uniformly parameterised helix): the free-space
// interaction of two nodes of such a wire depends only on how many steps lie
// between them, so its self block is the symmetric Toeplitz matrix of its
// first row.
inline bool UniformKind(TWire kind) { return kind == LINE || kind == ARC || kind == CIRCLE || kind == HELIX; }

// Entries of the test unknown against every node of wire wn, written to
// row[0 .. wn->Segments - 1] (with image, the ground-image parts added to
// them): bit for bit what Zcnt_cnt (Zcnt_cnti) gives entry by entry. The piece
// integrals that neighbouring entries share are computed once, and the two
// ramps of a piece share their kernel samples. scratch holds
// RowScratchSize(wn) values.
void RowAgainstWire(const TestUnknown& t, Wire* wn, bool image, dComplex* row, dComplex* scratch);
inline std::size_t RowScratchSize(const Wire* wn) { return 8 * (std::size_t{wn->Segments} + 1); }

// Rows of the wire nodes k0 .. k1 - 1 of wire wm against every node of wire
// wn, row k written to Z[r0 + k][c0 ..] (with image, the ground-image parts
// added): bit for bit RowAgainstWire row by row. The centre of piece k + 1 is
// the second centre of node k and the first centre of node k + 1, one point
// with one test vector: its piece integrals for the two rows come from one
// set of kernel samples. scratch holds RowsScratchSize(wn) values.
void RowsAgainstWire(Wire* wm, std::size_t k0, std::size_t k1, Wire* wn, bool image, dComplex** Z,
                     std::size_t r0, std::size_t c0, dComplex* scratch);
inline std::size_t RowsScratchSize(const Wire* wn) { return 10 * (std::size_t{wn->Segments} + 1); }

// A source unknown with two halves (wire node or junction).
struct SourceUnknown {
    Wire* w1;
    TConnection e1;
    WORD n1;
    Wire* w2;
    TConnection e2;
    WORD n2;
};

// Integrals of one source half at the centre of a test piece seen as the
// first centre of one test node (charge +1) and as the second centre of the
// node before it (charge -1): the same point and test vector, the charge term
// reversed. The second shares the kernel samples of the first.
inline void ChargePair(const Rule& rule, const Observation& plus, const Observation& minus,
                       const SourceHalf& src, bool image, const SharedKernel& shared, dComplex& Iplus,
                       dComplex& Iminus) {
    if (!image && src.wire == plus.wire && src.piece == plus.piece) {
        Iplus = Direct(rule, plus, src);
        Iminus = Direct(rule, minus, src);
        return;
    }
    const Kernel k = image ? KernelOf(ImageKernel()) : Kernel::DIRECT;
    const double imageSign = image ? -1.0 : 1.0;
    double half2 = 0.0;
    const double centre2 = CentreDistance2(rule, plus, src, image, &half2);
    const int order = KernelOrder(rule, centre2, half2, k);
    LineMoments moments;
    const LineMoments* m = SharedMoments(rule, plus, src.wire, src.piece, k, order, moments);
    LoadIntegrand(rule, plus, src, imageSign);
    StartRecord();
    dComplex I = PieceValue(rule, plus, src, k, order, m, shared.record);
    Iplus = src.sign < 0.0 ? -I : I;
    LoadIntegrand(rule, minus, src, imageSign);
    StartReplay();
    I = PieceValue(rule, minus, src, k, order, m, shared.replay);
    Iminus = src.sign < 0.0 ? -I : I;
}

// The source halves of a list of two-half source unknowns, each distinct
// half once, by piece (the two ramps of a piece share their kernel samples),
// and for each unknown the places of its halves among them and whether the
// direction sign of its role is -1.
struct SourceSet {
    struct Piece {
        Wire* wire;
        WORD piece;
        std::ptrdiff_t end;    // place of the half (wire, END, piece), or -1
        std::ptrdiff_t start;  // place of the half (wire, START, piece), or -1
    };
    std::vector<Piece> pieces;
    std::size_t halves = 0;
    std::vector<std::size_t> first, second;           // per unknown: places of its halves
    std::vector<char> firstNegative, secondNegative;  // per unknown: its halves' direction signs are -1
    // Per piece i, as the source wire's curve gives them: the centre (cx,
    // cy, cz)[i] and the squared half length half2[i] as CentreDistance2
    // takes them, and at the abscissae s[kSamples i + j] of the far Gauss
    // rules the points and tangents: from j = SampleOffset(n) those of the
    // n-point rule, n = 2 .. kMaxFarOrder.
    static constexpr std::size_t SampleOffset(int n) {
        return n == 2 ? 0 : static_cast<std::size_t>((n * n - n) / 2 - 1);
    }
    static constexpr std::size_t kSamples =
        static_cast<std::size_t>(((kMaxFarOrder + 1) * (kMaxFarOrder + 1) - (kMaxFarOrder + 1)) / 2 - 1);
    std::vector<double> cx, cy, cz, half2;
    std::vector<double> s, x, y, z, tx, ty, tz;
    // Per piece i on a straight wire (straight[i] != 0): its tangent (kx,
    // ky, kz)[i] and the middle sc[i] and half length xr[i] of its parameter
    // interval, and per sample j the rule's weight wt[j] and the abscissa's
    // offset u[j] from the middle, as GaussMoments takes them.
    std::vector<char> straight;
    std::vector<double> kx, ky, kz, sc, xr;
    std::vector<double> wt, u;
};
SourceSet SourcesOf(const std::vector<SourceUnknown>& unknowns);

// Free-space entries of the test unknowns tests[0 .. count - 1] against every
// unknown of the set, row i written to rows[i][0 ..], on up to threads
// threads: bit for bit what Zcnt_cnt gives entry by entry. A test half's
// centre and node points are observation points of the half alone (the role
// of the half in its unknown only reverses the test vector and the charge,
// which negates the integral exactly), so each point that several rows share
// (a half that belongs to several junctions) is integrated once, against each
// distinct source half once. The points at one position (the centre of a
// piece seen with both charges, the node of a wire seen from its two pieces,
// the wire ends at a junction) and the two ramps of a source piece share one
// set of kernel samples.
void RowsAgainstSources(const TestUnknown* tests, std::size_t count, const SourceSet& set,
                        dComplex* const* rows, unsigned threads);

// Entries of every node of wire wm (rows r0 ..) against one source unknown
// (column c), written to Z (with image, the ground-image parts added): bit for
// bit what Zcnt_cnt (Zcnt_cnti) gives entry by entry. The centre of each test
// piece serves two neighbouring rows and the node point both halves of a row.
void ColumnOfWire(Wire* wm, const SourceUnknown& src, bool image, dComplex** Z, std::size_t r0,
                  std::size_t c);

}  // namespace piece
