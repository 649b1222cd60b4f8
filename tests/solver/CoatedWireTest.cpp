// Insulated wires. The solve sees a coated wire at the outer radius b of its
// coating and puts the gap between the conductor (radius a) and b back as two
// line constants: the gap inductance on the current and the gap elastance on
// the charge. The matrix terms are checked against the tridiagonal operator of
// a line charge on the pieces; whole runs of the engine against the physics:
// a coating of permittivity 1 is no coating, the thin-coating law, a wire cut
// in two at a junction, the ground image and the loss budget.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "model/CurvedWires.h"
#include "platform/NumPack.h"
#include "solver/CoatingGap.h"
#include "solver/DiagonalLoading.h"
#include "solver/Loads.h"
#include "solver/SolverModel.h"
#include "support/CaseNames.h"
#include "support/TestSupport.h"

namespace {

constexpr double kPi = 3.141592653589793;

struct Matrix {
    std::size_t n;
    dComplex** Z;
    explicit Matrix(std::size_t size) : n(size), Z(MCD_matrix(size, size)) { VCD_equ0(Z[0], n * n); }
    ~Matrix() { Mfree(Z); }
    Matrix(const Matrix&) = delete;
    Matrix& operator=(const Matrix&) = delete;
    int NonZeroEntries() const {
        int count = 0;
        for (std::size_t i = 0; i < n * n; ++i) count += !(Z[0][i] == dComplex{0.0, 0.0});
        return count;
    }
};

void ExpectNear(const dComplex& got, const dComplex& want, double tol, const std::string& where) {
    EXPECT_NEAR(got.Re, want.Re, tol) << where;
    EXPECT_NEAR(got.Im, want.Im, tol) << where;
}

// The coating's terms of a model at frequency f, as the run adds them.
void AddCoating(st::Model& m, Matrix& z) {
    AddWireSurfaceImpedance(&m.wires, z.Z, static_cast<WORD>(z.n));
    AddCoatingJunctionInductance(&m.wires, &m.connects, &m.grounds, z.Z, static_cast<WORD>(z.n));
    AddCoatingElastance(&m.wires, &m.connects, &m.grounds, z.Z, static_cast<WORD>(z.n));
}

void SetCoatingRun(double f, bool coating) {
    st::SetRun({f});
    EMSetup::Config.Frequency = f;
    EMSetup::Config.TakeResistivity = false;
    EMSetup::Config.TakeCoating = coating;
}

constexpr double kF = 1e8, kA = 1e-3, kD = 5e-4, kEps = 3.0;

// A straight coated wire, its radius enlarged as the run presents it.
Linear* AddCoatedLine(st::Model& m, const Point3Dd& a, const Point3Dd& b, WORD segments) {
    Linear* w = m.AddLine(a, b, segments, kA + kD);
    w->CoatingThickness = kD;
    w->Permittivity = kEps;
    return w;
}

// On a straight wire the charge of piece p is (I_p - I_(p-1)) / l, and the
// elastance raises the conductor by S q: the tested potential difference is
// the second difference S / (j w l) (2 I_k - I_(k-1) - I_(k+1)). The end
// pieces carry the charge of the last ramp down to the free ends.
TEST(AddCoatingElastance, StraightWireIsTheSecondDifference) {
    SetCoatingRun(kF, true);
    st::Model m;
    AddCoatedLine(m, {0, 0, 0}, {0, 0, 1.0}, 4);  // five pieces of 0.2 m
    Matrix z(4);
    AddCoatingElastance(&m.wires, &m.connects, &m.grounds, z.Z, 4);
    const double S = std::log((kA + kD) / kA) / (2 * kPi * 8.85418781762e-12 * kEps);
    const dComplex unit{0.0, -S / (2 * kPi * kF * 0.2)};
    for (int k = 0; k < 4; ++k)
        for (int p = 0; p < 4; ++p) {
            const double weight = k == p ? 2.0 : std::abs(k - p) == 1 ? -1.0 : 0.0;
            ExpectNear(z.Z[k][p], unit * weight, 1e-9 * cabs(unit),
                       std::to_string(k) + "," + std::to_string(p));
        }

    SetCoatingRun(kF, false);
    Matrix off(4);
    AddCoatingElastance(&m.wires, &m.connects, &m.grounds, off.Z, 4);
    EXPECT_EQ(off.NonZeroEntries(), 0);
}

// Around a closed loop the last node's second piece is piece 0 again: the
// second difference wraps round and couples the last node with the first.
TEST(AddCoatingElastance, ClosedLoopWrapsRound) {
    SetCoatingRun(kF, true);
    st::Model m;
    auto* c = new Circle();
    const WORD N = 6;
    const double R = 0.1;
    c->Put(N, CIRCULAR, kA + kD, kA + kD, 0.0, kEps, 1.0, kD);
    ASSERT_TRUE(c->Put_0(0.0, 0.0, 0.0, R, 0.0, 0.0, 0.0, true));
    ASSERT_TRUE(m.wires.AddWire(c));
    Matrix z(N);
    AddCoatingElastance(&m.wires, &m.connects, &m.grounds, z.Z, N);
    const double S = std::log((kA + kD) / kA) / (2 * kPi * 8.85418781762e-12 * kEps);
    const dComplex unit{0.0, -S / (2 * kPi * kF * (2 * kPi * R / N))};
    for (int k = 0; k < N; ++k)
        for (int p = 0; p < N; ++p) {
            const int apart = std::min((k - p + N) % N, (p - k + N) % N);
            const double weight = apart == 0 ? 2.0 : apart == 1 ? -1.0 : 0.0;
            ExpectNear(z.Z[k][p], unit * weight, 1e-9 * cabs(unit),
                       std::to_string(k) + "," + std::to_string(p));
        }
}

// A wire cut in two where it had a node is the same wire: the junction takes
// the node's place, with the same gap inductance on its current and the same
// elastance coupling to its neighbours on both sides.
TEST(AddCoatingElastance, JunctionActsAsTheNodeItReplaces) {
    SetCoatingRun(kF, true);
    const WORD N1 = 3, N2 = 4, N = N1 + N2 + 1;
    const double piece = 0.1;
    st::Model whole;
    AddCoatedLine(whole, {0, 0, 0}, {0, 0, (N + 1) * piece}, N);
    st::Model cut;
    Wire* first = AddCoatedLine(cut, {0, 0, 0}, {0, 0, (N1 + 1) * piece}, N1);
    AddCoatedLine(cut, {0, 0, (N1 + 1) * piece}, {0, 0, (N + 1) * piece}, N2);
    ASSERT_EQ(cut.connects.AllConnects, 1);
    const Connection* c = cut.connects.location;
    // The junction's reference direction runs out of wire1 into wire2.
    const double sign = c->wire1 == first ? 1.0 : -1.0;
    Matrix zw(N), zc(N);
    AddCoating(whole, zw);
    AddCoating(cut, zc);
    // Node N1 of the whole wire is the junction, the last unknown of the cut one.
    auto cutIndex = [&](int i) { return i < N1 ? i : i == N1 ? N - 1 : i - 1; };
    auto cutSign = [&](int i) { return i == N1 ? sign : 1.0; };
    const double scale = cabs(zw.Z[0][0]);
    for (int k = 0; k < N; ++k)
        for (int p = 0; p < N; ++p)
            ExpectNear(zc.Z[cutIndex(k)][cutIndex(p)], zw.Z[k][p] * (cutSign(k) * cutSign(p)), 1e-9 * scale,
                       std::to_string(k) + "," + std::to_string(p));
}

// ---------------------------------------------------------------------------
// Runs of the engine: a 0.5 m dipole of 1 mm radius in 22 pieces, 1 m wavelength.

struct Zin {
    double f, R, X;
};

std::vector<Zin> Impedances(const std::string& cards, const char* extra = "") {
    zt::TempDir dir;
    zt::SetupDeck(dir.path(), dir / "ant.nec", "CM coated wire\n" + cards + extra + "XQ 0\nEN\n");
    const zt::RunResult r = zt::RunEngine(dir.path());
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    std::vector<Zin> out;
    std::istringstream csv(zt::ReadFile(dir / "ant_Results.csv"));
    std::string line;
    while (std::getline(csv, line)) {
        if (line.empty() || line[0] < '1' || line[0] > '9') continue;
        // No.;Freq.;Rin;Xin;...
        std::vector<double> cells;
        std::istringstream row(line);
        std::string cell;
        while (cells.size() < 4 && std::getline(row, cell, ';')) cells.push_back(std::stod(cell));
        out.push_back({cells.at(1), cells.at(2), cells.at(3)});
    }
    return out;
}

double Distance(const Zin& a, const Zin& b) { return std::hypot(a.R - b.R, a.X - b.X); }
double Magnitude(const Zin& a) { return std::hypot(a.R, a.X); }

const std::string kDipole = "GW 1 21 0 0 -0.25 0 0 0.25 0.001\nGE 0\nEX 0 1 11 0 1 0\n";
const char* kHalfWave = "FR 0 1 0 0 299.7925 0\n";

std::string Coating(double eps, double outer, int tag = 0) {
    std::ostringstream is;
    is.precision(17);
    is << "IS 0 " << tag << " 0 0 " << eps << " 0 " << outer << "\n";
    return is.str();
}

// A coating of permittivity 1 (and permeability 1) is the bare wire: the gap
// between a and b returns as the inductance and elastance of exactly that
// stretch of free space, at every frequency of a sweep through resonance.
struct NoCoatingCase {
    double outer, tolerance;
};

class PermittivityOne : public testing::TestWithParam<NoCoatingCase> {};

TEST_P(PermittivityOne, IsTheBareWire) {
    const NoCoatingCase c = GetParam();
    const char* sweep = "FR 0 6 0 0 150 50\n";
    const std::vector<Zin> bare = Impedances(kDipole + sweep);
    const std::vector<Zin> coated = Impedances(kDipole + Coating(1.0, c.outer) + sweep);
    ASSERT_EQ(bare.size(), 7u);
    ASSERT_EQ(coated.size(), 7u);
    for (std::size_t k = 0; k < bare.size(); ++k)
        EXPECT_LT(Distance(coated[k], bare[k]), c.tolerance * Magnitude(bare[k]))
            << bare[k].f << " MHz: " << coated[k].R << " + j" << coated[k].X << " against " << bare[k].R
            << " + j" << bare[k].X;
}

INSTANTIATE_TEST_SUITE_P(CoatedWire, PermittivityOne,
                         testing::Values(NoCoatingCase{0.0015, 0.01}, NoCoatingCase{0.002, 0.01},
                                         NoCoatingCase{0.005, 0.05}),
                         [](const testing::TestParamInfo<NoCoatingCase>& info) {
                             return "Outer" + zt::NumberName(info.param.outer);
                         });

// A thin coating adds the inductance mu0 (1 - 1/eps) ln(b/a) / (2 pi) per
// metre to the bare wire: the reactance it adds, divided by 1 - 1/eps, is
// one figure for every permittivity.
TEST(CoatedWire, ThinCoatingShiftGoesWithOneLessInversePermittivity) {
    const Zin bare = Impedances(kDipole + kHalfWave).at(0);
    std::vector<double> figure;
    for (const double eps : {1.5, 3.0, 10.0}) {
        const Zin coated = Impedances(kDipole + Coating(eps, 0.0015) + kHalfWave).at(0);
        figure.push_back((coated.X - bare.X) / (1.0 - 1.0 / eps));
        EXPECT_GT(coated.X - bare.X, 5.0) << eps;
    }
    const auto [lo, hi] = std::minmax_element(figure.begin(), figure.end());
    EXPECT_LT(*hi, 1.1 * *lo) << figure[0] << " " << figure[1] << " " << figure[2];
}

// The resonance (Xin = 0) of the coated half-wave dipole falls as the added
// inductance (1 - 1/eps) ln(b/a) grows; without any it stays where the bare
// wire has it.
TEST(CoatedWire, ResonanceFallsAsTheCoatingGrows) {
    auto resonance = [](const std::string& coating) {
        const std::vector<Zin> z = Impedances(kDipole + coating + "FR 0 35 0 0 230 2\n");
        for (std::size_t k = 1; k < z.size(); ++k)
            if (z[k - 1].X < 0.0 && z[k].X >= 0.0)
                return z[k - 1].f + (z[k].f - z[k - 1].f) * -z[k - 1].X / (z[k].X - z[k - 1].X);
        ADD_FAILURE() << "no resonance between 230 and 300 MHz with " << coating;
        return 0.0;
    };
    const double bare = resonance("");
    EXPECT_NEAR(resonance(Coating(1.0, 0.003)), bare, 0.002 * bare);
    // (1 - 1/eps) ln(b/a): 0.27, 0.36, 0.46, 0.62.
    double previous = bare;
    for (const auto& [eps, outer] : {std::pair{3.0, 0.0015}, {10.0, 0.0015}, {3.0, 0.002}, {10.0, 0.002}}) {
        const double f = resonance(Coating(eps, outer));
        EXPECT_LT(f, previous - 1.0) << eps << " " << outer;
        previous = f;
    }
}

// The dipole built as two arms joined at its centre has the same pieces and
// nodes as the one wire, with the junction in place of the middle node: fed
// beside the junction it is the one wire fed on the same node, coated or
// not, and its coating moves Zin as the coating of the one wire fed at its
// centre does.
TEST(CoatedWire, TwoArmsJoinedAtTheCentreShiftLikeOneWire) {
    const std::string arms =
        "GW 1 10 0 0 -0.25 0 0 0 0.001\nGW 2 10 0 0 0 0 0 0.25 0.001\nGE 0\nEX 0 1 10 0 1 0\n";
    const std::string oneBeside = "GW 1 21 0 0 -0.25 0 0 0.25 0.001\nGE 0\nEX 0 1 10 0 1 0\n";
    const std::string coating = Coating(3.0, 0.0015);
    const Zin armsBare = Impedances(arms + kHalfWave).at(0);
    const Zin armsCoated = Impedances(arms + coating + kHalfWave).at(0);
    const Zin besideCoated = Impedances(oneBeside + coating + kHalfWave).at(0);
    EXPECT_LT(Distance(armsCoated, besideCoated), 1e-4 * Magnitude(besideCoated))
        << armsCoated.R << " + j" << armsCoated.X << " against " << besideCoated.R << " + j"
        << besideCoated.X;
    EXPECT_LT(Distance(Impedances(arms + Coating(1.0, 0.002) + kHalfWave).at(0), armsBare),
              0.01 * Magnitude(armsBare));

    const Zin centreBare = Impedances(kDipole + kHalfWave).at(0);
    const Zin centreCoated = Impedances(kDipole + coating + kHalfWave).at(0);
    const Zin armsShift{0.0, armsCoated.R - armsBare.R, armsCoated.X - armsBare.X};
    const Zin centreShift{0.0, centreCoated.R - centreBare.R, centreCoated.X - centreBare.X};
    EXPECT_LT(Distance(armsShift, centreShift), 0.15 * Magnitude(centreShift));

    // One arm coated: Zin between the bare and the fully coated dipole's.
    const Zin half = Impedances(arms + Coating(3.0, 0.0015, 1) + kHalfWave).at(0);
    EXPECT_GT(half.X, armsBare.X + 1.0);
    EXPECT_LT(half.X, armsCoated.X - 1.0);
    EXPECT_GT(half.R, armsBare.R);
    EXPECT_LT(half.R, armsCoated.R);
}

// Image theory: a coated monopole on a perfect ground, fed on the node next
// to the ground, is half of the coated dipole fed on both nodes next to its
// centre: the ground junction carries the coating of its piece and of the
// piece's image.
TEST(CoatedWire, MonopoleOnGroundIsItsImageDipole) {
    const std::string monopole = "GW 1 10 0 0 0 0 0 0.25 0.001\nGE 1\nEX 0 1 1 0 1 0\n";
    const std::string dipole = "GW 1 21 0 0 -0.25 0 0 0.25 0.001\nGE 0\nEX 0 1 10 0 1 0\nEX 0 1 12 0 1 0\n";
    for (const auto& [eps, outer] : {std::pair{3.0, 0.0015}, {1.0, 0.002}}) {
        const std::string coating = Coating(eps, outer);
        const Zin mono = Impedances(monopole + coating + kHalfWave).at(0);
        const Zin image = Impedances(dipole + coating + kHalfWave).at(0);
        EXPECT_LT(Distance(mono, image), 1e-4 * Magnitude(image))
            << eps << ": " << mono.R << " + j" << mono.X << " against " << image.R << " + j" << image.X;
    }
    // Permittivity 1 is the bare monopole here too.
    const Zin bare = Impedances(monopole + kHalfWave).at(0);
    EXPECT_LT(Distance(Impedances(monopole + Coating(1.0, 0.002) + kHalfWave).at(0), bare),
              0.01 * Magnitude(bare));
}

// A lossless coating dissipates nothing: the conductor inside loses what its
// own internal impedance at its own radius gives for the currents of the run,
// and the input power less that loss is the radiated power of the pattern.
TEST(CoatedWire, LossIsTheConductorsOwn) {
    const double sigma = 1e5, f = 299.7925e6, a = 0.001, piece = 0.5 / 22;
    zt::TempDir dir;
    std::ostringstream deck;
    deck << "CM lossy coated dipole\n"
         << kDipole << "LD 5 0 0 0 " << sigma << "\n"
         << Coating(3.0, 0.0015) << kHalfWave << "RP 0 37 73 1000 0 0 5 5 1\nEN\n";
    zt::SetupDeck(dir.path(), dir / "ant.nec", deck.str());
    const zt::RunResult r = zt::RunEngine(dir.path());
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;

    // One record: count, 1, frequency, then the 21 node currents.
    const std::string cur = zt::ReadFile(dir / "ant.cur");
    ASSERT_EQ(cur.size(), 12u + 21 * 16);
    const double Rpiece = InternalImpedance(f, 1.0 / sigma, a).Re * piece;
    double conductor = 0.0;
    for (std::size_t k = 0; k < 21; ++k) {
        double I[2];
        std::memcpy(I, cur.data() + 12 + 16 * k, sizeof I);
        conductor += (I[0] * I[0] + I[1] * I[1]) * Rpiece;
    }
    // frequency, Pmax, Pav, phi, theta, Win, Wloss
    const std::string pwr = zt::ReadFile(dir / "ant.pwr");
    ASSERT_EQ(pwr.size(), 7 * sizeof(double));
    double p[7];
    std::memcpy(p, pwr.data(), sizeof p);
    const double Win = p[5], Wloss = p[6], Wrad = 4 * kPi * p[2];
    EXPECT_NEAR(Wloss, conductor, 1e-9 * conductor);
    EXPECT_GT(Wloss, 0.02 * Win);  // large enough to matter in the balance
    EXPECT_NEAR(Win - Wloss, Wrad, 0.02 * Win);
}

}  // namespace
