#include "fields/FarField.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "EMMath64/Arrays.h"
#include "EMMath64/GaussLegendre.h"
#include "EMMath64/Geometry.h"
#include "EMMath64/PiConstants.h"
#include "EMMath64/Quadrature.h"
#include "fields/InputPower.h"
#include "fields/IntegrandFarField.h"
#include "model/TransLine.h"
#include "model/Wire.h"
#include "model/WireList.h"
#include "platform/AnsiString.h"
#include "platform/Console.h"
#include "platform/FileIO.h"
#include "platform/Parallel.h"
#include "records/Configuration.h"
#include "records/PatternGrid.h"
#include "records/RecordFiles.h"
#include "solver/Calculation.h"
#include "solver/KernelPhase.h"

namespace {

// A direction counts as below the ground plane when its polar angle exceeds
// 90 degrees by more than the rounding of a grid angle.
constexpr double BELOW_PLANE_COS = -1e-9;

struct Grid {
    double PhiStart, PhiStep, ThetaStart, ThetaStep;
    WORD Nphi, Ntheta;
};

struct PassResult {
    double Pmax = 0.0;  // largest |E|^2 of the pass (V^2/m^2)
    double PhiMax = 0.0;
    double ThetaMax = 0.0;
};

// Directions whose |E|^2 lie within this fraction of each other count as a
// tie: the field of a symmetric model is the same in its mirrored directions,
// and which of them comes out larger is a matter of rounding.
constexpr double MAXIMUM_TIE = 1e-12;

// The largest |E|^2 of a pattern and its direction: the first grid point in
// grid order (azimuth index outer) whose |E|^2 ties with the largest. An
// all-zero pattern names the first grid point.
PassResult PatternMaximum(const Grid& g, dComplex** EphiM, dComplex** EthetaM) {
    double largest = 0.0;
    for (int i = 0; i < g.Nphi; ++i)
        for (int j = 0; j < g.Ntheta; ++j)
            largest = std::max(largest, cnorm(EphiM[i][j]) + cnorm(EthetaM[i][j]));
    PassResult r;
    r.PhiMax = g.PhiStart;
    r.ThetaMax = g.ThetaStart;
    for (int i = 0; i < g.Nphi; ++i) {
        for (int j = 0; j < g.Ntheta; ++j) {
            const double E2 = cnorm(EphiM[i][j]) + cnorm(EthetaM[i][j]);
            if (E2 > 0.0 && E2 >= largest * (1.0 - MAXIMUM_TIE)) {
                r.Pmax = E2;
                r.PhiMax = g.PhiStart + i * g.PhiStep;
                r.ThetaMax = g.ThetaStart + j * g.ThetaStep;
                return r;
            }
        }
    }
    return r;
}

// Evaluates the pattern on the grid into EphiM/EthetaM (on `threads`
// threads; the values do not depend on them) and finds its maximum, sought
// afterwards in grid order, so the records do not depend on the thread count.
PassResult PatternPass(WireList* wirelist, ConnectList* connectlist, GNDConnectList* gndconnectlist,
                       dComplex* IV, const Grid& g, dComplex** EphiM, dComplex** EthetaM, unsigned threads) {
    FarFieldPattern(wirelist, connectlist, gndconnectlist, IV, g.PhiStart, g.PhiStep, g.Nphi, g.ThetaStart,
                    g.ThetaStep, g.Ntheta, EphiM, EthetaM, threads);
    return PatternMaximum(g, EphiM, EthetaM);
}

// Adds the half triangle of wire w at its end `end` (p = 0 over the first
// piece at START, p = Segments + 1 over the last piece at END), times sign I.
void AddHalf(FarFieldIntegrand func, Wire* w, TConnection end, const dComplex& I, double sign, dComplex& Ephi,
             dComplex& Etheta) {
    dComplex dEphi{0.0, 0.0}, dEtheta{0.0, 0.0};
    IntegrandFarField::wire = w;
    if (end == START) {
        IntegrandFarField::p = 0;
        FastQuadStart(func, w->Smin, w->Smin + w->Ds, dEphi, dEtheta);
    } else {
        IntegrandFarField::p = static_cast<unsigned>(w->Segments) + 1u;
        FastQuadEnd(func, w->Smax - w->Ds, w->Smax, dEphi, dEtheta);
    }
    const dComplex sI = I * sign;
    Ephi += sI * dEphi;
    Etheta += sI * dEtheta;
}

// The same half triangle for the charge term of a grounded substrate (one
// midpoint sample), only for a wire lying in the plane z = 0.
void AddChargeHalf(Wire* w, TConnection end, const dComplex& I, double sign, dComplex& S) {
    if (w->p1.z != 0.0 || w->p2.z != 0.0) return;
    IntegrandFarField::wire = w;
    dComplex q;
    if (end == START) {
        IntegrandFarField::p = 0;
        q = GaussQuad1(IntegrandFarField::PCBFarField, w->Smin, w->Smin + w->Ds);
    } else {
        IntegrandFarField::p = static_cast<unsigned>(w->Segments) + 1u;
        q = GaussQuad1(IntegrandFarField::PCBFarField, w->Smax - w->Ds, w->Smax);
    }
    S += (I * sign) * q;
}

// Charge term of a grounded dielectric substrate of infinite extent: the
// surface charge of wires lying on the substrate adds to E_theta.
dComplex SubstrateChargeSum(WireList* wirelist, ConnectList* connectlist, dComplex* Iv) {
    dComplex S{0.0, 0.0};
    WORD ii = 0;
    for (Wire* w = wirelist->location; w != nullptr; w = w->Next) {
        if (w->p1.z == 0.0 && w->p2.z == 0.0) {
            IntegrandFarField::wire = w;
            for (unsigned k = 0; k < w->Segments; ++k) {
                IntegrandFarField::p = k + 1u;
                const double a = w->Smin + k * w->Ds;
                const dComplex q = GaussQuad1(IntegrandFarField::PCBFarField, a, a + w->Ds) +
                                   GaussQuad1(IntegrandFarField::PCBFarField, a + w->Ds, a + 2.0 * w->Ds);
                S += Iv[static_cast<WORD>(ii + k)] * q;
            }
        }
        ii = static_cast<WORD>(ii + w->Segments);
    }
    if (connectlist != nullptr) {
        for (Connection* c = connectlist->location; c != nullptr; c = c->Next) {
            const dComplex I = Iv[ii];
            AddChargeHalf(c->wire1, c->WirePoint1, I, c->WirePoint1 == START ? -1.0 : 1.0, S);
            AddChargeHalf(c->wire2, c->WirePoint2, I, c->WirePoint2 == START ? 1.0 : -1.0, S);
            ii = static_cast<WORD>(ii + 1);
        }
    }
    return S;
}

// The currents as the far-field integrands sample them: at each sample
// point of the wires' quadrature, the sum over the triangles that sample it
// of current x quadrature weight x triangle weight x tangent. The far field
// is then the sum of these point sources, so one direction costs one phase
// factor per point instead of a curve evaluation per triangle sample; over a
// perfect ground each point has its image (horizontal components reversed,
// mirrored in the ground plane).
struct RadiatingPoint {
    double x, y, z;
    dComplex Jx, Jy, Jz;
};

// The points of one wire in order along it (or the few of a junction's
// half triangle). On a straight wire they are equally spaced, so their
// phases in a direction form a geometric sequence: two phase factors per
// wire instead of one per point.
struct PointGroup {
    std::size_t first, count;
    bool straight;
};

// Adds a sample of wire w at parameter s to point `pt` (its position set on
// first use), with weight q (current x quadrature weight) and the triangle p.
void AddSample(const Wire& w, double s, unsigned p, const dComplex& q, RadiatingPoint& pt, bool& placed) {
    double x, y, z, Dx, Dy, Dz;
    w.CurveXYZ(s, x, y, z, Dx, Dy, Dz);
    if (!placed) {
        pt.x = x, pt.y = y, pt.z = z;
        placed = true;
    }
    const dComplex a = q * (1.0 - std::fabs(s / w.Ds - p));
    pt.Jx += a * Dx;
    pt.Jy += a * Dy;
    pt.Jz += a * Dz;
}

// The half triangle of a junction or ground junction at one end of w, as
// AddHalf integrates it (Simpson's rule on the end piece, zero at its inner end).
void AddHalfSamples(const Wire& w, TConnection end, const dComplex& I, std::vector<RadiatingPoint>& pts,
                    std::vector<PointGroup>& groups) {
    const double h = 0.5 * w.Ds;
    const dComplex q = I * (h / 3.0);
    RadiatingPoint a{0, 0, 0, {0, 0}, {0, 0}, {0, 0}}, b = a;
    bool pa = false, pb = false;
    if (end == START) {
        AddSample(w, w.Smin, 0u, q, a, pa);
        AddSample(w, w.Smin + h, 0u, q * 4.0, b, pb);
    } else {
        const unsigned p = static_cast<unsigned>(w.Segments) + 1u;
        const double s0 = w.Smax - w.Ds;
        AddSample(w, s0 + h, p, q * 4.0, a, pa);
        AddSample(w, s0 + 2.0 * h, p, q, b, pb);
    }
    groups.push_back(PointGroup{pts.size(), 2u, false});
    pts.push_back(a);
    pts.push_back(b);
}

void RadiatingPoints(WireList* wirelist, ConnectList* connectlist, GNDConnectList* gndconnectlist,
                     dComplex* Iv, std::vector<RadiatingPoint>& pts, std::vector<PointGroup>& groups) {
    const RadiatingPoint zero{0, 0, 0, {0, 0}, {0, 0}, {0, 0}};
    WORD ii = 0;
    for (Wire* w = wirelist->location; w != nullptr; w = w->Next) {
        // Triangle k (node k + 1) spans [Smin + k Ds, Smin + (k + 2) Ds] and
        // is sampled at its three inner quarter points with Simpson's weights
        // (4, 2, 4) h / 3, h = Ds / 2: sample m = 2k + 1 .. 2k + 3 of the wire
        // lies at Smin + m h, and m runs from 1 to 2 nodes + 1.
        const unsigned nodes = w->Segments;
        if (nodes == 0) continue;
        const std::size_t first = pts.size();
        const std::size_t count = 2u * nodes + 1u;
        pts.resize(first + count, zero);
        std::vector<bool> placed(count, false);
        const double h = 0.5 * w->Ds;
        static const double weight[3] = {4.0, 2.0, 4.0};
        for (unsigned k = 0; k < nodes; ++k) {
            const dComplex I = Iv[static_cast<WORD>(ii + k)] * (h / 3.0);
            const double a = w->Smin + k * w->Ds;
            for (unsigned i = 0; i < 3; ++i) {
                const unsigned m = 2u * k + i;
                bool p = placed[m];
                AddSample(*w, a + (i + 1) * h, k + 1u, I * weight[i], pts[first + m], p);
                placed[m] = p;
            }
        }
        groups.push_back(PointGroup{first, count, w->twire == LINE && count > 1});
        ii = static_cast<WORD>(ii + w->Segments);
    }
    if (connectlist != nullptr) {
        for (Connection* c = connectlist->location; c != nullptr; c = c->Next) {
            const dComplex I = Iv[ii];
            AddHalfSamples(*c->wire1, c->WirePoint1, I * (c->WirePoint1 == START ? -1.0 : 1.0), pts, groups);
            AddHalfSamples(*c->wire2, c->WirePoint2, I * (c->WirePoint2 == START ? 1.0 : -1.0), pts, groups);
            ii = static_cast<WORD>(ii + 1);
        }
    }
    if (gndconnectlist != nullptr) {
        for (GNDConnection* g = gndconnectlist->location; g != nullptr; g = g->Next) {
            AddHalfSamples(*g->wire, g->WirePoint, Iv[ii] * (g->WirePoint == START ? -1.0 : 1.0), pts,
                           groups);
            ii = static_cast<WORD>(ii + 1);
        }
    }
}

// The point sources of one frequency, gathered once for every rule of its
// power integral. Positions are relative to the centre of the sphere that
// holds them (over a ground: the centre of the bounding box projected on the
// ground plane, so that the sphere holds the images too); |E| does not
// depend on the phase reference, and the phases stay small.
struct PointSources {
    std::vector<RadiatingPoint> pts;
    std::vector<PointGroup> groups;
    // A straight wire: the step between its points and its tangent, the same
    // at every point, so that each point carries one complex amplitude c
    // (J = c t) and the wire's sum in a direction is the polynomial sum
    // c_m q^m in its phase step q (Horner's scheme).
    std::vector<double> step, tangent;
    std::vector<dComplex> amplitude;
    double cx = 0.0, cy = 0.0, cz = 0.0;  // the centre, subtracted from the positions, m
    double radius = 0.0;                  // of the sphere, m
    double axisRadius = 0.0;              // largest distance from the sphere's vertical axis, m
    // What a direction sums (PowerRuleSums): its phase factors (without the
    // mirrored ones: two for a straight wire, its step and its first point,
    // one per point otherwise) and the points of straight and other wires.
    std::size_t phases = 0, straightPoints = 0, otherPoints = 0;
};

PointSources GatherPointSources(WireList* wirelist, ConnectList* connectlist, GNDConnectList* gndconnectlist,
                                dComplex* Iv, bool overGround, double planeZ) {
    PointSources P;
    RadiatingPoints(wirelist, connectlist, gndconnectlist, Iv, P.pts, P.groups);
    if (P.pts.empty()) return P;
    double lo[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL}, hi[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    for (const RadiatingPoint& p : P.pts) {
        const double v[3] = {p.x, p.y, p.z};
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], v[k]);
            hi[k] = std::max(hi[k], v[k]);
        }
    }
    const double cx = 0.5 * (lo[0] + hi[0]), cy = 0.5 * (lo[1] + hi[1]);
    const double cz = overGround ? planeZ : 0.5 * (lo[2] + hi[2]);
    P.cx = cx, P.cy = cy, P.cz = cz;
    double r2 = 0.0, rho2 = 0.0;
    for (RadiatingPoint& p : P.pts) {
        p.x -= cx;
        p.y -= cy;
        p.z -= cz;
        const double h2 = SQR(p.x) + SQR(p.y);
        rho2 = std::max(rho2, h2);
        r2 = std::max(r2, h2 + SQR(p.z));
    }
    P.radius = std::sqrt(r2);
    P.axisRadius = std::sqrt(rho2);

    for (const PointGroup& G : P.groups) {
        P.phases += G.straight ? 2u : G.count;
        (G.straight ? P.straightPoints : P.otherPoints) += G.count;
    }
    P.step.assign(3u * P.groups.size(), 0.0);
    P.tangent.assign(3u * P.groups.size(), 0.0);
    P.amplitude.assign(P.pts.size(), dComplex{0.0, 0.0});
    for (std::size_t g = 0; g < P.groups.size(); ++g) {
        const PointGroup& G = P.groups[g];
        if (!G.straight) continue;
        const RadiatingPoint &a = P.pts[G.first], &b = P.pts[G.first + G.count - 1u];
        const double n = static_cast<double>(G.count - 1u);
        double* e = &P.step[3u * g];
        e[0] = (b.x - a.x) / n;
        e[1] = (b.y - a.y) / n;
        e[2] = (b.z - a.z) / n;
        const double len = std::sqrt(e[0] * e[0] + e[1] * e[1] + e[2] * e[2]);
        double* t = &P.tangent[3u * g];
        for (int k = 0; k < 3; ++k) t[k] = len > 0.0 ? e[k] / len : 0.0;
        for (std::size_t k = 0; k < G.count; ++k) {
            const RadiatingPoint& p = P.pts[G.first + k];
            P.amplitude[G.first + k] = p.Jx * t[0] + p.Jy * t[1] + p.Jz * t[2];
        }
    }
    return P;
}

