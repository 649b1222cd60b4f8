#include "model/Transforms.h"

#include <cmath>
#include <cstring>
#include <functional>

#include "EMMath64/Geometry.h"
#include "EMMath64/PiConstants.h"
#include "model/CurvedWires.h"

namespace {

// The data from which a wire's construction mode rebuilds it. Only the
// members that the mode uses mean anything; the others ride along.
struct Defining {
    TWire kind = LINE;
    int mode = 0;   // normalised mode value
    int count = 0;  // construction parameters in WP
    Point3Dd p1{0.0, 0.0, 0.0}, p2{0.0, 0.0, 0.0};
    Point3Dd O{0.0, 0.0, 0.0};  // centre or frame origin
    Point3Dd M{0.0, 0.0, 0.0};  // middle point of a parabolic wire
    double Radius = 0.0, Pitch = 0.0, Turns = 0.0;
    double WP[6] = {};
};

// Mode values outside the known ones fall to the last mode of the kind.
bool Extract(const Wire& w, Defining& d) {
    d.kind = w.twire;
    d.p1 = w.p1;
    d.p2 = w.p2;
    switch (w.twire) {
        case LINE:
            d.mode = static_cast<const Linear&>(w).tlinear == TWO_POINTS ? 0 : 1;
            break;
        case ARC: {
            const auto& a = static_cast<const ArcCurve&>(w);
            d.mode = a.tarccurve == THREE_POINTS ? 0 : 1;
            d.O = a.Origin();
            d.Radius = a.Radius;
            break;
        }
        case CIRCLE: {
            const auto& c = static_cast<const Circle&>(w);
            d.mode = (c.tcircle == 0 || c.tcircle == 1) ? c.tcircle : 2;
            d.O = c.Origin();
            d.Radius = c.Radius;
            break;
        }
        case HELIX: {
            const auto& h = static_cast<const Helix&>(w);
            d.mode = (h.thelix == 0 || h.thelix == 1) ? h.thelix : 2;
            d.O = h.Origin();
            d.Radius = h.Radius, d.Pitch = h.Pitch, d.Turns = h.Turns;
            break;
        }
        case QUADRATIC: {
            const auto& q = static_cast<const Quadratic&>(w);
            d.M = {q.Xm, q.Ym, q.Zm};
            break;
        }
        case ARCHSPIRAL: {
            const auto& s = static_cast<const Archspiral&>(w);
            d.O = s.Origin();
            d.Radius = s.Radius, d.Pitch = s.Pitch, d.Turns = s.Turns;
            break;
        }
        case LOGSPIRAL: {
            const auto& s = static_cast<const Logspiral&>(w);
            d.O = s.Origin();
            d.Radius = s.Radius, d.Pitch = s.Pitch, d.Turns = s.Turns;
            break;
        }
        default:
            return false;  // ELLIPSE has no class; unknown tags are left alone
    }
    static const int counts[8][3] = {{0, 3, 0}, {3, 3, 0}, {3, 6, 4}, {3, 1, 4},
                                     {0, 0, 0}, {0, 0, 0}, {3, 0, 0}, {3, 0, 0}};
    d.count = counts[d.kind][d.mode];
    if (d.count > 0) {
        if (w.WParameters == nullptr) return false;  // a mode that needs parameters but has none
        std::memcpy(d.WP, w.WParameters, sizeof(double) * static_cast<std::size_t>(d.count));
    }
    return true;
}

// Points held in WP: [point] for both arc modes, [point, point] for the
// circle through three points.
int WPPoints(const Defining& d) {
    if (d.kind == ARC) return 1;
    if (d.kind == CIRCLE && d.mode == 1) return 2;
    return 0;
}

// Direction (phi, theta) held in WP[0], WP[1], or null.
double* DirAngles(Defining& d) {
    const bool has = (d.kind == LINE && d.mode == 1) || (d.kind == CIRCLE && d.mode == 0) ||
                     (d.kind == HELIX && d.mode == 0) || d.kind == ARCHSPIRAL || d.kind == LOGSPIRAL;
    return has ? d.WP : nullptr;
}

// Normal or axis vector held in WP[0..2], or null.
double* DirVector(Defining& d) {
    return ((d.kind == CIRCLE || d.kind == HELIX) && d.mode == 2) ? d.WP : nullptr;
}

// Start rotation about the normal or axis, or null.
double* StartRotation(Defining& d) {
    if (d.kind == CIRCLE) return d.mode == 0 ? &d.WP[2] : d.mode == 2 ? &d.WP[3] : nullptr;
    if (d.kind == HELIX) return d.mode == 0 ? &d.WP[2] : d.mode == 1 ? &d.WP[0] : &d.WP[3];
    if (d.kind == ARCHSPIRAL || d.kind == LOGSPIRAL) return &d.WP[2];
    return nullptr;
}

// Applies f to every point of the defining data.
void MapPoints(Defining& d, const std::function<Point3Dd(const Point3Dd&)>& f) {
    d.p1 = f(d.p1);
    d.p2 = f(d.p2);
    d.O = f(d.O);
    d.M = f(d.M);
    for (int k = 0; k < WPPoints(d); ++k) {
        const Point3Dd q = f({d.WP[3 * k], d.WP[3 * k + 1], d.WP[3 * k + 2]});
        d.WP[3 * k] = q.x, d.WP[3 * k + 1] = q.y, d.WP[3 * k + 2] = q.z;
    }
}

// Rebuilds the wire from d with NewWire true; on success stores d's
// construction parameters in the wire's WParameters.
bool Build(Wire& wire, const Defining& d) {
    const double* WP = d.WP;
    const Point3Dd& a = d.p1;
    const Point3Dd& b = d.p2;
    const bool fresh = true;
    bool ok = false;
    switch (d.kind) {
        case LINE: {
            auto& w = static_cast<Linear&>(wire);
            if (d.mode == 0)
                w.Put_0(a.x, a.y, a.z, b.x, b.y, b.z, fresh);
            else
                w.Put_1(a.x, a.y, a.z, WP[0], WP[1], WP[2], fresh);
            ok = true;
            break;
        }
        case ARC: {
            auto& w = static_cast<ArcCurve&>(wire);
            ok = d.mode == 0 ? w.Put_0(a.x, a.y, a.z, WP[0], WP[1], WP[2], b.x, b.y, b.z, fresh)
                             : w.Put_1(a.x, a.y, a.z, d.O.x, d.O.y, d.O.z, WP[0], WP[1], WP[2], fresh);
            break;
        }
        case CIRCLE: {
            auto& w = static_cast<Circle&>(wire);
            if (d.mode == 0)
                ok = w.Put_0(d.O.x, d.O.y, d.O.z, d.Radius, WP[0], WP[1], WP[2], fresh);
            else if (d.mode == 1)
                ok = w.Put_1(a.x, a.y, a.z, WP[0], WP[1], WP[2], WP[3], WP[4], WP[5], fresh);
            else
                ok = w.Put_2(d.O.x, d.O.y, d.O.z, d.Radius, WP[0], WP[1], WP[2], WP[3], fresh);
            break;
        }
        case HELIX: {
            auto& w = static_cast<Helix&>(wire);
            if (d.mode == 0)
                ok = w.Put_0(a.x, a.y, a.z, d.Radius, d.Pitch, d.Turns, WP[0], WP[1], WP[2], fresh);
            else if (d.mode == 1)
                ok = w.Put_1(a.x, a.y, a.z, b.x, b.y, b.z, d.Radius, d.Turns, WP[0], fresh);
            else
                ok = w.Put_2(a.x, a.y, a.z, d.Radius, d.Pitch, d.Turns, WP[0], WP[1], WP[2], WP[3], fresh);
            break;
        }
        case QUADRATIC:
            ok =
                static_cast<Quadratic&>(wire).Put_0(a.x, a.y, a.z, d.M.x, d.M.y, d.M.z, b.x, b.y, b.z, fresh);
            break;
        case ARCHSPIRAL:
            ok = static_cast<Archspiral&>(wire).Put_0(a.x, a.y, a.z, d.Radius, d.Pitch, d.Turns, WP[0], WP[1],
                                                      WP[2], fresh);
            break;
        case LOGSPIRAL:
            ok = static_cast<Logspiral&>(wire).Put_0(a.x, a.y, a.z, d.Radius, d.Pitch, d.Turns, WP[0], WP[1],
                                                     WP[2], fresh);
            break;
        default:
            return false;
    }
    if (!ok) return false;
    if (d.count > 0) {
        if (wire.WParameters == nullptr) wire.WParameters = new double[d.count];
        std::memcpy(wire.WParameters, d.WP, sizeof(double) * static_cast<std::size_t>(d.count));
    } else {
        delete[] wire.WParameters;
        wire.WParameters = nullptr;
    }
    return true;
}

Point3Dd RotateAbout(const Point3Dd& P, const Point3Dd& C, double theta, double phi, double angle) {
    Point3Dd Q;
    RotatePoint(P.x, P.y, P.z, C.x, C.y, C.z, theta, phi, angle, Q.x, Q.y, Q.z);
    return Q;
}

// Turns the direction (phi, theta) stored in dir[0], dir[1] about an axis
// through the origin and stores the new angles.
void RotateDirection(double* dir, double theta, double phi, double angle) {
    const Point3Dd u{std::cos(dir[0]) * std::sin(dir[1]), std::sin(dir[0]) * std::sin(dir[1]),
                     std::cos(dir[1])};
    const Point3Dd v = RotateAbout(u, {0.0, 0.0, 0.0}, theta, phi, angle);
    SphericalCoord(v.x, v.y, v.z, dir[0], dir[1]);
}

// A rebuilt frame within this angle (radians) of the turned one already
// follows the turn: its start rotation is kept as stored rather than changed
// by a rounding residue.
constexpr double FRAME_ROUNDING = 1e-12;

// Angle (radians, right-handed about the curve's axis K) from the curve's
// start direction I to the unit vector target, which lies in the plane
// normal to K.
double FrameTwist(const Curve& c, const Point3Dd& target) {
    const Point3Dd I{c.Ix, c.Iy, c.Iz};
    const Point3Dd K{c.Kx, c.Ky, c.Kz};
    return std::atan2(Dot(Cross(I, target), K), Dot(I, target));
}

// Mirroring through the origin reverses every direction; a plane curve or a
// helix keeps a positive radius if its start turns half a turn about its
// normal instead.
void HalfTurn(double& rotangle) { rotangle = rotangle >= PI ? rotangle - PI : rotangle + PI; }

void MaterialsScaled(Wire& w, double f, bool coating) {
    const double a = std::abs(f);
    const double thickness = coating ? a * w.CoatingThickness : w.CoatingThickness;
    w.Put(w.Segments, w.tsection, a * w.r1, a * w.r2, w.Resistivity, w.Permittivity, w.Permeability,
          thickness);
}

// A new, empty wire of the given kind.
Wire* NewWireOfKind(TWire kind) {
    switch (kind) {
        case LINE:
            return new Linear();
        case ARC:
            return new ArcCurve();
        case CIRCLE:
            return new Circle();
        case HELIX:
            return new Helix();
        case QUADRATIC:
            return new Quadratic();
        case ARCHSPIRAL:
            return new Archspiral();
        case LOGSPIRAL:
            return new Logspiral();
        default:
            return nullptr;
    }
}

}  // namespace

