#include "fields/EFieldValue.h"

#include <cmath>

#include "EMMath64/Geometry.h"
#include "EMMath64/Quadrature.h"
#include "fields/FiniteSlab.h"
#include "fields/IntegrandEField.h"
#include "model/Wire.h"
#include "model/WireList.h"
#include "records/Configuration.h"

namespace {

// The three component integrals of one half of a triangle.
struct Field3 {
    dComplex x, y, z;
};

inline Field3 operator+(const Field3& a, const Field3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Field3 operator-(const Field3& a, const Field3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

struct Integrands {
    ComplexIntegrand ex, ey, ez;
};

// A piece whose centre lies within this many piece lengths of the observation
// point (or of its mirror image in the ground plane) is integrated
// adaptively: nearer than that the midpoint rule misses the near field of the
// piece's charge and current, which grows as the inverse square of the
// distance to the wire. The farther pieces keep the midpoint rule; their
// error in the field falls off as the square of the piece length over the
// distance, and stays within a few tenths of a percent of the field even one
// piece length off a wire.
constexpr double NEAR_PIECES = 4.0;

// How the halves of one observation point are integrated: the integrands of
// the ground, the tolerance of the adaptive rule (the matrix fill's), and the
// observation point's mirror image where a ground plane reflects the pieces.
struct Rule {
    Integrands f;
    double tol;
    bool mirrored;
    double Zimage;
};

Rule RuleOf(const Integrands& f) {
    const Configuration& C = EMSetup::Config;
    Rule r{f, C.QuadTol, C.tground != NONEGND, 0.0};
    // A lossy ground reflects in the plane z = 0, a perfect ground (and the
    // plane under a substrate) in z = Zheight.
    r.Zimage = C.tground == REALGND ? -IntegrandEField::Z : 2.0 * C.Zheight - IntegrandEField::Z;
    return r;
}

// Whether the half [a, b] of wire w lies within NEAR_PIECES piece lengths of
// the observation point or of its image.
bool NearHalf(const Rule& r, const Wire* w, double a, double b) {
    double x, y, z, Dx, Dy, Dz;
    w->CurveXYZ(0.5 * (a + b), x, y, z, Dx, Dy, Dz);
    const double reach2 = SQR(NEAR_PIECES * (b - a)) * (SQR(Dx) + SQR(Dy) + SQR(Dz));
    const double rho2 = SQR(IntegrandEField::X - x) + SQR(IntegrandEField::Y - y);
    if (rho2 + SQR(IntegrandEField::Z - z) <= reach2) return true;
    return r.mirrored && rho2 + SQR(r.Zimage - z) <= reach2;
}

// The half [a, b] of wire w with basis index p and slope sign sig: the
// midpoint rule, or near the observation point (`near`, from NearHalf) the
// matrix fill's adaptive rule, which follows the field of the currents as
// closely as that rule's tolerance allows.
Field3 Half(const Rule& r, Wire* w, unsigned p, int sig, double a, double b, bool near) {
    IntegrandEField::wire = w;
    IntegrandEField::p = p;
    IntegrandEField::sig = sig;
    const Integrands& f = r.f;
    if (near) return {EMQuad(f.ex, a, b, r.tol), EMQuad(f.ey, a, b, r.tol), EMQuad(f.ez, a, b, r.tol)};
    return {GaussQuad1(f.ex, a, b), GaussQuad1(f.ey, a, b), GaussQuad1(f.ez, a, b)};
}

// The half of a junction or ground junction at the wire end `end`: the first
// piece falls from the start (p = 0), the last piece rises to the end
// (p = Segments + 1).
Field3 EndHalf(const Rule& r, Wire* w, TConnection end) {
    if (end == START) {
        const double a = w->Smin, b = w->Smin + w->Ds;
        return Half(r, w, 0, -1, a, b, NearHalf(r, w, a, b));
    }
    const double a = w->Smax - w->Ds, b = w->Smax;
    return Half(r, w, static_cast<unsigned>(w->Segments) + 1u, 1, a, b, NearHalf(r, w, a, b));
}

// The charge that a ground junction's half leaves where its wire meets a
// lossy ground. The current of the half runs into the ground there; the
// charge of the half (the integral of its slope, sig) is matched by the
// opposite charge at the point of contact, so that the direct wave of the
// wire's currents is that of a neutral current element. (Over a perfect
// ground the image half carries the current on and holds that charge.) The
// field of a point charge of -sig at r(s_end), in the lossy family's units
// (divided by beta^2).
Field3 ContactCharge(const Wire* w, TConnection end) {
    const double s = end == START ? w->Smin : w->Smax;
    const double charge = end == START ? 1.0 : -1.0;
    double x, y, z, Dx, Dy, Dz;
    w->CurveXYZ(s, x, y, z, Dx, Dy, Dz);
    const double u[3] = {IntegrandEField::X - x, IntegrandEField::Y - y, IntegrandEField::Z - z};
    const double R = std::sqrt(SQR(u[0]) + SQR(u[1]) + SQR(u[2]) + SQR(0.1 * w->radius));
    const double beta = IntegrandEField::beta;
    // -grad of e^(-j beta R) / R, per unit of the vector from the charge.
    const dComplex g =
        Cexpj(-beta * R) * dComplex{1.0 / R, beta} * (charge / (R * R * IntegrandEField::beta2));
    return {g * u[0], g * u[1], g * u[2]};
}

// The current of a junction runs along wire1 into the junction and on along
// wire2 away from it: wire1's half counts + at its END and - at its START,
// wire2's half + at its START and - at its END.
template <class T>
T JunctionSum(const T& H1, const T& H2, TConnection end1, TConnection end2) {
    const T a = end1 == END ? H1 : T{} - H1;
    const T b = end2 == START ? H2 : T{} - H2;
    return a + b;
}

inline void Accumulate(Field3& E, const dComplex& I, const Field3& d) {
    E.x += I * d.x;
    E.y += I * d.y;
    E.z += I * d.z;
}

bool OnSubstrate(const Wire* w) { return w->p1.z == 0.0 && w->p2.z == 0.0; }

// Midpoint integral of the substrate charge integrand over one half.
dComplex ChargeHalf(Wire* w, int sig, double a, double b) {
    IntegrandEField::wire = w;
    IntegrandEField::sig = sig;
    return GaussQuad1(IntegrandEField::PCBEzField, a, b);
}

dComplex ChargeEndHalf(Wire* w, TConnection end) {
    if (!OnSubstrate(w)) return dComplex{0.0, 0.0};
    if (end == START) return ChargeHalf(w, -1, w->Smin, w->Smin + w->Ds);
    return ChargeHalf(w, 1, w->Smax - w->Ds, w->Smax);
}

// Charge term of the substrate surface: the charges of the halves lying on
// the substrate (both wire ends in z = 0) with the scalar kernel; ground
// junctions add nothing.
dComplex SubstrateCharge(WireList* wirelist, ConnectList* connectlist, dComplex* Iv) {
    dComplex S{0.0, 0.0};
    WORD ii = 0;
    for (Wire* w = wirelist->location; w != nullptr; w = w->Next) {
        if (OnSubstrate(w)) {
            for (unsigned P = 1; P <= w->Segments; ++P) {
                const double a = w->Smin + (P - 1) * w->Ds;
                const dComplex d =
                    ChargeHalf(w, 1, a, a + w->Ds) + ChargeHalf(w, -1, a + w->Ds, a + 2.0 * w->Ds);
                S += Iv[static_cast<WORD>(ii + P - 1)] * d;
            }
        }
        ii = static_cast<WORD>(ii + w->Segments);
    }
    if (connectlist != nullptr) {
        for (Connection* c = connectlist->location; c != nullptr; c = c->Next) {
            const dComplex G1 = ChargeEndHalf(c->wire1, c->WirePoint1);
            const dComplex G2 = ChargeEndHalf(c->wire2, c->WirePoint2);
            S += Iv[ii] * JunctionSum(G1, G2, c->WirePoint1, c->WirePoint2);
            ii = static_cast<WORD>(ii + 1);
        }
    }
    return S;
}

}  // namespace

bool NearFieldByImages() {
    const Configuration& C = EMSetup::Config;
    return C.tground == NONEGND || C.tground == PECGND || C.tground == REALGND ||
           (C.tground == SUBSTRATE && C.SlabType == 0);
}

bool EFieldValue(WireList* wirelist, ConnectList* connectlist, GNDConnectList* gndconnectlist, dComplex* Iv,
                 const double& X, const double& Y, const double& Z, dComplex& Ex, dComplex& Ey,
                 dComplex& Ez) {
    const Configuration& C = EMSetup::Config;
    Ex = Ey = Ez = dComplex{0.0, 0.0};
    // A finite ground slab adds the diffraction at its edges and corners; it
    // has its own integration, which names its integrands itself.
    if (!NearFieldByImages()) {
        if (wirelist == nullptr || Iv == nullptr) return false;
        EFieldFiniteSlab(wirelist, connectlist, gndconnectlist, Iv, X, Y, Z, Ex, Ey, Ez);
        return true;
    }
    const Integrands f{IntegrandEField::ExFuncPtr, IntegrandEField::EyFuncPtr, IntegrandEField::EzFuncPtr};
    if (f.ex == nullptr || f.ey == nullptr || f.ez == nullptr || wirelist == nullptr || Iv == nullptr)
        return false;

    IntegrandEField integrand;
    IntegrandEField::X = X;
    IntegrandEField::Y = Y;
    IntegrandEField::Z = Z;
    const Rule rule = RuleOf(f);
    const bool lossyGround = C.tground == REALGND;
    Field3 E{};

    // Wire nodes: node P (from 1) rises over piece P - 1 and falls over piece
    // P; whether a piece is near is decided once for the two nodes beside it.
    WORD ii = 0;
    for (Wire* w = wirelist->location; w != nullptr; w = w->Next) {
        bool nearRising = w->Segments > 0 && NearHalf(rule, w, w->Smin, w->Smin + w->Ds);
        for (unsigned P = 1; P <= w->Segments; ++P) {
            const dComplex Ic = Iv[static_cast<WORD>(ii + P - 1)];
            const double a = w->Smin + (P - 1) * w->Ds;
            const double b = a + w->Ds;
            const bool nearFalling = NearHalf(rule, w, b, b + w->Ds);
            const Field3 rising = Half(rule, w, P, 1, a, b, nearRising);
            const Field3 falling = Half(rule, w, P, -1, b, b + w->Ds, nearFalling);
            Accumulate(E, Ic, rising + falling);
            nearRising = nearFalling;
        }
        ii = static_cast<WORD>(ii + w->Segments);
    }
    if (connectlist != nullptr) {
        for (Connection* c = connectlist->location; c != nullptr; c = c->Next) {
            const Field3 H1 = EndHalf(rule, c->wire1, c->WirePoint1);
            const Field3 H2 = EndHalf(rule, c->wire2, c->WirePoint2);
            Accumulate(E, Iv[ii], JunctionSum(H1, H2, c->WirePoint1, c->WirePoint2));
            ii = static_cast<WORD>(ii + 1);
        }
    }
    // Ground junctions: the current runs along the wire into the ground; the
    // integrands of a perfect ground already contain the image half, a lossy
    // ground takes the charge at the point of contact.
    if (gndconnectlist != nullptr) {
        for (GNDConnection* g = gndconnectlist->location; g != nullptr; g = g->Next) {
            Field3 H = EndHalf(rule, g->wire, g->WirePoint);
            if (lossyGround) H = H + ContactCharge(g->wire, g->WirePoint);
            Accumulate(E, Iv[ii], g->WirePoint == END ? H : Field3{} - H);
            ii = static_cast<WORD>(ii + 1);
        }
    }
    Ex = integrand.ConstantE * E.x;
    Ey = integrand.ConstantE * E.y;
    Ez = integrand.ConstantE * E.z;

    if (C.tground == SUBSTRATE && C.Dielr != 1.0)
        Ez += integrand.ConstantEz * SubstrateCharge(wirelist, connectlist, Iv);
    return true;
}