// The radiation vectors of the point sources in the direction whose wave
// vector is (sx, sy, sz): U = sum J e^(j s.r), and D the same with the
// vertical part of the phase reversed, i.e. of the points mirrored in the
// horizontal plane through the centre (the images over a ground, and the
// direction mirrored below the horizon in free space).
struct RadiationVectors {
    dComplex Ux{0.0, 0.0}, Uy{0.0, 0.0}, Uz{0.0, 0.0};
    dComplex Dx{0.0, 0.0}, Dy{0.0, 0.0}, Dz{0.0, 0.0};
};

// The phase factors e^(j a) of one direction, all formed in one batch
// (phase::Batch, a loop that the compiler vectorises) rather than by a sine
// and a cosine call per point, which would take most of the pattern's time.
struct DirectionPhases {
    std::vector<double> arg, re, im;
    double* Arguments(std::size_t n) {
        if (arg.size() < n) {
            arg.resize(n);
            re.resize(n);
            im.resize(n);
        }
        return arg.data();
    }
    void Form(std::size_t n) { phase::Batch(n, arg.data(), re.data(), im.data()); }
    dComplex operator[](std::size_t i) const { return dComplex{re[i], im[i]}; }
};

// The sum of c[k] q^k, k = 0 .. m - 1 (m >= 1): the even and the odd terms
// by Horner's rule in q^2, two chains whose latencies overlap, rather than
// one chain through every term.
dComplex PowerSum(const dComplex* c, std::size_t m, const dComplex& q) {
    if (m == 1) return c[0];
    const dComplex q2 = q * q;
    std::size_t ie = (m - 1) & ~std::size_t{1};  // the highest even index
    std::size_t io = (m - 2) | std::size_t{1};   // the highest odd index
    dComplex even = c[ie], odd = c[io];
    while (ie >= 2 && io >= 3) {
        ie -= 2;
        io -= 2;
        even = even * q2 + c[ie];
        odd = odd * q2 + c[io];
    }
    while (ie >= 2) {
        ie -= 2;
        even = even * q2 + c[ie];
    }
    while (io >= 3) {
        io -= 2;
        odd = odd * q2 + c[io];
    }
    return even + odd * q;
}

