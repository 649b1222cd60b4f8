#include "fields/FiniteSlab.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

#include "EMMath64/PiConstants.h"
#include "EMMath64/Quadrature.h"
#include "fields/IntegrandEField.h"
#include "fields/SlabDiffraction.h"
#include "fields/UTD.h"
#include "model/Wire.h"
#include "model/WireList.h"
#include "records/Configuration.h"

namespace {

// Edge angles within phi' of pi lie between the shadow boundaries of the
// incident and the reflected ray, where the coefficients' 1/cos terms blow
// up; they are moved to 1.1 phi' off pi.
constexpr double SHADOW_MOVE = 1.1;
// A ground junction's ray leaving exactly along the slab's plane outward.
constexpr double GROUND_PHI_MOVE = 1e-6;

struct Field3 {
    dComplex x, y, z;
};

inline Field3 operator+(const Field3& a, const Field3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }

// One half piece of a basis function: the wire, the basis index and slope sign
// the integrands weight it with, its parameter interval, and the sign with
// which it enters the basis function (the current's reference direction).
struct Half {
    Wire* wire;
    unsigned p;
    int sig;
    double a, b;
    bool negate;
};

// A basis function: one or two halves, the point from which its radiation
// leaves for the slab edges (single precision, like the wire's drawing
// points), the sign of its contribution, and whether it is a ground junction
// (which keeps the edge angle unless it lies exactly on the plane outward).
struct Basis {
    Half half[2];
    int count = 0;
    float X0 = 0, Y0 = 0, Z0 = 0;
    bool subtract = false;
    bool grounded = false;
};

Half StartHalf(Wire* w, bool negate) { return {w, 0, -1, w->Smin, w->Smin + w->Ds, negate}; }

Half EndHalf(Wire* w, bool negate) {
    const double b = w->Smax;
    return {w, static_cast<unsigned>(w->Segments) + 1u, 1, b - w->Ds, b, negate};
}

void SetReference(Basis& B, const Wire* w, double s) {
    w->DrawCurveXYZ(static_cast<float>(s), B.X0, B.Y0, B.Z0);
}

// The basis function's field with the given integrands at the point held in
// IntegrandEField::X, Y, Z, one midpoint sample per half.
Field3 SumHalves(const Basis& B, ComplexIntegrand fx, ComplexIntegrand fy, ComplexIntegrand fz) {
    Field3 E{};
    for (int i = 0; i < B.count; ++i) {
        const Half& h = B.half[i];
        IntegrandEField::wire = h.wire;
        IntegrandEField::p = h.p;
        IntegrandEField::sig = h.sig;
        Field3 g{GaussQuad1(fx, h.a, h.b), GaussQuad1(fy, h.a, h.b), GaussQuad1(fz, h.a, h.b)};
        if (h.negate) g = {-g.x, -g.y, -g.z};
        E = i == 0 ? g : E + g;
    }
    return E;
}

// Free-space field of the basis function at the point (Px, Py) of the slab's
// plane: the field incident on a corner or an edge point.
Field3 Incident(const Basis& B, double Px, double Py) {
    IntegrandEField::X = Px;
    IntegrandEField::Y = Py;
    IntegrandEField::Z = EMSetup::Config.Zheight;
    return SumHalves(B, IntegrandEField::ExField, IntegrandEField::EyField, IntegrandEField::EzField);
}

// One edge of the slab: its line, its direction e (anticlockwise seen from
// +z, so that z x e points into the slab), and its corners A (where e points)
// and B.
struct Edge {
    bool alongX;    // parallel to x (searched in x) or to y
    double fixed;   // the edge's y (parallel to x) or x (parallel to y)
    double ex, ey;  // direction
    double Ax, Ay;  // corner A
    double Bx, By;  // corner B
};

// Whether a reference point kept in single precision lies at the height of
// the slab's edges: its height may sit a rounding below or above the edges'
// plane, and the edge angle of the ray it sends (measured from the slab's
// face) would flip by a full turn between the two. A grounded wire end is at
// the height, whichever way its coordinate rounded.
bool AtEdgeHeight(float Z0, double Zh) {
    const double z = Z0;
    return std::fabs(z - Zh) <=
           2.0 * std::numeric_limits<float>::epsilon() * std::max(std::fabs(z), std::fabs(Zh));
}

void AddDiffracted(Field3& dE, const Field3& Ei, const dComplex& Ds, const dComplex& Dh, const double* b1,
                   const double* f1, const double* b, const double* f) {
    Field3 Ed;
    DiffField(Ei.x, Ei.y, Ei.z, Ds, Dh, b1[0], b1[1], b1[2], f1[0], f1[1], f1[2], b[0], b[1], b[2], f[0],
              f[1], f[2], Ed.x, Ed.y, Ed.z);
    dE.x = dE.x + Ed.x;
    dE.y = dE.y + Ed.y;
    dE.z = dE.z + Ed.z;
}

// The fields that the four edges and four corners diffract towards (X, Y, Z).
// An edge whose line the point lies on, and every edge when the point lies
// in the slab's plane, is left out.
void EdgeSteps(const Basis& B, const double& X, const double& Y, const double& Z, Field3& dE) {
    const Configuration& C = EMSetup::Config;
    const double Zh = C.Zheight;
    const double xm = -0.5 * C.SlabLx, xp = 0.5 * C.SlabLx;
    const double ym = -0.5 * C.SlabLy, yp = 0.5 * C.SlabLy;
    const Edge edges[4] = {
        {true, ym, 1.0, 0.0, xp, ym, xm, ym},
        {false, xp, 0.0, 1.0, xp, yp, xp, ym},
        {true, yp, -1.0, 0.0, xm, yp, xp, yp},
        {false, xm, 0.0, -1.0, xm, ym, xm, yp},
    };
    const double X0 = B.X0, Y0 = B.Y0, Z0 = AtEdgeHeight(B.Z0, Zh) ? Zh : static_cast<double>(B.Z0);
    for (const Edge& e : edges) {
        if ((e.alongX ? Y : X) == e.fixed || Z == Zh) continue;
        bool bfound = false;
        const double Qe = e.alongX ? FindDiffPointXe(X0, Y0, Z0, X, Y, Z, e.fixed, bfound)
                                   : FindDiffPointYe(X0, Y0, Z0, X, Y, Z, e.fixed, bfound);
        const double Xe = e.alongX ? Qe : e.fixed;
        const double Ye = e.alongX ? e.fixed : Qe;
        double beta0, phi1, phi, s1, s, b1[3], f1[3], b[3], f[3];
        UTDBases(X0, Y0, Z0, Xe, Ye, Zh, X, Y, Z, e.ex, e.ey, 0.0, beta0, phi1, phi, s1, s, b1[0], b1[1],
                 b1[2], f1[0], f1[1], f1[2], b[0], b[1], b[2], f[0], f[1], f[2]);
        if (B.grounded) {
            if (phi == PI) phi = phi - GROUND_PHI_MOVE;
        } else if (phi + phi1 >= PI && phi + phi1 <= PI + phi1) {
            phi = PI - SHADOW_MOVE * phi1;
        } else if (phi - phi1 > PI - phi1 && phi - phi1 <= PI) {
            phi = PI + SHADOW_MOVE * phi1;
        }
        double Dr, kLa;
        dComplex Fm, Fp, Ds, Dh, DBs, DBh;
        CornerDiff(std::sin(beta0), phi1, phi, s1 / (s + s1), s, X0, Y0, Z0, X, Y, Z, e.Ax, e.Ay, Zh, e.Bx,
                   e.By, Zh, e.ex, e.ey, 0.0, Dr, Fm, Fp, kLa, Ds, Dh, DBs, DBh);
        AddDiffracted(dE, Incident(B, e.Ax, e.Ay), Ds, Dh, b1, f1, b, f);
        AddDiffracted(dE, Incident(B, e.Bx, e.By), DBs, DBh, b1, f1, b, f);
        if (bfound) {
            EdgeDiff(Dr, Fm, Fp, kLa, s, Ds, Dh);
            AddDiffracted(dE, Incident(B, Xe, Ye), Ds, Dh, b1, f1, b, f);
        }
    }
}

// The basis function's diffracted fields and, on and above the slab's plane,
// its direct field with its image; weighted by the current into E.
void AddBasis(const Basis& B, const dComplex& Ic, const double& X, const double& Y, const double& Z,
              Field3& E) {
    Field3 dE{};
    EdgeSteps(B, X, Y, Z, dE);
    IntegrandEField::X = X;
    IntegrandEField::Y = Y;
    IntegrandEField::Z = Z;
    if (Z >= EMSetup::Config.Zheight) {
        dE = dE + SumHalves(B, IntegrandEField::PECGNDExField, IntegrandEField::PECGNDEyField,
                            IntegrandEField::PECGNDEzField);
    }
    if (B.subtract) {
        E.x = E.x - Ic * dE.x;
        E.y = E.y - Ic * dE.y;
        E.z = E.z - Ic * dE.z;
    } else {
        E.x = E.x + Ic * dE.x;
        E.y = E.y + Ic * dE.y;
        E.z = E.z + Ic * dE.z;
    }
}

// The basis function of a wire-to-wire junction: the end piece of each wire at
// the junction, the current running along wire1 into the junction and on along
// wire2 away from it, radiating from wire1's end at the junction. False for an
// unknown pair of ends.
bool JunctionBasis(const Connection* c, Basis& B) {
    Wire* w1 = c->wire1;
    Wire* w2 = c->wire2;
    B.count = 2;
    B.grounded = false;
    if (c->WirePoint1 == START && c->WirePoint2 == START) {
        B.half[0] = StartHalf(w1, true);
        B.half[1] = StartHalf(w2, false);
        B.subtract = false;
    } else if (c->WirePoint1 == START && c->WirePoint2 == END) {
        B.half[0] = StartHalf(w1, false);
        B.half[1] = EndHalf(w2, false);
        B.subtract = true;
    } else if (c->WirePoint1 == END && c->WirePoint2 == START) {
        B.half[0] = EndHalf(w1, false);
        B.half[1] = StartHalf(w2, false);
        B.subtract = false;
    } else if (c->WirePoint1 == END && c->WirePoint2 == END) {
        B.half[0] = EndHalf(w1, false);
        B.half[1] = EndHalf(w2, true);
        B.subtract = false;
    } else {
        return false;
    }
    SetReference(B, w1, c->WirePoint1 == START ? B.half[0].a : B.half[0].b);
    return true;
}

// First node of a list; a missing list counts as empty.
template <class List>
auto Head(List* list) -> decltype(list->location) {
    return list != nullptr ? list->location : nullptr;
}

bool InSubstratePlane(const Wire* w) { return w->p1.z == 0.0 && w->p2.z == 0.0; }

// Substrate charge of one end piece (0 for a wire off the plane z = 0).
dComplex ChargeOfHalf(const Half& h) {
    if (!InSubstratePlane(h.wire)) return dComplex{0.0, 0.0};
    IntegrandEField::wire = h.wire;
    IntegrandEField::sig = h.sig;
    const dComplex g = GaussQuad1(IntegrandEField::PCBEzField, h.a, h.b);
    return h.negate ? -g : g;
}

// Charge term of the substrate surface: the charges of the wires lying in
// z = 0 and of the junction end pieces on them, with the scalar kernel;
// ground junctions add nothing.
dComplex SubstrateCharge(WireList* wirelist, ConnectList* connectlist, dComplex* Iv, const double& X,
                         const double& Y, const double& Z) {
    IntegrandEField::X = X;
    IntegrandEField::Y = Y;
    IntegrandEField::Z = Z;
    dComplex S{0.0, 0.0};
    std::size_t ii = 0;
    for (Wire* w = Head(wirelist); w != nullptr; w = w->Next) {
        if (InSubstratePlane(w)) {
            IntegrandEField::wire = w;
            for (unsigned p = 0; p < w->Segments; ++p) {
                IntegrandEField::sig = 1;
                double a = w->Smin + p * w->Ds;
                double b = a + w->Ds;
                dComplex q = GaussQuad1(IntegrandEField::PCBEzField, a, b);
                IntegrandEField::sig = -1;
                a = b;
                b = a + w->Ds;
                q = q + GaussQuad1(IntegrandEField::PCBEzField, a, b);
                S = S + Iv[ii + p] * q;
            }
        }
        ii += w->Segments;
    }
    for (Connection* c = Head(connectlist); c != nullptr; c = c->Next, ++ii) {
        Basis B;
        if (!JunctionBasis(c, B)) continue;
        const dComplex q = ChargeOfHalf(B.half[0]) + ChargeOfHalf(B.half[1]);
        S = B.subtract ? S - Iv[ii] * q : S + Iv[ii] * q;
    }
    return S;
}

}  // namespace

