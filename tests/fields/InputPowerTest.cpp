// Input power of the sources and the losses of loads and wire surfaces.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "EMMath64/Geometry.h"
#include "fields/InputPower.h"
#include "records/Configuration.h"
#include "tests/fields/FieldModels.h"

namespace {

constexpr double PI = 3.141592653589793;

Source* AddSource(Wire* w, WORD pos, TSource kind, double amplitude, double phase, TLoad zkind = IMPEDANCE,
                  double R = 0.0, double Lx = 0.0) {
    auto* s = new Source{};
    s->tload = zkind;
    s->R = R;
    s->Lx = Lx;
    s->tsource = kind;
    s->Amplitude = amplitude;
    s->Phase = phase;
    s->VS = complexd{-99.0, -99.0};
    w->PutSource(s, pos);
    return s;
}

Load* AddLoad(Wire* w, WORD pos, TLoad kind, double R, double Lx) {
    auto* l = new Load{};
    l->tload = kind;
    l->R = R;
    l->Lx = Lx;
    w->PutLoad(l, pos);
    return l;
}

class InputPowerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ft::SetFrequency(10.0);
        EMSetup::Config.TakeLoads = true;
        EMSetup::Config.TakeResistivity = false;
        EMSetup::Config.TakeCoating = false;
    }
    ft::ConfigGuard guard;
    double Win = -1.0, Wloss = -1.0;
    void Run(ft::Model& m, std::vector<dComplex>& I) {
        InputPower(&m.wires, static_cast<WORD>(m.wires.AllSeg + m.connects.AllConnects + m.grounds.AllGND),
                   I.data(), EMSetup::Config.Frequency, Win, Wloss);
    }
};

// A 1 V source without internal impedance delivers |I|^2 Re(1/I) = Re(I);
// with 50 ohm inside, only the power beyond the 50 ohm counts. The source on
// the second wire reads the current of its own wire's node.
TEST_F(InputPowerTest, VoltageSourcesDeliverPowerBeyondTheirOwnImpedance) {
    ft::Model m;
    Wire* a = m.AddLine({0, 0, 0}, {0, 0, 1}, 3, 1e-3);
    Wire* b = m.AddLine({1, 0, 0}, {1, 0, 1}, 5, 1e-3);
    AddSource(a, 1, VOLTAGE, 1.0, 0.0);
    Source* s2 = AddSource(b, 2, VOLTAGE, 2.0, 0.3, IMPEDANCE, 50.0, 0.0);
    std::vector<dComplex> I(8, dComplex{5.0, 5.0});
    I[1] = dComplex{0.02, -0.01};
    I[3 + 2] = dComplex{0.01, 0.004};
    Run(m, I);
    const dComplex V2 = Cexpj(0.3) * 2.0;
    const double expected = 0.02 + cnorm(I[5]) * (V2 / I[5] - 50.0).Re;
    EXPECT_NEAR(Win, expected, 1e-12);
    EXPECT_EQ(s2->VS.r, V2.Re);
    EXPECT_EQ(s2->VS.i, V2.Im);
    EXPECT_EQ(Wloss, 0.0);
}

// Circuit oracles for current sources. Off a port, the source of amplitude A
// behind its internal impedance Zs drives the antenna's terminal impedance Z:
// the node current is Zs A / (Zs + Z) and the antenna takes |I|^2 Re Z. On a
// source port the source current A itself enters the antenna, whose terminal
// voltage A Z the line's port reports as the port current j A Z (a quarter
// period ahead): the antenna takes A^2 Re Z, and the source's voltage is that
// of the port current on Z.
TEST_F(InputPowerTest, CurrentSourceOffAndOnAPort) {
    ft::Model m;
    Wire* w = m.AddLine({0, 0, 0}, {0, 0, 1}, 4, 1e-3);
    const dComplex Z1{30.0, 40.0}, Z2{50.0, -20.0};
    const double Zs = 1e6;
    Source* s = AddSource(w, 0, CURRENT, 0.5, 0.2, IMPEDANCE, Zs, 0.0);
    // On a source port (class 2, port index 1 among the port currents).
    Source* p = AddSource(w, 3, CURRENT, 0.25, -0.4);
    AddLoad(w, 3, PORT, 1.0, 2.0);
    const dComplex A1 = Cexpj(0.2) * 0.5, A2 = Cexpj(-0.4) * 0.25;
    const dComplex I1 = A1 * Zs / (Z1 + Zs);
    const dComplex Iport = dComplex{0.0, 1.0} * A2 * Z2;
    std::vector<dComplex> I{I1, {9, 9}, {9, 9}, {9, 9}, {0.1, 0.1}, Iport};
    Run(m, I);
    const double W1 = cnorm(I1) * Z1.Re, W2 = 0.25 * 0.25 * Z2.Re;
    EXPECT_NEAR(Win, W1 + W2, 1e-9 * (W1 + W2));
    // The source's open-circuit voltage Zs A.
    EXPECT_NEAR(s->VS.r, (A1 * Zs).Re, 1e-9 * Zs);
    EXPECT_NEAR(s->VS.i, (A1 * Zs).Im, 1e-9 * Zs);
    const dComplex VS2 = Iport * Z2;
    EXPECT_NEAR(p->VS.r, VS2.Re, 1e-12);
    EXPECT_NEAR(p->VS.i, VS2.Im, 1e-12);
    EXPECT_EQ(Wloss, 0.0);  // a PORT load dissipates nothing
}

