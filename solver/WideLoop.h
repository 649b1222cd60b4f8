#pragma once
// Loops over arrays built twice on x86-64 with GCC-compatible compilers: for
// AVX2 (four doubles per instruction, without fused multiply-add, so every
// operation rounds as in the plain build) and for the base processor. Both
// give the same values; WideVectors() picks one at each call by the features
// of the processor the program runs on.
//
// The choice is made in plain code rather than by the loader (compiler-made
// clones with an indirect-function resolver): such resolvers run while the
// program is being relocated, before a sanitizer's runtime has started, and
// not every compiler emits the symbol of a cloned function declared in
// another file.
//
// A loop is written once, as an always-inlined function without a target;
// WIDE_TARGET marks the copy into which it is inlined for the wider vectors:
//
//     [[gnu::always_inline]] inline void Loop(...) { ... }
//     WIDE_TARGET void LoopWide(...) { Loop(...); }
//     void LoopBase(...) { Loop(...); }
//     void Entry(...) { WideVectors() ? LoopWide(...) : LoopBase(...); }
#if defined(__x86_64__) && defined(__GNUC__)
#define WIDE_TARGET __attribute__((target("avx2")))

// Whether the processor runs AVX2 instructions (asked once).
inline bool WideVectors() {
    static const bool wide = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return wide;
}
#else
#define WIDE_TARGET

inline bool WideVectors() { return false; }
#endif
