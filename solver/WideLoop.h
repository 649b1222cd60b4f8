#pragma once
// Marks a function whose loop over arrays is to be built twice on x86-64 with
// GCC-compatible compilers: for AVX2 (four doubles per instruction, without
// fused multiply-add, so every operation rounds as in the plain build) and for
// the base processor. The dynamic loader picks one of the two builds when the
// program is loaded, by the features of the processor it runs on; both give
// the same values.
#if defined(__x86_64__) && defined(__GNUC__)
#define WIDE_LOOP __attribute__((target_clones("avx2", "default")))
#else
#define WIDE_LOOP
#endif
