// The near-field run on prescribed currents: the three grid kinds give the
// same field at the same physical point, record sizes, several frequencies,
// an empty grid, an unknown grid kind, a finite slab; and engine decks asking
// for the near field, down to a fraction of a wire radius from a wire.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "EMMath64/GaussLegendre.h"
#include "EMMath64/Geometry.h"
#include "fields/EFieldValue.h"
#include "fields/FiniteSlab.h"
#include "fields/IntegrandEField.h"
#include "fields/NearField.h"
#include "platform/FileIO.h"
#include "records/Configuration.h"
#include "records/RecordFiles.h"
#include "support/TestSupport.h"
#include "tests/fields/FieldModels.h"

namespace {

using ft::PI;
constexpr double DEG = 0.017453292519943295;

struct Record {
    WORD Ni = 0, Nj = 0, Nk = 0;
    double freq = 0.0;
    std::vector<dComplex> c1, c2, c3;  // flat, i outer, k inner
    dComplex At(const std::vector<dComplex>& v, int i, int j, int k) const {
        return v[(i * Nj + j) * Nk + k];
    }
};

// Parses a whole Efield file: WORD Ni, Nj, Nk, double freq, three blocks.
std::vector<Record> ParseRecords(const std::string& b, bool* exact = nullptr) {
    std::vector<Record> out;
    std::size_t pos = 0;
    while (pos + 14 <= b.size()) {
        Record r;
        std::memcpy(&r.Ni, b.data() + pos, 2);
        std::memcpy(&r.Nj, b.data() + pos + 2, 2);
        std::memcpy(&r.Nk, b.data() + pos + 4, 2);
        std::memcpy(&r.freq, b.data() + pos + 6, 8);
        const std::size_t N = std::size_t(r.Ni) * r.Nj * r.Nk;
        if (pos + 14 + 48 * N > b.size()) break;
        for (auto* v : {&r.c1, &r.c2, &r.c3}) {
            v->resize(N);
            if (N > 0)
                std::memcpy(v->data(),
                            b.data() + pos + 14 +
                                16 * N *
                                    (v == &r.c1   ? 0
                                     : v == &r.c2 ? 1
                                                  : 2),
                            16 * N);
        }
        pos += 14 + 48 * N;
        out.push_back(r);
    }
    if (exact) *exact = pos == b.size();
    return out;
}

struct RunOutput {
    bool computed = false;
    std::string bytes;    // the whole Efield file
    std::string console;  // standard output of the run
};

// Writes one currents record per frequency, runs the near field on them and
// reads the near-field file back.
RunOutput RunOn(ft::Model& m, const std::vector<std::vector<dComplex>>& currents) {
    zt::TempDir dir;
    int iCur = ft::WriteCurrents(dir / "current.tmp", currents);
    int iEF = FileCreate((dir / "Efield.tmp").string());
    EMSetup::Config.EFieldComputed = false;
    testing::internal::CaptureStdout();
    RunEField(iCur, iEF, &m.wires, &m.connects, &m.grounds, &m.lines);
    RunOutput out;
    out.console = testing::internal::GetCapturedStdout();
    out.computed = EMSetup::Config.EFieldComputed;
    out.bytes = zt::ReadFile(dir / "Efield.tmp");
    return out;
}

void SetGrid(TNearField kind, double Xf, double Yf, double Zf, double x0, double dx, WORD nx, double y0,
             double dy, WORD ny, double z0, double dz, WORD nz) {
    Configuration& C = EMSetup::Config;
    C.tnearfield = kind;
    C.Xf = Xf;
    C.Yf = Yf;
    C.Zf = Zf;
    C.Xstart = x0;
    C.Xstep = dx;
    C.Nx = nx;
    C.Ystart = y0;
    C.Ystep = dy;
    C.Ny = ny;
    C.Zstart = z0;
    C.Zstep = dz;
    C.Nz = nz;
}

class NearFieldRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        double* f = ReplaceFreqList(2);
        f[0] = 150e6;
        f[1] = 300e6;
        // A bent antenna: two wires meeting at a junction, with node currents.
        m.AddLine({0.0, 0.0, 0.0}, {0.0, 0.0, 0.4}, 4, 1e-3);
        m.AddLine({0.0, 0.0, 0.4}, {0.3, 0.1, 0.5}, 3, 1e-3);
        for (int k = 0; k < 2; ++k) {
            std::vector<dComplex> I;
            for (std::size_t u = 0; u < m.Unknowns(); ++u)
                I.push_back(dComplex{1.0 - 0.1 * u, 0.05 * u * (k + 1)});
            currents.push_back(I);
        }
    }
    ft::ConfigGuard guard;
    ft::Model m;
    std::vector<std::vector<dComplex>> currents;
};

