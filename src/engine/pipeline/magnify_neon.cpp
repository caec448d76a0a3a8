/*
 * Computes rows of the magnification eight columns at a time, and returns the column from which
 * the caller's plain loop goes on. The horizontal passes look up source bytes through the column
 * tables and stop after the last whole group; the vertical ones blend stretched rows and stop
 * after the last whole eight. The rounding must match the plain loop's, or a row's last columns
 * would differ from the rest.
 */
#include <arm_neon.h>

#include "engine/pipeline/magnify_rows.h"

namespace arx::neon {
namespace {

constexpr int kLanes = 8;

// One tap of the eight columns from `x`; see ColumnSources.
inline uint8x8_t gatherTap(const uint8_t* source, const ColumnSources& columns, int x) {
  // Sixteen bytes are read from the group's start, whichever columns are wanted, so x must be
  // below groupedWidth. An offset above 15 would yield 0.
  const uint8x16_t candidates = vld1q_u8(source + columns.groupStart[x / kGatherSpan]);
  return vtbl2_u8({{vget_low_u8(candidates), vget_high_u8(candidates)}}, vld1_u8(&columns.offset[x]));
}

// The weights add up to 64, so a sum is at most 255 x 64 = 16320 and fits 16 bits even with the 32
// added for rounding.
inline uint8x8_t mixChroma(uint8x8_t from, uint8x8_t to, uint8x8_t fraction) {
  const uint16x8_t sum = vmull_u8(from, vsub_u8(vdup_n_u8(kChromaFractionOne), fraction));
  return vrshrn_n_u16(vmlal_u8(sum, to, fraction), kChromaFractionBits);
}

// Eight 32-bit sums of products.
struct WeightedSums {
  int32x4_t low = vdupq_n_s32(0);
  int32x4_t high = vdupq_n_s32(0);

  void add(int16x8_t samples, int16x8_t weights) {
    low = vmlal_s16(low, vget_low_s16(samples), vget_low_s16(weights));
    high = vmlal_s16(high, vget_high_s16(samples), vget_high_s16(weights));
  }

  // Adds half before shifting and saturates to 16 bits, so kShift may be 16 at most. A pixel of
  // 100 weighted 4096 leaves the row pass as 1600 and the column pass as 100.
  template <int kShift>
  int16x8_t rounded() const {
    return vcombine_s16(vqrshrn_n_s32(low, kShift), vqrshrn_n_s32(high, kShift));
  }
};

}  // namespace

int stretchLumaRow(const uint8_t* source, const LumaColumns& columns, int16_t* stretched) {
  const int end = columns.groupedWidth;
  for (int x = 0; x < end; x += kLanes) {
    WeightedSums sums;
#pragma GCC unroll 4
    for (int tap = 0; tap < kCubicTaps; ++tap) {
      const int16x8_t samples = vreinterpretq_s16_u16(vmovl_u8(gatherTap(source + tap, columns, x)));
      sums.add(samples, vld1q_s16(&columns.weights[tap][x]));
    }
    vst1q_s16(stretched + x, sums.rounded<kCubicRowShift>());
  }
  return end;
}

int stretchChromaRow(const uint8_t* source, const ChromaColumns& columns, uint8_t* stretched) {
  const int end = columns.groupedWidth;
  for (int x = 0; x < end; x += kLanes) {
    vst1_u8(stretched + x, mixChroma(gatherTap(source, columns, x), gatherTap(source + 2, columns, x),
                                     vld1_u8(&columns.fraction[x])));
  }
  return end;
}

int combineLumaRows(const CubicRows& rows, const CubicWeights& weights, uint8_t* __restrict output,
                    int width) {
  int x = 0;
  for (; x + kLanes <= width; x += kLanes) {
    WeightedSums sums;
#pragma GCC unroll 4
    for (int tap = 0; tap < kCubicTaps; ++tap) sums.add(vld1q_s16(rows[tap] + x), vdupq_n_s16(weights[tap]));
    // Negative weights can push a sum below 0 or above 255; it is clamped only here, after both
    // passes.
    vst1_u8(output + x, vqmovun_s16(sums.rounded<kCubicColumnShift>()));
  }
  return x;
}

int combineChromaRows(const uint8_t* upper, const uint8_t* lower, int fraction, uint8_t* output, int width) {
  int x = 0;
  for (; x + kLanes <= width; x += kLanes) {
    vst1_u8(output + x, mixChroma(vld1_u8(upper + x), vld1_u8(lower + x), vdup_n_u8(fraction)));
  }
  return x;
}

}  // namespace arx::neon