bool RotateSelectedWire(const double& rotangle, const double& theta, const double& phi, const double& X0,
                        const double& Y0, const double& Z0) {
    Wire* w = WireList::SelectedWire;
    Defining d;
    if (w == nullptr || !Extract(*w, d)) return false;
    const Point3Dd C{X0, Y0, Z0};
    const Point3Dd origin{0.0, 0.0, 0.0};
    MapPoints(d, [&](const Point3Dd& P) { return RotateAbout(P, C, theta, phi, rotangle); });
    if (double* dir = DirAngles(d)) RotateDirection(dir, theta, phi, rotangle);
    if (double* N = DirVector(d)) {
        const Point3Dd n = RotateAbout({N[0], N[1], N[2]}, origin, theta, phi, rotangle);
        N[0] = n.x, N[1] = n.y, N[2] = n.z;
    }
    double* start = StartRotation(d);
    if (start == nullptr) return Build(*w, d);
    // The frame of these modes is the spherical frame of the axis direction,
    // turned about the axis by the start rotation. The spherical frame of the
    // turned direction is not in general the turned spherical frame (a turn
    // about x or y tilts theta-hat against the new axis), so the curve's start
    // direction I must be carried along explicitly: the start rotation takes
    // up the angle about the new axis from the rebuilt I to the turned one.
    const auto& curve = static_cast<const Curve&>(*w);
    const Point3Dd turnedI = RotateAbout({curve.Ix, curve.Iy, curve.Iz}, origin, theta, phi, rotangle);
    if (!Build(*w, d)) return false;
    const double twist = FrameTwist(curve, turnedI);
    if (!(std::abs(twist) > FRAME_ROUNDING)) return true;
    *start += twist;
    return Build(*w, d);
}

