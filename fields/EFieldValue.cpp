#include "fields/EFieldValue.h"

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

// Midpoint rule over the half [a, b] of wire w with basis index p and slope
// sign sig.
Field3 Half(const Integrands& f, Wire* w, unsigned p, int sig, double a, double b) {
    IntegrandEField::wire = w;
    IntegrandEField::p = p;
    IntegrandEField::sig = sig;
    return {GaussQuad1(f.ex, a, b), GaussQuad1(f.ey, a, b), GaussQuad1(f.ez, a, b)};
}

// The half of a junction or ground junction at the wire end `end`: the first
// piece falls from the start (p = 0), the last piece rises to the end
// (p = Segments + 1).
Field3 EndHalf(const Integrands& f, Wire* w, TConnection end) {
    if (end == START) return Half(f, w, 0, -1, w->Smin, w->Smin + w->Ds);
    return Half(f, w, static_cast<unsigned>(w->Segments) + 1u, 1, w->Smax - w->Ds, w->Smax);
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
    Field3 E{};

    // Wire nodes: node P (from 1) rises over piece P - 1 and falls over piece P.
    WORD ii = 0;
    for (Wire* w = wirelist->location; w != nullptr; w = w->Next) {
        for (unsigned P = 1; P <= w->Segments; ++P) {
            const dComplex Ic = Iv[static_cast<WORD>(ii + P - 1)];
            const double a = w->Smin + (P - 1) * w->Ds;
            const double b = a + w->Ds;
            const Field3 rising = Half(f, w, P, 1, a, b);
            const Field3 falling = Half(f, w, P, -1, b, b + w->Ds);
            Accumulate(E, Ic, rising + falling);
        }
        ii = static_cast<WORD>(ii + w->Segments);
    }
    if (connectlist != nullptr) {
        for (Connection* c = connectlist->location; c != nullptr; c = c->Next) {
            const Field3 H1 = EndHalf(f, c->wire1, c->WirePoint1);
            const Field3 H2 = EndHalf(f, c->wire2, c->WirePoint2);
            Accumulate(E, Iv[ii], JunctionSum(H1, H2, c->WirePoint1, c->WirePoint2));
            ii = static_cast<WORD>(ii + 1);
        }
    }
    // Ground junctions: the current runs along the wire into the ground; the
    // integrands of the ground already contain the image half.
    if (gndconnectlist != nullptr) {
        for (GNDConnection* g = gndconnectlist->location; g != nullptr; g = g->Next) {
            const Field3 H = EndHalf(f, g->wire, g->WirePoint);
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
