// The LU layer of the platform pack against a bare LAPACK factorisation of
// the same matrix in the same run: the overhead of the wrapper (pivot storage,
// checks) should vanish next to the O(n^3) work.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstring>
#include <random>
#include <vector>

#include "platform/NumPack.h"

extern "C" void zgetrf_(const int* m, const int* n, void* a, const int* lda, int* ipiv, int* info);

namespace {

// A well-conditioned dense complex matrix: random entries with a heavy diagonal.
std::vector<dComplex> TestMatrix(std::size_t n) {
    std::mt19937_64 gen(12345);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    std::vector<dComplex> a(n * n);
    for (auto& z : a) z = dComplex{u(gen), u(gen)};
    for (std::size_t k = 0; k < n; k++) a[k * n + k] += dComplex{static_cast<double>(n), 0.0};
    return a;
}

void BM_MCDbsolve(benchmark::State& state) {
    const std::size_t n = static_cast<std::size_t>(state.range(0));
    const std::vector<dComplex> a0 = TestMatrix(n);
    std::vector<dComplex> a(n * n), x(n), buf(MCDb_solve_sizeBuf(n));
    int result = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::memcpy(a.data(), a0.data(), n * n * sizeof(dComplex));
        for (std::size_t k = 0; k < n; k++) x[k] = dComplex{1.0, 0.0};
        state.ResumeTiming();
        result |= MCDbsolve(x.data(), a.data(), x.data(), n, buf.data());
        benchmark::DoNotOptimize(x.data());
    }
    if (result != 0) state.SkipWithError("singular matrix");
}

void BM_zgetrf(benchmark::State& state) {
    const std::size_t n = static_cast<std::size_t>(state.range(0));
    const std::vector<dComplex> a0 = TestMatrix(n);
    std::vector<dComplex> a(n * n);
    std::vector<int> ipiv(n);
    const int N = static_cast<int>(n);
    int info = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::memcpy(a.data(), a0.data(), n * n * sizeof(dComplex));
        state.ResumeTiming();
        zgetrf_(&N, &N, a.data(), &N, ipiv.data(), &info);
        benchmark::DoNotOptimize(a.data());
    }
    if (info != 0) state.SkipWithError("singular matrix");
}

BENCHMARK(BM_MCDbsolve)->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_zgetrf)->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
