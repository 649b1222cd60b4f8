// The searches for wires that lie on each other, in whole or in part, on a
// field of short wires (0.1 m long, one unknown each, on the points of a
// square grid of 0.2 m, along x and along y by turns), alone and with one
// straight wire of 100 m in 10 segments beside it: the import of the deck
// (every pass of the reader) at 10 000 wires, and the two searches alone (the
// coincident wires and the partly overlapping wires) at 10 000 and at 60 025
// wires, more than one deck may hold. Compare each case with the long wire
// against the field alone: the long wire should cost about what its own ten
// pieces do, not a search over the whole field for each of them.
//
//   cmake -S . -B build-bench -DZELNOR_BENCH=ON -DZELNOR_TESTS=OFF && cmake --build build-bench --target
//   zelnor_bench && build-bench/zelnor_bench --benchmark_filter=WireSearch
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "import/ImportTestSupport.h"
#include "model/CoincidentWires.h"
#include "support/WireModel.h"

namespace {

constexpr double kStep = 0.2;      // grid spacing, m
constexpr double kLength = 0.1;    // of each short wire, m
constexpr double kRadius = 0.001;  // of every wire, m
constexpr double kHeight = 10.0;   // of the field, m

// Grid points per side: 100 x 100 and 245 x 245 wires.
int Side(int which) { return which == 0 ? 100 : 245; }

// Calls f(start, end, segments) for each wire of the field, then for the long
// wire when asked.
template <class F>
void ForEachWire(int side, bool longWire, F&& f) {
    for (int i = 0; i < side; ++i)
        for (int j = 0; j < side; ++j) {
            const Point3Dd a{i * kStep, j * kStep, kHeight};
            const Point3Dd b =
                (i + j) % 2 == 0 ? Point3Dd{a.x + kLength, a.y, a.z} : Point3Dd{a.x, a.y + kLength, a.z};
            f(a, b, 1);
        }
    if (longWire) f(Point3Dd{-50.0, -5.0, 2.0 * kHeight}, Point3Dd{50.0, -5.0, 2.0 * kHeight}, 10);
}

std::string FieldDeck(int side, bool longWire) {
    std::string deck = "CM field of short wires\nCE\n";
    int tag = 1;
    char line[160];
    ForEachWire(side, longWire, [&](const Point3Dd& a, const Point3Dd& b, int segments) {
        std::snprintf(line, sizeof line, "GW %d %d %.4f %.4f %.4f %.4f %.4f %.4f %.4f\n", tag++, segments,
                      a.x, a.y, a.z, b.x, b.y, b.z, kRadius);
        deck += line;
    });
    return deck + "EX 0 1 1 0 1 0\nFR 0 1 0 0 30 0\nEN\n";
}

// The same field built with the model classes, once per case. The wires meet
// nowhere, so they are linked into the list directly: adding them one by one
// would look for junctions among all the wires before each.
zt::Model& FieldModel(int side, bool longWire) {
    static std::map<std::pair<int, bool>, std::unique_ptr<zt::Model>> built;
    std::unique_ptr<zt::Model>& m = built[{side, longWire}];
    if (m != nullptr) return *m;
    m = std::make_unique<zt::Model>();
    Wire* tail = nullptr;
    ForEachWire(side, longWire, [&](const Point3Dd& a, const Point3Dd& b, int segments) {
        auto* w = new Linear();
        w->Put(static_cast<WORD>(segments), CIRCULAR, kRadius, 0.0, 0.0, 1.0, 1.0, 0.0);
        w->Put_0(a.x, a.y, a.z, b.x, b.y, b.z, true);
        (tail != nullptr ? tail->Next : m->wires.location) = w;
        tail = w;
        m->wires.AllSeg = static_cast<WORD>(m->wires.AllSeg + segments);
    });
    return *m;
}

// range(0): 0 the field alone, 1 with the long wire.
void BM_WireSearchImport(benchmark::State& state) {
    const std::string deck = FieldDeck(Side(0), state.range(0) == 1);
    for (auto _ : state) {
        it::Import import(deck);
        benchmark::DoNotOptimize(import.m.wires.location);
    }
}

// range(0): 0 10 000 wires, 1 60 025; range(1): 0 the field alone, 1 with
// the long wire.
void BM_WireSearchModel(benchmark::State& state) {
    zt::Model& m = FieldModel(Side(static_cast<int>(state.range(0))), state.range(1) == 1);
    for (auto _ : state) {
        benchmark::DoNotOptimize(FindCoincidentWires(m.wires, m.connects, false).size());
        benchmark::DoNotOptimize(FindOverlappingWires(m.wires).found.size());
    }
    state.counters["wires"] = static_cast<double>(m.WireVector().size());
}

}  // namespace

BENCHMARK(BM_WireSearchImport)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_WireSearchModel)
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);
