// Source excitation, diagonal loading and input impedances on small models,
// with a hand-made matrix and current vector in place of a solve.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "EMMath64/Geometry.h"
#include "model/CurvedWires.h"
#include "platform/NumPack.h"
#include "solver/DiagonalLoading.h"
#include "solver/Excitation.h"
#include "solver/InputImpedance.h"
#include "solver/Loads.h"
#include "solver/SolverModel.h"

namespace {

// A zeroed n x n matrix and a vector of n entries poisoned with a marker, so
// that every write shows.
struct System {
    std::size_t n;
    dComplex** Z;
    std::vector<dComplex> U;
    explicit System(std::size_t size) : n(size), Z(MCD_matrix(size, size)), U(size, dComplex{7.0, 7.0}) {
        VCD_equ0(Z[0], n * n);
    }
    ~System() { Mfree(Z); }
    int NonZeroEntries() const {
        int count = 0;
        for (std::size_t i = 0; i < n * n; ++i) count += !(Z[0][i] == dComplex{0.0, 0.0});
        return count;
    }
};

// Two wires of 3 and 4 nodes: unknowns 0..2 and 3..6.
struct TwoWires : st::Model {
    Linear* a;
    Linear* b;
    TwoWires() {
        a = AddLine({0, 0, 0}, {1, 0, 0}, 3, 1e-3);
        b = AddLine({0, 1, 0}, {0, 2, 0}, 4, 1e-3);
    }
};

TEST(FillUVector, VoltageSourceSetsOnlyItsNode) {
    st::SetRun({1e7});
    EMSetup::Config.Frequency = 1e7;
    TwoWires m;
    Source* s = st::AddSource(m.b, 2, VOLTAGE, 2.0, 3.141592653589793 / 2);
    System sys(7);
    FillUVector(&m.wires, &m.connects, &m.grounds, 7, sys.Z, sys.U.data(), true);
    for (std::size_t k = 0; k < 7; ++k) {
        if (k == 3 + 2) {
            EXPECT_NEAR(sys.U[k].Re, 0.0, 1e-15);
            EXPECT_EQ(sys.U[k].Im, 2.0);
        } else {
            EXPECT_EQ(sys.U[k], (dComplex{0.0, 0.0})) << k;
        }
    }
    EXPECT_EQ(s->VS.i, 2.0);
    EXPECT_EQ(sys.NonZeroEntries(), 0);  // zero internal impedance
}

// A current source is the Thevenin equivalent behind its internal resistance.
TEST(FillUVector, CurrentSourceAndInternalImpedance) {
    st::SetRun({1e7});
    EMSetup::Config.Frequency = 1e7;
    for (const bool addZs : {true, false}) {
        TwoWires m;
        st::AddSource(m.a, 1, CURRENT, 1.0, 0.0, 1e6);
        System sys(7);
        FillUVector(&m.wires, &m.connects, &m.grounds, 7, sys.Z, sys.U.data(), addZs);
        EXPECT_EQ(sys.U[1], (dComplex{1e6, 0.0}));
        EXPECT_EQ(sys.Z[1][1], addZs ? (dComplex{1e6, 0.0}) : (dComplex{0.0, 0.0}));
        EXPECT_EQ(sys.NonZeroEntries(), addZs ? 1 : 0);
    }
}

// A source whose position is not a node of its wire drives nothing, and
// neither it nor a load there writes into another wire's unknowns.
TEST(FillUVector, SourceOffItsWireWritesNothing) {
    st::SetRun({1e7});
    EMSetup::Config.Frequency = 1e7;
    TwoWires m;
    st::AddSource(m.a, 3, CURRENT, 1.0, 0.0, 50.0);  // wire a has nodes 0..2 only
    st::AddLoad(m.a, 5, INDUCTIVE, 10.0, 1e-6);
    st::AddLoad(m.b, 4, IMPEDANCE, 10.0, 5.0);  // wire b has nodes 0..3 only
    System sys(7);
    FillUVector(&m.wires, &m.connects, &m.grounds, 7, sys.Z, sys.U.data(), true);
    AddLumpedLoads(&m.wires, sys.Z, 7);
    for (const dComplex& u : sys.U) EXPECT_EQ(u, (dComplex{0.0, 0.0}));
    EXPECT_EQ(sys.NonZeroEntries(), 0);
}

TEST(FillUVector, NoSourcesGiveZeroVector) {
    st::SetRun({1e7});
    TwoWires m;
    System sys(7);
    FillUVector(&m.wires, &m.connects, &m.grounds, 7, sys.Z, sys.U.data(), true);
    for (const dComplex& u : sys.U) EXPECT_EQ(u, (dComplex{0.0, 0.0}));
}

TEST(AddLumpedLoads, EachLoadOnItsOwnNodeAndPortsSkipped) {
    st::SetRun({2e7});
    EMSetup::Config.Frequency = 2e7;
    TwoWires m;
    st::AddLoad(m.a, 0, INDUCTIVE, 1.0, 1e-6);
    const float L = 1e-6f, C = 1e-10f;
    st::AddLoad(m.b, 1, RLC_SERIES, 2.0, packFloats(L, C));
    st::AddLoad(m.b, 3, PORT, 0.0, 2.0);
    System sys(7);
    AddLumpedLoads(&m.wires, sys.Z, 7);
    EXPECT_EQ(sys.Z[0][0], RLCimpedance(INDUCTIVE, 2e7, 1.0, 1e-6, 0.0));
    EXPECT_EQ(sys.Z[4][4],
              RLCimpedance(RLC_SERIES, 2e7, 2.0, static_cast<double>(L), static_cast<double>(C)));
    EXPECT_EQ(sys.NonZeroEntries(), 2);

    EMSetup::Config.TakeLoads = false;
    System off(7);
    AddLumpedLoads(&m.wires, off.Z, 7);
    EXPECT_EQ(off.NonZeroEntries(), 0);
}

// Surface impedance per metre times the length of one node's share of wire.
TEST(AddWireSurfaceImpedance, StraightWireNodesGetTheirShare) {
    st::SetRun({1e7});
    EMSetup::Config.Frequency = 1e7;
    EMSetup::Config.TakeCoating = false;
    st::Model m;
    m.AddLine({0, 0, 0}, {0, 0, 2.0}, 3, 1e-3, 1.72e-8);  // 4 pieces of 0.5 m
    m.AddLine({1, 0, 0}, {1, 0, 1.0}, 1, 1e-3, 0.0);      // perfect conductor
    System sys(4);
    AddWireSurfaceImpedance(&m.wires, sys.Z, 4);
    const dComplex want = InternalImpedance(1e7, 1.72e-8, 1e-3) * 0.5;
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(sys.Z[k][k].Re, want.Re, 1e-12 * cabs(want));
        EXPECT_NEAR(sys.Z[k][k].Im, want.Im, 1e-12 * cabs(want));
    }
    EXPECT_EQ(sys.Z[3][3], (dComplex{0.0, 0.0}));
    EXPECT_EQ(sys.NonZeroEntries(), 3);
}

