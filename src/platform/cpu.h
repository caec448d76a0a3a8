// What the processor offers the kernels.
#pragma once

// Stands before a loop in which no iteration reads what another writes, so that g++ vectorises it without
// testing the pointers for overlap. Clang's counterpart would force vectorising, which is more than is meant.
#ifdef __clang__
#define TARNIK_INDEPENDENT_ITERATIONS
#else
#define TARNIK_INDEPENDENT_ITERATIONS _Pragma("GCC ivdep")
#endif

namespace arx {

// Whether the `neon::` forms of the kernels are built. Call them under `if constexpr (kHasNeon)`: their
// declarations are visible everywhere, their definitions exist on ARM only. Only the #include of a template's
// definition stands under `#if TARNIK_HAS_NEON`.
inline constexpr bool kHasNeon = TARNIK_HAS_NEON;

inline constexpr int kCacheLineBytes = 64;
template <typename T>
inline constexpr int kCacheLineElements = kCacheLineBytes / sizeof(T);

}  // namespace arx
