// The near field of one frequency on a 10 x 10 x 10 grid around a model of
// 1000 unknowns (straight wires in random directions through a cube of two
// wavelengths, pieces of 0.02 wavelength), in free space, over a perfect
// ground and over a lossy ground; and on a grid of 1 cm steps around the
// middle of one wire, where every point lies within a few pieces of it.
//
//   cmake -S . -B build-bench -DZELNOR_BENCH=ON -DZELNOR_TESTS=OFF && cmake --build build-bench --target
//   zelnor_bench && build-bench/zelnor_bench --benchmark_filter=NearField
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "fields/EFieldValue.h"
#include "fields/NearField.h"
#include "records/Configuration.h"
#include "support/WireModel.h"

namespace {

using Model = zt::Model;

std::unique_ptr<Model> ScatteredWires() {
    auto m = std::make_unique<Model>();
    unsigned state = 12345u;
    const auto next = [&state]() {
        state = state * 1103515245u + 12345u;
        return static_cast<double>((state >> 8) & 0xFFFFu) / 65535.0;
    };
    const WORD segments = 25;
    for (int i = 0; i < 40; i++) {
        const double x = 2.0 * next(), y = 2.0 * next(), z = 0.5 + 2.0 * next();
        const double theta = 3.141592653589793 * next(), phi = 6.283185307179586 * next();
        const double h = 0.5 * 0.02 * segments;
        const double ux = std::sin(theta) * std::cos(phi), uy = std::sin(theta) * std::sin(phi),
                     uz = std::cos(theta);
        m->AddLine({x - h * ux, y - h * uy, z - h * uz}, {x + h * ux, y + h * uy, z + h * uz}, segments,
                   0.001);
    }
    return m;
}

void BM_NearField(benchmark::State& state) {
    SetConfigDefaults();
    Configuration& C = EMSetup::Config;
    C.Frequency = 299792458.0;  // wavelength 1 m
    C.Beta = C.Frequency * 6.283185307179586 *
             std::sqrt(C.FieldDielr * 8.85418781762e-12 * C.FieldMagr * 1.256637061435917e-06);
    const int which = static_cast<int>(state.range(0));
    C.tground = which == 1 ? PECGND : which == 2 ? REALGND : NONEGND;
    C.Zheight = 0.0;
    C.GDielr = 13.0;
    C.GConduct = 0.005;
    SelectEFieldIntegrands();
    const std::unique_ptr<Model> m = ScatteredWires();
    std::vector<dComplex> I(m->Unknowns() + 1);
    for (std::size_t k = 0; k < I.size(); ++k) I[k] = dComplex{std::cos(0.1 * k), std::sin(0.07 * k)};
    // The cube of the wires, or 1 cm steps around the middle of the first wire.
    double x0 = -0.1, y0 = -0.1, z0 = 0.4, step = 0.24;
    if (which == 3) {
        const Wire* w = m->wires.location;
        double dx, dy, dz;
        w->CurveXYZ(0.5 * (w->Smin + w->Smax), x0, y0, z0, dx, dy, dz);
        x0 -= 0.045;
        y0 -= 0.045;
        z0 -= 0.045;
        step = 0.01;
    }
    for (auto _ : state) {
        for (int i = 0; i < 10; ++i)
            for (int j = 0; j < 10; ++j)
                for (int k = 0; k < 10; ++k) {
                    dComplex Ex, Ey, Ez;
                    EFieldValue(&m->wires, &m->connects, &m->grounds, I.data(), x0 + i * step, y0 + j * step,
                                z0 + k * step, Ex, Ey, Ez);
                    benchmark::DoNotOptimize(Ex);
                }
    }
    static const char* const names[] = {"free space", "perfect ground", "lossy ground", "1 cm around a wire"};
    state.SetLabel(names[which]);
}

BENCHMARK(BM_NearField)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond)->MinTime(0.5);

}  // namespace
