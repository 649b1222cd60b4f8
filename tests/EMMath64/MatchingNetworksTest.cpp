#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>
#include <vector>

#include "EMMath64/MatchingNetworks.h"
#include "support/CaseNames.h"

namespace {

const double Lossless = 1e15;  // Q of an ideal element

TEST(L_network, FiftyToTwoHundredOhms) {
    // Rs = 50, Rp = 200: Q = sqrt(200/50 - 1) = sqrt 3, Xs = Q Rs, Bp = Q/Rp.
    const double q = std::sqrt(3.0);
    double X1s, B1p;
    const BYTE lowPass = 0, highPass = 1;
    EXPECT_NEAR(L_network(lowPass, dComplex{50.0, 0.0}, dComplex{200.0, 0.0}, X1s, B1p), q, 1e-15);
    EXPECT_NEAR(X1s, 50.0 * q, 1e-12);    // series inductor of 86.6 ohm on the 50-ohm side
    EXPECT_NEAR(B1p, -q / 200.0, 1e-15);  // shunt capacitor of -115.5 ohm across the load
    EXPECT_NEAR(L_network(highPass, dComplex{50.0, 0.0}, dComplex{200.0, 0.0}, X1s, B1p), q, 1e-15);
    EXPECT_NEAR(X1s, -50.0 * q, 1e-12);
    EXPECT_NEAR(B1p, q / 200.0, 1e-15);
    // Equal resistances need no network.
    EXPECT_EQ(L_network(lowPass, dComplex{75.0, 0.0}, dComplex{75.0, 0.0}, X1s, B1p), 0.0);
    EXPECT_EQ(X1s, 0.0);
    EXPECT_EQ(B1p, 0.0);
}

// A network is a matched design when, with ideal elements, its input
// impedance is the conjugate of the generator impedance.
struct MatchCase {
    BYTE Type;
    dComplex ZG, ZL;
    double Qd;
};
const MatchCase matchCases[] = {
    {0, {50.0, 0.0}, {200.0, 0.0}, 3.0},       {1, {50.0, 0.0}, {200.0, 0.0}, 3.0},
    {0, {200.0, 0.0}, {50.0, 0.0}, 4.0},       {1, {300.0, 0.0}, {12.5, 0.0}, 8.0},
    {0, {50.0, 0.0}, {20.0, -35.0}, 5.0},      {1, {50.0, 0.0}, {600.0, 250.0}, 5.0},
    {0, {50.0, 25.0}, {1200.0, -800.0}, 10.0}, {1, {75.0, -30.0}, {8.0, 14.0}, 6.0},
};

void PrintTo(const MatchCase& c, std::ostream* os) {
    *os << "Type " << int(c.Type) << " ZG " << c.ZG.Re << "," << c.ZG.Im << " ZL " << c.ZL.Re << ","
        << c.ZL.Im;
}

class Matched : public ::testing::TestWithParam<MatchCase> {};

TEST_P(Matched, LNetworkGivesConjugateOfSource) {
    const MatchCase& c = GetParam();
    double X1s, B1p;
    const double Q = L_network(c.Type, c.ZG, c.ZL, X1s, B1p);
    EXPECT_GT(Q, 0.0);
    // The shunt element sits on the side of the larger resistance.
    const dComplex Zin = c.ZL.Re >= c.ZG.Re ? Zin_L_left(X1s, B1p, Lossless, Lossless, c.ZL)
                                            : Zin_L_right(X1s, B1p, Lossless, Lossless, c.ZL);
    EXPECT_LT(cabs(Zin - conj(c.ZG)), 1e-9 * cabs(c.ZG)) << Zin.Re << " " << Zin.Im;
    // Type 0 is low-pass: series inductor, shunt capacitor (before absorbing
    // the terminations' own reactances, which only real terminations show).
    if (c.ZG.Im == 0.0 && c.ZL.Im == 0.0) {
        EXPECT_EQ(X1s > 0.0, c.Type == 0);
        EXPECT_EQ(B1p < 0.0, c.Type == 0);
    }
}

TEST_P(Matched, PiAndTNetworksGiveConjugateOfSource) {
    const MatchCase& c = GetParam();
    double B1p, Xs, B2p;
    const double Qpi = PI_network(c.Type, c.ZG, c.ZL, c.Qd, B1p, Xs, B2p);
    EXPECT_GE(Qpi, c.Qd * (1.0 - 1e-12));
    dComplex Zin = Zin_PI(B1p, Xs, B2p, Lossless, Lossless, c.ZL);
    EXPECT_LT(cabs(Zin - conj(c.ZG)), 1e-9 * cabs(c.ZG)) << Zin.Re << " " << Zin.Im;

    double X1s, Bp, X2s;
    const double Qt = T_network(c.Type, c.ZG, c.ZL, c.Qd, X1s, Bp, X2s);
    EXPECT_GE(Qt, c.Qd * (1.0 - 1e-12));
    Zin = Zin_T(X1s, Bp, X2s, Lossless, Lossless, c.ZL);
    EXPECT_LT(cabs(Zin - conj(c.ZG)), 1e-9 * cabs(c.ZG)) << Zin.Re << " " << Zin.Im;
}

INSTANTIATE_TEST_SUITE_P(Cases, Matched, ::testing::ValuesIn(matchCases),
                         [](const ::testing::TestParamInfo<MatchCase>& info) {
                             const MatchCase& c = info.param;
                             return std::string(c.Type == 0 ? "LowPass" : "HighPass") + "_ZG_" +
                                    zt::ImpedanceName(c.ZG) + "_ZL_" + zt::ImpedanceName(c.ZL);
                         });

TEST(Zin_L_left, WithoutShunt) {
    const dComplex ZL{33.0, -12.0};
    const double none = 0.0;
    EXPECT_EQ(Zin_L_left(none, none, 100.0, 100.0, ZL), ZL);
    const dComplex Z = Zin_L_left(40.0, none, 100.0, 400.0, ZL);  // inductor: R = 40/100
    EXPECT_NEAR(Z.Re, 33.4, 1e-12);
    EXPECT_NEAR(Z.Im, 28.0, 1e-12);
    const dComplex C = Zin_L_left(-40.0, none, 100.0, 400.0, ZL);  // capacitor: R = 40/400
    EXPECT_NEAR(C.Re, 33.1, 1e-12);
    EXPECT_NEAR(C.Im, -52.0, 1e-12);
}

// ---- Lossy analysis against a circuit walked by hand ----------------------

// A ladder from the load to the input: series or shunt elements with their
// loss resistance. Kirchhoff from the load (V = 1 across ZL) backwards gives
// the input voltage and current, hence Zin and the power ratio.
struct Element {
    bool shunt;
    double value;  // X for a series element, B = 1/X for a shunt element
};
struct Ladder {
    dComplex Zin;
    double loss;  // input power / load power
};
Ladder Walk(const std::vector<Element>& fromLoad, double Qind, double Qcap, const dComplex& ZL) {
    dComplex V{1.0, 0.0};
    dComplex I = 1.0 / ZL;
    for (const Element& e : fromLoad) {
        const double X = e.shunt ? 1.0 / e.value : e.value;
        const dComplex Z{std::fabs(X) / (X >= 0.0 ? Qind : Qcap), X};
        if (e.shunt)
            I += V / Z;
        else
            V += I * Z;
    }
    const double Pin = (V * conj(I)).Re;
    const double Pload = (1.0 / ZL).Re;  // |V|^2 Re(1/ZL) with V = 1
    return {V / I, Pin / Pload};
}

enum Topology { LEFT, RIGHT, PI, TEE };
struct LossCase {
    Topology topology;
    BYTE Type;
    dComplex ZG, ZL;
};
const LossCase lossCases[] = {
    {LEFT, 0, {50.0, 0.0}, {200.0, 0.0}}, {LEFT, 1, {50.0, 0.0}, {900.0, -300.0}},
    {RIGHT, 0, {50.0, 0.0}, {10.0, 5.0}}, {RIGHT, 1, {450.0, 0.0}, {50.0, 0.0}},
    {PI, 0, {50.0, 0.0}, {200.0, 0.0}},   {PI, 1, {50.0, 0.0}, {15.0, -40.0}},
    {TEE, 0, {50.0, 0.0}, {200.0, 0.0}},  {TEE, 1, {50.0, 0.0}, {3.0, 20.0}},
};

// Analyses the designed network with element quality Q by the library's own
// formulas: its Zin, its Y11/Y12, and the loss ratio; and by the ladder walk.
struct Analysis {
    dComplex Zin;
    double loss;
    Ladder ref;
};
// Capacitors three times better than inductors, as is usual in a tuner.
Analysis Analyse(const LossCase& c, double Qind) {
    const double Qcap = 3.0 * Qind;
    dComplex Y11, Y12, Zin;
    std::vector<Element> ladder;
    double X1s, B1p, Xs, B2p, X2s, Bp;
    switch (c.topology) {
        case LEFT:
            L_network(c.Type, c.ZG, c.ZL, X1s, B1p);
            Zin = Zin_L_left(X1s, B1p, Qind, Qcap, c.ZL);
            Y_L_left(X1s, Qind, Qcap, Y11, Y12);
            ladder = {{true, B1p}, {false, X1s}};
            break;
        case RIGHT:
            L_network(c.Type, c.ZG, c.ZL, X1s, B1p);
            Zin = Zin_L_right(X1s, B1p, Qind, Qcap, c.ZL);
            Y_L_right(X1s, B1p, Qind, Qcap, Y11, Y12);
            ladder = {{false, X1s}, {true, B1p}};
            break;
        case PI:
            PI_network(c.Type, c.ZG, c.ZL, 5.0, B1p, Xs, B2p);
            Zin = Zin_PI(B1p, Xs, B2p, Qind, Qcap, c.ZL);
            Y_PI(B1p, Xs, Qind, Qcap, Y11, Y12);
            ladder = {{true, B2p}, {false, Xs}, {true, B1p}};
            break;
        case TEE:
            T_network(c.Type, c.ZG, c.ZL, 5.0, X1s, Bp, X2s);
            Zin = Zin_T(X1s, Bp, X2s, Qind, Qcap, c.ZL);
            Y_T(X1s, Bp, X2s, Qind, Qcap, Y11, Y12);
            ladder = {{false, X2s}, {true, Bp}, {false, X1s}};
            break;
    }
    return {Zin, NetworkLoss(Zin, c.ZL, Y11, Y12), Walk(ladder, Qind, Qcap, c.ZL)};
}

void PrintTo(const LossCase& c, std::ostream* os) {
    *os << "topology " << int(c.topology) << " Type " << int(c.Type) << " ZG " << c.ZG.Re << "," << c.ZG.Im
        << " ZL " << c.ZL.Re << "," << c.ZL.Im;
}

class Lossy : public ::testing::TestWithParam<LossCase> {};

TEST_P(Lossy, InputImpedanceAndLossMatchTheCircuit) {
    for (double Q : {1000.0, 120.0, 15.0}) {
        const Analysis a = Analyse(GetParam(), Q);
        EXPECT_LT(cabs(a.Zin - a.ref.Zin), 1e-10 * cabs(a.ref.Zin)) << Q;
        EXPECT_NEAR(a.loss, a.ref.loss, 1e-10 * a.ref.loss) << Q;
    }
}

TEST_P(Lossy, LosslessRatioIsOneAndLossGrowsAsQFalls) {
    EXPECT_NEAR(Analyse(GetParam(), Lossless).loss, 1.0, 1e-9);
    double previous = 1.0;
    for (double Q : {3000.0, 1000.0, 300.0, 100.0, 30.0, 10.0}) {
        const double loss = Analyse(GetParam(), Q).loss;
        EXPECT_GT(loss, previous) << Q;
        previous = loss;
    }
}

const char* const topologies[] = {"LLeft", "LRight", "Pi", "T"};  // the names of the Topology values

INSTANTIATE_TEST_SUITE_P(Cases, Lossy, ::testing::ValuesIn(lossCases),
                         [](const ::testing::TestParamInfo<LossCase>& info) {
                             const LossCase& c = info.param;
                             return std::string(topologies[c.topology]) +
                                    (c.Type == 0 ? "_LowPass" : "_HighPass") + "_ZG_" +
                                    zt::ImpedanceName(c.ZG) + "_ZL_" + zt::ImpedanceName(c.ZL);
                         });

// ---- Refusals -----------------------------------------------------------

TEST(MatchingNetworks, ZeroOrNegativeResistanceIsRefused) {
    const BYTE Type = 0;
    const dComplex good{50.0, 10.0};
    const dComplex bad[] = {{0.0, 0.0}, {0.0, 25.0}, {-5.0, 0.0}, {std::nan(""), 0.0}};
    for (const dComplex& z : bad) {
        for (int side = 0; side < 2; side++) {
            const dComplex ZG = side == 0 ? z : good;
            const dComplex ZL = side == 0 ? good : z;
            double a = 7.0, b = 7.0, c = 7.0;
            EXPECT_EQ(L_network(Type, ZG, ZL, a, b), NETWORK_REFUSED);
            EXPECT_EQ(a, 0.0);
            EXPECT_EQ(b, 0.0);
            a = b = c = 7.0;
            EXPECT_EQ(PI_network(Type, ZG, ZL, 5.0, a, b, c), NETWORK_REFUSED);
            EXPECT_TRUE(a == 0.0 && b == 0.0 && c == 0.0);
            a = b = c = 7.0;
            EXPECT_EQ(T_network(Type, ZG, ZL, 5.0, a, b, c), NETWORK_REFUSED);
            EXPECT_TRUE(a == 0.0 && b == 0.0 && c == 0.0);
        }
    }
}

TEST(MatchingNetworks, NonFiniteDesiredQIsRefused) {
    // An infinite Q would put the virtual resistance at 0 (pi) or infinity (T).
    for (double Qd : {HUGE_VAL, std::nan("")}) {
        double a = 7.0, b = 7.0, c = 7.0;
        EXPECT_EQ(PI_network(0, dComplex{50.0, 0.0}, dComplex{200.0, 0.0}, Qd, a, b, c), NETWORK_REFUSED);
        EXPECT_TRUE(a == 0.0 && b == 0.0 && c == 0.0);
        a = b = c = 7.0;
        EXPECT_EQ(T_network(0, dComplex{50.0, 0.0}, dComplex{200.0, 0.0}, Qd, a, b, c), NETWORK_REFUSED);
        EXPECT_TRUE(a == 0.0 && b == 0.0 && c == 0.0);
    }
}

// A short between the ports has no admittance matrix: every form refuses it
// instead of dividing by zero, and leaves both outputs at 0.
TEST(AdmittanceForms, ShortBetweenThePortsIsRefused) {
    const double lossy = 100.0, ideal = HUGE_VAL;
    struct Case {
        const char* what;
        std::function<double(dComplex&, dComplex&)> form;
    };
    const Case cases[] = {
        {"L left, no series reactance",
         [&](dComplex& a, dComplex& b) { return Y_L_left(0.0, lossy, lossy, a, b); }},
        {"L right, no series reactance",
         [&](dComplex& a, dComplex& b) { return Y_L_right(0.0, -0.02, lossy, lossy, a, b); }},
        {"L right, nothing at all",
         [&](dComplex& a, dComplex& b) { return Y_L_right(0.0, 0.0, lossy, lossy, a, b); }},
        {"pi, no series reactance",
         [&](dComplex& a, dComplex& b) { return Y_PI(0.01, 0.0, lossy, lossy, a, b); }},
        {"T without shunt, no series reactance",
         [&](dComplex& a, dComplex& b) { return Y_T(0.0, 0.0, 0.0, lossy, lossy, a, b); }},
        {"T with shunt, no series reactance",
         [&](dComplex& a, dComplex& b) { return Y_T(0.0, 0.05, 0.0, lossy, lossy, a, b); }},
        // Ideal elements with port 2 shorted: j1 in series with (j1 parallel
        // -j0.5) is a short at port 1 (the open-circuit matrix is singular).
        {"T at series resonance",
         [&](dComplex& a, dComplex& b) { return Y_T(1.0, 1.0, -0.5, ideal, ideal, a, b); }},
        {"T without shunt, series reactances cancelling",
         [&](dComplex& a, dComplex& b) { return Y_T(3.0, 0.0, -3.0, ideal, ideal, a, b); }},
    };
    for (const Case& c : cases) {
        dComplex Y11{7.0, 7.0}, Y12{7.0, 7.0};
        EXPECT_EQ(c.form(Y11, Y12), NETWORK_REFUSED) << c.what;
        EXPECT_TRUE(Y11.Re == 0.0 && Y11.Im == 0.0 && Y12.Re == 0.0 && Y12.Im == 0.0) << c.what;
    }
}

// Only the short is refused: a T network whose input series element is zero is
// the shunt at the input followed by the series element, an L network.
TEST(AdmittanceForms, ZeroInputSeriesElementOfATIsAnLNetwork) {
    dComplex Y11, Y12, L11, L12;
    EXPECT_EQ(Y_T(0.0, 0.02, 35.0, 80.0, 300.0, Y11, Y12), 0.0);
    EXPECT_EQ(Y_L_right(35.0, 0.02, 80.0, 300.0, L11, L12), 0.0);
    EXPECT_LT(cabs(Y11 - L11), 1e-15 * cabs(L11));
    EXPECT_LT(cabs(Y12 - L12), 1e-15 * cabs(L12));
    // A series inductor of 35 ohm with Q 80 alone: Y11 = -Y12 = 1/(35/80 + j35).
    EXPECT_EQ(Y_L_left(35.0, 80.0, 300.0, L11, L12), 0.0);
    EXPECT_LT(cabs(L11 - 1.0 / dComplex{35.0 / 80.0, 35.0}), 1e-15);
    EXPECT_EQ(L12, -L11);
}

TEST(NetworkLoss, RefusesWhatHasNoFiniteRatio) {
    const dComplex Y11{0.5, 0.0}, Y12{-0.5, 0.0};  // a 2-ohm series resistor
    EXPECT_NEAR(NetworkLoss(dComplex{52.0, 0.0}, dComplex{50.0, 0.0}, Y11, Y12), 52.0 / 50.0, 1e-14);
    // Purely reactive load: no load power.
    EXPECT_EQ(NetworkLoss(dComplex{50.0, 0.0}, dComplex{0.0, 30.0}, Y11, Y12), NETWORK_REFUSED);
    // Zero input impedance.
    EXPECT_EQ(NetworkLoss(dComplex{0.0, 0.0}, dComplex{50.0, 0.0}, Y11, Y12), NETWORK_REFUSED);
    // 1/Zin = Y11: the ratio of input to load voltage is unbounded.
    EXPECT_EQ(NetworkLoss(dComplex{2.0, 0.0}, dComplex{50.0, 0.0}, Y11, Y12), NETWORK_REFUSED);
}

}  // namespace