TEST_F(InputPowerTest, SourceWithoutCurrentAddsNothingButGetsItsVoltage) {
    ft::Model m;
    Wire* w = m.AddLine({0, 0, 0}, {0, 0, 1}, 2, 1e-3);
    Source* s = AddSource(w, 1, VOLTAGE, 3.0, 0.0);
    std::vector<dComplex> I{{1, 0}, {0, 0}};
    Run(m, I);
    EXPECT_EQ(Win, 0.0);
    EXPECT_EQ(s->VS.r, 3.0);
}

TEST_F(InputPowerTest, IncidentWaveCountsNoSourceButStillLoads) {
    EMSetup::Config.IncWave = true;
    ft::Model m;
    Wire* w = m.AddLine({0, 0, 0}, {0, 0, 1}, 3, 1e-3);
    Source* s = AddSource(w, 1, VOLTAGE, 1.0, 0.0);
    AddLoad(w, 2, IMPEDANCE, 10.0, 5.0);
    std::vector<dComplex> I{{1, 0}, {0.1, 0}, {0.3, 0.4}};
    Run(m, I);
    EXPECT_EQ(Win, 0.0);
    EXPECT_EQ(s->VS.r, -99.0);
    EXPECT_NEAR(Wloss, 0.25 * 10.0, 1e-12);
}

// |I|^2 R for the series kinds; the resistance of a parallel RLC at
// resonance carries the whole current; PORT loads and switched-off loads add nothing.
TEST_F(InputPowerTest, LoadLosses) {
    ft::Model m;
    Wire* w = m.AddLine({0, 0, 0}, {0, 0, 1}, 4, 1e-3);
    AddLoad(w, 0, IMPEDANCE, 10.0, 30.0);
    AddLoad(w, 1, RLC_SERIES, 5.0, packFloats(1e-6f, 1e-12f));
    const double f = EMSetup::Config.Frequency;
    const float L = 1e-6f;
    const float Cp = static_cast<float>(1.0 / (SQR(2.0 * PI * f) * static_cast<double>(L)));
    AddLoad(w, 2, RLC_PARALLEL, 100.0, packFloats(L, Cp));
    AddLoad(w, 3, PORT, 0.0, 1.0);
    std::vector<dComplex> I{{0.1, 0.2}, {0.3, 0.0}, {0.0, 0.2}, {5.0, 5.0}};
    Run(m, I);
    const double expected = cnorm(I[0]) * 10.0 + cnorm(I[1]) * 5.0 + cnorm(I[2]) * 100.0;
    EXPECT_NEAR(Wloss, expected, 1e-3 * expected);
    EMSetup::Config.TakeLoads = false;
    Run(m, I);
    EXPECT_EQ(Wloss, 0.0);
}

// A thick copper wire at 30 MHz: the skin-effect resistance per metre is
// Rs / (2 pi a) with Rs = sqrt(pi f mu0 rho); each node carries its current
// over one piece length.
TEST_F(InputPowerTest, SkinEffectLossOfAStraightWire) {
    ft::Model m;
    const double rho = 1.72e-8, a = 2e-3, len = 1.2;
    const WORD n = 5;
    Wire* w = m.AddLine({0, 0, 0}, {0.0, 0.0, len}, n, a);
    w->Resistivity = rho;
    std::vector<dComplex> I{{1, 0}, {0.5, 0.5}, {0.2, 0.1}, {0.0, 0.3}, {0.1, 0.0}};
    double sumI2 = 0.0;
    for (const auto& i : I) sumI2 += cnorm(i);
    const double f = EMSetup::Config.Frequency;
    const double Rs = std::sqrt(PI * f * MU0 * rho);
    const double expected = sumI2 * Rs / (2.0 * PI * a) * len / (n + 1);

    EMSetup::Config.TakeResistivity = true;
    Run(m, I);
    EXPECT_NEAR(Wloss, expected, 0.01 * expected);
    // A bare wire: adding the coating changes nothing.
    EMSetup::Config.TakeCoating = true;
    Run(m, I);
    EXPECT_NEAR(Wloss, expected, 0.01 * expected);
    // A perfect conductor loses nothing.
    w->Resistivity = 0.0;
    Run(m, I);
    EXPECT_EQ(Wloss, 0.0);
}

}  // namespace
