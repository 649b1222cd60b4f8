// The impedance matrix filled on several threads: the same matrix, byte for
// byte, as the block routines give one block after another, for any number of
// threads; the progress steps on the calling thread; and the currents of a
// whole run with one thread and with several.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "FillModels.h"
#include "model/CurvedWires.h"
#include "platform/Parallel.h"
#include "solver/Calculation.h"
#include "support/TestSupport.h"

namespace {

using filltest::Matrix;
using filltest::Model;

enum class Scene {
    DIPOLE_ARRAY,
    CLOSE_AND_COLLINEAR,
    MIXED_KINDS,
    PERFECT_GROUND,
    REFLECTING_GROUND,
    SLANTED_OVER_PERFECT_GROUND,
    WIRE_GRID,
    WIRE_GRID_OVER_PERFECT_GROUND,
    WIRE_GRID_BESIDE_DIPOLES
};

struct SceneCase {
    const char* name;
    Scene scene;
};

void PrintTo(const SceneCase& c, std::ostream* os) { *os << c.name; }

// A wire grid as users model surfaces: a square mesh of one- and two-node
// wires (junctions of two, three and four wire ends, at right angles and
// slanted), with every neighbour within the near-interaction distance, one
// wire ending within three radii of another, and one wire reversed so that
// junctions join ends of both kinds in either order.
void AddWireGrid(Model& m) {
    const double s = 0.05;  // mesh step, a twentieth of a wavelength
    for (int i = 0; i <= 2; i++)
        for (int k = 0; k < 2; k++) {
            m.AddLine({s * k, s * i, 0}, {s * (k + 1), s * i, 0}, 1, 0.001);
            m.AddLine({s * i, s * k, 0}, {s * i, s * (k + 1), 0}, static_cast<WORD>(1 + k), 0.001);
        }
    m.AddLine({s, s, 0.06}, {s, s, 0}, 2, 0.0008);               // upright at the centre, pointing down
    m.AddLine({0, 0, 0}, {-0.5 * s, -0.3 * s, 0.04}, 1, 0.001);  // slanted from a corner
    m.AddLine({2 * s + 0.003, 0.5 * s, 0}, {3 * s, 0.5 * s, 0.02}, 1, 0.001);  // three radii off the edge
    EXPECT_GE(m.connects.AllConnects, 16);
}

// A model of the scene with its frequency and ground set as the run sets them.
void Build(Scene scene, Model& m) {
    filltest::ResetConfig();
    filltest::SetFrequency(299792458.0);  // wavelength 1 m
    Configuration& c = EMSetup::Config;
    switch (scene) {
        case Scene::DIPOLE_ARRAY:
            // Three by two half-wave dipoles 0.6 wavelength apart.
            for (int d = 0; d < 6; d++)
                m.AddLine({0.6 * (d % 3), 0.6 * (d / 3), -0.24}, {0.6 * (d % 3), 0.6 * (d / 3), 0.24}, 9,
                          0.001);
            break;
        case Scene::CLOSE_AND_COLLINEAR:
            // Translates of one dipole whose blocks must be computed entry by
            // entry: one beside it within the near-interaction distance
            // (0.1 wavelength), one on its axis, and one beyond both but
            // mirrored (its vector reversed).
            m.AddLine({0, 0, -0.24}, {0, 0, 0.24}, 9, 0.001);
            m.AddLine({0.05, 0, -0.24}, {0.05, 0, 0.24}, 9, 0.001);
            m.AddLine({0, 0, 0.36}, {0, 0, 0.84}, 9, 0.001);
            m.AddLine({0.6, 0, 0.24}, {0.6, 0, -0.24}, 9, 0.001);
            break;
        case Scene::MIXED_KINDS: {
            // Two junctions, a long straight wire, a helix (self block from its first row) and a
            // parabolic wire (self block entry by entry).
            m.AddLine({0, 0, 0.05}, {0.2, 0, 0.05}, 5, 0.001);
            m.AddLine({0.2, 0.3, 0.1}, {0.2, 0, 0.05}, 4, 0.001);
            m.AddLine({0.2, 0.3, 0.1}, {0.0, 0.35, 0.2}, 3, 0.0012);
            // Long enough to be filled in several runs of rows.
            m.AddLine({-0.5, -0.4, 0.0}, {0.7, -0.4, 0.3}, 70, 0.001);
            auto* h = new Helix();
            h->Put(11, CIRCULAR, 0.001, 0.001, 0.0, 1.0, 1.0, 0.0);
            EXPECT_TRUE(h->Put_0(0.5, 0.0, 0.0, 0.05, 0.04, 2.5, 0.0, 0.0, 0.0, true));
            EXPECT_TRUE(m.wires.AddWire(h));
            auto* q = new Quadratic();
            q->Put(8, CIRCULAR, 0.001, 0.001, 0.0, 1.0, 1.0, 0.0);
            EXPECT_TRUE(q->Put_0(-0.3, 0.0, 0.0, -0.1, 0.05, 0.0, -0.3, 0.3, 0.0, true));
            EXPECT_TRUE(m.wires.AddWire(q));
            EXPECT_EQ(m.connects.AllConnects, 2);
            break;
        }
        case Scene::PERFECT_GROUND:
        case Scene::REFLECTING_GROUND:
            // A monopole with a bent top (a junction), a slanted wire standing
            // on the ground and a free wire above it: ground junctions too.
            if (scene == Scene::PERFECT_GROUND) {
                c.tground = PECGND;
            } else {
                c.tground = REALGND;
                c.trealground = REF_COEFF;
                c.Z_R = 1.0 / csqrt(dComplex{13.0, 0.005 * -17975103574.73714 / c.Frequency});
            }
            m.AddLine({0, 0, 0}, {0, 0, 0.24}, 7, 0.002);
            m.AddLine({0, 0, 0.24}, {0.1, 0.05, 0.3}, 3, 0.002);
            m.AddLine({0.3, 0, 0}, {0.3, 0.1, 0.2}, 5, 0.0015);
            m.AddLine({-0.2, 0.1, 0.05}, {-0.2, -0.2, 0.35}, 6, 0.001);
            EXPECT_TRUE(m.wires.AddAllGNDConnect(&m.grounds));
            EXPECT_EQ(m.grounds.AllGND, 2);
            break;
        case Scene::SLANTED_OVER_PERFECT_GROUND:
            // Straight wires in general directions well above a perfect plane
            // below z = 0: most image pieces lie beyond the near-interaction
            // distance, with every component of each tangent and test vector
            // in play; and a tilted helix.
            c.tground = PECGND;
            c.Zheight = -0.15;
            m.AddLine({0.0, 0.0, 0.3}, {0.35, 0.2, 0.6}, 12, 0.001);
            m.AddLine({0.6, -0.1, 0.5}, {0.45, 0.3, 0.9}, 10, 0.0015);
            m.AddLine({-0.4, 0.5, 0.8}, {0.1, 0.65, 0.45}, 11, 0.001);
            {
                // A curved source too: a tilted helix.
                auto* h = new Helix();
                h->Put(13, CIRCULAR, 0.001, 0.001, 0.0, 1.0, 1.0, 0.0);
                EXPECT_TRUE(h->Put_0(-0.3, -0.3, 0.4, 0.06, 0.05, 3.0, 0.4, 0.3, 0.0, true));
                EXPECT_TRUE(m.wires.AddWire(h));
            }
            break;
        case Scene::WIRE_GRID_OVER_PERFECT_GROUND:
            c.tground = PECGND;
            c.Zheight = -0.05;
            [[fallthrough]];
        case Scene::WIRE_GRID:
            AddWireGrid(m);
            break;
        case Scene::WIRE_GRID_BESIDE_DIPOLES:
            // Two translated dipoles beyond the near-interaction distance of
            // each other (their block from its first row and column), whose
            // rows take the junction columns only.
            AddWireGrid(m);
            m.AddLine({0.5, 0, -0.2}, {0.5, 0, 0.2}, 7, 0.001);
            m.AddLine({0.5, 0.3, -0.2}, {0.5, 0.3, 0.2}, 7, 0.001);
            break;
    }
}

Matrix ThreadedFill(Model& m, unsigned threads) {
    SetParallelThreads(threads);
    Matrix M(m.Unknowns());
    FillImpedanceMatrix(&m.wires, &m.connects, &m.grounds, M.Z(), static_cast<WORD>(M.n), [](int, bool) {});
    SetParallelThreads(0);
    return M;
}

class ParallelFillTest : public ::testing::TestWithParam<SceneCase> {
protected:
    void TearDown() override {
        SetParallelThreads(0);
        filltest::ResetConfig();
    }
};

// Every entry is assigned, and the bytes of the matrix are the same for any
// number of threads (more threads than the rows of some blocks included).
// They are those of the block-by-block fill, except in the blocks between
// translated straight wires (the dipole arrays), where entries copied along
// the diagonals agree with their own computation to rounding: 1e-12 of the
// entry.
TEST_P(ParallelFillTest, MatrixIsTheSameForAnyThreadCountAndIsTheBlockFill) {
    Model m;
    Build(GetParam().scene, m);
    Matrix literal = filltest::Fill(m);
    Matrix one = ThreadedFill(m, 1);
    for (unsigned threads : {1u, 2u, 4u, 7u}) {
        Matrix M = threads == 1 ? ThreadedFill(m, 1) : ThreadedFill(m, threads);
        ASSERT_EQ(M.n, literal.n);
        for (std::size_t k = 0; k < M.block.size(); k++)
            ASSERT_TRUE(std::isfinite(M.block[k].Re) && std::isfinite(M.block[k].Im))
                << threads << " threads, entry " << k;
        EXPECT_EQ(std::memcmp(M.block.data(), one.block.data(), M.block.size() * sizeof(dComplex)), 0)
            << threads << " threads";
    }
    if (GetParam().scene == Scene::DIPOLE_ARRAY || GetParam().scene == Scene::WIRE_GRID_BESIDE_DIPOLES) {
        double worst = 0.0;
        for (std::size_t k = 0; k < one.block.size(); k++)
            worst = std::fmax(worst, cabs(one.block[k] - literal.block[k]) / cabs(literal.block[k]));
        EXPECT_LE(worst, 1e-12);
    } else {
        EXPECT_EQ(std::memcmp(one.block.data(), literal.block.data(), one.block.size() * sizeof(dComplex)),
                  0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Scenes, ParallelFillTest,
    ::testing::Values(SceneCase{"DipoleArray", Scene::DIPOLE_ARRAY},
                      SceneCase{"CloseAndCollinearDipoles", Scene::CLOSE_AND_COLLINEAR},
                      SceneCase{"MixedKindsWithJunctions", Scene::MIXED_KINDS},
                      SceneCase{"PerfectGround", Scene::PERFECT_GROUND},
                      SceneCase{"ReflectionCoefficientGround", Scene::REFLECTING_GROUND},
                      SceneCase{"SlantedWiresOverPerfectGround", Scene::SLANTED_OVER_PERFECT_GROUND},
                      SceneCase{"WireGrid", Scene::WIRE_GRID},
                      SceneCase{"WireGridOverPerfectGround", Scene::WIRE_GRID_OVER_PERFECT_GROUND},
                      SceneCase{"WireGridBesideDipoles", Scene::WIRE_GRID_BESIDE_DIPOLES}),
    [](const ::testing::TestParamInfo<SceneCase>& info) { return info.param.name; });

// The nine block steps of the progress line come in the run's order, on the
// calling thread, also when the rows run on other threads.
TEST(ParallelFillProgress, BlockStepsInOrderOnTheCallingThread) {
    Model m;
    Build(Scene::PERFECT_GROUND, m);
    SetParallelThreads(4);
    Matrix M(m.Unknowns());
    std::vector<std::pair<int, bool>> steps;
    bool elsewhere = false;
    const std::thread::id caller = std::this_thread::get_id();
    FillImpedanceMatrix(&m.wires, &m.connects, &m.grounds, M.Z(), static_cast<WORD>(M.n),
                        [&](int share, bool show) {
                            steps.emplace_back(share, show);
                            if (std::this_thread::get_id() != caller) elsewhere = true;
                        });
    SetParallelThreads(0);
    filltest::ResetConfig();
    const std::vector<std::pair<int, bool>> expected = {{20, true}, {6, true},  {8, true},
                                                        {8, true},  {1, false}, {3, false},
                                                        {2, false}, {3, false}, {2, false}};
    EXPECT_EQ(steps, expected);
    EXPECT_FALSE(elsewhere);
}

// Sets an environment variable for the engine runs of a test and puts the
// old value back afterwards.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value != nullptr)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

// The first currents record of a .cur file: WORD rows, WORD columns, the
// frequency, then the complex currents.
std::vector<dComplex> FirstCurrents(const std::string& bytes) {
    std::uint16_t rows = 0;
    if (bytes.size() < 12) return {};
    std::memcpy(&rows, bytes.data(), sizeof rows);
    if (bytes.size() < 12 + std::size_t{rows} * 16) return {};
    std::vector<dComplex> I(rows);
    std::memcpy(I.data(), bytes.data() + 12, std::size_t{rows} * 16);
    return I;
}

// A whole run of a 680-unknown array (large enough for a threaded LU where
// processors are idle) with one thread and with four: the currents agree to
// 1e-11 of the largest, the LU library being free to round differently with
// its thread count.
TEST(ParallelRun, CurrentsOfOneAndSeveralThreadsAgree) {
    std::string deck = "CM array of 40 dipoles\nCE\n";
    for (int d = 0; d < 40; d++) {
        const double x = 0.6 * (d % 7), y = 0.6 * (d / 7);
        deck += "GW " + std::to_string(d + 1) + " 17 " + std::to_string(x) + " " + std::to_string(y) +
                " -0.24 " + std::to_string(x) + " " + std::to_string(y) + " 0.24 0.001\n";
    }
    deck += "GE 0\nEX 0 1 9 0 1 0\nFR 0 1 0 0 299.8 0\nRP 0 1 1 1000 90 0 0 0 0 0\nEN\n";
    ScopedEnv lapack("OPENBLAS_NUM_THREADS", nullptr);
    std::vector<std::vector<dComplex>> currents;
    for (const char* threads : {"1", "4"}) {
        ScopedEnv fill("OMP_NUM_THREADS", threads);
        zt::TempDir dir;
        zt::SetupDeck(dir.path(), dir / "array.nec", deck);
        const zt::RunResult r = zt::RunEngine(dir.path());
        ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
        currents.push_back(FirstCurrents(zt::ReadFile(dir / "array.cur")));
        ASSERT_EQ(currents.back().size(), 680u) << threads << " threads";
    }
    double largest = 0.0, gap = 0.0;
    for (std::size_t k = 0; k < currents[0].size(); k++) {
        largest = std::fmax(largest, cabs(currents[0][k]));
        gap = std::fmax(gap, cabs(currents[0][k] - currents[1][k]));
    }
    EXPECT_GT(largest, 1e-4);
    EXPECT_LE(gap, 1e-11 * largest);
}

}  // namespace