bool MoveSelectedWire(const double& DX, const double& DY, const double& DZ) {
    Wire* w = WireList::SelectedWire;
    Defining d;
    if (w == nullptr || !Extract(*w, d)) return false;
    const Point3Dd D{DX, DY, DZ};
    MapPoints(d, [&](const Point3Dd& P) { return P + D; });
    return Build(*w, d);
}

bool CopySelectedWire(WireList* wirelist, const double& DX, const double& DY, const double& DZ,
                      const double& RotX, const double& RotY, const double& RotZ) {
    const Wire* w = WireList::SelectedWire;
    Defining d;
    if (w == nullptr || wirelist == nullptr || !Extract(*w, d)) return false;
    const Point3Dd D{DX, DY, DZ};
    MapPoints(d, [&](const Point3Dd& P) { return P + D; });
    if (d.kind == LINE) {
        // Straight wires also turn about the x, then y, then z axis through the
        // origin. Every turn is made, a zero one too: the stored direction of a
        // wire given by angles then always comes back in the form the spherical
        // coordinates give (azimuth in [0, 2 pi), the on-axis azimuth fixed), so
        // a copy stores the same angles whatever the rotations are.
        const double axes[3][3] = {{RotX, PI / 2, 0.0}, {RotY, PI / 2, PI / 2}, {RotZ, 0.0, 0.0}};
        for (const auto& ax : axes) {
            MapPoints(d, [&](const Point3Dd& P) {
                return RotateAbout(P, {0.0, 0.0, 0.0}, ax[1], ax[2], ax[0]);
            });
            if (double* dir = DirAngles(d)) RotateDirection(dir, ax[1], ax[2], ax[0]);
        }
    }
    Wire* copy = NewWireOfKind(d.kind);
    if (copy == nullptr) return false;
    copy->Put(w->Segments, w->tsection, w->r1, w->r2, w->Resistivity, w->Permittivity, w->Permeability,
              w->CoatingThickness);
    if (!Build(*copy, d)) {
        copy->Delete();
        return false;
    }
    copy->AutoScale();
    if (!wirelist->AddWire(copy)) {
        copy->Delete();
        return false;
    }
    return true;
}

