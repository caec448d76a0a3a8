/*
 * Row loops that advance box sums by one row and derive error classes or blend weights from them,
 * along with the steps that add, look up and withdraw map values. The sums are updated in place,
 * so a column may be advanced only once per row step. The loops stop at the last whole group of
 * eight and leave the remaining columns to the caller.
 */
#include "fusion/weights_neon.h"

#include <arm_neon.h>

namespace arx::neon {
namespace {

// A leaving value above the entering one wraps the difference, and the addition wraps it back: 100
// + 3 - 10 gives 93.
uint32x4_t advanceFourSums(uint32_t* sums, const uint16_t* entering, const uint16_t* leaving) {
  const uint32x4_t advanced = vaddq_u32(vld1q_u32(sums), vsubl_u16(vld1_u16(entering), vld1_u16(leaving)));
  vst1q_u32(sums, advanced);
  return advanced;
}

}  // namespace

int addSaturatingRows(const uint16_t* a, const uint16_t* b, uint16_t* out, int count) {
  int i = 0;
  for (; i + 8 <= count; i += 8) vst1q_u16(out + i, vqaddq_u16(vld1q_u16(a + i), vld1q_u16(b + i)));
  return i;
}

void verticalsum_asm(uint32_t* columnSums, const uint16_t* addRow, const uint16_t* subtractRow, uint8_t* out,
                     int shift) {
  const auto quantise = [&](int i) {
    return vqmovn_u32(
        vrshlq_u32(advanceFourSums(columnSums + i, addRow + i, subtractRow + i), vdupq_n_s32(shift)));
  };
  // Both narrowings saturate, so a huge sum ends in the worst class instead of wrapping to a low
  // one.
  vst1_u8(out, vmin_u8(vqmovn_u16(vcombine_u16(quantise(0), quantise(4))), vdup_n_u8(kWorstErrorClass)));
}

int classifyErrorRow(BoxRowStep step, int level, uint8_t* classes) {
  int i = 0;
  for (; i + 8 <= step.count; i += 8) {
    verticalsum_asm(step.sums + i, step.entering + i, step.leaving + i, classes + i, -level);
  }
  return i;
}

int lookUpClassWeights(const uint8_t* classes, const ClassWeights& table, uint16_t* values, int count) {
  // The four unnamed entries are zero, and the look-up gives 0 for indices past 7, so a class
  // above 3 weighs nothing.
  const uint8_t padded[8] = {table[0], table[1], table[2], table[3]};
  const uint8x8_t weights = vld1_u8(padded);
  int i = 0;
  for (; i + 8 <= count; i += 8) vst1q_u16(values + i, vmovl_u8(vtbl1_u8(weights, vld1_u8(classes + i))));
  return i;
}

int storeBlendWeightRow(BoxRowStep step, uint16_t* weights, uint16_t* weightSum) {
  const auto advance = [&](int i) {
    return vqmovn_u32(advanceFourSums(step.sums + i, step.entering + i, step.leaving + i));
  };
  int i = 0;
  for (; i + 8 <= step.count; i += 8) {
    // Only the stored weight is capped; the running sum stays exact for later subtractions.
    const uint16x8_t weight =
        vminq_u16(vcombine_u16(advance(i), advance(i + 4)), vdupq_n_u16(kMaxBlendWeight));
    vst1q_u16(weights + i, weight);
    vst1q_u16(weightSum + i, vaddq_u16(vld1q_u16(weightSum + i), weight));
  }
  return i;
}

int withdrawWeights(const uint16_t* weights, uint16_t* weightSum, int count) {
  int i = 0;
  for (; i + 8 <= count; i += 8) {
    // Undoes the plain addition of storeBlendWeightRow exactly, provided the weights are still
    // those it stored.
    vst1q_u16(weightSum + i, vsubq_u16(vld1q_u16(weightSum + i), vld1q_u16(weights + i)));
  }
  return i;
}

}  // namespace arx::neon
