// Transmission lines in the solve against circuit theory: the line
// transformation of a load, the two-port composition with the wire model,
// reciprocity, the zero-length line and a current source on a line port.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "solver/LineAdmittance.h"
#include "solver/LineModels.h"

namespace {

using lt::kJ;
using lt::kPi;

constexpr WORD kNodes = 21;  // centre node 10
constexpr WORD kCentre = 10;
constexpr double kFar = 1000;  // metres: a thousand wavelengths, negligible coupling

// Impedance of a lone centre-fed dipole of the given length.
dComplex LoneDipole(double length) {
    st::Model m;
    Linear* w = lt::AddDipole(m, 0.0, length, kNodes);
    st::AddSource(w, kCentre, VOLTAGE);
    lt::Solved s = lt::Solve(m);
    return lt::Zin(m, s)[0];
}

// Dipole A (0.48 m, fed at its centre) and, far away, dipole B (0.40 m, a
// capacitive load) joined centre to centre by a line. The source at A's
// centre feeds A and the line in parallel.
struct FedThroughLine : st::Model {
    Linear* a;
    Linear* b;
    TransLine* line;
    Source* source;
    FedThroughLine(const lt::LineDescription& lineDescription, TSource kind = VOLTAGE, double amplitude = 1.0,
                   double phase = 0.0) {
        a = lt::AddDipole(*this, 0.0, 0.48, kNodes);
        b = lt::AddDipole(*this, kFar, 0.40, kNodes);
        source = st::AddSource(a, kCentre, kind, amplitude, phase);
        line = lt::Connect(*this, a, kCentre, b, kCentre, lineDescription);
    }
};

struct TransformCase {
    const char* name;
    double Z0, VF, wavelengths;  // electrical length in wavelengths on the line
    complexd Y1, Y2;
    enum { GENERAL, HALF_WAVE, QUARTER_WAVE } kind;
};

class LineTransform : public testing::TestWithParam<TransformCase> {};

// Zin = ZA || (line input impedance with load ZB || 1/Y2) || 1/Y1, the line
// transformation in closed form; a half-wave line repeats its load, a quarter
// wave line inverts it about Z0.
TEST_P(LineTransform, SourceSeesDipoleInParallelWithTransformedLoad) {
    const TransformCase& c = GetParam();
    static const dComplex ZA = LoneDipole(0.48);
    static const dComplex ZB = LoneDipole(0.40);

    lt::LineDescription lineDescription;
    lineDescription.Z0 = c.Z0;
    lineDescription.VF = c.VF;
    lineDescription.length = c.wavelengths * c.VF;  // wavelength on the line: VF metres
    lineDescription.Y1 = c.Y1;
    lineDescription.Y2 = c.Y2;
    FedThroughLine m(lineDescription);
    lt::Solved s = lt::Solve(m);
    ASSERT_TRUE(s.computed);
    ASSERT_EQ(m.lines.SourcePorts, 1);
    ASSERT_EQ(s.record.size(), 2u * kNodes + 1u);

    const dComplex ZL = 1.0 / (1.0 / ZB + cdtodc(c.Y2));
    const double Z0 = std::fabs(c.Z0);
    dComplex Zline;
    switch (c.kind) {
        case TransformCase::HALF_WAVE:
            Zline = ZL;
            break;
        case TransformCase::QUARTER_WAVE:
            Zline = dComplex{Z0 * Z0, 0.0} / ZL;
            break;
        default:
            Zline = lt::Transformed(Z0, 2.0 * kPi * c.wavelengths, ZL);
    }
    const dComplex expected = 1.0 / (1.0 / ZA + cdtodc(c.Y1) + 1.0 / Zline);
    const dComplex z = lt::Zin(m, s)[0];
    EXPECT_LT(lt::RelErr(z, expected), 1e-3)
        << z.Re << " " << z.Im << " vs " << expected.Re << " " << expected.Im;

    // The source port's current is the source's whole current: into A and into the line.
    const dComplex Ia = s.record[kCentre];
    EXPECT_LT(lt::RelErr(Ia, 1.0 / ZA), 1e-3);
    EXPECT_LT(lt::RelErr(s.record[s.ordinary] - Ia, 1.0 / (1.0 / (1.0 / Zline + cdtodc(c.Y1)))), 1e-3);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, LineTransform,
    testing::Values(
        TransformCase{"EighthWave", 50.0, 1.0, 0.125, {0, 0}, {0, 0}, TransformCase::GENERAL},
        TransformCase{"QuarterWaveInverts", 50.0, 1.0, 0.25, {0, 0}, {0, 0}, TransformCase::QUARTER_WAVE},
        TransformCase{"QuarterWave300", 300.0, 0.66, 0.25, {0, 0}, {0, 0}, TransformCase::QUARTER_WAVE},
        TransformCase{"HalfWaveRepeats", 300.0, 1.0, 0.5, {0, 0}, {0, 0}, TransformCase::HALF_WAVE},
        TransformCase{"HalfWaveSlow", 75.0, 0.66, 0.5, {0, 0}, {0, 0}, TransformCase::HALF_WAVE},
        TransformCase{"CrossedLine", -75.0, 0.66, 0.3, {0, 0}, {0, 0}, TransformCase::GENERAL},
        TransformCase{"EndShunts", 50.0, 0.8, 0.2, {0.004, 0.002}, {0.0, -0.01}, TransformCase::GENERAL}),
    [](const testing::TestParamInfo<TransformCase>& i) { return std::string(i.param.name); });

// Two closely coupled dipoles joined by a lossy line. The wire model's
// short-circuit admittances at the two port nodes come from two runs without
// the line (1 V at one node, the other shorted); the line's admittances from
// its two-port. Kirchhoff at the passive port gives its voltage v2, and by
// superposition every wire current is I(V1 = 1) + v2 I(V2 = 1).
TEST(PortNetwork, ComposesWireAdmittancesWithLineTwoPort) {
    auto build = [](st::Model& m, Linear*& a, Linear*& b) {
        a = lt::AddDipole(m, 0.0, 0.5, kNodes);
        b = lt::AddDipole(m, 0.3, 0.45, kNodes);
    };
    const WORD pa = 7, pb = 12;
    std::vector<dComplex> I1, I2;  // currents for 1 V at pa, then at pb
    for (int run = 0; run < 2; ++run) {
        st::Model m;
        Linear *a, *b;
        build(m, a, b);
        st::AddSource(run == 0 ? a : b, run == 0 ? pa : pb, VOLTAGE);
        lt::Solved s = lt::Solve(m);
        ASSERT_TRUE(s.computed);
        (run == 0 ? I1 : I2) = s.record;
    }

    lt::LineDescription lineDescription;
    lineDescription.type = 0;  // attenuation 6 dB/100 m at 100 MHz, 12 dB/100 m at 1 GHz
    lineDescription.Z0 = 93.0;
    lineDescription.VF = 0.84;
    lineDescription.length = 1.7;
    lineDescription.K0 = 6.0;
    lineDescription.K1 = 1e8;
    lineDescription.K2 = 12.0;
    lineDescription.K3 = 1e9;
    lineDescription.Y1 = complexd{0.001, 0.003};
    st::Model m;
    Linear *a, *b;
    build(m, a, b);
    const double V1 = 2.0;
    st::AddSource(a, pa, VOLTAGE, V1);
    TransLine* line = lt::Connect(m, a, pa, b, pb, lineDescription);
    lt::Solved s = lt::Solve(m);
    ASSERT_TRUE(s.computed);
    ASSERT_EQ(s.record.size(), 2u * kNodes + 1u);

    TransLine copy = *line;
    AdmittanceCoeff(&copy);
    const dComplex Y11 = cdtodc(copy.Y11), Y12 = cdtodc(copy.Y12), Y22 = cdtodc(copy.Y22);
    const std::size_t na = pa, nb = kNodes + pb;
    const dComplex v2 = -(I1[nb] + Y12) * V1 / (I2[nb] + Y22);
    const dComplex Ig = (I1[na] + Y11) * V1 + (I2[na] + Y12) * v2;
    EXPECT_LT(lt::RelErr(s.record[s.ordinary], Ig), 1e-9);
    for (std::size_t k = 0; k < 2u * kNodes; ++k) {
        const dComplex expected = I1[k] * V1 + I2[k] * v2;
        EXPECT_LT(cabs(s.record[k] - expected), 1e-9 * cabs(Ig)) << k;
    }
    // The port classes and the source port's number stay in the loads.
    EXPECT_EQ(a->GetLoad(pa)->Lx, 2.0);
    EXPECT_EQ(a->GetLoad(pa)->R, 0.0);
    EXPECT_EQ(b->GetLoad(pb)->Lx, 1.0);
}

// With every port passive the network is reciprocal: the current at node y
// for 1 V at node x equals the current at x for 1 V at y, whatever the lines
// (lossy, crossed, with unequal end shunts). The wire model alone is
// reciprocal to about 1e-4 (its quadratures), the lines change the transfer
// by far more.
TEST(PortNetwork, PassivePortsKeepTheModelReciprocal) {
    const WORD x = 4, y = 16;
    dComplex transfer[2][2];  // [with lines][driven at y]
    for (int withLines = 0; withLines < 2; ++withLines) {
        for (int run = 0; run < 2; ++run) {
            st::Model m;
            Linear* a = lt::AddDipole(m, 0.0, 0.5, kNodes);
            Linear* b = lt::AddDipole(m, 0.4, 0.6, kNodes);
            Linear* c = m.AddLine({0.2, 0.5, 0.0}, {0.2, 0.5, 0.7}, 9, 1e-3);
            if (withLines) {
                lt::LineDescription l1;
                l1.Z0 = -120.0;
                l1.length = 0.37;
                l1.K0 = 0.05;
                l1.K2 = 1e-10;
                l1.Y1 = complexd{0.002, -0.001};
                l1.Y2 = complexd{0.0, 0.02};
                lt::Connect(m, a, 13, b, 2, l1);
                lt::LineDescription l2;
                l2.Z0 = 60.0;
                l2.VF = 0.7;
                l2.length = 0.9;
                lt::Connect(m, b, 9, c, 4, l2);
            }
            st::AddSource(run == 0 ? a : b, run == 0 ? x : y, VOLTAGE);
            lt::Solved s = lt::Solve(m);
            ASSERT_TRUE(s.computed);
            ASSERT_EQ(m.lines.SourcePorts, 0);
            transfer[withLines][run] = run == 0 ? s.record[kNodes + y] : s.record[x];
        }
    }
    EXPECT_LT(lt::RelErr(transfer[1][1], transfer[1][0]), 1e-3);
    EXPECT_GT(lt::RelErr(transfer[1][0], transfer[0][0]), 0.1);
}

// A line of zero length is a direct connection of its two nodes: the source
// sees both dipoles in parallel. Its admittances are of order 1e16 Y0 (1e7 Y0
// for the short line), so the current into the line is the tiny difference of
// its port voltages times a huge admittance.
TEST(PortNetwork, ZeroLengthLineJoinsTheNodes) {
    const dComplex ZA = LoneDipole(0.48);
    const dComplex ZB = LoneDipole(0.40);
    for (const double length : {0.0, 1e-7}) {
        lt::LineDescription lineDescription;
        lineDescription.length = length;
        FedThroughLine m(lineDescription);
        lt::Solved s = lt::Solve(m);
        ASSERT_TRUE(s.computed);
        const dComplex z = lt::Zin(m, s)[0];
        EXPECT_LT(lt::RelErr(z, lt::Parallel(ZA, ZB)), 1e-3) << length << ": " << z.Re << " " << z.Im;
        // The far dipole carries the current of a lone dipole at the same voltage.
        EXPECT_LT(lt::RelErr(s.record[kNodes + kCentre], 1.0 / ZB), 1e-3) << length;
    }
}

// A current source on a line port drives the port through an auxiliary wire
// for the run: the port voltage is the source current times the impedance
// that a voltage source there sees, and the source's impedance is that
// impedance. A bent wire joined to the top of dipole A puts a junction
// unknown after the wire nodes, where the auxiliary wire's unknown sat during
// the run.
TEST(PortNetwork, CurrentSourceOnLinePort) {
    lt::LineDescription lineDescription;
    lineDescription.Z0 = 75.0;
    lineDescription.length = 0.3;
    auto addHat = [](st::Model& m) { return m.AddLine({0, 0, 0.24}, {0.1, 0, 0.35}, 5, 1e-3); };
    FedThroughLine byVoltage(lineDescription);
    addHat(byVoltage);
    ASSERT_EQ(byVoltage.connects.AllConnects, 1);
    lt::Solved sv = lt::Solve(byVoltage);
    ASSERT_TRUE(sv.computed);
    const dComplex Zpar = lt::Zin(byVoltage, sv)[0];

    const double amplitude = 0.02, phase = 0.7;
    const dComplex I = amplitude * dComplex{std::cos(phase), std::sin(phase)};
    FedThroughLine m(lineDescription, CURRENT, amplitude, phase);
    Linear* hat = addHat(m);
    lt::Solved s = lt::Solve(m);
    ASSERT_TRUE(s.computed);
    // No auxiliary current in the record: the wire nodes, the junction, then
    // the auxiliary port's current.
    const std::size_t ordinary = 2u * kNodes + 5u + 1u;
    ASSERT_EQ(s.record.size(), ordinary + 1u);
    ASSERT_EQ(sv.record.size(), ordinary + 1u);
    const dComplex Vport = I * Zpar;
    for (std::size_t k = 0; k < ordinary; ++k)
        EXPECT_LT(cabs(s.record[k] - Vport * sv.record[k]), 1e-6 * cabs(I)) << k;
    const dComplex z = lt::Zin(m, s)[0];
    EXPECT_LT(lt::RelErr(z, Zpar), 1e-4) << z.Re << " " << z.Im;

    // The model is back as it was, the line port now naming the auxiliary port's current.
    EXPECT_EQ(m.wires.AllSeg, 2 * kNodes + 5);
    EXPECT_EQ(hat->Next, nullptr);
    EXPECT_EQ(m.connects.AllConnects, 1);
    EXPECT_EQ(m.lines.AllTransLines, 1);
    EXPECT_EQ(m.lines.ConnectedTLs, 1);
    EXPECT_EQ(m.lines.location, m.line);
    EXPECT_EQ(m.source->R, 1e6);
    EXPECT_EQ(m.a->GetLoad(kCentre)->Lx, 2.0);
    EXPECT_EQ(m.a->GetLoad(kCentre)->R, 0.0);
    EXPECT_EQ(m.b->GetLoad(kCentre)->Lx, 1.0);
    EXPECT_EQ(WireList::SelectedWire, nullptr);
    EXPECT_EQ(TransLineList::SelectedTL, nullptr);
}

// Lines whose ends are not both connected take no part: the run equals the
// run without them, and a PORT load met only by such a line is no port.
TEST(PortNetwork, HalfConnectedLineIsIgnored) {
    st::Model plain;
    Linear* w0 = lt::AddDipole(plain, 0.0, 0.48, kNodes);
    lt::AddDipole(plain, kFar, 0.40, kNodes);
    st::AddSource(w0, kCentre, VOLTAGE);
    lt::Solved s0 = lt::Solve(plain);

    st::Model m;
    Linear* w = lt::AddDipole(m, 0.0, 0.48, kNodes);
    Linear* far = lt::AddDipole(m, kFar, 0.40, kNodes);
    st::AddSource(w, kCentre, VOLTAGE);
    TransLine* t = lt::Connect(m, w, 3, far, kCentre, lt::LineDescription{});
    t->Connected2 = false;
    m.lines.ConnectedTLs = 0;
    lt::Solved s = lt::Solve(m);
    ASSERT_TRUE(s.computed);
    EXPECT_EQ(m.lines.SourcePorts, 0);
    ASSERT_EQ(s.record.size(), 2u * kNodes);
    for (std::size_t k = 0; k < 2u * kNodes; ++k) EXPECT_EQ(s.record[k], s0.record[k]) << k;
    EXPECT_EQ(w->GetLoad(3)->Lx, 0.0);
}

// A line whose loss values give no number (a negative attenuation in the
// two-frequency model) leaves the run without currents: IVComputed false,
// the record still written, all zero.
TEST(PortNetwork, LineWithoutNumbersFailsTheRun) {
    for (const TSource kind : {VOLTAGE, CURRENT}) {
        lt::LineDescription lineDescription;
        lineDescription.type = 0;
        lineDescription.K0 = -3.0;
        lineDescription.K1 = 1e6;
        lineDescription.K2 = 5.0;
        lineDescription.K3 = 1e8;
        FedThroughLine m(lineDescription, kind);
        lt::Solved s = lt::Solve(m);
        EXPECT_FALSE(s.computed);
        ASSERT_EQ(s.record.size(), 2u * kNodes + 1u);
        for (const dComplex& v : s.record) EXPECT_EQ(v, (dComplex{0.0, 0.0}));
        EXPECT_EQ(m.b->Next, nullptr);
    }
}

// The auxiliary port wires count among the unknowns: a model of 65535
// unknowns (65534 wire nodes and a junction) with a current source on a line
// port is refused, and left as it was.
TEST(PortNetwork, AuxiliaryWirePastSixteenBitsIsRefused) {
    st::Model m;
    Linear* a = m.AddLine({0, 0, 0}, {0, 0, 100}, 65000, 1e-4);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(m.AddLine({0, 0, 100}, {0, 0, 101}, 533, 1e-4), nullptr);
    Linear* b = m.AddLine({1, 0, 0}, {1, 0, 1}, 1, 1e-4);
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(m.connects.AllConnects, 1);
    Source* c = st::AddSource(a, 100, CURRENT);
    lt::Connect(m, a, 100, b, 0, lt::LineDescription{});
    lt::Solved s = lt::Solve(m);
    EXPECT_FALSE(s.computed);
    EXPECT_TRUE(s.record.empty());
    EXPECT_EQ(m.lines.SourcePorts, 0);
    EXPECT_EQ(b->Next, nullptr);
    EXPECT_EQ(m.lines.AllTransLines, 1);
    EXPECT_EQ(c->R, 1e6);
}

// Voltage sources at both ends of a line: two source ports and no passive
// one. Each source delivers the current of its lone dipole plus the line's
// current Y11 V1 + Y12 V2 (lossless: Y11 = -j Y0 cot bl, Y12 = j Y0 / sin bl),
// and the record holds the two port currents in source-port order.
TEST(PortNetwork, SourcesAtBothEnds) {
    const dComplex ZA = LoneDipole(0.48);
    const dComplex ZB = LoneDipole(0.40);
    lt::LineDescription lineDescription;
    lineDescription.Z0 = 100.0;
    lineDescription.length = 0.17;
    FedThroughLine m(lineDescription);
    const dComplex V1{1.0, 0.0}, V2 = 0.5 * dComplex{std::cos(0.8), std::sin(0.8)};
    st::AddSource(m.b, kCentre, VOLTAGE, 0.5, 0.8);
    lt::Solved s = lt::Solve(m);
    ASSERT_TRUE(s.computed);
    ASSERT_EQ(m.lines.SourcePorts, 2);
    ASSERT_EQ(s.record.size(), 2u * kNodes + 2u);

    const double bl = 2.0 * kPi * lineDescription.length, Y0 = 1.0 / lineDescription.Z0;
    const dComplex Y11 = -kJ * (Y0 / std::tan(bl)), Y12 = kJ * (Y0 / std::sin(bl));
    const dComplex I1 = V1 / ZA + Y11 * V1 + Y12 * V2;
    const dComplex I2 = V2 / ZB + Y12 * V1 + Y11 * V2;
    EXPECT_LT(lt::RelErr(s.record[2 * kNodes], I1), 1e-3);
    EXPECT_LT(lt::RelErr(s.record[2 * kNodes + 1], I2), 1e-3);
    EXPECT_EQ(m.a->GetLoad(kCentre)->R, 0.0);
    EXPECT_EQ(m.b->GetLoad(kCentre)->R, 1.0);
    const std::vector<dComplex> z = lt::Zin(m, s);
    EXPECT_LT(lt::RelErr(z[0], V1 / I1), 1e-3);
    EXPECT_LT(lt::RelErr(z[1], V2 / I2), 1e-3);
}

// A sweep: every record of a run over three frequencies, a current source on
// the line port included (its auxiliary wire sized once, for the first
// frequency), equals the record of a run at that frequency alone.
TEST(PortNetwork, SweepRecordsMatchSingleFrequencyRuns) {
    const std::vector<double> freqs{2.5e8, 3e8, 3.6e8};
    for (const TSource kind : {VOLTAGE, CURRENT}) {
        lt::LineDescription lineDescription;
        lineDescription.Z0 = 75.0;
        lineDescription.length = 0.3;
        FedThroughLine m(lineDescription, kind, kind == CURRENT ? 0.01 : 1.0);
        st::SetRun(freqs);
        EMSetup::Config.BetaMax = 2.0 * kPi * freqs.back() / st::kC0;
        UpdateTLPorts(&m.wires, &m.lines);
        testing::internal::CaptureStdout();
        const st::RunOutput sweep = st::Run(m);
        testing::internal::GetCapturedStdout();
        ASSERT_TRUE(sweep.computed);
        ASSERT_EQ(sweep.records.size(), 3u);
        for (std::size_t k = 0; k < 3; ++k) {
            FedThroughLine single(lineDescription, kind, kind == CURRENT ? 0.01 : 1.0);
            lt::Solved s = lt::Solve(single, freqs[k]);
            ASSERT_EQ(sweep.records[k].size(), s.record.size());
            for (std::size_t i = 0; i < s.record.size(); ++i)
                EXPECT_LT(cabs(sweep.records[k][i] - s.record[i]), 1e-6 * cabs(s.record.back()))
                    << k << " " << i;
        }
    }
}

}  // namespace
