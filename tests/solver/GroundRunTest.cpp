// Whole solver runs over the ground kinds: image theory through the sources
// and the input impedance, the reflection-coefficient ground between its free
// and its perfect limits, the losses of a real ground, and runs that fail on
// ground parameters that are no numbers.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "solver/SolverModel.h"

namespace {

constexpr double kF = 299.792458e6;  // wavelength 1 m

struct Ground {
    TGround kind = NONEGND;
    TRealGround method = SOM_WAIT;
    double epsr = 13.0;
    double sigma = 0.005;
    bool zeroOhm = false;
    double height = 0.0;  // z of the ground plane
};

void SetGround(const Ground& g) {
    Configuration& c = EMSetup::Config;
    c.tground = g.kind;
    c.trealground = g.method;
    c.GDielr = g.epsr;
    c.GConduct = g.sigma;
    c.bZeroOhmGNDs = g.zeroOhm;
    c.Zheight = g.height;
}

// One-frequency run of a model over the ground; the ground junctions are
// found as the shell finds them.
st::RunOutput RunOver(st::Model& m, const Ground& g, double f = kF) {
    st::SetRun({f});
    SetGround(g);
    if (g.kind != NONEGND) {
        EXPECT_TRUE(m.wires.AddAllGNDConnect(&m.grounds));
    }
    return st::Run(m);
}

double RelGap(const dComplex& a, const dComplex& b) { return cabs(a - b) / cabs(b); }

// ---------------------------------------------------------------------------
// Image theory with sources on wire nodes. A vertical monopole of N nodes on a
// perfect ground, fed at node k, against the free-space dipole of twice its
// length with 2N + 1 nodes fed with the same voltage at node N + 1 + k and at
// its mirror node N - 1 - k (a vertical gap's image has the same polarity).

struct MonopoleCase {
    WORD N;
    WORD feed;
};

class MonopoleImage : public testing::TestWithParam<MonopoleCase> {};

TEST_P(MonopoleImage, InputImpedanceAndCurrentsOfTheMirroredDipole) {
    const WORD N = GetParam().N;
    const WORD k = GetParam().feed;
    const double h = 0.24;
    const double a = 0.002;

    st::Model mono;
    Linear* wm = mono.AddLine({0, 0, 0}, {0, 0, h}, N, a);
    st::AddSource(wm, k, VOLTAGE);
    const st::RunOutput om = RunOver(mono, Ground{PECGND});
    ASSERT_TRUE(om.computed);
    ASSERT_EQ(mono.grounds.AllGND, 1);
    ASSERT_EQ(om.rows.at(0), N + 1);
    const std::vector<dComplex>& x = om.records[0];
    const dComplex zm = st::Impedances(mono, x, kF).at(0);

    st::Model dip;
    Linear* wd = dip.AddLine({0, 0, -h}, {0, 0, h}, static_cast<WORD>(2 * N + 1), a);
    st::AddSource(wd, static_cast<WORD>(N + 1 + k), VOLTAGE);
    st::AddSource(wd, static_cast<WORD>(N - 1 - k), VOLTAGE);
    const st::RunOutput od = RunOver(dip, Ground{NONEGND});
    ASSERT_TRUE(od.computed);
    const std::vector<dComplex>& y = od.records[0];
    const std::vector<dComplex> zd = st::Impedances(dip, y, kF);

    EXPECT_LT(RelGap(zm, zd.at(0)), 1e-6) << zm.Re << " " << zm.Im;
    EXPECT_LT(RelGap(zm, zd.at(1)), 1e-6);
    const double scale = cabs(y[N + 1 + k]);
    for (WORD i = 0; i < N; ++i) EXPECT_LT(cabs(x[i] - y[N + 1 + i]), 1e-6 * scale) << "node " << i;
    // The ground junction carries the dipole's centre current; its reference
    // direction runs down the wire into the ground, the dipole's up.
    EXPECT_LT(cabs(x[N] + y[N]), 1e-6 * scale);
    // A quarter-wave monopole has half the impedance of a half-wave dipole:
    // about 36 + j21 ohm near resonance, well away from the free-space value.
    if (k == 0) {
        EXPECT_GT(zm.Re, 25.0);
        EXPECT_LT(zm.Re, 50.0);
    }
}

INSTANTIATE_TEST_SUITE_P(Feeds, MonopoleImage,
                         testing::Values(MonopoleCase{7, 0}, MonopoleCase{7, 3}, MonopoleCase{12, 0},
                                         MonopoleCase{12, 11}),
                         [](const testing::TestParamInfo<MonopoleCase>& info) {
                             return "Nodes" + std::to_string(info.param.N) + "_FeedAt" +
                                    std::to_string(info.param.feed);
                         });

// A horizontal dipole at height h over a perfect ground against the dipoles
// at +h and -h in free space fed in antiphase (a horizontal current's image
// runs the other way), through the sources.
TEST(GroundRun, HorizontalDipoleOverPerfectGroundIsAnAntiphasePair) {
    const WORD N = 11;
    const WORD feed = N / 2;
    for (double height : {0.1, 0.35}) {
        st::Model above;
        st::AddSource(above.AddLine({-0.24, 0, height}, {0.24, 0, height}, N, 0.001), feed, VOLTAGE);
        const st::RunOutput og = RunOver(above, Ground{PECGND});
        ASSERT_TRUE(og.computed);
        ASSERT_EQ(above.grounds.AllGND, 0);
        const dComplex zg = st::Impedances(above, og.records[0], kF).at(0);

        st::Model pair;
        st::AddSource(pair.AddLine({-0.24, 0, height}, {0.24, 0, height}, N, 0.001), feed, VOLTAGE);
        st::AddSource(pair.AddLine({-0.24, 0, -height}, {0.24, 0, -height}, N, 0.001), feed, VOLTAGE, 1.0,
                      3.141592653589793);
        const st::RunOutput op = RunOver(pair, Ground{NONEGND});
        ASSERT_TRUE(op.computed);
        const std::vector<dComplex> zp = st::Impedances(pair, op.records[0], kF);

        EXPECT_LT(RelGap(zg, zp.at(0)), 1e-6) << height;
        EXPECT_LT(RelGap(zg, zp.at(1)), 1e-6) << height;
        const double scale = cabs(op.records[0][feed]);
        for (WORD i = 0; i < N; ++i) {
            EXPECT_LT(cabs(og.records[0][i] - op.records[0][i]), 1e-6 * scale) << i;
            EXPECT_LT(cabs(op.records[0][N + i] + op.records[0][i]), 1e-6 * scale) << i;
        }
        // Close to the ground the antiphase image nearly cancels the radiation.
        if (height < 0.2) {
            EXPECT_LT(zg.Re, 0.5 * 73.0);
        }
    }
}

// A half loop standing on a perfect ground (two vertical legs on the ground,
// a top wire fed at its middle, joined at the corners) against the whole
// rectangular loop in free space, its bottom wire fed in antiphase: the
// corner junctions, the grounded feet and every node carry the same currents.
TEST(GroundRun, HalfLoopOnPerfectGroundIsTheMirroredLoop) {
    const WORD N = 5;  // nodes of a leg above the ground
    const WORD M = 7;  // nodes of the top wire
    const double h = 0.15, w = 0.3, a = 0.001;
    const WORD feed = M / 2;

    st::Model half;
    half.AddLine({0, 0, 0}, {0, 0, h}, N, a);
    st::AddSource(half.AddLine({0, 0, h}, {w, 0, h}, M, a), feed, VOLTAGE);
    half.AddLine({w, 0, h}, {w, 0, 0}, N, a);
    const st::RunOutput oh = RunOver(half, Ground{PECGND});
    ASSERT_TRUE(oh.computed);
    ASSERT_EQ(half.connects.AllConnects, 2);
    ASSERT_EQ(half.grounds.AllGND, 2);
    const std::vector<dComplex>& x = oh.records.at(0);
    ASSERT_EQ(x.size(), std::size_t{2 * N + M + 2 + 2});

    const WORD L = static_cast<WORD>(2 * N + 1);
    st::Model loop;
    loop.AddLine({0, 0, -h}, {0, 0, h}, L, a);
    st::AddSource(loop.AddLine({0, 0, h}, {w, 0, h}, M, a), feed, VOLTAGE);
    loop.AddLine({w, 0, h}, {w, 0, -h}, L, a);
    st::AddSource(loop.AddLine({0, 0, -h}, {w, 0, -h}, M, a), feed, VOLTAGE, 1.0, 3.141592653589793);
    const st::RunOutput ol = RunOver(loop, Ground{NONEGND});
    ASSERT_TRUE(ol.computed);
    ASSERT_EQ(loop.connects.AllConnects, 4);
    const std::vector<dComplex>& y = ol.records.at(0);

    const dComplex zh = st::Impedances(half, x, kF).at(0);
    const std::vector<dComplex> zl = st::Impedances(loop, y, kF);
    EXPECT_LT(RelGap(zh, zl.at(0)), 1e-6);
    EXPECT_LT(RelGap(zh, zl.at(1)), 1e-6);

    const double scale = cabs(y[L + feed]);
    auto expectSame = [&](const dComplex& got, const dComplex& want, const char* what, int i) {
        EXPECT_LT(cabs(got - want), 1e-6 * scale) << what << " " << i;
    };
    const std::size_t hx = 2 * N + M;      // first junction of the half loop
    const std::size_t ly = 2 * L + 2 * M;  // first junction of the loop
    for (WORD i = 0; i < N; ++i) {
        expectSame(x[i], y[N + 1 + i], "first leg", i);
        expectSame(x[N + M + i], y[L + M + i], "second leg", i);
    }
    for (WORD j = 0; j < M; ++j) expectSame(x[N + j], y[L + j], "top", j);
    expectSame(x[hx], y[ly], "corner", 0);
    expectSame(x[hx + 1], y[ly + 1], "corner", 1);
    // The feet: a ground junction's reference direction runs down into the
    // ground; the loop's legs run up the first leg and down the second.
    expectSame(x[hx + 2], -y[N], "foot", 0);
    expectSame(x[hx + 3], y[L + M + N], "foot", 1);
}

// The ground plane need not lie at z = 0: lifting the whole model and the
// plane together changes nothing.
TEST(GroundRun, RaisedGroundPlaneGivesTheSameRun) {
    auto monopole = [](double z0) {
        st::Model m;
        Linear* w = m.AddLine({0, 0, z0}, {0, 0, z0 + 0.24}, 9, 0.002);
        st::AddSource(w, 0, VOLTAGE);
        m.AddLine({0, 0, z0 + 0.24}, {0.1, 0, z0 + 0.3}, 3, 0.002);
        Ground g{PECGND};
        g.height = z0;
        const st::RunOutput o = RunOver(m, g);
        EXPECT_TRUE(o.computed);
        EXPECT_EQ(m.grounds.AllGND, 1);
        return st::Impedances(m, o.records.at(0), kF).at(0);
    };
    const dComplex z0 = monopole(0.0);
    EXPECT_LT(RelGap(monopole(0.75), z0), 1e-9);
    EXPECT_LT(RelGap(monopole(-2.5), z0), 1e-9);
}

// ---------------------------------------------------------------------------
// The reflection-coefficient ground between its limits, for wires above the
// ground: a horizontal dipole and a slanted one.

struct Antenna {
    Point3Dd a, b;
};

dComplex ZinOver(const Antenna& ant, const Ground& g) {
    st::Model m;
    st::AddSource(m.AddLine(ant.a, ant.b, 11, 0.001), 5, VOLTAGE);
    const st::RunOutput o = RunOver(m, g);
    EXPECT_TRUE(o.computed);
    EXPECT_EQ(m.grounds.AllGND, 0);
    if (!o.computed) return dComplex{NAN, NAN};
    return st::Impedances(m, o.records.at(0), kF).at(0);
}

const Antenna kAntennas[] = {{{-0.24, 0, 0.2}, {0.24, 0, 0.2}}, {{-0.15, -0.1, 0.1}, {0.15, 0.1, 0.45}}};

TEST(GroundRun, ReflectionCoefficientGroundOfVacuumIsFreeSpace) {
    for (const Antenna& ant : kAntennas) {
        const dComplex free = ZinOver(ant, Ground{NONEGND});
        const dComplex vacuum = ZinOver(ant, Ground{REALGND, REF_COEFF, 1.0, 0.0});
        EXPECT_LT(RelGap(vacuum, free), 1e-9) << vacuum.Re << " " << vacuum.Im;
        // and the perfect ground is a different antenna
        EXPECT_GT(RelGap(ZinOver(ant, Ground{PECGND}), free), 0.05);
    }
}

TEST(GroundRun, ReflectionCoefficientGroundTendsToPerfectGroundAsConductivityGrows) {
    for (const Antenna& ant : kAntennas) {
        const dComplex pec = ZinOver(ant, Ground{PECGND});
        double previous = INFINITY;
        for (double sigma : {1e-1, 1e1, 1e3, 1e5, 1e7, 1e9}) {
            const double gap = RelGap(ZinOver(ant, Ground{REALGND, REF_COEFF, 13.0, sigma}), pec);
            EXPECT_LT(gap, previous) << sigma;
            previous = gap;
        }
        // The surface impedance falls as 1/sqrt(sigma): about 1e-5 of the
        // free-space impedance at 1e9 S/m and 300 MHz.
        EXPECT_LT(previous, 1e-4);
    }
}

// High above the ground the image ray meets it at nearly normal incidence,
// where both polarisations reflect with (1 - Z_R)/(1 + Z_R), Z_R the soil's
// normalised surface impedance: the change of the input impedance from free
// space is that fraction of the change over a perfect ground (a horizontal
// current's image reversed by both, a vertical one's kept).
TEST(GroundRun, ReflectionCoefficientGroundFarAboveReflectsAtNormalIncidence) {
    struct Soil {
        double epsr, sigma;
    };
    for (const Soil& soil : {Soil{13.0, 0.005}, Soil{4.0, 0.001}, Soil{81.0, 5.0}}) {
        const dComplex ZR = 1.0 / csqrt(dComplex{soil.epsr, -soil.sigma * 17975103574.73714 / kF});
        const dComplex gamma = (1.0 - ZR) / (1.0 + ZR);
        for (double h : {1.0, 2.0, 4.0}) {
            for (const Antenna& ant :
                 {Antenna{{-0.24, 0, h}, {0.24, 0, h}}, Antenna{{0, 0, h - 0.24}, {0, 0, h + 0.24}}}) {
                const dComplex free = ZinOver(ant, Ground{NONEGND});
                const dComplex pec = ZinOver(ant, Ground{PECGND});
                const dComplex ref = ZinOver(ant, Ground{REALGND, REF_COEFF, soil.epsr, soil.sigma});
                const dComplex ratio = (ref - free) / (pec - free);
                EXPECT_LT(cabs(ratio - gamma), 5e-3 * cabs(gamma))
                    << soil.epsr << " " << soil.sigma << " h " << h << " ratio " << ratio.Re << " "
                    << ratio.Im;
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Ground losses. A quarter-wave monopole on the ground and a vertical dipole
// low above it.

dComplex ZinMonopole(const Ground& g, double radials = 120.0, double screenLength = 0.25) {
    st::SetRun({kF});
    EMSetup::Config.RadialsNumber = radials;
    EMSetup::Config.RadialsLength = screenLength;
    EMSetup::Config.RadialsRadius = 0.001;
    SetGround(g);
    st::Model m;
    st::AddSource(m.AddLine({0, 0, 0}, {0, 0, 0.24}, 9, 0.002), 0, VOLTAGE);
    EXPECT_TRUE(m.wires.AddAllGNDConnect(&m.grounds));
    const st::RunOutput o = st::Run(m);
    EXPECT_TRUE(o.computed);
    if (!o.computed) return dComplex{NAN, NAN};
    return st::Impedances(m, o.records.at(0), kF).at(0);
}

// A monopole standing on the reflection-coefficient ground: its ground
// junction sees the perfect image of its own wire, every other pair the
// weighted one, and all of it tends to the perfect ground.
TEST(GroundRun, MonopoleOnReflectionCoefficientGroundTendsToPerfectGround) {
    const dComplex pec = ZinMonopole(Ground{PECGND});
    double previous = INFINITY;
    for (double sigma : {1e-2, 1.0, 1e2, 1e4, 1e6, 1e8}) {
        const double gap = RelGap(ZinMonopole(Ground{REALGND, REF_COEFF, 13.0, sigma}), pec);
        EXPECT_LT(gap, previous) << sigma;
        previous = gap;
    }
    EXPECT_LT(previous, 1e-3);
}

// Without loss at the ground junctions (GE 1) the elements above the ground
// keep the loss of the soil, or of the screen, under them: the monopole's
// input resistance lies between the perfect ground's and that with every
// loss, and the screen takes back part of it as it does with every loss.
TEST(GroundRun, ZeroOhmGroundsLeaveOutTheGroundJunctionsOnly) {
    const dComplex pec = ZinMonopole(Ground{PECGND});
    const dComplex bare = ZinMonopole(Ground{REALGND, SOM_WAIT, 13.0, 0.005, true});
    const dComplex screened = ZinMonopole(Ground{REALGND, RAD_SCREEN, 13.0, 0.005, true}, 120.0, 0.25);
    for (TRealGround method : {SOM_WAIT, RAD_SCREEN}) {
        const dComplex zero = ZinMonopole(Ground{REALGND, method, 13.0, 0.005, true});
        const dComplex all = ZinMonopole(Ground{REALGND, method, 13.0, 0.005, false});
        EXPECT_GT(zero.Re, pec.Re + 0.1) << method;
        EXPECT_LT(zero.Re, all.Re - 0.1) << method;
    }
    EXPECT_LT(screened.Re, bare.Re - 0.1);
    EXPECT_LT(RelGap(screened, pec), RelGap(bare, pec));
}

// A vertical dipole low over the ground has no ground junction: leaving out
// the ground junctions' loss changes nothing, bit for bit, over bare soil and
// over a screen.
TEST(GroundRun, ZeroOhmGroundsChangeNothingWithoutAGroundJunction) {
    const dComplex pec = [] {
        st::SetRun({kF});
        SetGround(Ground{PECGND});
        st::Model m;
        st::AddSource(m.AddLine({0, 0, 0.05}, {0, 0, 0.53}, 11, 0.002), 5, VOLTAGE);
        const st::RunOutput o = st::Run(m);
        return st::Impedances(m, o.records.at(0), kF).at(0);
    }();
    for (TRealGround method : {SOM_WAIT, RAD_SCREEN}) {
        dComplex z[2];
        for (int zeroOhm = 0; zeroOhm < 2; ++zeroOhm) {
            st::SetRun({kF});
            EMSetup::Config.RadialsNumber = 16.0;
            EMSetup::Config.RadialsLength = 0.25;
            EMSetup::Config.RadialsRadius = 0.001;
            SetGround(Ground{REALGND, method, 13.0, 0.005, zeroOhm == 1});
            st::Model m;
            st::AddSource(m.AddLine({0, 0, 0.05}, {0, 0, 0.53}, 11, 0.002), 5, VOLTAGE);
            ASSERT_TRUE(m.wires.AddAllGNDConnect(&m.grounds));
            ASSERT_EQ(m.grounds.AllGND, 0);
            const st::RunOutput o = st::Run(m);
            ASSERT_TRUE(o.computed);
            z[zeroOhm] = st::Impedances(m, o.records.at(0), kF).at(0);
        }
        EXPECT_EQ(z[0].Re, z[1].Re) << method;
        EXPECT_EQ(z[0].Im, z[1].Im) << method;
        // The soil's loss is there in both.
        EXPECT_GT(z[1].Re, pec.Re + 0.1) << method;
    }
}

TEST(GroundRun, LossyGroundRaisesTheInputResistance) {
    const dComplex pec = ZinMonopole(Ground{PECGND});
    const dComplex poor = ZinMonopole(Ground{REALGND, SOM_WAIT, 5.0, 0.001});
    const dComplex average = ZinMonopole(Ground{REALGND, SOM_WAIT, 13.0, 0.005});
    const dComplex sea = ZinMonopole(Ground{REALGND, SOM_WAIT, 81.0, 5.0});
    // Loss resistance adds to the radiation resistance, the more the poorer the soil.
    EXPECT_GT(poor.Re, average.Re);
    EXPECT_GT(average.Re, sea.Re);
    EXPECT_GT(sea.Re, pec.Re);
    // A ground as good as a metal is as good as the perfect one.
    const dComplex metal = ZinMonopole(Ground{REALGND, SOM_WAIT, 1.0, 1e7});
    EXPECT_GT(metal.Re, pec.Re);
    EXPECT_LT(RelGap(metal, pec), 1e-3);
    // A radial screen takes back most of the loss.
    const dComplex screened = ZinMonopole(Ground{REALGND, RAD_SCREEN, 13.0, 0.005}, 120.0, 0.25);
    EXPECT_LT(screened.Re, average.Re);
    EXPECT_GT(screened.Re, pec.Re);
    EXPECT_LT(screened.Re - pec.Re, 0.5 * (average.Re - pec.Re));
}

TEST(GroundRun, ScreenWithoutRadialsIsBareSoil) {
    const dComplex bare = ZinMonopole(Ground{REALGND, SOM_WAIT, 13.0, 0.005});
    for (double radials : {0.0, -4.0}) {
        const dComplex z = ZinMonopole(Ground{REALGND, RAD_SCREEN, 13.0, 0.005}, radials, 0.25);
        EXPECT_TRUE(cfinite(z));
        EXPECT_EQ(z.Re, bare.Re) << radials;
        EXPECT_EQ(z.Im, bare.Im) << radials;
    }
}

// Ground parameters that are no numbers must fail the run (IVComputed
// false), never pass as a solution.
TEST(GroundRun, NonFiniteGroundParametersFailTheRun) {
    struct Case {
        TRealGround method;
        double epsr, sigma;
    };
    for (const Case& c : {Case{REF_COEFF, NAN, 0.005}, Case{REF_COEFF, 13.0, NAN}, Case{SOM_WAIT, NAN, 0.005},
                          Case{SOM_WAIT, 13.0, NAN}, Case{RAD_SCREEN, 13.0, NAN}}) {
        st::Model m;
        // One wire standing on the ground and one above it.
        st::AddSource(m.AddLine({0, 0, 0}, {0, 0, 0.24}, 7, 0.002), 0, VOLTAGE);
        m.AddLine({0.3, 0, 0.1}, {0.3, 0, 0.4}, 5, 0.002);
        const st::RunOutput o = RunOver(m, Ground{REALGND, c.method, c.epsr, c.sigma});
        EXPECT_FALSE(o.computed) << c.method << " " << c.epsr << " " << c.sigma;
        EXPECT_FALSE(EMSetup::Config.IVComputed);
    }
}

}  // namespace