bool ScaleSelectedWire(const BYTE& ScaleType, const double& ScaleFactor, const bool& bWireRadius,
                       const bool& bWireCoating, const double& Xscale, const double& Yscale,
                       const double& Zscale) {
    Wire* w = WireList::SelectedWire;
    Defining d;
    if (w == nullptr || !Extract(*w, d)) return false;
    const double f = ScaleFactor;
    switch (ScaleType) {
        case 0: {
            if (f == 0.0 || !std::isfinite(f)) return false;  // would collapse the wire to a point
            const double a = std::abs(f);
            MapPoints(d, [&](const Point3Dd& P) { return f * P; });
            d.Radius *= a;
            // A helix's pitch is an advance along its axis and follows the
            // signed factor; a spiral's pitch is radial growth.
            d.Pitch *= (d.kind == HELIX) ? f : a;
            if (d.kind == LINE && d.mode == 1) d.WP[2] *= f;
            if (f < 0.0) {
                if (double* rot = StartRotation(d)) HalfTurn(*rot);
                // The mirror image winds the other way round.
                if (d.kind == HELIX && d.mode == 1) d.Turns = -d.Turns;
            }
            if (!Build(*w, d)) return false;
            if (bWireRadius) MaterialsScaled(*w, f, bWireCoating);
            return true;
        }
        case 1: {
            if (d.kind != LINE || f == 0.0 || !std::isfinite(f)) return false;
            const Point3Dd chord = w->p2 - w->p1;
            if (d.mode == 0) {
                if (f > 0.0)
                    d.p2 = d.p1 + f * chord;
                else
                    d.p1 = d.p2 + f * chord;
            } else {
                d.WP[2] *= f;
                if (f < 0.0) d.p1 = d.p2;  // starts at the old end and runs backwards
            }
            return Build(*w, d);
        }
        case 2: {
            MapPoints(d, [&](const Point3Dd& P) {
                return Point3Dd{Xscale * P.x, Yscale * P.y, Zscale * P.z};
            });
            if (d.kind == LINE && d.mode == 1) {
                d.mode = 0;
                d.count = 0;
            }
            return Build(*w, d);
        }
        default:
            return false;
    }
}