// One physical point P = origin + (R sin t cos p, R sin t sin p, R cos t) on
// each grid kind; the stored components turned back into Cartesian ones agree.
TEST_F(NearFieldRunTest, GridKindsGiveTheSameFieldAtTheSamePoint) {
    ASSERT_EQ(m.connects.AllConnects, 1);
    const double Xf = 0.1, Yf = -0.2, Zf = 0.3;
    const double R = 0.7, t = 60.0 * DEG, p = 30.0 * DEG;
    const double rho = R * std::sin(t);
    const double x = Xf + rho * std::cos(p), y = Yf + rho * std::sin(p), z = Zf + R * std::cos(t);

    // Cartesian: the point is the second of each axis.
    SetGrid(CARTESIAN, Xf, Yf, Zf, x - Xf - 0.05, 0.05, 3, y - Yf - 0.1, 0.1, 2, z - Zf - 0.2, 0.2, 3);
    const RunOutput cart = RunOn(m, currents);
    // Cylindrical: radius rho (third), azimuth p (second), height z (first).
    SetGrid(CYLINDRICAL, Xf, Yf, Zf, rho - 0.2, 0.1, 3, p - 10.0 * DEG, 10.0 * DEG, 2, z - Zf, 0.1, 2);
    const RunOutput cyl = RunOn(m, currents);
    // Spherical: radius R (first), polar angle t (second), azimuth p (third).
    SetGrid(SPHERICAL, Xf, Yf, Zf, R, 0.1, 2, t - 15.0 * DEG, 15.0 * DEG, 3, p - 40.0 * DEG, 20.0 * DEG, 3);
    const RunOutput sph = RunOn(m, currents);

    for (const RunOutput* o : {&cart, &cyl, &sph}) {
        EXPECT_TRUE(o->computed);
        EXPECT_NE(o->console.find("\rProgress: 100%   \n"), std::string::npos);
    }
    const auto rc = ParseRecords(cart.bytes), ry = ParseRecords(cyl.bytes), rs = ParseRecords(sph.bytes);
    ASSERT_EQ(rc.size(), 2u);
    ASSERT_EQ(ry.size(), 2u);
    ASSERT_EQ(rs.size(), 2u);
    for (int f = 0; f < 2; ++f) {
        EXPECT_EQ(rc[f].freq, EMSetup::Config.FreqList[f]);
        const dComplex Ex = rc[f].At(rc[f].c1, 1, 1, 1), Ey = rc[f].At(rc[f].c2, 1, 1, 1),
                       Ez = rc[f].At(rc[f].c3, 1, 1, 1);
        const double scale = std::sqrt(cnorm(Ex) + cnorm(Ey) + cnorm(Ez));
        ASSERT_GT(scale, 0.0);

        const dComplex Erho = ry[f].At(ry[f].c1, 2, 1, 0), Ephi = ry[f].At(ry[f].c2, 2, 1, 0),
                       Ez2 = ry[f].At(ry[f].c3, 2, 1, 0);
        const double cp = std::cos(p), sp = std::sin(p);
        EXPECT_LT(cabs(Erho * cp - Ephi * sp - Ex), 1e-12 * scale);
        EXPECT_LT(cabs(Erho * sp + Ephi * cp - Ey), 1e-12 * scale);
        EXPECT_LT(cabs(Ez2 - Ez), 1e-12 * scale);

        const dComplex Er = rs[f].At(rs[f].c1, 0, 1, 2), Et = rs[f].At(rs[f].c2, 0, 1, 2),
                       Ep = rs[f].At(rs[f].c3, 0, 1, 2);
        const double st = std::sin(t), ct = std::cos(t);
        EXPECT_LT(cabs(Er * (st * cp) + Et * (ct * cp) - Ep * sp - Ex), 1e-12 * scale);
        EXPECT_LT(cabs(Er * (st * sp) + Et * (ct * sp) + Ep * cp - Ey), 1e-12 * scale);
        EXPECT_LT(cabs(Er * ct - Et * st - Ez), 1e-12 * scale);
    }
    // The two frequencies see the same points with different currents and wave numbers.
    EXPECT_NE(cabs(rc[0].At(rc[0].c1, 1, 1, 1) - rc[1].At(rc[1].c1, 1, 1, 1)), 0.0);
}

