// The 16-bit arithmetic that the gain rows and the output row share.
#pragma once

#include <cstddef>
#include <cstdint>

#include "image/edge_gains.h"
#include "sharpen/filter_pass.h"

namespace arx {

// One row of the luma and its first two blur levels, all from the same column on.
struct DetailRow {
  const uint8_t* luma;
  const int16_t* blur1;
  const int16_t* blur2;

  int16_t m(int x) const { return static_cast<int16_t>(blur1[x] - blur2[x]); }
  int16_t s(int x) const { return static_cast<int16_t>((luma[x] << kBlurLevelBits) - blur1[x]); }
};

// The rounded mean of N values whose sum fits 16 bits.
template <size_t N>
constexpr int16_t meanOfRows(const TapRows<int16_t, N>& rows, int x) {
  int16_t sum = 0;
  for (const int16_t* row : rows) sum = static_cast<int16_t>(sum + row[x]);
  return meanOfSum<N>(sum);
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
