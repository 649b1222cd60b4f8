// Image theory at the level of the discrete system: over a perfect ground the
// filled matrix must give the currents of the mirrored free-space model.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "FillModels.h"
#include "model/CurvedWires.h"
#include "platform/NumPack.h"

namespace {

using filltest::Matrix;
using filltest::Model;

// Solves Z x = U in place and returns x.
std::vector<dComplex> Solve(Matrix& Z, std::vector<dComplex> U) {
    std::vector<dComplex> A(Z.block);
    std::vector<dComplex> buf(MCDb_solve_sizeBuf(Z.n));
    EXPECT_EQ(MCDbsolve(U.data(), A.data(), U.data(), Z.n, buf.data()), 0);
    return U;
}

class GroundImageTest : public ::testing::Test {
protected:
    void SetUp() override {
        filltest::ResetConfig();
        filltest::SetFrequency(299792458.0);  // wavelength 1 m
    }
    void TearDown() override { filltest::ResetConfig(); }
};

// A vertical monopole standing on a perfect ground, fed at its ground
// junction, against the free-space dipole of twice its length fed at the
// centre node. The ground junction (reference direction down into the ground)
// stands for the dipole's centre node, the monopole's nodes (pointing up) for
// the dipole's upper nodes.
TEST_F(GroundImageTest, MonopoleOnPerfectGroundCarriesTheMirroredDipoleCurrents) {
    const WORD N = 7;
    const double h = 0.24, a = 0.002;

    EMSetup::Config.tground = NONEGND;
    Model dipole;
    dipole.AddLine({0, 0, -h}, {0, 0, h}, 2 * N + 1, a);
    Matrix Zd = filltest::Fill(dipole);
    std::vector<dComplex> Ud(Zd.n, dComplex{0.0, 0.0});
    Ud[N] = dComplex{1.0, 0.0};
    const std::vector<dComplex> y = Solve(Zd, Ud);

    EMSetup::Config.tground = PECGND;
    Model mono;
    mono.AddLine({0, 0, 0}, {0, 0, h}, N, a);
    ASSERT_TRUE(mono.wires.AddAllGNDConnect(&mono.grounds));
    ASSERT_EQ(mono.grounds.AllGND, 1);
    Matrix Zm = filltest::Fill(mono);
    ASSERT_EQ(Zm.n, std::size_t{N} + 1);
    std::vector<dComplex> Um(Zm.n, dComplex{0.0, 0.0});
    Um[N] = dComplex{1.0, 0.0};
    const std::vector<dComplex> x = Solve(Zm, Um);

    const double scale = cabs(y[N]);
    EXPECT_LT(cabs(x[N] - y[N]), 1e-8 * scale);
    for (WORD k = 0; k < N; k++) {
        const dComplex expected = -y[N + 1 + k];
        EXPECT_LT(cabs(x[k] - expected), 1e-8 * scale) << "node " << k;
    }
}

// A horizontal dipole above a perfect ground against the same dipole and its
// mirror image in free space, fed in antiphase (the image of a horizontal
// current runs the other way).
TEST_F(GroundImageTest, HorizontalDipoleOverPerfectGroundIsAnAntiphasePair) {
    const WORD N = 9;
    const double height = 0.3, half = 0.24, a = 0.001;
    const std::size_t feed = N / 2;

    EMSetup::Config.tground = NONEGND;
    Model pair;
    pair.AddLine({-half, 0.1, height}, {half, -0.05, height}, N, a);
    pair.AddLine({-half, 0.1, -height}, {half, -0.05, -height}, N, a);
    Matrix Zp = filltest::Fill(pair);
    std::vector<dComplex> Up(Zp.n, dComplex{0.0, 0.0});
    Up[feed] = dComplex{1.0, 0.0};
    Up[N + feed] = dComplex{-1.0, 0.0};
    const std::vector<dComplex> y = Solve(Zp, Up);

    EMSetup::Config.tground = PECGND;
    Model above;
    above.AddLine({-half, 0.1, height}, {half, -0.05, height}, N, a);
    Matrix Zg = filltest::Fill(above);
    std::vector<dComplex> Ug(Zg.n, dComplex{0.0, 0.0});
    Ug[feed] = dComplex{1.0, 0.0};
    const std::vector<dComplex> x = Solve(Zg, Ug);

    const double scale = cabs(y[feed]);
    for (WORD k = 0; k < N; k++) {
        EXPECT_LT(cabs(x[k] - y[k]), 1e-8 * scale) << "node " << k;
        EXPECT_LT(cabs(y[N + k] + y[k]), 1e-8 * scale) << "node " << k;
    }
}

// The ground-image pass fills row by row with shared piece integrals and kernel
// samples; every entry must be exactly the free-space entry plus Zcnt_cnti of
// the same pair, for the perfect and for the reflection-coefficient image.
struct GroundSetting {
    TGround ground;
    TRealGround method;
};

class ImagePassTest : public GroundImageTest, public ::testing::WithParamInterface<GroundSetting> {};

TEST_P(ImagePassTest, BlocksEqualEntryByEntryImageSums) {
    Model m;
    Wire* a = m.AddLine({0, 0, 0.02}, {0.1, 0, 0.5}, 9, 0.001);
    Wire* b = m.AddLine({0.3, 0.1, 0.05}, {-0.2, 0.4, 0.12}, 6, 0.0015);
    auto* h = new Helix();
    h->Put(11, CIRCULAR, 0.001, 0.001, 0.0, 1.0, 1.0, 0.0);
    ASSERT_TRUE(h->Put_0(0.5, 0.0, 0.1, 0.08, 0.12, 1.5, 0.0, 0.0, 0.0, true));
    ASSERT_TRUE(m.wires.AddWire(h));
    Wire* wires[3] = {a, b, h};

    Configuration& c = EMSetup::Config;
    for (Wire* w1 : wires)
        for (Wire* w2 : wires) {
            c.tground = NONEGND;
            Matrix direct(12);
            if (w1 == w2)
                MSelf(w1, direct.Z(), 12, 0, 0);
            else
                MMutual(w1, w2, direct.Z(), 12, 0, 0);
            c.tground = GetParam().ground;
            c.trealground = GetParam().method;
            c.Z_R = c.trealground == REF_COEFF ? cinv(csqrt(dComplex{13.0, -40.0})) : dComplex{0.0, 0.0};
            Matrix full(12);
            if (w1 == w2)
                MSelf(w1, full.Z(), 12, 0, 0);
            else
                MMutual(w1, w2, full.Z(), 12, 0, 0);
            for (WORD k = 0; k < w1->Segments; k++)
                for (WORD p = 0; p < w2->Segments; p++) {
                    dComplex expected = direct.at(k, p);
                    expected += Zcnt_cnti(w1, END, k, w1, START, static_cast<WORD>(k + 1), w2, END, p, w2,
                                          START, static_cast<WORD>(p + 1));
                    ASSERT_EQ(full.at(k, p).Re, expected.Re) << "node " << k << " against " << p;
                    ASSERT_EQ(full.at(k, p).Im, expected.Im) << "node " << k << " against " << p;
                }
        }
}

INSTANTIATE_TEST_SUITE_P(Grounds, ImagePassTest,
                         ::testing::Values(GroundSetting{PECGND, SOM_WAIT},
                                           GroundSetting{REALGND, REF_COEFF}),
                         [](const ::testing::TestParamInfo<GroundSetting>& info) {
                             return std::string(info.param.ground == PECGND ? "PerfectGround"
                                                                            : "ReflectionCoefficientGround");
                         });

}  // namespace