// Each frequency appends one record of 14 + 48 N bytes, N = Nx Ny Nz, with the
// point of index (i, j, k) at start + index x step about the origin.
TEST_F(NearFieldRunTest, RecordsHoldEveryPointOfEveryFrequency) {
    SetGrid(CARTESIAN, 0.5, 0.0, -0.1, 0.2, 0.1, 2, -0.3, 0.2, 3, 0.4, 0.25, 4);
    const RunOutput out = RunOn(m, currents);
    EXPECT_TRUE(out.computed);
    ASSERT_EQ(out.bytes.size(), 2u * (14 + 48 * 24));
    bool exact = false;
    const auto recs = ParseRecords(out.bytes, &exact);
    EXPECT_TRUE(exact);
    ASSERT_EQ(recs.size(), 2u);
    // Every stored value is the field at its own point.
    IntegrandEField::ExFuncPtr = IntegrandEField::ExField;
    IntegrandEField::EyFuncPtr = IntegrandEField::EyField;
    IntegrandEField::EzFuncPtr = IntegrandEField::EzField;
    Configuration& C = EMSetup::Config;
    for (int f = 0; f < 2; ++f) {
        const Record& r = recs[f];
        EXPECT_EQ(r.Ni, 2);
        EXPECT_EQ(r.Nj, 3);
        EXPECT_EQ(r.Nk, 4);
        EXPECT_EQ(r.freq, C.FreqList[f]);
        C.Frequency = C.FreqList[f];
        C.Beta = 2.0 * PI * C.Frequency / ft::C0;
        std::vector<dComplex> I = currents[f];
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 3; ++j)
                for (int k = 0; k < 4; ++k) {
                    dComplex Ex, Ey, Ez;
                    ASSERT_TRUE(EFieldValue(&m.wires, &m.connects, &m.grounds, I.data(), 0.7 + 0.1 * i,
                                            -0.3 + 0.2 * j, 0.3 + 0.25 * k, Ex, Ey, Ez));
                    const double s = std::sqrt(cnorm(Ex) + cnorm(Ey) + cnorm(Ez));
                    EXPECT_LT(cabs(r.At(r.c1, i, j, k) - Ex), 1e-9 * s);
                    EXPECT_LT(cabs(r.At(r.c2, i, j, k) - Ey), 1e-9 * s);
                    EXPECT_LT(cabs(r.At(r.c3, i, j, k) - Ez), 1e-9 * s);
                }
    }
}