void EFieldFiniteSlab(WireList* wirelist, ConnectList* connectlist, GNDConnectList* gndconnectlist,
                      dComplex* Iv, const double& X, const double& Y, const double& Z, dComplex& Ex,
                      dComplex& Ey, dComplex& Ez) {
    const IntegrandEField integrand;
    Field3 E{{0.0, 0.0}, {0.0, 0.0}, {0.0, 0.0}};
    std::size_t ii = 0;

    for (Wire* w = Head(wirelist); w != nullptr; w = w->Next) {
        for (unsigned p = 0; p < w->Segments; ++p) {
            Basis B;
            const unsigned P = p + 1u;
            const double a = w->Smin + p * w->Ds;
            const double b = a + w->Ds;
            const double c = b + w->Ds;
            B.half[0] = {w, P, 1, a, b, false};
            B.half[1] = {w, P, -1, b, c, false};
            B.count = 2;
            SetReference(B, w, b);
            AddBasis(B, Iv[ii + p], X, Y, Z, E);
        }
        ii += w->Segments;
    }

    for (Connection* c = Head(connectlist); c != nullptr; c = c->Next, ++ii) {
        Basis B;
        if (JunctionBasis(c, B)) AddBasis(B, Iv[ii], X, Y, Z, E);
    }

    for (GNDConnection* g = Head(gndconnectlist); g != nullptr; g = g->Next, ++ii) {
        Basis B;
        B.count = 1;
        B.grounded = true;
        if (g->WirePoint == START) {
            B.half[0] = StartHalf(g->wire, false);
            B.subtract = true;
            SetReference(B, g->wire, B.half[0].a);
        } else {
            B.half[0] = EndHalf(g->wire, false);
            B.subtract = false;
            SetReference(B, g->wire, B.half[0].b);
        }
        AddBasis(B, Iv[ii], X, Y, Z, E);
    }

    Ex = integrand.ConstantE * E.x;
    Ey = integrand.ConstantE * E.y;
    Ez = integrand.ConstantE * E.z;
    if (EMSetup::Config.Dielr == 1.0) return;
    Ez = Ez + integrand.ConstantEz * SubstrateCharge(wirelist, connectlist, Iv, X, Y, Z);
}