// With Mirrored false only U is summed (D stays zero): the field of free
// space in the direction itself.
template <bool Mirrored>
RadiationVectors SumPointSources(const PointSources& P, double sx, double sy, double sz) {
    // The phase arguments first, in the order in which the sums below take
    // their factors: per straight wire its step and its first point (each
    // then mirrored), per other point its own (then mirrored).
    thread_local DirectionPhases e;
    double* a = e.Arguments(Mirrored ? 2u * P.phases : P.phases);
    std::size_t n = 0;
    for (std::size_t g = 0; g < P.groups.size(); ++g) {
        const PointGroup& G = P.groups[g];
        const RadiatingPoint* p = &P.pts[G.first];
        if (G.straight) {
            const double* step = &P.step[3u * g];
            const double hz = p->x * sx + p->y * sy, vz = p->z * sz;
            const double hs = step[0] * sx + step[1] * sy, vs = step[2] * sz;
            a[n++] = hs + vs;
            a[n++] = hz + vz;
            if constexpr (Mirrored) {
                a[n++] = hs - vs;
                a[n++] = hz - vz;
            }
        } else {
            for (std::size_t k = 0; k < G.count; ++k, ++p) {
                const double hz = p->x * sx + p->y * sy, vz = p->z * sz;
                a[n++] = hz + vz;
                if constexpr (Mirrored) a[n++] = hz - vz;
            }
        }
    }
    e.Form(n);

    RadiationVectors R;
    std::size_t f = 0;
    for (std::size_t g = 0; g < P.groups.size(); ++g) {
        const PointGroup& G = P.groups[g];
        const RadiatingPoint* p = &P.pts[G.first];
        if (G.straight) {
            const double* t = &P.tangent[3u * g];
            const dComplex* c = &P.amplitude[G.first];
            const dComplex sUp = PowerSum(c, G.count, e[f]) * e[f + 1];
            R.Ux += sUp * t[0];
            R.Uy += sUp * t[1];
            R.Uz += sUp * t[2];
            if constexpr (Mirrored) {
                const dComplex sDown = PowerSum(c, G.count, e[f + 2]) * e[f + 3];
                R.Dx += sDown * t[0];
                R.Dy += sDown * t[1];
                R.Dz += sDown * t[2];
                f += 4;
            } else {
                f += 2;
            }
        } else {
            for (std::size_t k = 0; k < G.count; ++k, ++p) {
                const dComplex up = e[f++];
                R.Ux += up * p->Jx;
                R.Uy += up * p->Jy;
                R.Uz += up * p->Jz;
                if constexpr (Mirrored) {
                    const dComplex down = e[f++];
                    R.Dx += down * p->Jx;
                    R.Dy += down * p->Jy;
                    R.Dz += down * p->Jz;
                }
            }
        }
    }
    return R;
}

