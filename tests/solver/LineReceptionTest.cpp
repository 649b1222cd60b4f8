// An antenna with transmission lines receiving a plane wave: reciprocity
// between the short-circuit current that the wave drives through a node and
// the reaction of the wave's excitation on the currents that a unit voltage
// at that node drives, I_sc = sum over the unknowns of U_wave[j] I_driven[j].
#include <gtest/gtest.h>

#include <vector>

#include "platform/NumPack.h"
#include "records/Configuration.h"
#include "solver/Excitation.h"
#include "solver/LineModels.h"

namespace {

constexpr WORD kNodes = 21;

struct Case {
    const char* name;
    bool lines;
};

class LineReception : public testing::TestWithParam<Case> {};

TEST_P(LineReception, ShortCircuitCurrentIsTheReactionOfTheDrivenCurrents) {
    const Case c = GetParam();
    st::Model m;
    Linear* a = lt::AddDipole(m, 0.0, 0.5, kNodes);
    Linear* b = lt::AddDipole(m, 0.3, 0.45, kNodes);
    if (c.lines) {
        // Both line ends sit on nodes that the wave excites.
        lt::LineDescription lineDescription;
        lineDescription.Z0 = 150.0;
        lineDescription.length = 0.37;
        lineDescription.K0 = 0.05;
        lineDescription.Y2 = complexd{0.0, 0.004};
        lt::Connect(m, a, 10, b, 12, lineDescription);
    }
    const WORD y = 4;

    // Driven by 1 V at node y of dipole A.
    Source* s = st::AddSource(a, y, VOLTAGE);
    lt::Solved driven = lt::Solve(m);
    ASSERT_TRUE(driven.computed);
    a->DelSource(y);
    (void)s;

    // Received from a wave arriving obliquely.
    auto setWave = [] {
        Configuration& C = EMSetup::Config;
        C.IncWave = true;
        C.Emajor = 1.0;
        C.AxialRatio = 0.3;
        C.Gamma = 0.4;
        C.DeltaRef = 0.2;
        C.IncPhi = 0.6;
        C.IncTheta = 1.1;
    };
    st::SetRun({lt::kF});
    setWave();
    UpdateTLPorts(&m.wires, &m.lines);
    testing::internal::CaptureStdout();
    const st::RunOutput received = st::Run(m);
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(received.computed);
    ASSERT_EQ(received.records.size(), 1u);
    ASSERT_EQ(m.lines.SourcePorts, 0);
    if (c.lines) {
        EXPECT_EQ(a->GetLoad(10)->Lx, 1.0);
        EXPECT_EQ(b->GetLoad(12)->Lx, 1.0);
    }

    // The wave's excitation vector, as the run built it.
    const WORD n = static_cast<WORD>(2 * kNodes);
    std::vector<dComplex> U(n);
    dComplex** Z = MCD_matrix(n, n);
    FillUVector(&m.wires, &m.connects, &m.grounds, n, Z, U.data(), false);
    Mfree(Z);

    dComplex reaction{0.0, 0.0};
    for (WORD j = 0; j < n; ++j) reaction += U[j] * driven.record[j];
    const dComplex Isc = received.records[0][y];
    ASSERT_GT(cabs(reaction), 1e-6);
    EXPECT_LT(lt::RelErr(Isc, reaction), 1e-3) << c.name << ": Isc " << Isc.Re << " " << Isc.Im
                                               << ", reaction " << reaction.Re << " " << reaction.Im;
}

INSTANTIATE_TEST_SUITE_P(Models, LineReception,
                         testing::Values(Case{"WiresOnly", false}, Case{"WithLine", true}),
                         [](const testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

}  // namespace
