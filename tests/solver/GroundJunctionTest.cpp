// Matrix entries over a ground: which ground kinds share the image, and the
// entries of ground-junction unknowns against their transposes.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "FillModels.h"

namespace {

using filltest::Matrix;
using filltest::Model;

// A monopole with a bent top wire (a junction), a slanted wire standing on
// the ground and a free wire above it: every kind of unknown and block.
Matrix FillGroundModel(TGround ground, TRealGround method, std::size_t& grounds, std::size_t& junctions) {
    filltest::ResetConfig();
    filltest::SetFrequency(299792458.0);  // wavelength 1 m
    Configuration& c = EMSetup::Config;
    c.tground = ground;
    c.trealground = method;
    if (ground == REALGND && method == REF_COEFF) {
        // Z_R of a ground of relative permittivity 13 and 0.005 S/m, as the run sets it.
        c.Z_R = 1.0 / csqrt(dComplex{13.0, 0.005 * -17975103574.73714 / c.Frequency});
    }
    Model m;
    m.AddLine({0, 0, 0}, {0, 0, 0.24}, 7, 0.002);
    m.AddLine({0, 0, 0.24}, {0.1, 0.05, 0.3}, 3, 0.002);
    m.AddLine({0.3, 0, 0}, {0.3, 0.1, 0.2}, 5, 0.0015);
    m.AddLine({-0.2, 0.1, 0.05}, {-0.2, -0.2, 0.35}, 6, 0.001);
    // The shell finds ground junctions only when there is a ground.
    if (ground != NONEGND) {
        EXPECT_TRUE(m.wires.AddAllGNDConnect(&m.grounds));
    }
    grounds = m.grounds.AllGND;
    junctions = m.connects.AllConnects;
    return filltest::Fill(m);
}

// Perfect ground, and the lossy grounds whose losses go on the diagonal
// separately, fill the very same matrix; the reflection-coefficient ground
// fills another one.
TEST(GroundFill, PerfectImageSharedByEveryGroundButReflectionCoefficients) {
    std::size_t g = 0, j = 0;
    Matrix pec = FillGroundModel(PECGND, SOM_WAIT, g, j);
    ASSERT_EQ(g, 2u);
    ASSERT_EQ(j, 1u);
    for (TRealGround method : {SOM_WAIT, RAD_SCREEN, SOM_NORTON}) {
        Matrix lossy = FillGroundModel(REALGND, method, g, j);
        ASSERT_EQ(lossy.n, pec.n);
        for (std::size_t k = 0; k < pec.block.size(); ++k) {
            EXPECT_EQ(lossy.block[k].Re, pec.block[k].Re) << method << " entry " << k;
            EXPECT_EQ(lossy.block[k].Im, pec.block[k].Im) << method << " entry " << k;
        }
    }
    Matrix ref = FillGroundModel(REALGND, REF_COEFF, g, j);
    double gap = 0.0;
    for (std::size_t k = 0; k < pec.block.size(); ++k)
        gap = std::fmax(gap, cabs(ref.block[k] - pec.block[k]));
    EXPECT_GT(gap, 1e-3 * filltest::MaxAbs(pec));
    EXPECT_TRUE(std::isfinite(filltest::MaxAbs(ref)));
}

// Over a reflection-coefficient ground the node of a ground junction lies in
// the ground plane, where the plane-wave coefficients would be those of
// grazing incidence: a ground junction sees its own image through the perfect
// plane, so its self entry is that of the perfect ground. Ground junctions on
// different wires see each other through the lossy image.
TEST(GroundFill, GroundJunctionSeesItsOwnImageInThePerfectPlane) {
    std::size_t g = 0, j = 0;
    Matrix pec = FillGroundModel(PECGND, SOM_WAIT, g, j);
    Matrix ref = FillGroundModel(REALGND, REF_COEFF, g, j);
    ASSERT_EQ(g, 2u);
    const std::size_t g0 = pec.n - g;
    for (std::size_t a = g0; a < pec.n; ++a) {
        EXPECT_EQ(ref.at(a, a).Re, pec.at(a, a).Re) << "ground junction " << a;
        EXPECT_EQ(ref.at(a, a).Im, pec.at(a, a).Im) << "ground junction " << a;
    }
    for (std::size_t a = g0; a < pec.n; ++a)
        for (std::size_t b = g0; b < pec.n; ++b) {
            if (a == b) continue;
            EXPECT_GT(cabs(ref.at(a, b) - pec.at(a, b)), 1e-3 * cabs(pec.at(a, b))) << a << "," << b;
        }
}

// A ground junction stands for the centre node of the mirrored dipole, whose
// test path runs over the wire and its image. Its row therefore tests twice
// the path of its column: by reciprocity Z[g][u] = 2 Z[u][g] for every other
// unknown u, and two ground junctions see each other alike both ways. The
// testing scheme makes entries reciprocal only to the discretisation error, a
// few parts in a thousand of the row here.
TEST(GroundFill, GroundJunctionRowsAreTwiceTheirColumns) {
    for (TRealGround method : {SOM_WAIT, REF_COEFF}) {
        std::size_t grounds = 0, junctions = 0;
        Matrix Z = FillGroundModel(REALGND, method, grounds, junctions);
        const std::size_t g0 = Z.n - grounds;
        for (std::size_t g = g0; g < Z.n; ++g) {
            double scale = 0.0;
            for (std::size_t u = 0; u < Z.n; ++u) scale = std::fmax(scale, cabs(Z.at(g, u)));
            for (std::size_t u = 0; u < g0; ++u)
                EXPECT_LT(cabs(Z.at(g, u) - 2.0 * Z.at(u, g)), 5e-3 * scale)
                    << method << " ground " << g << " unknown " << u;
            for (std::size_t h = g0; h < Z.n; ++h)
                EXPECT_LT(cabs(Z.at(g, h) - Z.at(h, g)), 5e-3 * scale)
                    << method << " grounds " << g << "," << h;
        }
    }
}

}  // namespace