// The product rule of nu Gauss-Legendre nodes in cos(theta) (on [0, 1] over
// a ground, where nothing radiates below the plane; on [-1, 1] otherwise)
// and nphi equally spaced azimuths, applied to |E|^2 as `fill` gives it:
// fill(cosTheta, sinTheta, phi, e2, e2Mirror) sets |E|^2 of the direction,
// and with `mirrored` also of the direction mirrored below the horizon, so
// that only the rings with cos(theta) >= 0 are evaluated (the nodes are
// symmetric). Equally spaced azimuths sum every e^(j m phi) with
// 0 < |m| < nphi to zero, as the integral does. The directions are shared
// among threads and summed afterwards in a fixed order, so the figure does
// not depend on the thread count.
template <typename Fill>
double ProductRule(unsigned nu, unsigned nphi, bool overGround, bool mirrored, unsigned threads,
                   const Fill& fill) {
    std::vector<double> u, wu;
    GaussLegendre(nu, u, wu);
    if (overGround)
        for (unsigned j = 0; j < nu; ++j) {
            u[j] = 0.5 * (u[j] + 1.0);
            wu[j] *= 0.5;
        }
    const bool mirror = mirrored && !overGround;
    const unsigned firstRing = mirror ? nu / 2u : 0u;
    const double dphi = TWO_PI / nphi;
    std::vector<double> E2(static_cast<std::size_t>(nu) * nphi, 0.0);
    ParallelFor(
        static_cast<std::size_t>(nu - firstRing) * nphi,
        [&](std::size_t d) {
            const unsigned j = firstRing + static_cast<unsigned>(d / nphi),
                           i = static_cast<unsigned>(d % nphi);
            const unsigned jm = nu - 1u - j;
            const double cosT = u[j], sinT = std::sqrt(std::max(0.0, 1.0 - cosT * cosT));
            double e2 = 0.0, e2Mirror = 0.0;
            fill(cosT, sinT, static_cast<double>(i) * dphi, e2, e2Mirror);
            E2[static_cast<std::size_t>(j) * nphi + i] = e2;
            if (mirror && jm != j) E2[static_cast<std::size_t>(jm) * nphi + i] = e2Mirror;
        },
        threads);
    double total = 0.0;
    for (unsigned j = 0; j < nu; ++j) {
        double ring = 0.0;
        for (unsigned i = 0; i < nphi; ++i) ring += E2[static_cast<std::size_t>(j) * nphi + i];
        total += wu[j] * ring;
    }
    return total * dphi;
}

// |E|^2 of the point sources on a rule of nu polar nodes and nphi azimuths,
// over the ground of the configuration: free space, a perfect ground (the
// image: horizontal current reversed, vertical kept) or a lossy ground (the
// image weighted by the Fresnel coefficients of the direction, as
// IntegrandFarField::REALGNDFarField weights it).
double PointSourceRule(const PointSources& P, unsigned nu, unsigned nphi, unsigned threads) {
    const Configuration& C = EMSetup::Config;
    const double beta = C.Beta;
    // |E| = (omega mu / 4 pi r) |r x F|, F the radiation vector, as
    // FarFieldValue's ConstantE gives it.
    const double A = 0.5 * C.Frequency * C.FieldMagr * MU0 / C.Distance, A2 = A * A;
    const TGround ground = C.tground;
    const dComplex nr = ground == REALGND ? GroundRelativeImpedance(C.Frequency, C.FieldDielr, C.FieldMagr,
                                                                    C.GDielr, C.GMagr, C.GConduct)
                                          : dComplex{1.0, 0.0};
    return ProductRule(nu, nphi, ground != NONEGND, true, threads,
                       [&](double cosT, double sinT, double phi, double& e2, double& e2Mirror) {
                           const double c = std::cos(phi), s = std::sin(phi);
                           const RadiationVectors R =
                               SumPointSources<true>(P, beta * sinT * c, beta * sinT * s, beta * cosT);
                           // Components along phi-hat = (-s, c, 0) and theta-hat = (cosT c,
                           // cosT s, -sinT); the image's theta-hat has its vertical part reversed.
                           const dComplex uPhi = R.Uy * c - R.Ux * s, dPhi = R.Dy * c - R.Dx * s;
                           const dComplex uH = (R.Ux * c + R.Uy * s) * cosT,
                                          dH = (R.Dx * c + R.Dy * s) * cosT;
                           const dComplex uTheta = uH - R.Uz * sinT, dTheta = dH + R.Dz * sinT;
                           if (ground == NONEGND) {
                               e2 = A2 * (cnorm(uPhi) + cnorm(uTheta));
                               // Below the horizon: cos(theta) reversed.
                               e2Mirror = A2 * (cnorm(dPhi) + cnorm(dH * -1.0 - R.Dz * sinT));
                           } else if (ground == PECGND) {
                               e2 = A2 * (cnorm(uPhi - dPhi) + cnorm(uTheta - dTheta));
                           } else {
                               dComplex Rv, Rh;
                               FresnelCoefficients(nr, cosT, sinT, Rv, Rh);
                               e2 = A2 * (cnorm(uPhi + Rh * dPhi) + cnorm(uTheta - Rv * dTheta));
                           }
                       });
}

void CloseAll(int& iFileCurrent, int& iFileEphi, int& iFileEtheta, int& iFilePoynting) {
    FileClose(iFileCurrent);
    FileClose(iFileEphi);
    FileClose(iFileEtheta);
    FileClose(iFilePoynting);
}

}  // namespace

WORD PatternGridCount(const double& start, const double& stop, const double& step) {
    // The CSV summary finds its cuts on the same grid: one count for both.
    return GridCount(start, stop, step);
}

bool FarFieldValue(WireList* wirelist, ConnectList* connectlist, GNDConnectList* gndconnectlist, dComplex* Iv,
                   const double& phi, const double& theta, dComplex& Ephi, dComplex& Etheta) {
    const Configuration& C = EMSetup::Config;
    Ephi = dComplex{0.0, 0.0};
    Etheta = dComplex{0.0, 0.0};
    const bool substrate = C.tground == SUBSTRATE && C.SlabType == 0;
    if (!(C.tground == NONEGND || C.tground == PECGND || C.tground == REALGND || substrate)) return false;
    const FarFieldIntegrand func = IntegrandFarField::FuncPtr;
    if (func == nullptr || wirelist == nullptr || Iv == nullptr) return false;
    // The ground plane screens the lower half-space: no field radiates there.
    if (C.tground != NONEGND && std::cos(theta) < BELOW_PLANE_COS) return true;

    IntegrandFarField ctx;
    ctx.Constants(phi, theta);
    dComplex dEphi{0.0, 0.0}, dEtheta{0.0, 0.0};

    // Wire nodes: the triangle of node k spans pieces k and k + 1.
    WORD ii = 0;
    for (Wire* w = wirelist->location; w != nullptr; w = w->Next) {
        IntegrandFarField::wire = w;
        for (unsigned k = 0; k < w->Segments; ++k) {
            const dComplex I = Iv[static_cast<WORD>(ii + k)];
            IntegrandFarField::p = k + 1u;
            FastQuad(func, w->Smin + k * w->Ds, w->Smin + (k + 2) * w->Ds, dEphi, dEtheta);
            Ephi += I * dEphi;
            Etheta += I * dEtheta;
        }
        ii = static_cast<WORD>(ii + w->Segments);
    }
    // Junctions: the current flows along wire1 into the junction and on along
    // wire2 away from it.
    if (connectlist != nullptr) {
        for (Connection* c = connectlist->location; c != nullptr; c = c->Next) {
            const dComplex I = Iv[ii];
            AddHalf(func, c->wire1, c->WirePoint1, I, c->WirePoint1 == START ? -1.0 : 1.0, Ephi, Etheta);
            AddHalf(func, c->wire2, c->WirePoint2, I, c->WirePoint2 == START ? 1.0 : -1.0, Ephi, Etheta);
            ii = static_cast<WORD>(ii + 1);
        }
    }
    // Ground junctions: the current flows from the wire into the ground; the
    // integrand adds the image half.
    if (gndconnectlist != nullptr) {
        for (GNDConnection* g = gndconnectlist->location; g != nullptr; g = g->Next) {
            AddHalf(func, g->wire, g->WirePoint, Iv[ii], g->WirePoint == START ? -1.0 : 1.0, Ephi, Etheta);
            ii = static_cast<WORD>(ii + 1);
        }
    }
    Ephi = ctx.ConstantE * Ephi;
    Etheta = ctx.ConstantE * Etheta;

    if (substrate && C.Dielr != 1.0)
        Etheta += ctx.ConstantEtheta * SubstrateChargeSum(wirelist, connectlist, Iv);
    return true;
}