// An insulated wire as the run presents it: its radius already enlarged by
// the coating. The conductor inside has the radius less the coating
// thickness, and that is the radius of its skin-effect impedance and the inner
// radius of the coating; without TakeCoating the wire is bare at its radius.
TEST(AddWireSurfaceImpedance, CoatedWireUsesTheConductorRadius) {
    const double f = 3e7, rho = 1e-6, conductor = 1e-3, d = 4e-4, eps = 3.0;
    struct Case {
        bool resistivity, coating;
    };
    for (const Case c : {Case{true, false}, Case{false, true}, Case{true, true}}) {
        st::SetRun({f});
        Configuration& cfg = EMSetup::Config;
        cfg.Frequency = f;
        cfg.TakeResistivity = c.resistivity;
        cfg.TakeCoating = c.coating;
        st::Model m;
        Linear* w = m.AddLine({0, 0, 0}, {0, 0, 2.0}, 3, conductor + d, rho);  // 0.5 m per node
        w->CoatingThickness = d;
        w->Permittivity = eps;
        System sys(3);
        AddWireSurfaceImpedance(&m.wires, sys.Z, 3);
        dComplex perMetre;
        if (!c.coating) {
            perMetre = InternalImpedance(f, rho, conductor + d);
        } else {
            const dComplex inner = c.resistivity ? InternalImpedance(f, rho, conductor) : dComplex{0.0, 0.0};
            perMetre = CoatedImpedance(f, inner, 1.0, d, conductor);
        }
        const dComplex want = perMetre * 0.5;
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(sys.Z[k][k].Re, want.Re, 1e-12 * cabs(want)) << c.resistivity << c.coating;
            EXPECT_NEAR(sys.Z[k][k].Im, want.Im, 1e-12 * cabs(want)) << c.resistivity << c.coating;
        }
        EXPECT_EQ(sys.NonZeroEntries(), 3);
    }
}