// Without an NF card the grid is the single point (1, 1, 1) m.
TEST_F(NearFieldRunTest, DefaultGridIsOnePoint) {
    const RunOutput out = RunOn(m, currents);
    EXPECT_TRUE(out.computed);
    const auto recs = ParseRecords(out.bytes);
    ASSERT_EQ(recs.size(), 2u);
    EXPECT_EQ(out.bytes.size(), 2u * (14 + 48));
    Configuration& C = EMSetup::Config;
    C.Frequency = C.FreqList[1];
    C.Beta = 2.0 * PI * C.Frequency / ft::C0;
    IntegrandEField::ExFuncPtr = IntegrandEField::ExField;
    IntegrandEField::EyFuncPtr = IntegrandEField::EyField;
    IntegrandEField::EzFuncPtr = IntegrandEField::EzField;
    std::vector<dComplex> I = currents[1];
    dComplex Ex, Ey, Ez;
    ASSERT_TRUE(EFieldValue(&m.wires, &m.connects, &m.grounds, I.data(), 1.0, 1.0, 1.0, Ex, Ey, Ez));
    const double s = std::sqrt(cnorm(Ex) + cnorm(Ey) + cnorm(Ez));
    EXPECT_LT(cabs(recs[1].c1[0] - Ex) + cabs(recs[1].c2[0] - Ey) + cabs(recs[1].c3[0] - Ez), 1e-12 * s);
}

TEST_F(NearFieldRunTest, EmptyAxisWritesCountsWithoutValues) {
    SetGrid(SPHERICAL, 0, 0, 0, 1.0, 0.1, 3, 0.0, 0.1, 0, 0.0, 0.1, 2);
    const RunOutput out = RunOn(m, currents);
    EXPECT_TRUE(out.computed);
    EXPECT_EQ(out.bytes.size(), 2u * 14);
    const auto recs = ParseRecords(out.bytes);
    ASSERT_EQ(recs.size(), 2u);
    EXPECT_EQ(recs[1].Ni, 3);
    EXPECT_EQ(recs[1].Nj, 0);
    EXPECT_EQ(recs[1].Nk, 2);
}

TEST_F(NearFieldRunTest, UnknownGridKindWritesNoRecord) {
    SetGrid(static_cast<TNearField>(5), 0, 0, 0, 1.0, 0.1, 2, 0.0, 0.1, 2, 0.0, 0.1, 2);
    const RunOutput out = RunOn(m, currents);
    EXPECT_TRUE(out.computed);
    EXPECT_TRUE(out.bytes.empty());
    EXPECT_EQ(out.console, "\rProgress: 100%   \n");
}

// Over a finite ground slab every point is the slab's computation.
TEST_F(NearFieldRunTest, FiniteSlabGridIsTheSlabField) {
    Configuration& C = EMSetup::Config;
    C.tground = SUBSTRATE;
    C.SlabType = 1;
    SetGrid(CARTESIAN, 0.0, 0.0, 0.0, 0.3, 0.2, 2, -0.1, 0.2, 1, 0.6, 0.3, 2);
    const RunOutput out = RunOn(m, currents);
    EXPECT_TRUE(out.computed);
    const auto recs = ParseRecords(out.bytes);
    ASSERT_EQ(recs.size(), 2u);
    C.Frequency = C.FreqList[1];
    C.Beta = 2.0 * PI * C.Frequency / ft::C0;
    std::vector<dComplex> I = currents[1];
    for (int i = 0; i < 2; ++i)
        for (int k = 0; k < 2; ++k) {
            dComplex Ex, Ey, Ez;
            EFieldFiniteSlab(&m.wires, &m.connects, &m.grounds, I.data(), 0.3 + 0.2 * i, -0.1, 0.6 + 0.3 * k,
                             Ex, Ey, Ez);
            const double s = std::sqrt(cnorm(Ex) + cnorm(Ey) + cnorm(Ez));
            ASSERT_GT(s, 0.0);
            const Record& r = recs[1];
            EXPECT_LT(cabs(r.At(r.c1, i, 0, k) - Ex) + cabs(r.At(r.c2, i, 0, k) - Ey) +
                          cabs(r.At(r.c3, i, 0, k) - Ez),
                      1e-12 * s);
        }
}

