// Sources on line ports around a run: the auxiliary port wires that drive a
// line port from a current source, their removal, and the line snapshot.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "solver/LineModels.h"

namespace {

constexpr double kF = 1e8;  // wavelength about 3 m
constexpr double kFmax = 4e8;

// Two wires of 5 nodes along x, a line between node 2 of each.
struct Ported : st::Model {
    Linear* a;
    Linear* b;
    TransLine* line;
    Ported() {
        a = AddLine({0, 0, 0}, {1, 0, 0}, 5, 1e-3);
        b = AddLine({0, 2, 0}, {1, 2, 0}, 5, 1e-3);
        line = lt::Connect(*this, a, 2, b, 2, lt::LineDescription{});
    }
};

void Prepare() {
    st::SetRun({kF, kFmax});
    EMSetup::Config.BetaMax = 2.0 * lt::kPi * kFmax / st::kC0;
    EMSetup::Config.Frequency = kF;
}

// Distance and size of the auxiliary wires: a hundred wavelengths at the
// first frequency, a thousandth of the shortest wavelength.
const double kD = 100.0 * st::kC0 / kF;
const double kL = 0.001 * st::kC0 / kFmax;

TEST(AuxiliaryPorts, CurrentSourcesGetDrivenWiresAndInverters) {
    Prepare();
    Ported m;
    Source* s1 = st::AddSource(m.a, 2, CURRENT, 2.0, 0.3);
    Source* s2 = st::AddSource(m.b, 2, CURRENT, 0.5, 0.0);
    Source* off = st::AddSource(m.a, 4, CURRENT, 1.0, 0.0);  // no port on its node
    WORD Nc = 0;
    AdjustPortSources(&m.wires, &m.lines, Nc);
    ASSERT_EQ(Nc, 2);
    EXPECT_EQ(m.wires.AllSeg, 12);
    EXPECT_EQ(m.lines.AllTransLines, 3);
    EXPECT_EQ(m.lines.ConnectedTLs, 3);
    // The port sources lose their internal impedance, the other keeps it.
    EXPECT_EQ(s1->R, 0.0);
    EXPECT_EQ(s2->R, 0.0);
    EXPECT_EQ(off->R, 1e6);

    Wire* aux[2] = {m.b->Next, m.b->Next->Next};
    const Source* drive[2] = {s1, s2};
    TransLine* inverter = m.line->Next;
    for (int k = 0; k < 2; ++k, inverter = inverter->Next) {
        ASSERT_NE(aux[k], nullptr);
        const double start = kD + 2.0 * k * kL;
        EXPECT_NEAR(aux[k]->p1.x, start, 1e-9 * kD);
        EXPECT_NEAR(aux[k]->p2.z, start + kL, 1e-9 * kD);
        EXPECT_EQ(aux[k]->Segments, 1);
        EXPECT_NEAR(aux[k]->radius, 0.05 * kL, 1e-12);
        const Source* v = aux[k]->GetSource(0);
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->tsource, VOLTAGE);
        EXPECT_EQ(v->Amplitude, drive[k]->Amplitude);
        EXPECT_EQ(v->Phase, drive[k]->Phase + 1.5707963267948966);
        ASSERT_NE(aux[k]->GetLoad(0), nullptr);
        EXPECT_EQ(aux[k]->GetLoad(0)->tload, PORT);
        // The inverter: a direct two-port of transfer admittance j S from the
        // auxiliary node to the line port.
        ASSERT_NE(inverter, nullptr);
        EXPECT_EQ(inverter->Z0, 0.0);
        EXPECT_EQ(inverter->K1, 0.0);
        EXPECT_EQ(inverter->K2, 1.0);
        EXPECT_NEAR(inverter->P1.y, start + 0.5 * kL, 1e-9 * kD);
        Point3Dd port{};
        PortNodePoint(k == 0 ? m.a : m.b, 2, port);
        EXPECT_EQ(inverter->P2.x, port.x);
        EXPECT_EQ(inverter->P2.y, port.y);
    }