// On a wire whose equal parameter steps are not equal lengths (a parabola),
// each node carries the arc length between the centres of its two pieces,
// here measured by the midpoint rule on the speed |dr/ds| of the curve.
TEST(AddWireSurfaceImpedance, ParabolicWireNodesGetTheirOwnArcLength) {
    const double f = 1e7, rho = 1.72e-8, a = 1e-3;
    st::SetRun({f});
    EMSetup::Config.Frequency = f;
    EMSetup::Config.TakeCoating = false;
    st::Model m;
    auto* q = new Quadratic();
    q->Put(5, CIRCULAR, a, 0.0, rho, 1.0, 1.0, 0.0);
    ASSERT_TRUE(q->Put_0(0.0, 0.0, 0.0, 0.1, 0.4, 0.0, 1.0, 0.0, 0.0, true));
    ASSERT_TRUE(m.wires.AddWire(q));
    System sys(5);
    AddWireSurfaceImpedance(&m.wires, sys.Z, 5);
    const dComplex perMetre = InternalImpedance(f, rho, a);
    double shortest = 1e300, longest = 0.0;
    for (int k = 0; k < 5; ++k) {
        const double s0 = q->Smin + (k + 0.5) * q->Ds;
        const int steps = 20000;
        const double h = q->Ds / steps;
        double length = 0.0;
        for (int i = 0; i < steps; ++i) {
            double x, y, z, dx, dy, dz;
            q->CurveXYZ(s0 + (i + 0.5) * h, x, y, z, dx, dy, dz);
            length += std::sqrt(dx * dx + dy * dy + dz * dz) * h;
        }
        shortest = std::fmin(shortest, length);
        longest = std::fmax(longest, length);
        const dComplex want = perMetre * length;
        EXPECT_NEAR(sys.Z[k][k].Re, want.Re, 1e-8 * cabs(want)) << "node " << k;
        EXPECT_NEAR(sys.Z[k][k].Im, want.Im, 1e-8 * cabs(want)) << "node " << k;
    }
    EXPECT_GT(longest, 1.2 * shortest);  // the steps differ in length
}

TEST(InputImpedances, VoltageAndCurrentSources) {
    const double f = 1e7;
    TwoWires m;
    st::Model& model = m;
    st::AddSource(m.a, 0, VOLTAGE, 1.0, 0.0, 0.0);
    st::AddSource(m.a, 2, VOLTAGE, 1.0, 0.0, 50.0);
    st::AddSource(m.b, 1, CURRENT, 2.0, 0.0, 1e6);
    Source* silent = st::AddSource(m.b, 3, VOLTAGE, 3.0, 0.0, 0.0);
    std::vector<dComplex> iv(7, dComplex{0.0, 0.0});
    iv[0] = {0.02, 0.0};
    iv[2] = {0.01, 0.005};
    iv[4] = {1.9, 0.1};
    const std::vector<dComplex> zin = st::Impedances(model, iv, f);
    ASSERT_EQ(zin.size(), 4u);
    EXPECT_NEAR(zin[0].Re, 50.0, 1e-12);
    EXPECT_EQ(zin[0].Im, 0.0);
    const dComplex z1 = 1.0 / iv[2] - 50.0;  // beyond the source's own resistance
    EXPECT_NEAR(zin[1].Re, z1.Re, 1e-9);
    EXPECT_NEAR(zin[1].Im, z1.Im, 1e-9);
    const dComplex z2 = dComplex{2e6, 0.0} / iv[4] - 1e6;
    EXPECT_NEAR(zin[2].Re, z2.Re, 1e-6);
    EXPECT_NEAR(zin[2].Im, z2.Im, 1e-6);
    EXPECT_EQ(zin[3], (dComplex{1e308, 0.0}));  // no current at its node
    EXPECT_EQ(silent->VS.r, 3.0);               // VS written all the same
}

TEST(InputImpedances, SourceOnSourcePortTakesThePortCurrent) {
    TwoWires m;
    st::AddSource(m.b, 0, VOLTAGE, 1.0, 0.0, 0.0);
    st::AddLoad(m.b, 0, PORT, 1.0, 2.0);  // source port number 1
    std::vector<dComplex> iv(9, dComplex{0.0, 0.0});
    iv[3] = {1.0, 0.0};      // node current, not used
    iv[7 + 1] = {0.1, 0.0};  // the port current
    // The port currents sit after the n = 7 ordinary unknowns.
    std::vector<dComplex> out(1);
    InputImpedances(&m.wires, 7, iv.data(), 1e7, out.data());
    EXPECT_NEAR(out[0].Re, 10.0, 1e-12);
}

}  // namespace
