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

namespace {

// The fixed grid on which the radiated power is integrated when the pattern
// itself may not cover the radiating directions: 5 degrees in azimuth over the
// full turn, 2.5 degrees in polar angle from the zenith.
constexpr double POWER_PHI_STEP = 0.08726646259971647;
constexpr double POWER_THETA_STEP = 0.04363323129985824;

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

// The largest |E|^2 of a pattern and its direction, sought in grid order. The
// first grid point is the maximum until a larger value is found, so an
// all-zero pattern still names a direction.
PassResult PatternMaximum(const Grid& g, dComplex** EphiM, dComplex** EthetaM) {
    PassResult r;
    int iMax = 0, jMax = 0;
    for (int i = 0; i < g.Nphi; ++i) {
        for (int j = 0; j < g.Ntheta; ++j) {
            const double E2 = cnorm(EphiM[i][j]) + cnorm(EthetaM[i][j]);
            if (E2 > r.Pmax) {
                r.Pmax = E2;
                iMax = i;
                jMax = j;
            }
        }
    }
    r.PhiMax = g.PhiStart + iMax * g.PhiStep;
    r.ThetaMax = g.ThetaStart + jMax * g.ThetaStep;
    return r;
}

// Evaluates the pattern on the grid into EphiM/EthetaM and finds its maximum.
// The directions are independent, so they are shared among the threads that
// idle processors can run (each thread integrates its own directions with its
// own integrand state); every value is the same whichever thread computes it,
// and the maximum is sought afterwards in grid order, so the records do not
// depend on the thread count.
PassResult PatternPass(WireList* wirelist, ConnectList* connectlist, GNDConnectList* gndconnectlist,
                       dComplex* IV, const Grid& g, dComplex** EphiM, dComplex** EthetaM, unsigned threads) {
    const std::size_t nTheta = g.Ntheta;
    const std::size_t count = static_cast<std::size_t>(g.Nphi) * nTheta;
    ParallelFor(
        count,
        [&](std::size_t d) {
            const std::size_t i = d / nTheta, j = d % nTheta;
            const double phi = g.PhiStart + static_cast<double>(i) * g.PhiStep;
            const double theta = g.ThetaStart + static_cast<double>(j) * g.ThetaStep;
            dComplex Ephi{0.0, 0.0}, Etheta{0.0, 0.0};
            FarFieldValue(wirelist, connectlist, gndconnectlist, IV, phi, theta, Ephi, Etheta);
            EphiM[i][j] = Ephi;
            EthetaM[i][j] = Etheta;
        },
        threads);
    return PatternMaximum(g, EphiM, EthetaM);
}

// Where the pattern grid's points lie on the fixed power grid: pattern point
// (i, j) is power point (i0 + i di, j0 + j dj). The default pattern (5-degree
// steps) is such a grid, and then its values are those of the power pass.
struct GridMap {
    int i0, di, j0, dj;
};

// Index and stride of one pattern axis on a power axis (start 0, step s, n
// points), or false when some pattern angle falls between power angles or
// outside them.
bool AxisOnGrid(double start, double step, int count, double s, int n, int& k0, int& dk) {
    const double q0 = start / s, q = count > 1 ? step / s : 0.0;
    // Beyond the power grid's few hundred points (or not a number) either way.
    if (!(std::fabs(q0) <= n) || !(std::fabs(q) <= n)) return false;
    k0 = static_cast<int>(std::lround(q0));
    dk = static_cast<int>(std::lround(q));
    if (!(std::fabs(q0 - k0) <= GRID_TOLERANCE) || !(std::fabs(q - dk) <= GRID_TOLERANCE)) return false;
    const long last = k0 + static_cast<long>(count - 1) * dk;
    return k0 >= 0 && k0 < n && last >= 0 && last < n;
}

bool MapOntoPowerGrid(const Grid& pattern, const Grid& power, GridMap& m) {
    return AxisOnGrid(pattern.PhiStart, pattern.PhiStep, pattern.Nphi, power.PhiStep, power.Nphi, m.i0,
                      m.di) &&
           AxisOnGrid(pattern.ThetaStart, pattern.ThetaStep, pattern.Ntheta, power.ThetaStep, power.Ntheta,
                      m.j0, m.dj);
}

// The pattern taken from the values of the power pass, with the maximum
// found as PatternPass finds it.
PassResult PatternFromPowerPass(const Grid& g, const GridMap& m, dComplex** PowerPhi, dComplex** PowerTheta,
                                dComplex** EphiM, dComplex** EthetaM) {
    for (int i = 0; i < g.Nphi; ++i) {
        for (int j = 0; j < g.Ntheta; ++j) {
            EphiM[i][j] = PowerPhi[m.i0 + i * m.di][m.j0 + j * m.dj];
            EthetaM[i][j] = PowerTheta[m.i0 + i * m.di][m.j0 + j * m.dj];
        }
    }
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

// Whether the grid sees every direction that radiates: a closed full turn of
// azimuth (its two end rows are the same direction, as the trapezoid rule of
// the integral takes them) and the polar angles from the zenith to the nadir
// in free space, or from the zenith to the horizon or beyond over a ground (no
// field lies below the plane). Either axis may run backwards. Ends count as
// on the mark within the rounding tolerance of the grid count. The steps must
// also be at least as fine as those of the fixed power grid: a coarse grid
// that spans the sky samples a lobe at a few points, and its integral can
// miss the radiated power by orders of magnitude.
bool CoversRadiatingDirections(const Grid& g, bool overGround) {
    const double a = std::fabs(g.PhiStep), b = std::fabs(g.ThetaStep);
    if (g.Nphi < 2 || g.Ntheta < 2 || !(a > 0.0) || !(b > 0.0)) return false;
    if (a > POWER_PHI_STEP * (1.0 + GRID_TOLERANCE) || b > POWER_THETA_STEP * (1.0 + GRID_TOLERANCE))
        return false;
    if (!(std::fabs((g.Nphi - 1) * a - TWO_PI) <= GRID_TOLERANCE * a)) return false;
    const double last = g.ThetaStart + (g.Ntheta - 1) * g.ThetaStep;
    const double low = std::min(g.ThetaStart, last), high = std::max(g.ThetaStart, last);
    if (!(std::fabs(low) <= GRID_TOLERANCE * b)) return false;
    if (!overGround) return std::fabs(high - PI) <= GRID_TOLERANCE * b;
    return high >= HALF_PI - GRID_TOLERANCE * b && high <= PI + GRID_TOLERANCE * b;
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

// The centre and radius of a sphere that holds every point (over a perfect
// ground: centred on the ground plane, so that it holds the images too).
struct SourceSphere {
    double x = 0.0, y = 0.0, z = 0.0, radius = 0.0;
};

SourceSphere SphereOfPoints(const std::vector<RadiatingPoint>& pts, bool pecGround, double Zh) {
    SourceSphere s;
    if (pts.empty()) return s;
    double lo[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL}, hi[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    for (const RadiatingPoint& p : pts) {
        const double v[3] = {p.x, p.y, p.z};
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], v[k]);
            hi[k] = std::max(hi[k], v[k]);
        }
    }
    s.x = 0.5 * (lo[0] + hi[0]);
    s.y = 0.5 * (lo[1] + hi[1]);
    s.z = pecGround ? Zh : 0.5 * (lo[2] + hi[2]);
    double r2 = 0.0;
    for (const RadiatingPoint& p : pts) r2 = std::max(r2, SQR(p.x - s.x) + SQR(p.y - s.y) + SQR(p.z - s.z));
    s.radius = std::sqrt(r2);
    return s;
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

void RunFarField(int& iFileCurrent, int& iFileEphi, int& iFileEtheta, int& iFilePoynting, WireList* wirelist,
                 ConnectList* connectlist, GNDConnectList* gndconnectlist, TransLineList* translinelist) {
    Configuration& C = EMSetup::Config;
    bool ErrorFlag = false;
    float Percentage = 0.0f;

    const WORD sourcePorts = translinelist ? translinelist->SourcePorts : 0;
    const bool lossyTLs = translinelist ? translinelist->LossyTLs : false;
    const WORD nOrdinary =
        static_cast<WORD>((wirelist ? wirelist->AllSeg : 0) + (connectlist ? connectlist->AllConnects : 0) +
                          (gndconnectlist ? gndconnectlist->AllGND : 0));
    const WORD n = static_cast<WORD>(nOrdinary + sourcePorts);

    // Wave impedance of the field medium and area of the observation sphere.
    const double Z0 = std::sqrt(C.FieldMagr * MU0 / (C.FieldDielr * EPS0));
    const double Area = SQR(C.Distance) * FOUR_PI;

    // The integrand of the ground, and whether the radiated power of the power
    // check comes from the pattern integral or from Win - Wloss. A lossy ground
    // or substrate absorbs part of the input, and a lossy line dissipates part
    // of it, so then only the radiation through the sphere counts.
    bool powerFromPattern = false;
    switch (C.tground) {
        case NONEGND:
            IntegrandFarField::FuncPtr = IntegrandFarField::FarField;
            powerFromPattern = lossyTLs;
            break;
        case PECGND:
            IntegrandFarField::FuncPtr = IntegrandFarField::PECGNDFarField;
            powerFromPattern = lossyTLs;
            break;
        case REALGND:
            IntegrandFarField::FuncPtr = IntegrandFarField::REALGNDFarField;
            powerFromPattern = true;
            break;
        case SUBSTRATE:
            if (C.SlabType == 0) {
                // A grounded substrate of infinite extent: the wires and their
                // images in the ground plane, plus the charge term of the
                // dielectric surface (added by FarFieldValue).
                IntegrandFarField::FuncPtr = IntegrandFarField::PECGNDFarField;
                powerFromPattern = true;
                break;
            }
            [[fallthrough]];
        default:
            // The radiation of a finite slab's edges and corners into the far
            // zone is not computed: say so rather than store a pattern that
            // nothing defines.
            ConsoleLine("Error: The far field over a finite ground slab is not supported.");
            CloseAll(iFileCurrent, iFileEphi, iFileEtheta, iFilePoynting);
            C.FarFieldComputed = false;
            return;
    }

    // Over a ground nothing radiates below the plane, so the power grid ends at
    // the horizon; in free space it must cover the whole sphere, or a cut
    // pattern would report half the radiated power.
    const bool overGround = C.tground != NONEGND;
    const double powerThetaStop = overGround ? HALF_PI : PI;
    const Grid powerGrid{0.0,
                         POWER_PHI_STEP,
                         0.0,
                         POWER_THETA_STEP,
                         PatternGridCount(0.0, TWO_PI, POWER_PHI_STEP),
                         PatternGridCount(0.0, powerThetaStop, POWER_THETA_STEP)};
    const Grid patternGrid{C.PhiStart,
                           C.PhiStep,
                           C.ThetaStart,
                           C.ThetaStep,
                           PatternGridCount(C.PhiStart, C.PhiStop, C.PhiStep),
                           PatternGridCount(C.ThetaStart, C.ThetaStop, C.ThetaStep)};
    // The pattern's own integral is the radiated power only when the pattern
    // sees every direction that radiates, finely enough; a cut, a patch of the
    // sky or a coarse grid would not, so the fixed grid supplies the power
    // then. Every ground needs it: the power check compares it with the
    // input power less the losses.
    const bool separatePowerPass = !CoversRadiatingDirections(patternGrid, overGround);
    GridMap patternOnPowerGrid{0, 0, 0, 0};
    const bool onPowerGrid =
        separatePowerPass && MapOntoPowerGrid(patternGrid, powerGrid, patternOnPowerGrid);
    // The power check's integral may come from a rule sized to the model
    // when the reported radiated power does not come from it.
    const bool ruleMayServe =
        separatePowerPass && !powerFromPattern && (C.tground == NONEGND || C.tground == PECGND);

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
        }

        // Where the radiated power is the input power less the losses, the
        // pattern integral serves only the power check, and a rule sized to
        // the model gives it with far fewer directions than the fixed grid
        // for a model of a few wavelengths; the mean power density stored
        // is then that rule's (it is the more accurate figure). Elsewhere
        // (a lossy ground, a substrate, lossy lines) the reported figures
        // come from the pattern integral, and the fixed grid keeps them.
        double bandLimited = 0.0;
        unsigned ruleDirections = 0;
        const bool byRule = ruleMayServe && BandLimitedPatternIntegral(
                                                wirelist, connectlist, gndconnectlist, IV, overGround,
                                                static_cast<unsigned>(powerGrid.Nphi) * powerGrid.Ntheta - 1u,
                                                bandLimited, ruleDirections, threads);
        PassResult r;
        double Pav = 0.0;
        // A record that did not reach its file whole fails the far field.
        bool written = true;
        if (byRule) {
            Pav = bandLimited / (FOUR_PI * Z0);
            const Grid& g = patternGrid;
            dComplex** PphiM = Cmatrix(0, g.Nphi - 1, 0, g.Ntheta - 1);
            dComplex** PthetaM = Cmatrix(0, g.Nphi - 1, 0, g.Ntheta - 1);
            r = PatternPass(wirelist, connectlist, gndconnectlist, IV, g, PphiM, PthetaM, threads);
            written = SaveCmatrix(iFileEphi, g.Nphi, g.Ntheta, C.Frequency, PphiM) &&
                      SaveCmatrix(iFileEtheta, g.Nphi, g.Ntheta, C.Frequency, PthetaM);
            free_Cmatrix(PphiM, 0, g.Nphi - 1, 0, g.Ntheta - 1);
            free_Cmatrix(PthetaM, 0, g.Nphi - 1, 0, g.Ntheta - 1);
        } else {
            // Power pass, then (on the fixed grid only) the pattern pass.
            const Grid& g1 = separatePowerPass ? powerGrid : patternGrid;
            dComplex** EphiM = Cmatrix(0, g1.Nphi - 1, 0, g1.Ntheta - 1);
            dComplex** EthetaM = Cmatrix(0, g1.Nphi - 1, 0, g1.Ntheta - 1);
            r = PatternPass(wirelist, connectlist, gndconnectlist, IV, g1, EphiM, EthetaM, threads);
            // An axis run backwards (a negative step) turns the sign of the
            // integral, not the power.
            Pav = std::fabs(QuadFarField(EphiM, EthetaM, g1.Nphi, g1.Ntheta, g1.PhiStep, g1.ThetaStart,
                                         g1.ThetaStep)) /
                  (FOUR_PI * Z0);
            if (!separatePowerPass) {
                written = SaveCmatrix(iFileEphi, g1.Nphi, g1.Ntheta, C.Frequency, EphiM) &&
                          SaveCmatrix(iFileEtheta, g1.Nphi, g1.Ntheta, C.Frequency, EthetaM);
            } else {
                // The pattern pass; a pattern whose points all lie on the fixed
                // grid (the default 5-degree pattern) takes the values already
                // computed there.
                const Grid& g2 = patternGrid;
                dComplex** PphiM = Cmatrix(0, g2.Nphi - 1, 0, g2.Ntheta - 1);
                dComplex** PthetaM = Cmatrix(0, g2.Nphi - 1, 0, g2.Ntheta - 1);
                r = onPowerGrid
                        ? PatternFromPowerPass(g2, patternOnPowerGrid, EphiM, EthetaM, PphiM, PthetaM)
                        : PatternPass(wirelist, connectlist, gndconnectlist, IV, g2, PphiM, PthetaM, threads);
                written = SaveCmatrix(iFileEphi, g2.Nphi, g2.Ntheta, C.Frequency, PphiM) &&
                          SaveCmatrix(iFileEtheta, g2.Nphi, g2.Ntheta, C.Frequency, PthetaM);
                free_Cmatrix(PphiM, 0, g2.Nphi - 1, 0, g2.Ntheta - 1);
                free_Cmatrix(PthetaM, 0, g2.Nphi - 1, 0, g2.Ntheta - 1);
            }
            free_Cmatrix(EphiM, 0, g1.Nphi - 1, 0, g1.Ntheta - 1);
            free_Cmatrix(EthetaM, 0, g1.Nphi - 1, 0, g1.Ntheta - 1);
        }
        const double Pmax = r.Pmax / Z0;

        double Win = 0.0, Wloss = 0.0;
        InputPower(wirelist, static_cast<WORD>(n - sourcePorts), IV, C.Frequency, Win, Wloss);
        written =
            written && SavePoynting(iFilePoynting, C.Frequency, Pmax, Pav, r.PhiMax, r.ThetaMax, Win, Wloss);
        if (!written) {
            // Later records could not be found again behind a cut one.
            ErrorFlag = true;
            break;
        }

        // A run excited by an incident wave has no input power to balance.
        if (!C.IncWave) {
            const double Wpattern = Area * Pav;
            if (!PowerBudgetConsistent(Win, Wloss, powerFromPattern ? Wpattern : std::fabs(Win - Wloss)) ||
                !RadiationMatchesBalance(Win, Wloss, Wpattern, powerFromPattern))
                ErrorFlag = true;
        }

        Percentage += 100.0f / static_cast<float>(NBar);
        ConsoleWrite(FormatText("\rProgress: %1.2g%%   ", static_cast<double>(Percentage)));
    }
    ConsoleWrite("\rProgress: 100%   \n");