    // As after a run: the auxiliary ports' classes and numbers pass to the line ports.
    m.b->Next->GetLoad(0)->Lx = 2.0;
    m.b->Next->GetLoad(0)->R = 0.0;
    m.b->Next->Next->GetLoad(0)->Lx = 2.0;
    m.b->Next->Next->GetLoad(0)->R = 1.0;
    RestorePortSources(&m.wires, &m.connects, &m.lines, Nc);
    EXPECT_EQ(m.b->Next, nullptr);
    EXPECT_EQ(m.wires.AllSeg, 10);
    EXPECT_EQ(m.line->Next, nullptr);
    EXPECT_EQ(m.lines.AllTransLines, 1);
    EXPECT_EQ(m.lines.ConnectedTLs, 1);
    EXPECT_EQ(s1->R, 1e6);
    EXPECT_EQ(s2->R, 1e6);
    EXPECT_EQ(m.a->GetLoad(2)->Lx, 2.0);
    EXPECT_EQ(m.a->GetLoad(2)->R, 0.0);
    EXPECT_EQ(m.b->GetLoad(2)->Lx, 2.0);
    EXPECT_EQ(m.b->GetLoad(2)->R, 1.0);
    EXPECT_EQ(WireList::SelectedWire, nullptr);
    EXPECT_EQ(TransLineList::SelectedTL, nullptr);
}

TEST(AuxiliaryPorts, VoltageSourceOnPortLosesItsResistanceForGood) {
    Prepare();
    Ported m;
    Source* v = st::AddSource(m.a, 2, VOLTAGE, 1.0, 0.0, 50.0);
    lt::Solved s = lt::Solve(m, kF);
    ASSERT_TRUE(s.computed);
    EXPECT_EQ(v->R, 0.0);
    EXPECT_EQ(m.a->GetLoad(2)->Lx, 2.0);
    EXPECT_EQ(m.b->GetLoad(2)->Lx, 1.0);
    EXPECT_EQ(m.wires.AllSeg, 10);
}

TEST(AuxiliaryPorts, NothingWithoutConnectedLines) {
    Prepare();
    Ported m;
    m.line->Connected1 = false;
    m.lines.ConnectedTLs = 0;
    Source* c = st::AddSource(m.a, 2, CURRENT, 1.0, 0.0);
    WORD Nc = 7;
    AdjustPortSources(&m.wires, &m.lines, Nc);
    EXPECT_EQ(Nc, 0);
    EXPECT_EQ(c->R, 1e6);
    EXPECT_EQ(m.b->Next, nullptr);
    RestorePortSources(&m.wires, &m.connects, &m.lines, Nc);
    EXPECT_EQ(m.lines.AllTransLines, 1);
}

// A current source whose auxiliary wire cannot join the list (no junction
// list to record it in) keeps its internal resistance and drives its node as
// the equivalent voltage source instead of driving nothing.
TEST(AuxiliaryPorts, RefusedAuxiliaryWireKeepsTheNortonSource) {
    Prepare();
    Ported m;
    Source* c = st::AddSource(m.a, 2, CURRENT, 1.0, 0.0);
    m.wires.connectlist = nullptr;
    WORD Nc = 0;
    AdjustPortSources(&m.wires, &m.lines, Nc);
    m.wires.connectlist = &m.connects;
    EXPECT_EQ(Nc, 0);
    EXPECT_EQ(c->R, 1e6);
    EXPECT_EQ(m.b->Next, nullptr);
    EXPECT_EQ(m.lines.AllTransLines, 1);
}

struct ChangeCase {
    const char* what;
    void (*edit)(TransLine&);
    bool changed;
};

TEST(TransLinesChange, ComparesWithTheSnapshot) {
    const ChangeCase cases[] = {
        {"nothing", [](TransLine&) {}, false},
        {"length 1e-7", [](TransLine& t) { t.Length *= 1.0 + 1e-7; }, false},
        {"length 1e-5", [](TransLine& t) { t.Length *= 1.0 + 1e-5; }, true},
        {"end point 1e-5", [](TransLine& t) { t.P2.y *= 1.0 + 1e-5; }, true},
        {"Z0", [](TransLine& t) { t.Z0 = std::nextafter(t.Z0, 100.0); }, true},
        {"Y2", [](TransLine& t) { t.Y2.i = 1e-300; }, true},
        {"type", [](TransLine& t) { t.Type = 3; }, true},
    };
    for (const ChangeCase& c : cases) {
        Ported m;
        std::vector<double> row(kTLSnapshotColumns);
        double* TL[1] = {row.data()};
        TransLinesStatus(&m.lines, TL);
        EXPECT_EQ(row[1], 50.0);
        EXPECT_EQ(row[16], 2.0);  // P2.y
        c.edit(*m.line);
        EXPECT_EQ(TransLinesChange(&m.lines, 1, TL), c.changed) << c.what;
    }
    Ported m;
    EXPECT_TRUE(TransLinesChange(&m.lines, 0, nullptr));
    m.lines.ConnectedTLs = 0;
    EXPECT_FALSE(TransLinesChange(&m.lines, 0, nullptr));
}

}  // namespace
