// Near field over a finite ground slab: a large slab gives the perfect ground
// plane's field, the slab's plane and the shadow below it, the symmetry of
// the square slab, junction and ground-junction basis functions against the
// same current carried by plain wire nodes, and the substrate charge term.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "EMMath64/Geometry.h"
#include "fields/EFieldValue.h"
#include "fields/FiniteSlab.h"
#include "fields/IntegrandEField.h"
#include "records/Configuration.h"
#include "tests/fields/FieldModels.h"

namespace {

struct Vec3 {
    dComplex x, y, z;
};
double Norm(const Vec3& a) { return std::sqrt(cnorm(a.x) + cnorm(a.y) + cnorm(a.z)); }
double Dist(const Vec3& a, const Vec3& b) { return Norm(Vec3{a.x - b.x, a.y - b.y, a.z - b.z}); }

constexpr double ZH = -0.01;  // slab plane, with the default thickness 0.01 its edges' plane too

class FiniteSlab : public ::testing::Test {
protected:
    ft::ConfigGuard guard;
    void SetUp() override {
        Configuration& C = EMSetup::Config;
        C.tground = SUBSTRATE;
        C.SlabType = 1;
        C.Dielr = 1.0;
        C.Zheight = ZH;
        C.SlabThickness = -ZH;
        C.SlabLx = C.SlabLy = 2.0;
        ft::SetFrequency(1.0);
    }

    static Vec3 Slab(ft::Model& m, const std::vector<dComplex>& I, double X, double Y, double Z) {
        std::vector<dComplex> Iv = I;
        Iv.resize(m.Unknowns() + 1);
        Vec3 E{};
        EFieldFiniteSlab(&m.wires, &m.connects, &m.grounds, Iv.data(), X, Y, Z, E.x, E.y, E.z);
        return E;
    }

