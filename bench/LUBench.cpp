// The LU of the platform pack (blocked, its tiles shared over the worker
// pool) against the library's own threaded factorisation of the same matrix
// on as many threads, in the same run, at the orders and thread counts of
// the solver's runs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <random>
#include <vector>

#include "platform/NumPack.h"
#include "platform/Parallel.h"

extern "C" {
void zgetrf_(const int* m, const int* n, void* a, const int* lda, int* ipiv, int* info);
void zgetrs_(const char* trans, const int* n, const int* nrhs, const void* a, const int* lda, const int* ipiv,
             void* b, const int* ldb, int* info, std::size_t trans_len);
void openblas_set_num_threads(int num_threads);
void blas_thread_shutdown_();
}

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

// Arguments: order, threads.
void BM_MCDbsolve(benchmark::State& state) {
    const std::size_t n = static_cast<std::size_t>(state.range(0));
    SetParallelThreads(static_cast<unsigned>(state.range(1)));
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
    SetParallelThreads(0);
    if (result != 0) state.SkipWithError("singular matrix");
}

// The library's factorisation on its own threads (as many as the LU above
// gets, at most one per 128 rows), its threads ended after it, and the solve
// on one thread.
void BM_zgetrf(benchmark::State& state) {
    const std::size_t n = static_cast<std::size_t>(state.range(0));
    const int threads =
        static_cast<int>(std::min<long>(state.range(1), std::max<long>(1, state.range(0) / 128)));
    const std::vector<dComplex> a0 = TestMatrix(n);
    std::vector<dComplex> a(n * n), x(n);
    std::vector<int> ipiv(n);
    const int N = static_cast<int>(n), one = 1;
    int info = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::memcpy(a.data(), a0.data(), n * n * sizeof(dComplex));
        for (std::size_t k = 0; k < n; k++) x[k] = dComplex{1.0, 0.0};
        state.ResumeTiming();
        openblas_set_num_threads(threads);
        zgetrf_(&N, &N, a.data(), &N, ipiv.data(), &info);
        openblas_set_num_threads(1);
        blas_thread_shutdown_();
        zgetrs_("T", &N, &one, a.data(), &N, ipiv.data(), x.data(), &N, &info, 1);
        benchmark::DoNotOptimize(x.data());
    }
    if (info != 0) state.SkipWithError("singular matrix");
}

// Arguments: order, lanes. As many matrices as lanes, each solved on one
// thread of its own, all at once: the LUs of frequencies side by side. The
// time is that of the whole round, to set against lanes solves in turn.
void BM_MCDbsolveSideBySide(benchmark::State& state) {
    const std::size_t n = static_cast<std::size_t>(state.range(0));
    const unsigned lanes = static_cast<unsigned>(state.range(1));
    SetParallelThreads(lanes);
    const std::vector<dComplex> a0 = TestMatrix(n);
    std::vector<std::vector<dComplex>> a(lanes, std::vector<dComplex>(n * n)),
        x(lanes, std::vector<dComplex>(n)), buf(lanes, std::vector<dComplex>(MCDb_solve_sizeBuf(n)));
    std::vector<int> result(lanes, 0);
    for (auto _ : state) {
        state.PauseTiming();
        for (unsigned l = 0; l < lanes; l++) {
            std::memcpy(a[l].data(), a0.data(), n * n * sizeof(dComplex));
            for (std::size_t k = 0; k < n; k++) x[l][k] = dComplex{1.0, 0.0};
        }
        state.ResumeTiming();
        ParallelFor(
            lanes,
            [&](std::size_t l) {
                result[l] |= MCDbsolve(x[l].data(), a[l].data(), x[l].data(), n, buf[l].data());
                benchmark::DoNotOptimize(x[l].data());
            },
            lanes);
    }
    SetParallelThreads(0);
    for (int r : result)
        if (r != 0) state.SkipWithError("singular matrix");
}

BENCHMARK(BM_MCDbsolveSideBySide)
    ->ArgsProduct({{640, 1020, 1500, 2040, 3020}, {2, 8}})
    ->Unit(benchmark::kMillisecond);

BENCHMARK(BM_MCDbsolve)
    ->ArgsProduct({{640, 1020, 1500, 2040, 3020}, {1, 2, 8}})
    ->Args({2040, 8})
    ->Args({4080, 2})
    ->Args({8160, 1})
    ->Args({4080, 1})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_zgetrf)->Args({2040, 8})->Args({4080, 2})->Args({8160, 1})->Args({4080, 1})->Unit(
    benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
