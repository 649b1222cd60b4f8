// The solver against antenna theory: the centre-fed thin dipole, wire
// junctions, scaling, lumped loads and current sources.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "solver/Loads.h"
#include "solver/SolverModel.h"

namespace {

constexpr double kF = 299.792458e6;  // wavelength 1 m
constexpr double kLambda = st::kC0 / kF;

// Centre-fed straight dipole along z of the given length (m) and radius with
// an odd number of nodes; the source sits on the middle node.
struct Dipole : st::Model {
    Linear* wire;
    Dipole(double length, double radius, WORD nodes, double scale = 1.0) {
        wire = AddLine({0, 0, -0.5 * length * scale}, {0, 0, 0.5 * length * scale}, nodes, radius * scale);
        st::AddSource(wire, static_cast<WORD>(nodes / 2), VOLTAGE);
    }
};

dComplex DipoleZin(double length, double radius, WORD nodes) {
    Dipole d(length * kLambda, radius * kLambda, nodes);
    return st::SolveZin(d, kF);
}

// Half a wavelength, radius a thousandth of a wavelength: the induced-EMF
// value 73 + j42.5 ohm, somewhat raised by the finite radius.
TEST(Dipole, HalfWaveImpedanceInTextbookRange) {
    const dComplex z = DipoleZin(0.5, 0.001, 39);
    EXPECT_GT(z.Re, 70.0);
    EXPECT_LT(z.Re, 95.0);
    EXPECT_GT(z.Im, 30.0);
    EXPECT_LT(z.Im, 55.0);
}

// The reactance crosses zero a few per cent below half a wavelength.
TEST(Dipole, ResonanceSlightlyBelowHalfWave) {
    const dComplex zShort = DipoleZin(0.46, 0.001, 39);
    const dComplex zHalf = DipoleZin(0.50, 0.001, 39);
    ASSERT_LT(zShort.Im, 0.0);
    ASSERT_GT(zHalf.Im, 0.0);
    const double resonance = 0.46 + 0.04 * (-zShort.Im) / (zHalf.Im - zShort.Im);
    EXPECT_GT(resonance, 0.46);
    EXPECT_LT(resonance, 0.495);
    // At resonance the resistance is near the thin-dipole value.
    const dComplex zRes = DipoleZin(resonance, 0.001, 39);
    EXPECT_GT(zRes.Re, 55.0);
    EXPECT_LT(zRes.Re, 80.0);
    EXPECT_LT(std::fabs(zRes.Im), 5.0);
}

// Doubling the pieces at least halves the change of the input impedance
// (from 20 pieces on; the segments stay longer than three radii).
TEST(Dipole, ConvergesAsUnknownsDouble) {
    std::vector<dComplex> z;
    for (const WORD nodes : {19, 39, 79, 159}) z.push_back(DipoleZin(0.5, 0.001, nodes));
    for (std::size_t k = 2; k < z.size(); ++k) {
        const double before = cabs(z[k - 1] - z[k - 2]);
        const double after = cabs(z[k] - z[k - 1]);
        EXPECT_LE(after, 0.5 * before) << k;
    }
    EXPECT_LT(cabs(z[3] - z[2]), 0.01 * cabs(z[3]));
}

// Geometry times s and frequency divided by s is the same antenna in
// wavelengths; a rigid rotation and translation are the same antenna too.
TEST(Dipole, ScaleRotationAndTranslationInvariance) {
    const double L = 0.5, a = 0.002;
    Dipole ref(L, a, 15);
    const dComplex z0 = st::SolveZin(ref, kF);
    for (const double s : {0.01, 7.0}) {
        Dipole d(L, a, 15, s);
        const dComplex z = st::SolveZin(d, kF / s);
        EXPECT_NEAR(z.Re, z0.Re, 1e-6 * cabs(z0)) << s;
        EXPECT_NEAR(z.Im, z0.Im, 1e-6 * cabs(z0)) << s;
    }
    // Along (1, 2, -2)/3 through (0.3, -1.1, 4.2).
    const Point3Dd u{1.0 / 3, 2.0 / 3, -2.0 / 3};
    const Point3Dd c{0.3, -1.1, 4.2};
    st::Model m;
    Linear* w = m.AddLine(c - u * (0.5 * L), c + u * (0.5 * L), 15, a);
    st::AddSource(w, 7, VOLTAGE);
    const dComplex z = st::SolveZin(m, kF);
    // The same integrals in a turned frame: only rounding differs (about 6e-12
    // of |Z| on this machine).
    EXPECT_NEAR(z.Re, z0.Re, 1e-10 * cabs(z0));
    EXPECT_NEAR(z.Im, z0.Im, 1e-10 * cabs(z0));
}

// A straight wire split at a node into two collinear wires carries the same
// basis functions: the junction unknown takes the place of the node. All four
// orientations of the halves give the same impedance and currents.
TEST(Dipole, SplitWireInAllOrientationsMatchesSingleWire) {
    const double L = 0.5, a = 0.001;
    const WORD nodes = 15;  // 16 pieces of L/16
    Dipole single(L, a, nodes);
    st::SetRun({kF});
    const st::RunOutput ref = st::Run(single);
    ASSERT_TRUE(ref.computed);
    const dComplex z0 = st::Impedances(single, ref.records[0], kF)[0];
    const std::vector<dComplex>& I0 = ref.records[0];

    // Split at node 9 (z = -L/2 + 10 L/16): lower part 10 pieces (9 nodes),
    // upper part 6 pieces (5 nodes). The feed is node 7 of the single wire.
    const double zs = -0.5 * L + 10.0 * L / 16.0;
    for (int orientation = 0; orientation < 4; ++orientation) {
        const bool flipLow = orientation & 1;
        const bool flipHigh = orientation & 2;
        st::Model m;
        const Point3Dd bottom{0, 0, -0.5 * L}, split{0, 0, zs}, top{0, 0, 0.5 * L};
        Linear* low = flipLow ? m.AddLine(split, bottom, 9, a) : m.AddLine(bottom, split, 9, a);
        ASSERT_NE(flipHigh ? m.AddLine(top, split, 5, a) : m.AddLine(split, top, 5, a), nullptr);
        ASSERT_EQ(m.connects.AllConnects, 1);
        st::AddSource(low, flipLow ? 9 - 1 - 7 : 7, VOLTAGE, 1.0, 0.0, 0.0);
        st::SetRun({kF});
        const st::RunOutput out = st::Run(m);
        ASSERT_TRUE(out.computed);
        ASSERT_EQ(out.rows[0], 15);
        SCOPED_TRACE(orientation);
        // The same basis functions and integrals in another order: only
        // rounding differs (below 1e-13 of the values on this machine).
        const dComplex z = st::Impedances(m, out.records[0], kF)[0];
        EXPECT_NEAR(z.Re, z0.Re, 1e-11 * cabs(z0));
        EXPECT_NEAR(z.Im, z0.Im, 1e-11 * cabs(z0));

        // Node currents along +z, compared with the single wire's.
        const std::vector<dComplex>& I = out.records[0];
        const double tol = 1e-11 * cabs(I0[7]);
        // The source drives along its own wire's direction.
        const double drive = flipLow ? -1.0 : 1.0;
        for (int k = 0; k < 9; ++k) {
            const int node = flipLow ? 8 - k : k;
            const double sign = (flipLow ? -1.0 : 1.0) * drive;
            EXPECT_NEAR(sign * I[node].Re, I0[k].Re, tol) << k;
            EXPECT_NEAR(sign * I[node].Im, I0[k].Im, tol) << k;
        }
        for (int k = 0; k < 5; ++k) {
            const int node = 9 + (flipHigh ? 4 - k : k);
            const double sign = (flipHigh ? -1.0 : 1.0) * drive;
            EXPECT_NEAR(sign * I[node].Re, I0[10 + k].Re, tol) << k;
            EXPECT_NEAR(sign * I[node].Im, I0[10 + k].Im, tol) << k;
        }
        // The junction current runs out of wire1 into wire2.
        const Connection* c = m.connects.location;
        const double z1 = 0.5 * (c->wire1->p1.z + c->wire1->p2.z);
        const double z2 = 0.5 * (c->wire2->p1.z + c->wire2->p2.z);
        const double sign = (z2 > z1 ? 1.0 : -1.0) * drive;
        EXPECT_NEAR(sign * I[14].Re, I0[9].Re, tol);
        EXPECT_NEAR(sign * I[14].Im, I0[9].Im, tol);
    }
}

struct FeedLoadCase {
    TLoad kind;
    double R, Lx;
};

// A series load at the feed node adds its impedance to the input impedance
// exactly: it is in series with the source.
TEST(Loads, LoadAtFeedAddsToInputImpedance) {
    Dipole plain(0.5, 0.001, 15);
    const dComplex z0 = st::SolveZin(plain, kF);
    const FeedLoadCase cases[] = {
        {INDUCTIVE, 0.0, 1e-7}, {INDUCTIVE, 25.0, 0.0}, {CAPACITIVE, 3.0, 2e-12}, {IMPEDANCE, 10.0, -40.0}};
    for (const FeedLoadCase& c : cases) {
        Dipole d(0.5, 0.001, 15);
        st::AddLoad(d.wire, 7, c.kind, c.R, c.Lx);
        const dComplex z = st::SolveZin(d, kF);
        const dComplex want = z0 + RLCimpedance(static_cast<BYTE>(c.kind), kF, c.R, c.Lx, 0.0);
        SCOPED_TRACE(c.kind);
        EXPECT_NEAR(z.Re, want.Re, 1e-8 * cabs(want));
        EXPECT_NEAR(z.Im, want.Im, 1e-8 * cabs(want));
    }
}

// A load Zl at node m seen from the feed f: with the admittances Yff, Yfm,
// Ymf, Ymm of the unloaded antenna (two solves with a unit source at f and at
// m), Zin = 1 / (Yff - Yfm Ymf Zl / (1 + Ymm Zl)).
TEST(Loads, LoadElsewhereMatchesTwoPortFormula) {
    const WORD f = 7, mnode = 11;
    auto admittances = [&](WORD source) {
        Dipole d(0.5, 0.001, 15);
        d.wire->DelSource(7);
        st::AddSource(d.wire, source, VOLTAGE);
        st::SetRun({kF});
        const st::RunOutput out = st::Run(d);
        EXPECT_TRUE(out.computed);
        return out.records.at(0);
    };
    const std::vector<dComplex> If = admittances(f);
    const std::vector<dComplex> Im = admittances(mnode);
    const dComplex Yff = If[f], Ymf = If[mnode], Yfm = Im[f], Ymm = Im[mnode];
    // Reciprocity of the unloaded antenna.
    EXPECT_NEAR(Ymf.Re, Yfm.Re, 1e-3 * cabs(Ymf));
    EXPECT_NEAR(Ymf.Im, Yfm.Im, 1e-3 * cabs(Ymf));

    const dComplex Zl{30.0, 120.0};
    Dipole loaded(0.5, 0.001, 15);
    st::AddLoad(loaded.wire, mnode, IMPEDANCE, Zl.Re, Zl.Im);
    const dComplex z = st::SolveZin(loaded, kF);
    const dComplex want = 1.0 / (Yff - Yfm * Ymf * Zl / (1.0 + Ymm * Zl));
    EXPECT_NEAR(z.Re, want.Re, 1e-8 * cabs(want));
    EXPECT_NEAR(z.Im, want.Im, 1e-8 * cabs(want));
}

// A current source of 1 A behind 1 Mohm drives its node with 1 A, up to the
// share |Zin| / 1e6 that flows back through its own resistance.
TEST(Sources, CurrentSourceDrivesItsNode) {
    Dipole v(0.5, 0.001, 15);
    const dComplex zin = st::SolveZin(v, kF);
    Dipole d(0.5, 0.001, 15);
    d.wire->DelSource(7);
    st::AddSource(d.wire, 7, CURRENT, 1.0, 0.7, 1e6);
    st::SetRun({kF});
    const st::RunOutput out = st::Run(d);
    ASSERT_TRUE(out.computed);
    const dComplex I = out.records[0][7];
    const dComplex want{std::cos(0.7), std::sin(0.7)};
    EXPECT_LE(cabs(I - want), 1.01 * cabs(zin) / 1e6);
    EXPECT_GT(cabs(I - want), 0.5 * cabs(zin) / 1e6);
    // The impedance seen by the current source is that of the voltage-fed antenna.
    const dComplex z = st::Impedances(d, out.records[0], kF)[0];
    EXPECT_NEAR(z.Re, zin.Re, 1e-3 * cabs(zin));
    EXPECT_NEAR(z.Im, zin.Im, 1e-3 * cabs(zin));
}

}  // namespace