    // The field with an infinite ground of the given kind (slab setting kept
    // aside), the integrands chosen as the near-field run chooses them.
    static Vec3 Infinite(ft::Model& m, const std::vector<dComplex>& I, double X, double Y, double Z,
                         TGround g) {
        Configuration& C = EMSetup::Config;
        const TGround keepG = C.tground;
        const BYTE keepT = C.SlabType;
        C.tground = g;
        C.SlabType = 0;
        const bool pec = g != NONEGND;
        IntegrandEField::ExFuncPtr = pec ? IntegrandEField::PECGNDExField : IntegrandEField::ExField;
        IntegrandEField::EyFuncPtr = pec ? IntegrandEField::PECGNDEyField : IntegrandEField::EyField;
        IntegrandEField::EzFuncPtr = pec ? IntegrandEField::PECGNDEzField : IntegrandEField::EzField;
        std::vector<dComplex> Iv = I;
        Iv.resize(m.Unknowns() + 1);
        Vec3 E{};
        EXPECT_TRUE(EFieldValue(&m.wires, &m.connects, &m.grounds, Iv.data(), X, Y, Z, E.x, E.y, E.z));
        C.tground = keepG;
        C.SlabType = keepT;
        return E;
    }
};

// A bent wire (one junction), a wire in the air, and two monopoles on the
// slab, one grounded at its start and one at its end.
struct MixedModel {
    ft::Model m;
    std::vector<dComplex> I;
    MixedModel() {
        m.AddLine({0.1, 0.1, ZH + 0.3}, {0.2, -0.1, ZH + 0.45}, 3, 1e-3);
        m.AddLine({-0.2, 0.1, ZH + 0.3}, {0.1, 0.1, ZH + 0.3}, 3, 1e-3);
        Wire* up = m.AddLine({-0.3, -0.2, ZH}, {-0.3, -0.2, ZH + 0.25}, 3, 1e-3);
        Wire* down = m.AddLine({0.3, -0.3, ZH + 0.25}, {0.3, -0.3, ZH}, 3, 1e-3);
        auto* g1 = new GNDConnection();
        g1->Put(*up, START);
        m.grounds.AddConnect(g1);
        auto* g2 = new GNDConnection();
        g2->Put(*down, END);
        m.grounds.AddConnect(g2);
        for (std::size_t k = 0; k < m.Unknowns(); ++k)
            I.push_back({std::cos(0.7 * k) + 0.2, 0.3 * std::sin(1.3 * k)});
    }
};

// Far from every edge the slab is the infinite perfect ground: the difference
// is the diffracted field, which falls off as the edges recede (here about as
// the inverse square of the slab's size: the field reaching an edge and the
// spreading of the ray it diffracts both fall off).
TEST_F(FiniteSlab, LargeSlabGivesThePerfectGroundField) {
    MixedModel mm;
    ASSERT_EQ(mm.m.connects.AllConnects, 1);
    const double pts[][3] = {{0.5, 0.4, ZH + 0.6}, {-0.7, 0.2, ZH + 0.2}, {0.1, -0.9, ZH + 1.1}};
    for (const auto& P : pts) {
        const Vec3 pec = Infinite(mm.m, mm.I, P[0], P[1], P[2], PECGND);
        double previous = 0;
        for (double L : {10.0, 40.0, 160.0}) {
            EMSetup::Config.SlabLx = EMSetup::Config.SlabLy = L;
            const double d = Dist(Slab(mm.m, mm.I, P[0], P[1], P[2]), pec) / Norm(pec);
            if (previous > 0) {
                EXPECT_LT(d, 0.15 * previous) << "L = " << L;
            }
            previous = d;
        }
        EXPECT_LT(previous, 2e-3);
    }
}

// In the slab's plane every edge is skipped: the direct field with its image
// alone, the perfect ground's field however small the slab.
TEST_F(FiniteSlab, InThePlaneOnlyTheDirectFieldAndImage) {
    MixedModel mm;
    const double pts[][2] = {{0.6, 0.2}, {-1.5, 0.4}, {3.0, -2.0}};
    for (const auto& P : pts) {
        const Vec3 pec = Infinite(mm.m, mm.I, P[0], P[1], ZH, PECGND);
        EXPECT_LT(Dist(Slab(mm.m, mm.I, P[0], P[1], ZH), pec), 1e-12 * Norm(pec));
    }
}

// Below a slab much larger than the wavelength the field is the weak field
// diffracted round its edges: a small part of the free-space field there.
TEST_F(FiniteSlab, ShadowBelowALargeSlab) {
    MixedModel mm;
    const double P[3] = {0.2, 0.1, ZH - 0.5};
    const Vec3 free = Infinite(mm.m, mm.I, P[0], P[1], P[2], NONEGND);
    double previous = 1.0;
    for (double L : {4.0, 16.0, 64.0}) {
        EMSetup::Config.SlabLx = EMSetup::Config.SlabLy = L;
        const double r = Norm(Slab(mm.m, mm.I, P[0], P[1], P[2])) / Norm(free);
        EXPECT_LT(r, 0.15 * previous);
        previous = r;
    }
    EXPECT_LT(previous, 0.05);
}

// A monopole at the centre of a square slab: a quarter turn about z carries
// the field into itself; a horizontal wire along x: mirroring in y = 0.
TEST_F(FiniteSlab, SquareSlabSymmetry) {
    EMSetup::Config.SlabLx = EMSetup::Config.SlabLy = 1.7;
    ft::Model mono;
    Wire* w = mono.AddLine({0, 0, ZH}, {0, 0, ZH + 0.25}, 4, 1e-3);
    auto* g = new GNDConnection();
    g->Put(*w, START);
    mono.grounds.AddConnect(g);
    const std::vector<dComplex> Im = {{1.0, 0.1}, {0.8, 0.05}, {0.5, 0.0}, {0.2, -0.03}, {1.1, 0.1}};
    ft::Model dip;
    dip.AddLine({-0.25, 0, ZH + 0.2}, {0.25, 0, ZH + 0.2}, 5, 1e-3);
    const std::vector<dComplex> Id = {{0.3, 0.0}, {0.7, 0.1}, {1.0, 0.2}, {0.7, 0.1}, {0.3, 0.0}};
    const double pts[][3] = {
        {0.4, 0.3, ZH + 0.5}, {1.3, -0.2, ZH + 0.1}, {-0.2, 1.1, ZH - 0.4}, {2.0, 1.5, ZH - 1.0}};
    for (const auto& P : pts) {
        const Vec3 a = Slab(mono, Im, P[0], P[1], P[2]);
        const Vec3 b = Slab(mono, Im, -P[1], P[0], P[2]);
        EXPECT_LT(Dist(b, Vec3{-a.y, a.x, a.z}), 1e-9 * Norm(a));
        const Vec3 c = Slab(dip, Id, P[0], P[1], P[2]);
        const Vec3 d = Slab(dip, Id, P[0], -P[1], P[2]);
        EXPECT_LT(Dist(d, Vec3{c.x, -c.y, c.z}), 1e-9 * Norm(c));
    }
}

// A straight wire of 2N + 1 nodes and the same line cut at its middle node
// into two wires of N nodes joined there carry the same current: the junction
// basis function is the middle node's triangle. Each wire may run either way,
// which gives the four kinds of junction.
TEST_F(FiniteSlab, JunctionsActLikeTheWireNodeTheyReplace) {
    const int N = 3;
    const double Pa[3] = {-0.35, 0.2, ZH + 0.15}, Pq[3] = {0.45, -0.1, ZH + 0.4};
    const double J[3] = {0.5 * (Pa[0] + Pq[0]), 0.5 * (Pa[1] + Pq[1]), 0.5 * (Pa[2] + Pq[2])};
    ft::Model ref;
    ref.AddLine({Pa[0], Pa[1], Pa[2]}, {Pq[0], Pq[1], Pq[2]}, 2 * N + 1, 1e-3);
    std::vector<dComplex> Iref;
    for (int k = 0; k < 2 * N + 1; ++k) Iref.push_back({0.4 + 0.1 * k, 0.05 * (k - 2)});
    const double pts[][3] = {{0.6, 0.5, ZH + 0.5}, {-0.9, -0.4, ZH + 0.05}, {0.3, 0.2, ZH - 0.6}};
    for (int kind = 0; kind < 4; ++kind) {
        const bool rev1 = kind & 1, rev2 = kind & 2;
        ft::Model cut;
        // The later wire becomes wire1 of the junction: the P half.
        if (rev2)
            cut.AddLine({Pq[0], Pq[1], Pq[2]}, {J[0], J[1], J[2]}, N, 1e-3);
        else
            cut.AddLine({J[0], J[1], J[2]}, {Pq[0], Pq[1], Pq[2]}, N, 1e-3);
        if (rev1)
            cut.AddLine({J[0], J[1], J[2]}, {Pa[0], Pa[1], Pa[2]}, N, 1e-3);
        else
            cut.AddLine({Pa[0], Pa[1], Pa[2]}, {J[0], J[1], J[2]}, N, 1e-3);
        ASSERT_EQ(cut.connects.AllConnects, 1);
        const Connection* c = cut.connects.location;
        ASSERT_EQ(c->WirePoint1, rev1 ? START : END);
        ASSERT_EQ(c->WirePoint2, rev2 ? END : START);
        std::vector<dComplex> I;
        for (int k = 0; k < N; ++k) I.push_back(rev2 ? -Iref[2 * N - k] : Iref[N + 1 + k]);
        for (int k = 0; k < N; ++k) I.push_back(rev1 ? -Iref[N - 1 - k] : Iref[k]);
        I.push_back(Iref[N]);  // the junction's current runs from the P half into the Q half
        for (const auto& P : pts) {
            const Vec3 want = Slab(ref, Iref, P[0], P[1], P[2]);
            EXPECT_LT(Dist(Slab(cut, I, P[0], P[1], P[2]), want), 1e-6 * Norm(want)) << "kind " << kind;
        }
    }
}

// A monopole grounded at its start and the same monopole drawn downwards,
// grounded at its end, with the node currents reversed: the ground junction's
// current is the current into the ground in both, so the fields agree.
TEST_F(FiniteSlab, GroundJunctionAtEitherEnd) {
    const int N = 3;
    const std::vector<dComplex> up = {{1.0, 0.2}, {0.7, 0.1}, {0.3, 0.05}};
    const dComplex Ig{-1.2, -0.25};
    ft::Model a, b;
    Wire* wa = a.AddLine({0.2, -0.3, ZH}, {0.25, -0.3, ZH + 0.3}, N, 1e-3);
    Wire* wb = b.AddLine({0.25, -0.3, ZH + 0.3}, {0.2, -0.3, ZH}, N, 1e-3);
    auto* ga = new GNDConnection();
    ga->Put(*wa, START);
    a.grounds.AddConnect(ga);
    auto* gb = new GNDConnection();
    gb->Put(*wb, END);
    b.grounds.AddConnect(gb);
    std::vector<dComplex> Ia = up, Ib;
    Ia.push_back(Ig);
    for (int k = 0; k < N; ++k) Ib.push_back(-up[N - 1 - k]);
    Ib.push_back(Ig);
    const double pts[][3] = {{0.6, 0.5, ZH + 0.5}, {-0.9, -0.4, ZH + 0.05}, {0.3, 0.2, ZH - 0.6}};
    for (const auto& P : pts) {
        const Vec3 ea = Slab(a, Ia, P[0], P[1], P[2]);
        EXPECT_LT(Dist(Slab(b, Ib, P[0], P[1], P[2]), ea), 1e-6 * Norm(ea));
        // The ground current alone matters: it is not the same as no ground junction.
        std::vector<dComplex> I0 = Ia;
        I0.back() = {0.0, 0.0};
        EXPECT_GT(Dist(Slab(a, I0, P[0], P[1], P[2]), ea), 1e-3 * Norm(ea));
    }
}

// Wires lying in z = 0 on the substrate over the slab add the substrate charge term to Ez; it is
// the one of an infinite substrate, and nothing else changes.
TEST_F(FiniteSlab, SubstrateChargeTerm) {
    // The ground plane lies ZH below the wires' plane z = 0: a substrate of
    // that thickness.
    Configuration& C = EMSetup::Config;
    ft::Model m;
    m.AddLine({-0.3, 0.0, 0.0}, {0.0, 0.0, 0.0}, 3, 1e-3);
    m.AddLine({0.0, 0.0, 0.0}, {0.2, 0.2, 0.0}, 3, 1e-3);
    m.AddLine({0.2, 0.2, 0.0}, {0.2, 0.2, 0.3}, 2, 1e-3);  // off the plane but for one end
    ASSERT_EQ(m.connects.AllConnects, 2);
    std::vector<dComplex> I;
    for (std::size_t k = 0; k < m.Unknowns(); ++k) I.push_back({0.5 + 0.1 * k, -0.2 + 0.07 * k});
    const double P[3] = {0.4, -0.3, 0.35};
    C.Dielr = 1.0;
    const Vec3 e1 = Slab(m, I, P[0], P[1], P[2]);
    const Vec3 s1 = Infinite(m, I, P[0], P[1], P[2], SUBSTRATE);
    C.Dielr = 4.0;
    const Vec3 e4 = Slab(m, I, P[0], P[1], P[2]);
    const Vec3 s4 = Infinite(m, I, P[0], P[1], P[2], SUBSTRATE);
    EXPECT_TRUE(Ceq(e4.x, e1.x) && Ceq(e4.y, e1.y));
    const dComplex want = s4.z - s1.z;
    ASSERT_GT(cabs(want), 1e-3 * Norm(s1));
    EXPECT_LT(cabs((e4.z - e1.z) - want), 1e-9 * cabs(want));
}

// A monopole grounded on the slab, moved up or down together with the slab
// and the field points, keeps its field: only relative positions matter. The
// heights are chosen so that the monopole's grounded end, which the edge rays
// start from in single precision, rounds below the edges' plane for some and
// above it for others; neither way may flip the edge angles.
TEST_F(FiniteSlab, MovingMonopoleAndSlabTogetherKeepsTheField) {
    Configuration& C = EMSetup::Config;
    const std::vector<dComplex> I = {{1.0, 0.2}, {0.7, 0.1}, {0.3, 0.05}, {-1.2, -0.25}};
    const double pts[][3] = {{0.6, 0.5, 0.5}, {-0.9, -0.4, 0.05}, {1.4, 0.3, 0.8}, {0.3, 0.2, -0.6}};
    auto fieldAt = [&](double Zh, const double* P) {
        // The slab's upper face (its edges' plane) is the ground plane.
        C.Zheight = Zh;
        C.SlabThickness = -Zh;
        ft::Model m;
        Wire* w = m.AddLine({0.2, -0.3, Zh}, {0.25, -0.3, Zh + 0.3}, 3, 1e-3);
        auto* g = new GNDConnection();
        g->Put(*w, START);
        m.grounds.AddConnect(g);
        return Slab(m, I, P[0], P[1], Zh + P[2]);
    };
    int roundsBelow = 0, roundsAbove = 0;
    for (const double Zh : {-0.1, -0.01, -0.11, -0.3, -0.7, -1.3}) {
        const double rounded = static_cast<float>(Zh);
        (rounded < Zh ? roundsBelow : roundsAbove) += rounded != Zh ? 1 : 0;
        for (const auto& P : pts) {
            const Vec3 base = fieldAt(-0.5, P);  // a height that single precision holds exactly
            EXPECT_LT(Dist(fieldAt(Zh, P), base), 1e-6 * Norm(base))
                << "slab at " << Zh << ", point " << P[0] << " " << P[1] << " " << P[2];
        }
    }
    // The heights must exercise both directions of rounding.
    EXPECT_GT(roundsBelow, 0);
    EXPECT_GT(roundsAbove, 0);
}

TEST_F(FiniteSlab, EmptyOrMissingListsGiveNoField) {
    EMSetup::Config.Dielr = 4.0;
    ft::Model m;
    const Vec3 E = Slab(m, {}, 0.3, 0.2, 0.5);
    EXPECT_EQ(Norm(E), 0.0);
    // Missing junction lists are empty ones.
    MixedModel mm;
    Vec3 F{{9, 9}, {9, 9}, {9, 9}};
    std::vector<dComplex> I = mm.I;
    EFieldFiniteSlab(nullptr, nullptr, nullptr, I.data(), 0.3, 0.2, 0.5, F.x, F.y, F.z);
    EXPECT_EQ(Norm(F), 0.0);
    ft::Model wiresOnly;
    wiresOnly.AddLine({-0.2, 0.1, ZH + 0.3}, {0.1, 0.1, ZH + 0.3}, 3, 1e-3);
    const std::vector<dComplex> Iw = {{1, 0}, {0.5, 0.2}, {0.2, 0}};
    const Vec3 want = Slab(wiresOnly, Iw, 0.3, 0.2, 0.5);
    std::vector<dComplex> Iv = Iw;
    EFieldFiniteSlab(&wiresOnly.wires, nullptr, nullptr, Iv.data(), 0.3, 0.2, 0.5, F.x, F.y, F.z);
    EXPECT_EQ(Dist(F, want), 0.0);
}

}  // namespace