bool FarFieldPattern(WireList* wirelist, ConnectList* connectlist, GNDConnectList* gndconnectlist,
                     dComplex* Iv, const double& PhiStart, const double& PhiStep, WORD Nphi,
                     const double& ThetaStart, const double& ThetaStep, WORD Ntheta, dComplex** EphiM,
                     dComplex** EthetaM, unsigned threads) {
    const Configuration& C = EMSetup::Config;
    for (WORD i = 0; i < Nphi; ++i)
        for (WORD j = 0; j < Ntheta; ++j) EphiM[i][j] = EthetaM[i][j] = dComplex{0.0, 0.0};
    const bool substrate = C.tground == SUBSTRATE && C.SlabType == 0;
    if (!(C.tground == NONEGND || C.tground == PECGND || C.tground == REALGND || substrate)) return false;
    if (IntegrandFarField::FuncPtr == nullptr || wirelist == nullptr || Iv == nullptr) return false;

    // The currents as point sources, gathered once for all directions: the
    // quadrature samples of FarFieldValue, each point carrying the triangles
    // that sample it. Over a ground the points are referred to the ground
    // plane, so that their mirror images are the ground's images.
    const bool overGround = C.tground != NONEGND;
    // The perfect ground (and the substrate's) lies in z = Zheight, the lossy one in z = 0.
    const double planeZ = C.tground == REALGND ? 0.0 : C.Zheight;
    const PointSources P = GatherPointSources(wirelist, connectlist, gndconnectlist, Iv, overGround, planeZ);
    const bool charge = substrate && C.Dielr != 1.0;
    if (threads == 0) threads = ThreadsForIdleProcessors();

    const std::size_t nTheta = Ntheta;
    ParallelFor(
        static_cast<std::size_t>(Nphi) * nTheta,
        [&](std::size_t d) {
            const std::size_t i = d / nTheta, j = d % nTheta;
            const double phi = PhiStart + static_cast<double>(i) * PhiStep;
            const double theta = ThetaStart + static_cast<double>(j) * ThetaStep;
            // The ground plane screens the lower half-space: no field radiates there.
            if (overGround && std::cos(theta) < BELOW_PLANE_COS) return;
            IntegrandFarField ctx;
            ctx.Constants(phi, theta);
            using F = IntegrandFarField;
            const double sx = F::beta * F::CosPhi_SinTheta, sy = F::beta * F::SinPhi_SinTheta,
                         sz = F::beta * F::CosTheta;
            const RadiationVectors R =
                overGround ? SumPointSources<true>(P, sx, sy, sz) : SumPointSources<false>(P, sx, sy, sz);
            // The integrands' projections of the current: on -phi-hat, and on
            // theta-hat with its horizontal part (H) reversed; the image's
            // horizontal current is reversed, its vertical kept, so its
            // theta-hat projection is H + V.
            dComplex Ephi = R.Ux * F::SinPhi - R.Uy * F::CosPhi;
            dComplex Etheta = R.Uz * F::SinTheta - (R.Ux * F::CosPhi_CosTheta + R.Uy * F::SinPhi_CosTheta);
            if (overGround) {
                const dComplex dPhi = R.Dx * F::SinPhi - R.Dy * F::CosPhi;
                const dComplex dTheta =
                    R.Dx * F::CosPhi_CosTheta + R.Dy * F::SinPhi_CosTheta + R.Dz * F::SinTheta;
                if (C.tground == REALGND) {
                    Ephi += F::Rh * dPhi;
                    Etheta += F::Rv * dTheta;
                } else {
                    Ephi -= dPhi;
                    Etheta += dTheta;
                }
            }
            // The points' positions were taken from the centre: its phase.
            const dComplex K = ctx.ConstantE * phase::Of(sx * P.cx + sy * P.cy + sz * P.cz);
            Ephi = K * Ephi;
            Etheta = K * Etheta;
            if (charge) Etheta += ctx.ConstantEtheta * SubstrateChargeSum(wirelist, connectlist, Iv);
            EphiM[i][j] = Ephi;
            EthetaM[i][j] = Etheta;
        },
        threads);
    return true;
}

namespace {

// Points IntegrandFarField::FuncPtr at the integrand of the ground, and says
// whether the radiated power of the power check comes from the pattern
// integral or from Win - Wloss (absorbing): a lossy ground or substrate
// absorbs part of the input, and a lossy line dissipates part of it, so
// then only the radiation through the sphere counts. False for a ground the
// far field does not cover (a finite slab).
bool SelectFarFieldGround(bool lossyTLs, bool& absorbing) {
    const Configuration& C = EMSetup::Config;
    absorbing = false;
    switch (C.tground) {
        case NONEGND:
            IntegrandFarField::FuncPtr = IntegrandFarField::FarField;
            break;
        case PECGND:
            IntegrandFarField::FuncPtr = IntegrandFarField::PECGNDFarField;
            break;
        case REALGND:
            IntegrandFarField::FuncPtr = IntegrandFarField::REALGNDFarField;
            break;
        case SUBSTRATE:
            if (C.SlabType != 0) return false;
            // A grounded substrate of infinite extent: the wires and their
            // images in the ground plane, plus the charge term of the
            // dielectric surface (added by FarFieldValue).
            IntegrandFarField::FuncPtr = IntegrandFarField::PECGNDFarField;
            break;
        default:
            return false;
    }
    absorbing = PowerAbsorbedBeyondLosses(C, lossyTLs);
    return true;
}

// The unknowns of the solve: those of the wires, the junctions and the
// ground connections (ordinary), then one for each source port of a line.
struct UnknownCount {
    WORD ordinary = 0;
    WORD all = 0;
};

UnknownCount CountUnknowns(WireList* wirelist, ConnectList* connectlist, GNDConnectList* gndconnectlist,
                           TransLineList* translinelist) {
    UnknownCount count;
    count.ordinary =
        static_cast<WORD>((wirelist ? wirelist->AllSeg : 0) + (connectlist ? connectlist->AllConnects : 0) +
                          (gndconnectlist ? gndconnectlist->AllGND : 0));
    count.all = static_cast<WORD>(count.ordinary + (translinelist ? translinelist->SourcePorts : 0));
    return count;
}

// The power check of one frequency's currents IV (C.Frequency, C.Beta set):
// the input power and the losses over the ordinary unknowns, the power the
// pattern carries (PatternPowerIntegral on threads, its work within
// workLimit, 0 for none; patternCovered false for a ground the far field
// does not cover) and the criterion they fail. A pattern that cannot be
// integrated fails the frequency where patternRequired (a far-field run)
// and is left out of the check otherwise, with the reason (check.pattern).
// A run excited by an incident
// wave has no input power to balance: only the integral is judged. Pav
// receives the pattern's mean power density (W/m^2 at unit distance times
// the sphere's area: integral / (4 pi Z0)), 0 where it was left out.
FrequencyPowerCheck CheckFrequencyCurrents(WireList* wirelist, ConnectList* connectlist,
                                           GNDConnectList* gndconnectlist, WORD ordinary, dComplex* IV,
                                           bool absorbing, bool patternCovered, bool patternRequired,
                                           unsigned threads, unsigned long long workLimit, double& Pav) {
    const Configuration& C = EMSetup::Config;
    const double Z0 = std::sqrt(C.FieldMagr * MU0 / (C.FieldDielr * EPS0));
    const double Area = SQR(C.Distance) * FOUR_PI;
    FrequencyPowerCheck check;
    check.frequency = C.Frequency;
    double integral = 0.0;
    PowerRuleSize rule;
    const bool integrated = patternCovered && PatternPowerIntegral(wirelist, connectlist, gndconnectlist, IV,
                                                                   integral, rule, threads, workLimit);
    if (!integrated) {
        // A rule that was sized, within the directions a rule may take, was
        // refused only for its work.
        const bool sized = rule.Directions() > 0 && rule.Directions() <= POWER_RULE_MAX_DIRECTIONS;
        check.pattern = !patternCovered           ? PatternPart::GroundNotCovered
                        : workLimit != 0 && sized ? PatternPart::OverAllowance
                                                  : PatternPart::TooManyDirections;
        if (patternRequired) {
            check.passed = false;
            check.fault = PowerFault::NotIntegrated;
        }
    }
    // A far-field run judges the pattern whatever became of it.
    const bool withPattern = integrated || patternRequired;
    Pav = withPattern ? integral / (FOUR_PI * Z0) : 0.0;
    InputPower(wirelist, ordinary, IV, C.Frequency, check.Win, check.Wloss, &check.givingLoads);
    check.Wpattern = Area * Pav;
    if (!C.IncWave) {
        const PowerFault fault =
            PowerCheckFault(check.Win, check.Wloss, check.Wpattern, absorbing, withPattern);
        if (fault != PowerFault::None) {
            check.passed = false;
            if (check.fault == PowerFault::None) check.fault = fault;
        }
    }
    return check;
}

}  // namespace

