// The 16-bit arithmetic that the gain rows and the output row share.
#pragma once

#include <cstddef>
#include <cstdint>

#include "sharpen/filter_pass.h"

namespace arx {

inline constexpr int kBlurLevelBits = 4;  // blur levels and details are Q4 luma
inline constexpr int kBandGainBits = 8;   // gains are Q8
inline constexpr int16_t kBandGainOne = 1 << kBandGainBits;

// One thing for each detail band.
template <typename T>
struct PerDetailBand {
  T m;  // medium: blur1 - blur2
  T s;  // small: luma - blur1
};

// One row of the luma and its first two blur levels, all from the same column on.
struct DetailRow {
  const uint8_t* luma;
  const int16_t* blur1;
  const int16_t* blur2;

  int16_t m(int x) const { return static_cast<int16_t>(blur1[x] - blur2[x]); }
  int16_t s(int x) const { return static_cast<int16_t>((luma[x] << kBlurLevelBits) - blur1[x]); }
};

// (a x b + 2^14) >> 15, spelt so that the compiler finds the one instruction for it.
constexpr int16_t multiplyQ15(int16_t a, int16_t b) {
  return static_cast<int16_t>((((a * b) >> 14) + 1) >> 1);
}

// 1/N as the Q10 values 341 and 205, moved to Q15.
template <size_t N>
requires(N == 3 || N == 5) inline constexpr int16_t kMeanFactor = (N == 3 ? 341 : 205) << 5;

// The rounded mean of N values whose sum fits 16 bits.
template <size_t N>
constexpr int16_t meanOfRows(const TapRows<int16_t, N>& rows, int x) {
  int16_t sum = 0;
  for (const int16_t* row : rows) sum = static_cast<int16_t>(sum + row[x]);
  return multiplyQ15(sum, kMeanFactor<N>);
}

// A row at N offsets: the mean of these is a horizontal one, centred N / 2 columns to the right.
template <size_t N>
constexpr TapRows<int16_t, N> slidingRows(const int16_t* row) {
  TapRows<int16_t, N> rows;
  for (size_t j = 0; j < N; ++j) rows[j] = row + j;
  return rows;
}

// out[x] is the mean of row[x] to row[x + N - 1], for x from `begin` to `end`.
template <size_t N>
void horizontalMeans(const int16_t* row, int begin, int end, int16_t* __restrict out) {
  const TapRows<int16_t, N> rows = slidingRows<N>(row);
  for (int x = begin; x < end; ++x) out[x] = meanOfRows(rows, x);
}

}  // namespace arx