    free_Cvector(IV, 0, nAlloc - 1);
    CloseAll(iFileCurrent, iFileEphi, iFileEtheta, iFilePoynting);
    C.FarFieldComputed = !ErrorFlag;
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

unsigned PowerRuleDirections(unsigned degree) {
    if (degree >= 100000u) return ~0u;
    return (degree + 1u) * (2u * degree + 1u);
}

bool BandLimitedPatternIntegral(WireList* wirelist, ConnectList* connectlist, GNDConnectList* gndconnectlist,
                                dComplex* Iv, bool overGround, unsigned maxDirections, double& integral,
                                unsigned& directions, unsigned threads) {
    const Configuration& C = EMSetup::Config;
    integral = 0.0;
    directions = 0;
    if (wirelist == nullptr) return false;
    std::vector<RadiatingPoint> pts;
    std::vector<PointGroup> groups;
    RadiatingPoints(wirelist, connectlist, gndconnectlist, Iv, pts, groups);
    const SourceSphere s = SphereOfPoints(pts, overGround, C.Zheight);
    const unsigned L = PowerRuleDegree(C.Beta * s.radius);
    directions = PowerRuleDirections(L);
    if (directions > maxDirections) return false;
    // Phases referred to the sphere's centre (|E| does not depend on it, and
    // the phases stay small); over a perfect ground the centre lies on the
    // plane, so a point's image sits at -z.
    for (RadiatingPoint& p : pts) {
        p.x -= s.x;
        p.y -= s.y;
        p.z -= s.z;
    }
    // A straight wire: the step between its points, from its two ends, and
    // its tangent, the same at every point, so that each point carries one
    // complex amplitude c (J = c t) and the wire's sum in a direction is the
    // polynomial sum c_m q^m in its phase step q (Horner's scheme).
    std::vector<double> step(3u * groups.size(), 0.0), tangent(3u * groups.size(), 0.0);
    std::vector<dComplex> amplitude(pts.size(), dComplex{0.0, 0.0});
    for (std::size_t g = 0; g < groups.size(); ++g) {
        const PointGroup& G = groups[g];
        if (!G.straight) continue;
        const RadiatingPoint &a = pts[G.first], &b = pts[G.first + G.count - 1u];
        const double n = static_cast<double>(G.count - 1u);
        double* e = &step[3u * g];
        e[0] = (b.x - a.x) / n;
        e[1] = (b.y - a.y) / n;
        e[2] = (b.z - a.z) / n;
        const double len = std::sqrt(e[0] * e[0] + e[1] * e[1] + e[2] * e[2]);
        double* t = &tangent[3u * g];
        for (int k = 0; k < 3; ++k) t[k] = len > 0.0 ? e[k] / len : 0.0;
        for (std::size_t k = 0; k < G.count; ++k) {
            const RadiatingPoint& p = pts[G.first + k];
            amplitude[G.first + k] = p.Jx * t[0] + p.Jy * t[1] + p.Jz * t[2];
        }
    }
    // |E|^2 of degree 2L: Gauss-Legendre of L + 1 nodes in cos(theta) is
    // exact to degree 2L + 1 (on [0, 1] over a ground, where nothing radiates
    // below the plane), and 2L + 1 equally spaced azimuths sum every
    // e^(j m phi) with 0 < |m| <= 2L to zero, as the integral does.
    const unsigned nu = L + 1u, nphi = 2u * L + 1u;
    std::vector<double> u, wu;
    GaussLegendre(nu, u, wu);
    if (overGround)
        for (unsigned j = 0; j < nu; ++j) {
            u[j] = 0.5 * (u[j] + 1.0);
            wu[j] *= 0.5;
        }
    // The rings evaluated: over a ground every ring, each point with its image
    // (horizontal components reversed, at -z); in free space the rings of
    // cos(theta) >= 0, each with its mirror ring at -cos(theta) (the nodes
    // are symmetric). Either way the two terms of a point differ only in the
    // sign of the vertical part of their phase ("up" and "down").
    const unsigned firstRing = overGround ? 0u : nu / 2u;
    const unsigned rings = nu - firstRing;
    const double beta = C.Beta;
    const double dphi = TWO_PI / nphi;
    // |E| = (omega mu / 4 pi r) |r x F|, F the sum of the point sources with
    // their phases, as FarFieldValue's ConstantE gives it.
    const double A = 0.5 * C.Frequency * C.FieldMagr * MU0 / C.Distance;
    std::vector<double> E2(static_cast<std::size_t>(nu) * nphi, 0.0);
    ParallelFor(
        static_cast<std::size_t>(rings) * nphi,
        [&](std::size_t d) {
            const unsigned r = static_cast<unsigned>(d / nphi), i = static_cast<unsigned>(d % nphi);
            const unsigned j = firstRing + r, jm = nu - 1u - j;  // the ring and its mirror
            const double phi = static_cast<double>(i) * dphi;
            const double cosT = u[j], sinT = std::sqrt(std::max(0.0, 1.0 - cosT * cosT));
            const double sx = beta * sinT * std::cos(phi), sy = beta * sinT * std::sin(phi), sz = beta * cosT;
            dComplex Ux{0.0, 0.0}, Uy{0.0, 0.0}, Uz{0.0, 0.0};  // cos(theta) >= 0
            dComplex Dx{0.0, 0.0}, Dy{0.0, 0.0}, Dz{0.0, 0.0};  // the mirror ring, or the images
            for (std::size_t g = 0; g < groups.size(); ++g) {
                const PointGroup& G = groups[g];
                const RadiatingPoint* p = &pts[G.first];
                if (G.straight) {
                    const double* e = &step[3u * g];
                    const double* t = &tangent[3u * g];
                    const double hz = p->x * sx + p->y * sy, vz = p->z * sz;
                    const double hs = e[0] * sx + e[1] * sy, vs = e[2] * sz;
                    const dComplex qUp = Cexpj(hs + vs), qDown = Cexpj(hs - vs);
                    const dComplex* a = &amplitude[G.first];
                    dComplex sUp = a[G.count - 1u], sDown = sUp;
                    for (std::size_t k = G.count - 1u; k-- > 0;) {
                        sUp = sUp * qUp + a[k];
                        sDown = sDown * qDown + a[k];
                    }
                    sUp = sUp * Cexpj(hz + vz);
                    sDown = sDown * Cexpj(hz - vz);
                    Ux += sUp * t[0];
                    Uy += sUp * t[1];
                    Uz += sUp * t[2];
                    Dx += sDown * t[0];
                    Dy += sDown * t[1];
                    Dz += sDown * t[2];
                } else {
                    for (std::size_t k = 0; k < G.count; ++k, ++p) {
                        const double hz = p->x * sx + p->y * sy, vz = p->z * sz;
                        const dComplex up = Cexpj(hz + vz), down = Cexpj(hz - vz);
                        Ux += up * p->Jx;
                        Uy += up * p->Jy;
                        Uz += up * p->Jz;
                        Dx += down * p->Jx;
                        Dy += down * p->Jy;
                        Dz += down * p->Jz;
                    }
                }
            }
            const double ux = sx / beta, uy = sy / beta;
            if (overGround) {
                // The image: horizontal current reversed, vertical kept.
                const dComplex Fx = Ux - Dx, Fy = Uy - Dy, Fz = Uz + Dz;
                const dComplex rad = Fx * ux + Fy * uy + Fz * cosT;
                E2[static_cast<std::size_t>(j) * nphi + i] =
                    A * A * (cnorm(Fx) + cnorm(Fy) + cnorm(Fz) - cnorm(rad));
            } else {
                const dComplex ru = Ux * ux + Uy * uy + Uz * cosT;
                E2[static_cast<std::size_t>(j) * nphi + i] =
                    A * A * (cnorm(Ux) + cnorm(Uy) + cnorm(Uz) - cnorm(ru));
                if (jm != j) {
                    const dComplex rm = Dx * ux + Dy * uy - Dz * cosT;
                    E2[static_cast<std::size_t>(jm) * nphi + i] =
                        A * A * (cnorm(Dx) + cnorm(Dy) + cnorm(Dz) - cnorm(rm));
                }
            }
        },
        threads != 0 ? threads : ThreadsForIdleProcessors());
    // Summed in a fixed order: the figure does not depend on the thread count.
    double total = 0.0;
    for (unsigned j = 0; j < nu; ++j) {
        double ring = 0.0;
        for (unsigned i = 0; i < nphi; ++i) ring += E2[static_cast<std::size_t>(j) * nphi + i];
        total += wu[j] * ring;
    }
    integral = total * dphi;
    return true;
}

bool PowerBudgetConsistent(const double& Win, const double& Wloss, const double& Wrad) {
    // Written so that a NaN in any figure fails: every comparison with a NaN is false.
    if (!(std::isfinite(Win) && std::isfinite(Wloss) && std::isfinite(Wrad))) return false;
    return Win > 0.0 && Wrad <= 1.01 * Win && Wloss <= 1.01 * Win;
}

bool RadiationMatchesBalance(const double& Win, const double& Wloss, const double& Wpattern, bool absorbing) {
    // Relative to the input power, so that a model that loses nearly all of
    // its input in loads is not judged by the rounding of a small difference.
    const double excess = (Wpattern - (Win - Wloss)) / Win;
    if (!std::isfinite(excess)) return false;
    if (absorbing) return excess <= RADIATION_BALANCE_TOLERANCE;
    return std::fabs(excess) <= RADIATION_BALANCE_TOLERANCE;
}