void RunFarField(int& iFileCurrent, int& iFileEphi, int& iFileEtheta, int& iFilePoynting, WireList* wirelist,
                 ConnectList* connectlist, GNDConnectList* gndconnectlist, TransLineList* translinelist,
                 PatternExcess* excess, FarFieldChecks* checks) {
    Configuration& C = EMSetup::Config;
    bool ErrorFlag = false;
    // A record that is missing or cut short spoils the whole run's records.
    bool recordsComplete = true;
    if (excess != nullptr) *excess = PatternExcess{};
    if (checks != nullptr) *checks = FarFieldChecks{};
    float Percentage = 0.0f;

    const bool lossyTLs = translinelist ? translinelist->LossyTLs : false;
    const UnknownCount unknowns = CountUnknowns(wirelist, connectlist, gndconnectlist, translinelist);
    const WORD n = unknowns.all;

    // Wave impedance of the field medium.
    const double Z0 = std::sqrt(C.FieldMagr * MU0 / (C.FieldDielr * EPS0));

    // The integrand of the ground, and whether the radiated power of the power
    // check comes from the pattern integral or from Win - Wloss.
    bool powerFromPattern = false;
    if (!SelectFarFieldGround(lossyTLs, powerFromPattern)) {
        // The radiation of a finite slab's edges and corners into the far
        // zone is not computed: say so rather than store a pattern that
        // nothing defines.
        ConsoleLine("Error: The far field over a finite ground slab is not supported.");
        CloseAll(iFileCurrent, iFileEphi, iFileEtheta, iFilePoynting);
        C.FarFieldComputed = false;
        return;
    }

    // The deck's grid gives the pattern records and the direction of the
    // maximum; the radiated power comes from a rule sized to the model
    // (PatternPowerIntegral), whatever part of the sky the grid shows and
    // however finely: a grid of fixed step cannot integrate lobes narrower
    // than its step, as those of a model high over a ground or of a long array.
    const Grid patternGrid{C.PhiStart,
                           C.PhiStep,
                           C.ThetaStart,
                           C.ThetaStep,
                           PatternGridCount(C.PhiStart, C.PhiStop, C.PhiStep),
                           PatternGridCount(C.ThetaStart, C.ThetaStop, C.ThetaStep)};

    // The threads of the pattern passes, chosen once for the run: counting
    // the idle processors reads the kernel's figures, which costs more than
    // the small pass of one frequency of a sweep.
    const unsigned threads = ThreadsForIdleProcessors();

    const int NBar = C.NFreq;
    const long nAlloc = n > 0 ? n : 1;
    dComplex* IV = Cvector(0, nAlloc - 1);

    for (WORD k = 0; k < C.NFreq; ++k) {
        C.Frequency = C.FreqList[k];
        C.Beta = C.Frequency * TWO_PI * std::sqrt(C.FieldDielr * EPS0 * C.FieldMagr * MU0);

        for (long i = 0; i < nAlloc; ++i) IV[i] = dComplex{0.0, 0.0};
        WORD rows = 0;
        // A missing or mismatched currents record leaves no currents to radiate.
        if (!ReadCvector(iFileCurrent, k, IV, static_cast<std::size_t>(nAlloc), &rows) || rows != n) {
            for (long i = 0; i < nAlloc; ++i) IV[i] = dComplex{0.0, 0.0};
            ErrorFlag = true;
            recordsComplete = false;
        }

        // A record that did not reach its file whole fails the far field.
        const Grid& g = patternGrid;
        dComplex** EphiM = Cmatrix(0, g.Nphi - 1, 0, g.Ntheta - 1);
        dComplex** EthetaM = Cmatrix(0, g.Nphi - 1, 0, g.Ntheta - 1);
        const PassResult r =
            PatternPass(wirelist, connectlist, gndconnectlist, IV, g, EphiM, EthetaM, threads);
        bool written = SaveCmatrix(iFileEphi, g.Nphi, g.Ntheta, C.Frequency, EphiM) &&
                       SaveCmatrix(iFileEtheta, g.Nphi, g.Ntheta, C.Frequency, EthetaM);
        free_Cmatrix(EphiM, 0, g.Nphi - 1, 0, g.Ntheta - 1);
        free_Cmatrix(EthetaM, 0, g.Nphi - 1, 0, g.Ntheta - 1);

        double Pav = 0.0;
        const FrequencyPowerCheck check =
            CheckFrequencyCurrents(wirelist, connectlist, gndconnectlist, unknowns.ordinary, IV,
                                   powerFromPattern, true, true, threads, 0, Pav);
        if (!check.passed) ErrorFlag = true;
        const double Pmax = r.Pmax / Z0;
        written = written && SavePoynting(iFilePoynting, C.Frequency, Pmax, Pav, r.PhiMax, r.ThetaMax,
                                          check.Win, check.Wloss);
        if (!written) {
            // Later records could not be found again behind a cut one.
            ErrorFlag = true;
            recordsComplete = false;
            break;
        }

        const double balance = check.Win - check.Wloss;
        if (!C.IncWave && excess != nullptr && powerFromPattern && balance > 0.0 &&
            PatternAboveBalance(check.Win, check.Wloss, check.Wpattern)) {
            const double ratio = check.Wpattern / balance;
            if (std::isfinite(ratio) && ratio > excess->ratio) *excess = PatternExcess{C.Frequency, ratio};
        }
        if (checks != nullptr) checks->frequencies.push_back(check);

        Percentage += 100.0f / static_cast<float>(NBar);
        ConsoleProgress(static_cast<double>(Percentage));
    }
    ConsoleProgressDone();

    free_Cvector(IV, 0, nAlloc - 1);
    CloseAll(iFileCurrent, iFileEphi, iFileEtheta, iFilePoynting);
    C.FarFieldComputed = !ErrorFlag;
    if (checks != nullptr) {
        checks->recordsComplete = recordsComplete && checks->frequencies.size() == C.NFreq;
        checks->absorbing = powerFromPattern;
    }
}

