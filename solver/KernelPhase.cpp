// The batched forms of the retarded phase factor and of the distances of the
// kernel samples: loops over arrays that the compiler vectorises, each value
// equal to its one-by-one form.
#include "solver/KernelPhase.h"

#include <cmath>
#include <cstddef>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include "solver/WideLoop.h"

namespace {

// The loop of phase::Batch, built for wider vectors as well (WideLoop.h).
[[gnu::always_inline]] inline void BatchLoop(std::size_t n, const double* __restrict a, double* __restrict c,
                                             double* __restrict s) {
    // A count in whole vectors, so that the vectorised loop needs no scalar
    // remainder; the last few one by one.
    const std::size_t whole = n & ~std::size_t{3};
    for (std::size_t i = 0; i < whole; i++) phase::Reduced(a[i], c[i], s[i]);
    for (std::size_t i = whole; i < n; i++) phase::Reduced(a[i], c[i], s[i]);
    // Arguments beyond the reduction's range (or not numbers) are rare: one
    // pass that the compiler vectorises finds whether there are any.
    long beyond = 0;
    for (std::size_t i = 0; i < n; i++) beyond |= std::fabs(a[i]) <= phase::kPhaseLimit ? 0 : 1;
    if (beyond == 0) return;
    for (std::size_t i = 0; i < n; i++)
        if (!(std::fabs(a[i]) <= phase::kPhaseLimit)) {
            c[i] = std::cos(a[i]);
            s[i] = std::sin(a[i]);
        }
}

WIDE_TARGET void BatchWide(std::size_t n, const double* __restrict a, double* __restrict c,
                           double* __restrict s) {
    BatchLoop(n, a, c, s);
}

void BatchBase(std::size_t n, const double* __restrict a, double* __restrict c, double* __restrict s) {
    BatchLoop(n, a, c, s);
}

}  // namespace

void phase::Batch(std::size_t n, const double* __restrict a, double* __restrict c, double* __restrict s) {
    if (WideVectors())
        BatchWide(n, a, c, s);
    else
        BatchBase(n, a, c, s);
}

// Two roots per instruction where the processor has SSE2 (every x86-64 one):
// the same correctly rounded results as one by one, without the errno check
// that keeps a loop of std::sqrt from being vectorised.
namespace {

#if defined(__SSE2__) && defined(__x86_64__) && defined(__GNUC__)
// Four roots per instruction where the processor has AVX2.
WIDE_TARGET void SquareRootsWide(std::size_t n, const double* __restrict x, double* __restrict r) {
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4) _mm256_storeu_pd(r + i, _mm256_sqrt_pd(_mm256_loadu_pd(x + i)));
    for (; i < n; i++) r[i] = std::sqrt(x[i]);
}
#endif

}  // namespace

void phase::SquareRoots(std::size_t n, const double* __restrict x, double* __restrict r) {
    std::size_t i = 0;
#if defined(__SSE2__) && defined(__x86_64__) && defined(__GNUC__)
    if (WideVectors()) {
        SquareRootsWide(n, x, r);
        return;
    }
#endif
#if defined(__SSE2__)
    for (; i + 2 <= n; i += 2) _mm_storeu_pd(r + i, _mm_sqrt_pd(_mm_loadu_pd(x + i)));
#endif
    for (; i < n; i++) r[i] = std::sqrt(x[i]);
}