// Currents that do not belong to the model give no field and a failed run.
TEST_F(NearFieldRunTest, MismatchedCurrentsRecordFailsTheRun) {
    std::vector<std::vector<dComplex>> shortRecords = currents;
    shortRecords[1].pop_back();
    const RunOutput out = RunOn(m, shortRecords);
    EXPECT_FALSE(out.computed);
    const auto recs = ParseRecords(out.bytes);
    ASSERT_EQ(recs.size(), 2u);
    for (const dComplex& v : recs[1].c1) EXPECT_EQ(cnorm(v), 0.0);
    double first = 0.0;
    for (const dComplex& v : recs[0].c1) first += cnorm(v);
    EXPECT_GT(first, 0.0);
}

// A half-wave dipole deck with XQ 2 and a spherical NF grid: the result file
// holds one record per frequency, and far out the field is transverse and
// polarised along theta, as a dipole along z radiates.
TEST(NearFieldEngine, DeckWithNearFieldRequestWritesNef) {
    zt::TempDir dir;
    zt::SetupDeck(dir.path(), dir / "nf.nec",
                  "CM dipole near field\n"
                  "GW 1 19 0 0 -0.25 0 0 0.25 0.001\n"
                  "GE 0\n"
                  "EX 0 1 10 0 1 0\n"
                  "FR 0 1 0 0 290 10\n"
                  "NF 2 0 0 0 20 30 90 5 30 90 25 90 90\n"
                  "XQ 2\n"
                  "EN\n");
    const zt::RunResult r = zt::RunEngine(dir.path());
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("Completed: The near E-field has been successfully calculated."), std::string::npos)
        << r.out;
    bool exact = false;
    const auto recs = ParseRecords(zt::ReadFile(dir / "nf.nef"), &exact);
    EXPECT_TRUE(exact);
    ASSERT_EQ(recs.size(), 2u);
    EXPECT_DOUBLE_EQ(recs[0].freq, 290e6);
    EXPECT_DOUBLE_EQ(recs[1].freq, 300e6);
    for (const Record& rec : recs) {
        // Radii 20 and 25 m, theta 30, 60 and 90 degrees, phi 90 degrees.
        ASSERT_EQ(rec.Ni, 2);
        ASSERT_EQ(rec.Nj, 3);
        ASSERT_EQ(rec.Nk, 1);
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 3; ++j) {
                const double Et = cabs(rec.At(rec.c2, i, j, 0));
                EXPECT_GT(Et, 0.0);
                // The radial part of a dipole's field is of order 2 cot(theta) / (k r) of E_theta.
                EXPECT_LT(cabs(rec.At(rec.c1, i, j, 0)), 0.05 * Et);
                EXPECT_LT(cabs(rec.At(rec.c3, i, j, 0)), 1e-6 * Et);
            }
        // The field falls off as 1/r and is strongest broadside.
        EXPECT_NEAR(cabs(rec.At(rec.c2, 1, 2, 0)) / cabs(rec.At(rec.c2, 0, 2, 0)), 20.0 / 25.0, 0.01);
        EXPECT_GT(cabs(rec.At(rec.c2, 0, 2, 0)), cabs(rec.At(rec.c2, 0, 1, 0)));
        EXPECT_GT(cabs(rec.At(rec.c2, 0, 1, 0)), cabs(rec.At(rec.c2, 0, 0, 0)));
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "Efield.tmp"));
}