unsigned PowerRuleDegree(double ka) {
    // Digits kept of the expansion of the field in spherical harmonics: the
    // terms beyond ka + 1.8 d^(2/3) (ka)^(1/3) are below 10^-d of the field,
    // and the integral of |E|^2 loses only about their squares. Measured
    // against the converged rule on dipoles, an array of two by one and a
    // half wavelengths and helices, over free space and a perfect ground:
    // d = 1 misses by up to 4e-6, d = 1.5 by 7e-8, d = 2 by 2e-8, d = 3 by
    // 1e-11; the power check needs far less than any of these.
    constexpr double DIGITS = 1.5;
    const double excess = 1.8 * std::cbrt(DIGITS * DIGITS);
    if (!(ka >= 0.0) || ka > 1e5) return 100000u;  // no sphere: more than any grid
    // One more for the transverse projection: |E|^2 = |F|^2 - |r.F|^2 holds
    // the direction's components once more than the radiation vector F.
    return static_cast<unsigned>(std::ceil(ka + excess * std::cbrt(ka))) + 1u;
}

unsigned long long PowerRuleWork(const PowerRuleSize& rule, const PowerRuleSums& sums) {
    // Over a ground every ring; in free space the rings with cos(theta) >= 0,
    // each with its mirror below the horizon (ProductRule).
    const double rings = sums.overGround ? rule.polar : rule.polar - rule.polar / 2u;
    const double points = static_cast<double>(sums.straightPoints + sums.otherPoints);
    const double direction =
        POWER_RULE_DIRECTION_WORK + (sums.reflecting ? POWER_RULE_REFLECTION_WORK : 0.0) +
        (sums.values ? POWER_RULE_VALUE_POINT_WORK * points
                     : POWER_RULE_PHASE_WORK * static_cast<double>(sums.phases) +
                           POWER_RULE_STRAIGHT_POINT_WORK * static_cast<double>(sums.straightPoints) +
                           POWER_RULE_POINT_WORK * static_cast<double>(sums.otherPoints));
    const double work = rings * rule.azimuths * direction;
    return work < 1.8e19 ? static_cast<unsigned long long>(work) : ~0ull;
}

PowerRuleSize FinerPowerRule(const PowerRuleSize& rule) {
    return PowerRuleSize{rule.polar + std::max(8u, rule.polar / 2u), rule.azimuths};
}

bool PatternPowerIntegral(WireList* wirelist, ConnectList* connectlist, GNDConnectList* gndconnectlist,
                          dComplex* Iv, double& integral, PowerRuleSize& rule, unsigned threads,
                          unsigned long long workLimit) {
    const Configuration& C = EMSetup::Config;
    integral = 0.0;
    rule = PowerRuleSize{};
    if (wirelist == nullptr || Iv == nullptr) return false;
    const bool substrate = C.tground == SUBSTRATE && C.SlabType == 0;
    if (!(C.tground == NONEGND || C.tground == PECGND || C.tground == REALGND || substrate)) return false;
    const bool overGround = C.tground != NONEGND;
    // The perfect ground (and the substrate's) lies in z = Zheight, the lossy one in z = 0.
    const double planeZ = C.tground == REALGND ? 0.0 : C.Zheight;
    const PointSources P = GatherPointSources(wirelist, connectlist, gndconnectlist, Iv, overGround, planeZ);
    const unsigned L = PowerRuleDegree(C.Beta * P.radius), Lh = PowerRuleDegree(C.Beta * P.axisRadius);
    if (L >= 100000u || Lh >= 100000u) return false;
    rule = PowerRuleSize{L + 1u, 2u * Lh + 1u};
    if (rule.Directions() > POWER_RULE_MAX_DIRECTIONS) return false;
    const bool refined = C.tground == REALGND || substrate;
    const PowerRuleSums sums{P.phases,   P.straightPoints,     P.otherPoints,
                             overGround, C.tground == REALGND, substrate};
    // The work spent, and whether a rule to come stays within the limit. A
    // refined rule takes at least one refinement to be judged: both count
    // before the first direction.
    unsigned long long spent = 0;
    const auto withinLimit = [&](const PowerRuleSize& r) {
        const unsigned long long w = PowerRuleWork(r, sums);
        if (workLimit != 0 && w > workLimit - spent) return false;
        spent += w;
        return true;
    };
    if (!withinLimit(rule)) return false;
    if (refined && workLimit != 0 && PowerRuleWork(FinerPowerRule(rule), sums) > workLimit - spent)
        return false;
    if (threads == 0) threads = ThreadsForIdleProcessors();

    const auto evaluate = [&](const PowerRuleSize& r) {
        if (!substrate) return PointSourceRule(P, r.polar, r.azimuths, threads);
        // The substrate's charge term: the far-field value itself.
        return ProductRule(r.polar, r.azimuths, true, false, threads,
                           [&](double cosT, double, double phi, double& e2, double&) {
                               dComplex Ephi{0.0, 0.0}, Etheta{0.0, 0.0};
                               FarFieldValue(wirelist, connectlist, gndconnectlist, Iv, phi, std::acos(cosT),
                                             Ephi, Etheta);
                               e2 = cnorm(Ephi) + cnorm(Etheta);
                           });
    };
    integral = evaluate(rule);
    if (C.tground == NONEGND || C.tground == PECGND) return true;

    // Over a lossy ground or a substrate: more polar nodes until two rules
    // agree. Gauss-Legendre converges geometrically for a function analytic
    // about the interval; the reflection coefficients' nearest singularity
    // (the branch point of sqrt(eps - sin^2 theta) and the pole of the
    // vertical coefficient) lies close to it only for a ground whose
    // permittivity is near that of the medium, or a very conductive one.
    for (int k = 0; k < 6; ++k) {
        const PowerRuleSize finer = FinerPowerRule(rule);
        if (finer.Directions() > POWER_RULE_MAX_DIRECTIONS) break;
        if (!withinLimit(finer)) {
            // Unconverged, and no further rule within the limit: no figure.
            integral = 0.0;
            return false;
        }
        const double refined = evaluate(finer);
        const bool agree = std::fabs(refined - integral) <= POWER_RULE_AGREEMENT * std::fabs(refined);
        integral = refined;
        rule = finer;
        if (agree) break;
    }
    return true;
}

bool PowerAbsorbedBeyondLosses(const Configuration& c, bool lossyLines) {
    return lossyLines || c.tground == REALGND || (c.tground == SUBSTRATE && c.SlabType == 0);
}

