// One frequency of the solver on models of about 1000 and 2000 unknowns: the
// impedance-matrix fill and the dense LU solve timed separately, with the
// matrix memory as a counter. The fill cases: arrays of parallel dipoles
// (blocks between translates copied along their diagonals), one long helix
// (its self block from one row), straight wires in random directions in free
// space and over a perfect ground (every entry computed), and a helix over a
// perfect ground (every image entry computed); per_entry is the wall time
// per matrix entry.
//
//   cmake -S . -B build-bench -DZELNOR_BENCH=ON -DZELNOR_TESTS=OFF && cmake --build build-bench --target
//   zelnor_bench && OMP_NUM_THREADS=1 build-bench/zelnor_bench
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <memory>
#include <vector>

#include "model/CurvedWires.h"
#include "model/Wire.h"
#include "model/WireList.h"
#include "platform/NumPack.h"
#include "records/Configuration.h"
#include "solver/Calculation.h"
#include "support/WireModel.h"

namespace {

constexpr double kFrequency = 299792458.0;  // wavelength 1 m

using Model = zt::Model;

void SetFrequency(double f) {
    Configuration& c = EMSetup::Config;
    c.Diel_eff = c.Dielr;
    c.Frequency = f;
    c.Beta =
        (f * 6.283185307179586) * std::sqrt(c.Diel_eff * 8.85418781762e-12 * c.Magr * 1.256637061435917e-06);
    c.ConstantZ = dComplex{0.0, 1430413293.254107 / (f * c.Diel_eff)};
    c.Z_R = dComplex{0.0, 0.0};
}

// A planar array of parallel half-wave dipoles, 0.6 wavelength apart.
std::unique_ptr<Model> DipoleArray(int dipoles, WORD segments) {
    auto m = std::make_unique<Model>();
    const int columns = static_cast<int>(std::ceil(std::sqrt(dipoles)));
    for (int d = 0; d < dipoles; d++) {
        const double x = 0.6 * (d % columns), y = 0.6 * (d / columns);
        m->AddLine({x, y, -0.24}, {x, y, 0.24}, segments, 0.001);
    }
    return m;
}

// A long axial-mode helix: circumference about one wavelength, pitch a
// quarter wavelength, fed by a short straight wire from its start.
std::unique_ptr<Model> LongHelix(WORD segments, double turns) {
    auto m = std::make_unique<Model>();
    auto* h = new Helix();
    h->Put(segments, CIRCULAR, 0.002, 0.002, 0.0, 1.0, 1.0, 0.0);
    if (!h->Put_0(0.16, 0.0, 0.05, 0.16, 0.25, turns, 0.0, 0.0, 0.0, true) || !m->wires.AddWire(h))
        h->Delete();
    return m;
}

// Straight wires in random directions scattered through a cube of two
// wavelengths, none a translate of another: every block is filled entry by
// entry (no Toeplitz or translated-block shortcut), so this case measures
// the kernel work per entry itself.
std::unique_ptr<Model> RandomWires(int count, WORD segments) {
    auto m = std::make_unique<Model>();
    unsigned state = 12345u;
    const auto next = [&state]() {
        state = state * 1103515245u + 12345u;
        return static_cast<double>((state >> 8) & 0xFFFFu) / 65535.0;
    };
    for (int i = 0; i < count; i++) {
        const double x = 2.0 * next(), y = 2.0 * next(), z = 2.0 * next();
        const double theta = 3.141592653589793 * next(), phi = 6.283185307179586 * next();
        const double h = 0.5 * 0.02 * segments;  // pieces of 0.02 wavelength
        const double ux = std::sin(theta) * std::cos(phi), uy = std::sin(theta) * std::sin(phi),
                     uz = std::cos(theta);
        m->AddLine({x - h * ux, y - h * uy, z - h * uz}, {x + h * ux, y + h * uy, z + h * uz}, segments,
                   0.001);
    }
    return m;
}

// The whole matrix as the solver run fills it (threads as OMP_NUM_THREADS
// and the idle processors allow).
void Fill(Model& m, dComplex** Z) {
    FillImpedanceMatrix(&m.wires, &m.connects, &m.grounds, Z, static_cast<WORD>(m.Unknowns()),
                        [](int, bool) {});
}

std::unique_ptr<Model> Build(int which) {
    switch (which) {
        case 0:
            return DipoleArray(40, 25);  // 1000 unknowns
        case 1:
            return DipoleArray(80, 25);  // 2000 unknowns
        case 2:
            return LongHelix(2000, 20.0);  // 2000 unknowns on one helix
        case 5:
            return LongHelix(1000, 10.0);  // over a perfect ground: image rows of a curved wire
        default:
            // 1000 unknowns, no two wires parallel (the last case over a
            // perfect ground two wavelengths below the cube)
            return RandomWires(40, 25);
    }
}

const char* Name(int which) {
    switch (which) {
        case 0:
            return "dipole array";
        case 1:
            return "dipole array";
        case 2:
            return "helix";
        case 3:
            return "random wires";
        case 5:
            return "helix over perfect ground";
        default:
            return "random wires over perfect ground";
    }
}

void Setup(int which, std::unique_ptr<Model>& m, dComplex**& Z) {
    SetConfigDefaults();
    SetFrequency(kFrequency);
    m = Build(which);
    if (which >= 4) {
        EMSetup::Config.tground = PECGND;
        EMSetup::Config.Zheight = -2.0;
    }
    Z = MCD_matrix(m->Unknowns(), m->Unknowns());
}

void BM_Fill(benchmark::State& state) {
    std::unique_ptr<Model> m;
    dComplex** Z = nullptr;
    Setup(static_cast<int>(state.range(0)), m, Z);
    const std::size_t n = m->Unknowns();
    for (auto _ : state) {
        Fill(*m, Z);
        benchmark::DoNotOptimize(Z[0]);
    }
    state.SetLabel(Name(static_cast<int>(state.range(0))));
    state.counters["n"] = static_cast<double>(n);
    state.counters["matrix_MB"] = static_cast<double>(n * n * sizeof(dComplex)) / 1048576.0;
    // Wall time per matrix entry.
    state.counters["per_entry"] =
        benchmark::Counter(static_cast<double>(n * n),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    Mfree(Z);
}

// Reference for the fill: every wire-node entry from its own interaction call,
// without the row-wise sharing of piece integrals and kernel samples (the
// junction blocks are left out; the dipole arrays have none).
void BM_FillEntryByEntry(benchmark::State& state) {
    std::unique_ptr<Model> m;
    dComplex** Z = nullptr;
    Setup(static_cast<int>(state.range(0)), m, Z);
    const std::size_t n = m->Unknowns();
    for (auto _ : state) {
        std::size_t i = 0;
        for (Wire* w1 = m->wires.location; w1; w1 = w1->Next) {
            std::size_t j = 0;
            for (Wire* w2 = m->wires.location; w2; w2 = w2->Next) {
                for (WORD k = 0; k < w1->Segments; k++)
                    for (WORD p = 0; p < w2->Segments; p++)
                        Z[i + k][j + p] = Zcnt_cnt(w1, END, k, w1, START, static_cast<WORD>(k + 1), w2, END,
                                                   p, w2, START, static_cast<WORD>(p + 1));
                j += w2->Segments;
            }
            i += w1->Segments;
        }
        benchmark::DoNotOptimize(Z[0]);
    }
    state.SetLabel(Name(static_cast<int>(state.range(0))));
    state.counters["n"] = static_cast<double>(n);
    Mfree(Z);
}

void BM_Solve(benchmark::State& state) {
    std::unique_ptr<Model> m;
    dComplex** Z = nullptr;
    Setup(static_cast<int>(state.range(0)), m, Z);
    const std::size_t n = m->Unknowns();
    Fill(*m, Z);
    std::vector<dComplex> filled(Z[0], Z[0] + n * n);
    std::vector<dComplex> U(n);
    std::vector<dComplex> Buf(MCDb_solve_sizeBuf(n));
    int result = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::memcpy(Z[0], filled.data(), n * n * sizeof(dComplex));
        for (auto& u : U) u = dComplex{0.0, 0.0};
        U[n / 2] = dComplex{1.0, 0.0};
        state.ResumeTiming();
        result |= MCDbsolve(U.data(), Z[0], U.data(), n, Buf.data());
        benchmark::DoNotOptimize(U.data());
    }
    if (result != 0) state.SkipWithError("singular matrix");
    state.SetLabel(Name(static_cast<int>(state.range(0))));
    state.counters["n"] = static_cast<double>(n);
    state.counters["matrix_MB"] = static_cast<double>(n * n * sizeof(dComplex)) / 1048576.0;
    Mfree(Z);
}

BENCHMARK(BM_Fill)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->Arg(4)
    ->Arg(5)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);
BENCHMARK(BM_FillEntryByEntry)->Arg(0)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_Solve)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace
