// Upkeep of transmission-line ends and the PORT loads they sit on.
#include <gtest/gtest.h>

#include "solver/Ports.h"
#include "solver/SolverModel.h"

namespace {

// Two parallel wires of 3 nodes along x; node k of a wire sits at x = (k + 1)/4.
struct TwoWires : st::Model {
    Linear* a;
    Linear* b;
    TwoWires() {
        a = AddLine({0, 0, 0}, {1, 0, 0}, 3, 1e-3);
        b = AddLine({0, 1, 0}, {1, 1, 0}, 3, 1e-3);
    }
    TransLine* AddTL(const Point3Dd& p1, const Point3Dd& p2, WORD type = 0, double k0 = 0, double k1 = 0,
                     double k2 = 0) {
        auto* t = new TransLine();
        t->Put(p1, p2, true, true, type, 50.0, 1.0, 1.0, k0, k1, k2, 0.0, complexd{0, 0}, complexd{0, 0});
        lines.AddTransLine(t);
        return t;
    }
};

TEST(UpdateTLPorts, EndsWithoutPortLoseTheirFlagAndStrayPortsGo) {
    st::SetRun({1e7});
    TwoWires m;
    Load* pa = st::AddLoad(m.a, 1, PORT, 3.0, 2.0);  // at (0.5, 0, 0), stale run state
    st::AddLoad(m.b, 0, PORT, 0.0, 0.0);             // at (0.25, 1, 0): no line end there
    st::AddLoad(m.b, 2, INDUCTIVE, 1.0, 1e-6);
    st::AddLoad(m.a, 7, PORT, 0.0, 0.0);  // not a node of its wire
    TransLine* good = m.AddTL({0.5, 0, 0}, {0.5, 0, 0});
    TransLine* half = m.AddTL({0.75, 1, 0}, {0.5, 0, 0});  // end 1 meets no port load
    UpdateTLPorts(&m.wires, &m.lines);

    EXPECT_TRUE(good->Connected1 && good->Connected2);
    EXPECT_FALSE(half->Connected1);
    EXPECT_TRUE(half->Connected2);
    EXPECT_EQ(m.lines.ConnectedTLs, 1);
    ASSERT_EQ(m.a->GetLoad(1), pa);
    EXPECT_EQ(pa->R, 0.0);
    EXPECT_EQ(pa->Lx, 0.0);
    EXPECT_EQ(m.b->GetLoad(0), nullptr);
    EXPECT_EQ(m.a->GetLoad(7), nullptr);
    EXPECT_NE(m.b->GetLoad(2), nullptr);  // ordinary loads stay
}

struct LossCase {
    WORD type;
    double k0, k1, k2;
    bool lossy;
};

TEST(UpdateTLPorts, LossyLinesByLossModel) {
    const LossCase cases[] = {
        {2, 0, 0.1, 0, true}, {0, 0, 0.1, 0, false}, {9, 0, 0, 0.1, true},
        {0, 0.2, 0, 0, true}, {5, 0, 0, 0.3, true},  {12, 0, 0, 0, false},
    };
    for (const LossCase& c : cases) {
        st::SetRun({1e7});
        TwoWires m;
        st::AddLoad(m.a, 0, PORT, 0.0, 0.0);
        st::AddLoad(m.b, 0, PORT, 0.0, 0.0);
        m.AddTL({0.25, 0, 0}, {0.25, 1, 0}, c.type, c.k0, c.k1, c.k2);
        UpdateTLPorts(&m.wires, &m.lines);
        EXPECT_EQ(m.lines.LossyTLs, c.lossy) << c.type;
        EXPECT_EQ(m.lines.ConnectedTLs, 1);
    }
}

// A conductance in either shunt admittance dissipates power; a susceptance
// alone stores it.
TEST(UpdateTLPorts, ShuntConductanceMakesALineLossy) {
    struct Case {
        complexd y1, y2;
        bool lossy;
    } cases[] = {{{0.01, 0}, {0, 0}, true},
                 {{0, 0}, {0.01, 0}, true},
                 {{0, 0.02}, {0, -0.01}, false},
                 {{-0.01, 0}, {0, 0}, true}};
    for (const Case& c : cases) {
        st::SetRun({1e7});
        TwoWires m;
        st::AddLoad(m.a, 0, PORT, 0.0, 0.0);
        st::AddLoad(m.b, 0, PORT, 0.0, 0.0);
        TransLine* t = m.AddTL({0.25, 0, 0}, {0.25, 1, 0});
        t->Y1 = c.y1;
        t->Y2 = c.y2;
        UpdateTLPorts(&m.wires, &m.lines);
        EXPECT_EQ(m.lines.LossyTLs, c.lossy) << c.y1.r << " " << c.y2.r;
    }
}

TEST(UpdateTLPorts, ChangedSourcePortsClearReusableFactors) {
    for (const double R : {50.0, 0.0}) {
        st::SetRun({1e7});
        EMSetup::Config.NGFComputed = true;
        TwoWires m;
        st::AddSource(m.a, 2, VOLTAGE, 1.0, 0.0, R);
        st::AddLoad(m.a, 2, PORT, 0.0, 0.0);  // met by no line: deleted
        UpdateTLPorts(&m.wires, &m.lines);
        EXPECT_EQ(m.a->GetLoad(2), nullptr);
        // Only a source with an internal impedance is in the snapshot.
        EXPECT_EQ(EMSetup::Config.NGFComputed, R == 0.0) << R;
    }
}

}  // namespace
