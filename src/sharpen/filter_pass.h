// One pass of a separable filter: the weighted sum of N rows. The row pass gives it one row at N offsets.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "image/fixed_point.h"

namespace arx {

template <typename T, size_t N>
using TapRows = std::array<const T*, N>;

// Blur taps sum to 512, so the row pass leaves 8 times the input's scale and the column pass restores it.
inline constexpr int kBlurRowShift = 6;
inline constexpr int kBlurColumnShift = 12;

template <size_t N>
struct FilterPass {
  std::array<int16_t, N> taps;  // from left to right, or from top to bottom
  int shift;

  constexpr int32_t rounding() const { return static_cast<int32_t>((1u << shift) >> 1); }

  // saturate((sum of taps[j] x rows[j][x] + rounding) >> shift). The sum wraps at 32 bits.
  template <typename T>
  constexpr int16_t operator()(const TapRows<T, N>& rows, int x) const {
    uint32_t sum = rounding();
    for (size_t j = 0; j < N; ++j) sum += static_cast<uint32_t>(taps[j] * static_cast<int16_t>(rows[j][x]));
    return saturate<int16_t>(static_cast<int32_t>(sum) >> shift);
  }
};

namespace neon {
template <typename T, size_t N>
int filterRows(TapRows<T, N> rows, const FilterPass<N>& pass, int count, int16_t* out);
// Adds tap x sample to each sum.
template <typename T>
int addWeighted(int16_t tap, const T* samples, int count, uint32_t* sums);
}  // namespace neon

}  // namespace arx