// Image theory through the engine: a horizontal dipole over a perfect ground
// (GE 1) has, above the ground, the near field of the same dipole and its
// oppositely driven image in free space.
TEST(NearFieldEngine, PerfectGroundDeckMatchesDipoleAndImageDeck) {
    const std::string tail =
        "FR 0 0 0 0 299.792458 0\n"
        "NF 0 0 0 0 -0.25 0 0.125 0.25 0.125 0.25 0.25 0.25 0.625\n"
        "XQ 2\nEN\n";
    zt::TempDir ground, images;
    zt::SetupDeck(ground.path(), ground / "g.nec",
                  "CM over ground\nGW 1 19 -0.25 0 0.3 0.25 0 0.3 0.001\nGE 1\nEX 0 1 10 0 1 0\n" + tail);
    zt::SetupDeck(images.path(), images / "i.nec",
                  "CM with image\nGW 1 19 -0.25 0 0.3 0.25 0 0.3 0.001\n"
                  "GW 2 19 -0.25 0 -0.3 0.25 0 -0.3 0.001\nGE 0\n"
                  "EX 0 1 10 0 1 0\nEX 0 2 10 0 -1 0\n" +
                      tail);
    for (const auto* d : {&ground, &images}) {
        const zt::RunResult r = zt::RunEngine(d->path());
        ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
        EXPECT_NE(r.out.find("Completed: The near E-field has been successfully calculated."),
                  std::string::npos)
            << r.out;
    }
    const auto rg = ParseRecords(zt::ReadFile(ground / "g.nef"));
    const auto ri = ParseRecords(zt::ReadFile(images / "i.nef"));
    ASSERT_EQ(rg.size(), 1u);
    ASSERT_EQ(ri.size(), 1u);
    ASSERT_EQ(rg[0].c1.size(), 27u);  // 3 x 3 x 3 points above the ground
    ASSERT_EQ(ri[0].c1.size(), 27u);
    for (std::size_t q = 0; q < 27; ++q) {
        const double scale = std::sqrt(cnorm(ri[0].c1[q]) + cnorm(ri[0].c2[q]) + cnorm(ri[0].c3[q]));
        ASSERT_GT(scale, 0.0);
        EXPECT_LT(cabs(rg[0].c1[q] - ri[0].c1[q]), 1e-3 * scale) << q;
        EXPECT_LT(cabs(rg[0].c2[q] - ri[0].c2[q]), 1e-3 * scale) << q;
        EXPECT_LT(cabs(rg[0].c3[q] - ri[0].c3[q]), 1e-3 * scale) << q;
    }
}

// The field of the node currents I (nodes 1 .. N) of a straight wire along z
// from za to zb, each the peak of a triangle over the two pieces beside its
// node: a line current on the axis, whose squared distance to any point is
// enlarged by (a / 10)^2 as the engine's is. Brute force: on every piece the
// charge (the current's slope) and the current are integrated by 8-point
// Gauss-Legendre rules on panels that shrink geometrically towards the point
// of the piece nearest to the observation point, down to a sixteenth of the
// distance to the axis.
struct Vec3 {
    std::complex<double> x, y, z;
};

std::string Number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", v);
    return text;
}

Vec3 StraightWireField(const std::vector<std::complex<double>>& I, double za, double zb, double a, double f,
                       double X, double Y, double Z) {
    using cd = std::complex<double>;
    std::vector<double> gx, gw;
    GaussLegendre(8, gx, gw);
    const std::size_t N = I.size();
    const double D = (zb - za) / double(N + 1);
    const double beta = 2.0 * PI * f / ft::C0;
    const double rho2 = X * X + Y * Y + SQR(0.1 * a);
    Vec3 E{};
    for (std::size_t piece = 0; piece <= N; ++piece) {
        const double z0 = za + double(piece) * D, z1 = z0 + D;
        const cd Il = piece >= 1 ? I[piece - 1] : cd{};
        const cd Ir = piece < N ? I[piece] : cd{};
        const cd slope = (Ir - Il) / D;
        std::vector<double> cuts = {z0, z1};
        const double zc = std::min(std::max(Z, z0), z1);
        cuts.push_back(zc);
        for (double h = std::sqrt(rho2) / 16.0; h < D; h *= 1.5)
            for (double c : {zc - h, zc + h})
                if (c > z0 && c < z1) cuts.push_back(c);
        std::sort(cuts.begin(), cuts.end());
        for (std::size_t k = 0; k + 1 < cuts.size(); ++k) {
            const double half = 0.5 * (cuts[k + 1] - cuts[k]), mid = 0.5 * (cuts[k + 1] + cuts[k]);
            for (std::size_t g = 0; g < gx.size(); ++g) {
                const double z = mid + half * gx[g], dz = Z - z;
                const double r = std::sqrt(rho2 + dz * dz);
                const cd G = std::exp(cd{0.0, -beta * r}) / r;
                // Minus the gradient of G per unit of the vector to the point.
                const cd grad = G * cd{1.0 / r, beta} / r;
                const cd Iz = Il + (Ir - Il) * ((z - z0) / D);
                const double w = gw[g] * half;
                E.x += w * grad * slope * X;
                E.y += w * grad * slope * Y;
                E.z += w * (grad * slope * dz - beta * beta * Iz * G);
            }
        }
    }
    // j / (4 pi omega eps0)
    const cd K{0.0, 1.0 / (8.0 * PI * PI * f * EPS0)};
    return {K * E.x, K * E.y, K * E.z};
}

