// The shared 16-bit arithmetic on eight columns at a time. For ARM only.
#pragma once

#include <arm_neon.h>

#include "image/edge_gains_neon.h"
#include "image/word_lanes_neon.h"
#include "sharpen/multi_scale/lanes.h"

namespace arx::neon {

// Luma is raised to the scale of the blur levels, where 255 becomes 4080 and stays positive in a
// signed lane. The result lists m before s.
inline PerDetailBand<int16x8_t> loadDetails(const DetailRow& row, int x) {
  const int16x8_t luma = vreinterpretq_s16_u16(vshll_n_u8(vld1_u8(row.luma + x), kBlurLevelBits));
  const int16x8_t blur1 = vld1q_s16(row.blur1 + x);
  return {vsubq_s16(blur1, vld1q_s16(row.blur2 + x)), vsubq_s16(luma, blur1)};
}

// The additions wrap instead of saturating, so the N values must sum to at most 32767: five equal
// gains may reach 6553.
template <size_t N>
int16x8_t meansOfRows(const TapRows<int16_t, N>& rows, int x) {
  int16x8_t sum = vld1q_s16(rows[0] + x);
#pragma GCC unroll 4
  for (size_t j = 1; j < N; ++j) sum = vaddq_s16(sum, vld1q_s16(rows[j] + x));
  return vqrdmulhq_n_s16(sum, kMeanFactor<N>);
}

// The windows of the last group reach N - 1 values further right, so a row needs count + N - 1
// values.
template <size_t N>
int horizontalMeanGroups(const int16_t* row, int count, int16_t* out) {
  const TapRows<int16_t, N> rows = slidingRows<N>(row);
  int x = 0;
  for (; x + 8 <= count; x += 8) vst1q_s16(out + x, meansOfRows(rows, x));
  return x;
}

}  // namespace arx::neon
