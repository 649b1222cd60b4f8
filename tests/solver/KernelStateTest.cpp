// The kernels read their parameters from per-thread statics, but every piece
// integral sets all of them from the values it is handed (the interaction's
// rule, the observation point, the source half) before it integrates: an
// entry never depends on what earlier work, at another frequency or over
// another ground, left in them. The matrix filled after the statics were
// spoiled one way is the matrix filled after they were spoiled another way,
// byte for byte, and finite when they were left not-a-number.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <ostream>
#include <vector>

#include "FillModels.h"
#include "model/CurvedWires.h"
#include "solver/PieceIntegral.h"

namespace {

using filltest::Matrix;
using filltest::Model;

enum class Ground { FREE_SPACE, PERFECT, REFLECTING };

struct StateCase {
    const char* name;
    Ground ground;
};

void PrintTo(const StateCase& c, std::ostream* os) { *os << c.name; }

// Two straight wires meeting in a junction, a third one apart and a helix, at
// a wavelength of 1 m, over the ground of the case (the plane 0.1 m below the
// lowest wire).
void Build(Ground ground, Model& m) {
    filltest::ResetConfig();
    filltest::SetFrequency(299792458.0);
    Configuration& c = EMSetup::Config;
    if (ground == Ground::PERFECT) {
        c.tground = PECGND;
        c.Zheight = -0.1;
    } else if (ground == Ground::REFLECTING) {
        c.tground = REALGND;
        c.trealground = REF_COEFF;
        c.Z_R = 1.0 / csqrt(dComplex{13.0, 0.005 * -17975103574.73714 / c.Frequency});
    }
    m.AddLine({0, 0, 0.1}, {0.3, 0, 0.15}, 7, 0.001);
    m.AddLine({0.3, 0, 0.15}, {0.35, 0.25, 0.4}, 6, 0.001);
    m.AddLine({-0.4, 0.3, 0.2}, {-0.1, 0.6, 0.5}, 9, 0.0015);
    auto* h = new Helix();
    h->Put(10, CIRCULAR, 0.001, 0.001, 0.0, 1.0, 1.0, 0.0);
    EXPECT_TRUE(h->Put_0(0.6, 0.4, 0.1, 0.05, 0.04, 2.0, 0.0, 0.0, 0.0, true));
    EXPECT_TRUE(m.wires.AddWire(h));
    EXPECT_EQ(m.connects.AllConnects, 1);
}

// Every kernel static set to value, the source wire to another wire and the
// point and medium to ones of value: what other work (another point and
// ramp, another frequency and ground) could have left, or not-a-number.
void SpoilKernelStatics(Wire* other, double value) {
    static KernelPoint point;
    static KernelMedium medium;
    point = KernelPoint{value, value, value, value, value, value, value};
    medium = KernelMedium{value, value, dComplex{value, -value}};
    Integrand::point = &point;
    Integrand::medium = &medium;
    Integrand::wire = other;
    for (double* v :
         {&Integrand::C1, &Integrand::C2, &Integrand::C3, &Integrand::C4, &Integrand::T2, &Integrand::S})
        *v = value;
}

// The whole matrix by the block routines, then the wire rows once more in
// runs of rows (the batched path of the threaded fill), all on this thread,
// the statics spoiled before each step.
Matrix FillHere(Model& m, Wire* other, double value) {
    SpoilKernelStatics(other, value);
    Matrix M = filltest::Fill(m);
    const bool ground = EMSetup::Config.tground != NONEGND;
    std::size_t r0 = 0;
    for (Wire* w1 = m.wires.location; w1 != nullptr; w1 = w1->Next) {
        std::size_t c0 = 0;
        for (Wire* w2 = m.wires.location; w2 != nullptr; w2 = w2->Next) {
            std::vector<dComplex> scratch(piece::RowsScratchSize(w2));
            SpoilKernelStatics(other, value);
            piece::RowsAgainstWire(w1, 0, w1->Segments, w2, false, M.Z(), r0, c0, scratch.data());
            SpoilKernelStatics(other, value);
            if (ground) piece::RowsAgainstWire(w1, 0, w1->Segments, w2, true, M.Z(), r0, c0, scratch.data());
            c0 += w2->Segments;
        }
        r0 += w1->Segments;
    }
    return M;
}

class KernelStateTest : public ::testing::TestWithParam<StateCase> {
protected:
    void TearDown() override { filltest::ResetConfig(); }
};

TEST_P(KernelStateTest, MatrixDoesNotDependOnStaticsLeftByEarlierWork) {
    Model decoy;
    Linear* other = decoy.AddLine({5, 5, 5}, {6, 5, 5}, 3, 0.01);
    ASSERT_NE(other, nullptr);

    Model m;
    Build(GetParam().ground, m);
    const Matrix a = FillHere(m, other, NAN);
    const Matrix b = FillHere(m, other, 0.37);

    ASSERT_EQ(a.block.size(), b.block.size());
    for (const dComplex& z : a.block) ASSERT_TRUE(std::isfinite(z.Re) && std::isfinite(z.Im));
    EXPECT_EQ(std::memcmp(a.block.data(), b.block.data(), b.block.size() * sizeof(dComplex)), 0);
}

INSTANTIATE_TEST_SUITE_P(Grounds, KernelStateTest,
                         ::testing::Values(StateCase{"FreeSpace", Ground::FREE_SPACE},
                                           StateCase{"PerfectGround", Ground::PERFECT},
                                           StateCase{"ReflectingGround", Ground::REFLECTING}),
                         [](const ::testing::TestParamInfo<StateCase>& info) { return info.param.name; });

}  // namespace