// The near field of a solved dipole converges to the field of its own
// currents right up to the wire: at half a radius, one, three and ten radii
// and at a tenth of a piece to two pieces from the axis, level with the feed
// node, with another node and with the centre of a piece (where the
// midpoint rule of every half piece put the charge of the whole piece).
TEST(NearFieldEngine, FieldNearAWireIsThatOfItsCurrents) {
    const double a = 1e-5, D = 0.5 / 52;
    const std::string wire = "GW 1 51 0 0 -0.25 0 0 0.25 1e-5\nGE 0\nEX 0 1 26 0 1 0\nFR 0 0 0 0 299.8 0\n";
    const double levels[] = {0.0, -0.25 + 13 * D, 0.5 * D};
    const double distances[] = {0.5 * a, a, 3 * a, 10 * a, 0.1 * D, 0.5 * D, D, 2 * D};
    for (double z : levels) {
        for (double d : distances) {
            zt::TempDir dir;
            const std::string nf = "NF 0 0 0 0 " + Number(d) + " 0 " + Number(z) + " 1 1 1 " + Number(d) +
                                   " 0 " + Number(z) + "\nXQ 2\nEN\n";
            zt::SetupDeck(dir.path(), dir / "w.nec", "CM dipole\n" + wire + nf);
            const zt::RunResult r = zt::RunEngine(dir.path());
            ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
            const auto recs = ParseRecords(zt::ReadFile(dir / "w.nef"));
            ASSERT_EQ(recs.size(), 1u);
            ASSERT_EQ(recs[0].c1.size(), 1u);
            // The currents record: WORD rows, WORD columns, double frequency, the values.
            const std::string cur = zt::ReadFile(dir / "w.cur");
            WORD rows = 0;
            ASSERT_GE(cur.size(), 12u);
            std::memcpy(&rows, cur.data(), 2);
            ASSERT_EQ(rows, 51);
            ASSERT_GE(cur.size(), 12u + 16u * rows);
            std::vector<std::complex<double>> I(rows);
            std::memcpy(I.data(), cur.data() + 12, 16u * rows);
            const Vec3 want = StraightWireField(I, -0.25, 0.25, a, recs[0].freq, d, 0.0, z);
            const double scale = std::sqrt(std::norm(want.x) + std::norm(want.y) + std::norm(want.z));
            const auto diff = [](const dComplex& got, const std::complex<double>& w) {
                return std::norm(std::complex<double>(got.Re, got.Im) - w);
            };
            const double err = std::sqrt(diff(recs[0].c1[0], want.x) + diff(recs[0].c2[0], want.y) +
                                         diff(recs[0].c3[0], want.z));
            EXPECT_LT(err, 3e-3 * scale) << "z " << z << " m, " << d / a << " radii (" << d / D << " pieces)";
        }
    }
}

}  // namespace