double RadiatedPower(const double& Win, const double& Wloss, const double& Wpattern, bool absorbing) {
    const double balance = std::fabs(Win - Wloss);
    // std::fmin would drop a NaN pattern; the power check must see it.
    if (absorbing) return Wpattern < balance || std::isnan(Wpattern) ? Wpattern : balance;
    return balance;
}

PowerFault PowerBudgetFault(const double& Win, const double& Wloss, const double& Wrad) {
    // Written so that a NaN in any figure fails: every comparison with a NaN is false.
    if (!std::isfinite(Win)) return PowerFault::InputNotFinite;
    if (!std::isfinite(Wloss)) return PowerFault::LossNotFinite;
    if (!std::isfinite(Wrad)) return PowerFault::RadiatedNotFinite;
    if (!(Win > 0.0)) return PowerFault::InputNotPositive;
    const double allowed = (1.0 + POWER_BUDGET_ROUNDING) * Win;
    if (!(Wloss <= allowed)) return PowerFault::LossAboveInput;
    // The radiated power is at most |Win - Wloss|, and Wloss is at most
    // allowed: it exceeds the input only where Win - Wloss does, with
    // losses below zero. That is power loads give, and the cause to name.
    if (!(Wrad <= allowed)) return PowerFault::LossBelowZero;
    return PowerFault::None;
}

bool PatternAboveBalance(const double& Win, const double& Wloss, const double& Wpattern) {
    return Wpattern > (1.0 + RADIATION_ABSORBED_EXCESS) * (Win - Wloss);
}

PowerFault RadiationBalanceFault(const double& Win, const double& Wloss, const double& Wpattern,
                                 bool absorbing) {
    const double balance = Win - Wloss;
    // Relative to the input power, so that a model that loses nearly all of
    // its input in loads is not judged by the rounding of a small difference.
    const double excess = (Wpattern - balance) / Win;
    if (!std::isfinite(excess)) {
        if (!std::isfinite(Win)) return PowerFault::InputNotFinite;
        if (!std::isfinite(Wloss)) return PowerFault::LossNotFinite;
        return std::isfinite(Wpattern) ? PowerFault::InputNotPositive : PowerFault::PatternNotFinite;
    }
    const bool matches = absorbing ? !PatternAboveBalance(Win, Wloss, Wpattern) &&
                                         Wpattern >= RADIATION_ABSORBED_FLOOR * balance
                                   : std::fabs(excess) <= RADIATION_BALANCE_TOLERANCE;
    if (matches) return PowerFault::None;
    // The side of the balance the pattern fell on. A pattern, never below
    // zero, that fails against a balance of zero or less (or one too small
    // to divide by) carries power that the losses leave none of.
    const double share = Wpattern / balance;
    if (!(balance > 0.0) || !std::isfinite(share)) return PowerFault::PatternWithoutBalance;
    if (share >= 1.0) return PowerFault::PatternAboveBalance;
    return share < PATTERN_SHARE_NEGLIGIBLE ? PowerFault::PatternNextToNothing
                                            : PowerFault::PatternBelowBalance;
}

PowerFault PowerCheckFault(const double& Win, const double& Wloss, const double& Wpattern, bool absorbing,
                           bool withPattern) {
    if (!withPattern) {
        // Without an absorber the radiated power is the balance, pattern or
        // not; with one, what it absorbs is unknown and nothing bounds the
        // radiated power but the balance.
        return PowerBudgetFault(Win, Wloss, absorbing ? 0.0 : RadiatedPower(Win, Wloss, 0.0, false));
    }
    const PowerFault budget = PowerBudgetFault(Win, Wloss, RadiatedPower(Win, Wloss, Wpattern, absorbing));
    if (budget != PowerFault::None) return budget;
    return RadiationBalanceFault(Win, Wloss, Wpattern, absorbing);
}

unsigned long long PowerCheckAllowance(WireList* wirelist, std::size_t unknowns, std::size_t frequencies) {
    const double n = static_cast<double>(unknowns);
    const FillEntries e = CountFillEntries(wirelist, static_cast<WORD>(unknowns));
    const double fill = POWER_CHECK_INTEGRATED_ENTRY_WORK * static_cast<double>(e.integrated) +
                        POWER_CHECK_COPIED_ENTRY_WORK * static_cast<double>(e.copied) +
                        POWER_CHECK_IMAGE_ENTRY_WORK * static_cast<double>(e.images) +
                        POWER_CHECK_CURVED_ENTRY_WORK * static_cast<double>(e.curved);
    const double setup = POWER_CHECK_SETUP_WORK + POWER_CHECK_SETUP_UNKNOWN_WORK * n;
    const double share = setup / static_cast<double>(std::max<std::size_t>(frequencies, 1));
    return static_cast<unsigned long long>(fill + POWER_CHECK_LU_WORK * n * n * n + share);
}

FarFieldChecks CheckCurrentsPower(int iFileCurrent, WireList* wirelist, ConnectList* connectlist,
                                  GNDConnectList* gndconnectlist, TransLineList* translinelist) {
    Configuration& C = EMSetup::Config;
    FarFieldChecks checks;
    checks.recordsComplete = true;
    if (C.IncWave) return checks;
    const bool lossyTLs = translinelist ? translinelist->LossyTLs : false;
    const UnknownCount unknowns = CountUnknowns(wirelist, connectlist, gndconnectlist, translinelist);
    const WORD n = unknowns.all;
    bool absorbing = false;
    const bool covered = SelectFarFieldGround(lossyTLs, absorbing);
    checks.absorbing = absorbing;
    const unsigned threads = covered ? ThreadsForIdleProcessors() : 1u;
    // The pattern's part of the check costs no more than the frequency's
    // share of the run's solve, so that the checks of a run never cost more
    // than its solve. Most models take a small part of that; a model whose
    // parts lie far apart in wavelengths (two dipoles 300 wavelengths apart:
    // 1.9 million directions, 0.6 s where its solve takes 5 ms) is judged by
    // its budget alone.

    const long nAlloc = n > 0 ? n : 1;
    std::vector<dComplex> IV(static_cast<std::size_t>(nAlloc));
    for (WORD k = 0; k < C.NFreq; ++k) {
        C.Frequency = C.FreqList[k];
        C.Beta = C.Frequency * TWO_PI * std::sqrt(C.FieldDielr * EPS0 * C.FieldMagr * MU0);
        // The fill's copied blocks depend on the near-interaction distance
        // in wavelengths: the allowance of each frequency.
        const unsigned long long workLimit = PowerCheckAllowance(wirelist, n, C.NFreq);
        std::fill(IV.begin(), IV.end(), dComplex{0.0, 0.0});
        WORD rows = 0;
        if (!ReadCvector(iFileCurrent, k, IV.data(), IV.size(), &rows) || rows != n) {
            // No currents to judge: the run's own reading of them fails it.
            checks.recordsComplete = false;
            FrequencyPowerCheck unread;
            unread.frequency = C.Frequency;
            checks.frequencies.push_back(unread);
            continue;
        }
        double Pav = 0.0;
        checks.frequencies.push_back(CheckFrequencyCurrents(wirelist, connectlist, gndconnectlist,
                                                            unknowns.ordinary, IV.data(), absorbing, covered,
                                                            false, threads, workLimit, Pav));
    }
    return checks;
}
