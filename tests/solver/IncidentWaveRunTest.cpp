// Solver runs excited by an incident plane wave, against reciprocity and the
// effective length of a short dipole.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "EMMath64/Geometry.h"
#include "records/Configuration.h"
#include "solver/IncidentWave.h"
#include "solver/SolverModel.h"
#include "support/TestSupport.h"

namespace {

constexpr double PI = 3.141592653589793;
constexpr double DEG = 0.017453292519943295;
constexpr double kF = 299.792458e6;  // wavelength 1 m

// The plane wave arriving from (phi, theta) with the field Ephi phi-hat +
// Etheta theta-hat at the origin, plus its reflection in a perfect ground at
// z = Zh when there is one, written out independently of the solver.
struct PlaneWave {
    double phi, theta;
    dComplex Ephi, Etheta;
    bool pec = false;
    double Zh = 0.0;

    void Field(double x, double y, double z, dComplex& Ex, dComplex& Ey, dComplex& Ez) const {
        const double k = 2.0 * PI * kF / st::kC0;
        const double st_ = std::sin(theta), ct = std::cos(theta), sp = std::sin(phi), cp = std::cos(phi);
        const dComplex E0x = Etheta * (ct * cp) - Ephi * sp;
        const dComplex E0y = Etheta * (ct * sp) + Ephi * cp;
        const dComplex E0z = Etheta * (-st_);
        const dComplex inc = Cexpj(k * (st_ * cp * x + st_ * sp * y + ct * z));
        Ex = E0x * inc;
        Ey = E0y * inc;
        Ez = E0z * inc;
        if (pec) {
            // The reflected wave is the incident wave seen at the mirrored
            // point, with the horizontal field reversed.
            const dComplex img = Cexpj(k * (st_ * cp * x + st_ * sp * y + ct * (2.0 * Zh - z)));
            Ex -= E0x * img;
            Ey -= E0y * img;
            Ez += E0z * img;
        }
    }
};

// Current along increasing s on wire w at parameter s, from the unknowns of a
// currents record: the node triangles, and the halves of junctions (flowing
// along wire1 into the junction and on along wire2) and of ground junctions
// (flowing into the ground).
dComplex CurrentAt(st::Model& m, const std::vector<dComplex>& I, Wire* w, double s) {
    dComplex c{0.0, 0.0};
    std::size_t ii = 0;
    for (Wire* v = m.wires.location; v != nullptr; v = v->Next) {
        if (v == w)
            for (WORD k = 0; k < w->Segments; ++k) {
                const double t = 1.0 - std::fabs(s / w->Ds - (k + 1));
                if (t > 0.0) c += I[ii + k] * t;
            }
        ii += v->Segments;
    }
    auto endWeight = [&](TConnection end) {
        const double t = end == START ? 1.0 - s / w->Ds : 1.0 - (w->Smax - s) / w->Ds;
        return t > 0.0 ? t : 0.0;
    };
    for (Connection* j = m.connects.location; j != nullptr; j = j->Next, ++ii) {
        if (j->wire1 == w) c += I[ii] * (endWeight(j->WirePoint1) * (j->WirePoint1 == END ? 1.0 : -1.0));
        if (j->wire2 == w) c += I[ii] * (endWeight(j->WirePoint2) * (j->WirePoint2 == START ? 1.0 : -1.0));
    }
    for (GNDConnection* g = m.grounds.location; g != nullptr; g = g->Next, ++ii)
        if (g->wire == w) c += I[ii] * (endWeight(g->WirePoint) * (g->WirePoint == END ? 1.0 : -1.0));
    return c;
}

// The reaction of the wave on a current distribution, the integral of E . dl
// times the current over every wire (composite Simpson, fine steps). For the
// driven antenna's currents this is, up to the factor 4 pi r e^(jkr) / (-j w
// mu), the projection of the far field it radiates towards (phi, theta) on
// the wave's polarisation.
dComplex Reaction(st::Model& m, const std::vector<dComplex>& I, const PlaneWave& pw) {
    dComplex sum{0.0, 0.0};
    for (Wire* w = m.wires.location; w != nullptr; w = w->Next) {
        const int steps = 40 * (w->Segments + 1);
        const double h = (w->Smax - w->Smin) / steps;
        for (int n = 0; n <= steps; ++n) {
            const double s = w->Smin + n * h;
            double x, y, z, Dx, Dy, Dz;
            w->CurveXYZ(s, x, y, z, Dx, Dy, Dz);
            dComplex Ex, Ey, Ez;
            pw.Field(x, y, z, Ex, Ey, Ez);
            const double weight = (n == 0 || n == steps) ? 1.0 : (n % 2 ? 4.0 : 2.0);
            sum += (Ex * Dx + Ey * Dy + Ez * Dz) * CurrentAt(m, I, w, s) * (weight * h / 3.0);
        }
    }
    return sum;
}

void SetWave(const PlaneWave& pw, double Emajor, double AR, double Gamma, double Delta) {
    Configuration& C = EMSetup::Config;
    C.IncWave = true;
    C.Emajor = Emajor;
    C.AxialRatio = AR;
    C.Gamma = Gamma;
    C.DeltaRef = Delta;
    C.IncPhi = pw.phi;
    C.IncTheta = pw.theta;
}

struct ReciprocityCase {
    const char* name;
    bool pec;
};

class Reciprocity : public ::testing::TestWithParam<ReciprocityCase> {};

// Reciprocity: the current that the wave drives through the short-circuited
// feed node equals the reaction of the wave on the currents that a unit
// voltage at that node drives, I_sc V = integral of E_wave . J_driven dl.
// In free space a bent antenna (two wires and a junction); over a perfect
// ground an inverted L standing on it (a ground junction and a junction).
TEST_P(Reciprocity, ShortCircuitCurrentEqualsReactionOfDrivenCurrents) {
    const ReciprocityCase c = GetParam();
    st::SetRun({kF});
    Configuration& C = EMSetup::Config;
    st::Model m;
    Linear* fed;
    if (!c.pec) {
        fed = m.AddLine({0.0, 0.0, -0.2}, {0.0, 0.05, 0.15}, 9, 1e-3);
        m.AddLine({0.0, 0.05, 0.15}, {0.2, 0.15, 0.3}, 7, 1e-3);
    } else {
        C.tground = PECGND;
        C.Zheight = 0.0;
        fed = m.AddLine({0.0, 0.0, 0.0}, {0.0, 0.0, 0.2}, 7, 1e-3);
        m.AddLine({0.0, 0.0, 0.2}, {0.25, 0.05, 0.2}, 9, 1e-3);
        auto* g = new GNDConnection();
        g->Put(*fed, START);
        ASSERT_TRUE(m.grounds.AddConnect(g));
    }
    ASSERT_EQ(m.connects.AllConnects, 1);
    const WORD feed = 2;
    PlaneWave pw{35 * DEG, 60 * DEG, {}, {}, c.pec, 0.0};
    IncField(1.0, 0.5, 25 * DEG, 0.3, pw.Ephi, pw.Etheta);

    // Driven by 1 V at the feed node.
    st::AddSource(fed, feed, VOLTAGE, 1.0, 0.0, 0.0);
    const st::RunOutput driven = st::Run(m);
    ASSERT_TRUE(driven.computed);
    fed->DelSource(feed);

    SetWave(pw, 1.0, 0.5, 25 * DEG, 0.3);
    testing::internal::CaptureStdout();
    const st::RunOutput received = st::Run(m);
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(received.computed);
    ASSERT_EQ(received.records.size(), 1u);

    const dComplex Isc = received.records[0][feed];
    const dComplex R = Reaction(m, driven.records[0], pw);
    ASSERT_GT(cabs(R), 0.0);
    EXPECT_LT(cabs(Isc - R), 0.01 * cabs(R))
        << c.name << ": Isc " << Isc.Re << " " << Isc.Im << ", reaction " << R.Re << " " << R.Im;
}

INSTANTIATE_TEST_SUITE_P(Cases, Reciprocity,
                         ::testing::Values(ReciprocityCase{"free space", false},
                                           ReciprocityCase{"perfect ground", true}),
                         [](const auto& info) { return info.param.pec ? "PerfectGround" : "FreeSpace"; });

// A short dipole lit broadside by a wave polarised along it: its open-circuit
// voltage, the short-circuit current times the input impedance, is E0 times
// the effective length, the integral of the transmitting current over the
// current at the feed. For a short thin dipole, whose current is nearly
// triangular, that is about half the physical length (slightly less, by the
// current's cusp at the gap of a wire of finite radius).
TEST(IncidentWaveRun, ShortDipoleOpenCircuitVoltageIsFieldTimesEffectiveLength) {
    const double L = 0.05;
    const WORD N = 11;
    st::Model m;
    Linear* w = m.AddLine({0.0, 0.0, -0.5 * L}, {0.0, 0.0, 0.5 * L}, N, 2e-6);
    const WORD feed = N / 2;
    st::AddSource(w, feed, VOLTAGE, 1.0, 0.0, 0.0);
    st::SetRun({kF});
    const st::RunOutput driven = st::Run(m);
    ASSERT_TRUE(driven.computed);
    const std::vector<dComplex>& Ia = driven.records[0];
    const dComplex Zin = 1.0 / Ia[feed];
    // The piecewise-linear current integrates to the piece length times the node sum.
    dComplex area{0.0, 0.0};
    for (const dComplex& i : Ia) area += i * (L / (N + 1));
    const dComplex heff = area / Ia[feed];
    EXPECT_NEAR(heff.Re, 0.5 * L, 0.03 * 0.5 * L);
    EXPECT_NEAR(heff.Im, 0.0, 1e-3 * 0.5 * L);
    w->DelSource(feed);

    // From phi = 0 in the horizontal plane, E along -theta-hat = +z.
    const double E0 = 2.5;
    SetWave(PlaneWave{0.0, 90 * DEG, {}, {}}, E0, 0.0, 0.0, 0.0);
    testing::internal::CaptureStdout();
    const st::RunOutput received = st::Run(m);
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(received.computed);
    const dComplex Voc = received.records[0][feed] * Zin;
    EXPECT_LT(cabs(Voc - E0 * heff), 1e-3 * E0 * cabs(heff));
    // Rotating the polarisation by 90 degrees (E horizontal, across the wire) induces nothing.
    SetWave(PlaneWave{0.0, 90 * DEG, {}, {}}, E0, 0.0, 90 * DEG, 0.0);
    testing::internal::CaptureStdout();
    const st::RunOutput crossed = st::Run(m);
    testing::internal::GetCapturedStdout();
    EXPECT_LT(cabs(crossed.records[0][feed]), 1e-9 * cabs(received.records[0][feed]));
}

// A finite ground slab is not modelled: the run refuses the wave.
TEST(IncidentWaveRun, FiniteSlabIsRefused) {
    st::Model m;
    m.AddLine({0.0, 0.0, 0.1}, {0.0, 0.0, 0.5}, 5, 1e-3);
    st::SetRun({kF});
    EMSetup::Config.tground = SUBSTRATE;
    EMSetup::Config.SlabType = 1;
    SetWave(PlaneWave{0.0, 45 * DEG, {}, {}}, 1.0, 0.0, 0.0, 0.0);
    testing::internal::CaptureStdout();
    const st::RunOutput out = st::Run(m);
    const std::string console = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(out.computed);
    EXPECT_TRUE(out.records.empty());
    EXPECT_NE(console.find("finite ground slab"), std::string::npos);
}

// The first record of a .cur file.
std::vector<dComplex> FirstRecord(const std::filesystem::path& p) {
    const std::string b = zt::ReadFile(p);
    std::uint16_t rows = 0;
    if (b.size() < 12) return {};
    std::memcpy(&rows, b.data(), 2);
    std::vector<dComplex> v(rows);
    if (b.size() < 12 + 16u * rows) return {};
    std::memcpy(v.data(), b.data() + 12, 16u * rows);
    return v;
}

// Through the engine: a deck driven at its middle segment and the same deck
// lit by an elliptically polarised IW wave (angles in degrees on the card)
// obey reciprocity like the models built in place; the wave's run writes no
// impedance summary.
TEST(IncidentWaveEngine, DeckWithIncidentWaveObeysReciprocity) {
    const std::string wire = "GW 1 19 0 0 -0.25 0.1 0.05 0.25 0.001\n";
    zt::TempDir driven, lit;
    zt::SetupDeck(driven.path(), driven / "d.nec",
                  "CM driven\n" + wire + "GE 0\nEX 0 1 10 0 1 0\nFR 0 0 0 0 299.792458 0\nXQ 0\nEN\n");
    zt::SetupDeck(lit.path(), lit / "w.nec",
                  "CM lit\n" + wire + "GE 0\nIW 1.5 0.5 20 30 60 40\nFR 0 0 0 0 299.792458 0\nXQ 0\nEN\n");
    const zt::RunResult rd = zt::RunEngine(driven.path());
    const zt::RunResult rw = zt::RunEngine(lit.path());
    ASSERT_EQ(rd.exitCode, 0) << rd.out << rd.err;
    ASSERT_EQ(rw.exitCode, 0) << rw.out << rw.err;
    EXPECT_NE(rw.out.find("Completed: The current distribution has been successfully calculated."),
              std::string::npos)
        << rw.out;
    EXPECT_FALSE(std::filesystem::exists(lit / "w_Results.csv"));
    const std::vector<dComplex> Ia = FirstRecord(driven / "d.cur");
    const std::vector<dComplex> Iw = FirstRecord(lit / "w.cur");
    ASSERT_EQ(Ia.size(), 19u);
    ASSERT_EQ(Iw.size(), 19u);

    st::Model m;
    m.AddLine({0, 0, -0.25}, {0.1, 0.05, 0.25}, 19, 1e-3);
    PlaneWave pw{40 * DEG, 60 * DEG, {}, {}};
    IncField(1.5, 0.5, 30 * DEG, 20 * DEG, pw.Ephi, pw.Etheta);
    const dComplex R = Reaction(m, Ia, pw);
    ASSERT_GT(cabs(R), 0.0);
    // The EX card's 1 V is a peak value: the source holds 0.707107 V RMS.
    const dComplex reaction = R / 0.707107;
    EXPECT_LT(cabs(Iw[9] - reaction), 0.01 * cabs(reaction))
        << Iw[9].Re << " " << Iw[9].Im << " vs " << reaction.Re << " " << reaction.Im;
}

}  // namespace
