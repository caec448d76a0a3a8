/*
 * Computes the motion map and its radial falloff in groups of eight columns, following the scalar
 * formulas of MotionLevel and RadialFalloff. Both functions stop before a group that would pass
 * the end of the range and return the column reached, where the caller's scalar loop goes on.
 */
#include <arm_neon.h>

#include "filtergraph/nodes/groups_neon.h"
#include "filtergraph/nodes/motion/motion_map_rows.h"

namespace arx::FilterGraph::neon {

template <int kStep>
int motionLevelRow(MotionLevel level, const uint16_t* weightSum, const uint16_t* hues, uint8_t* map,
                   Range columns) {
  const uint16x8_t refWeight = vdupq_n_u16(level.refWeight), maxRise = vdupq_n_u16(level.maxRise);
  const uint16x8_t cap = vdupq_n_u16(level.cap);
  const auto fractionOf = [&](uint16x4_t rise) {
    // The product of two 16-bit values needs 32 bits, of which only the upper half is kept.
    return vshrn_n_u32(vmull_n_u16(rise, level.scaleFraction), 16);
  };

  int x = columns.start;
  for (; x + 8 <= columns.end; x += 8) {
    // For step 2 the load separates 16 sums into even and odd ones and keeps the even, so it also
    // reads weightSum[2x + 15], one element past the last sum used.
    const uint16x8_t sums = kStep == 2 ? vld2q_u16(weightSum + 2 * x).val[0] : vld1q_u16(weightSum + x);
    // The saturating subtraction gives 0 for sums below the reference weight, which the scalar
    // form gets from a max.
    const uint16x8_t rise = vminq_u16(vqsubq_u16(sums, refWeight), maxRise);
    const uint16x8_t part = vcombine_u16(fractionOf(vget_low_u16(rise)), fractionOf(vget_high_u16(rise)));
    const uint16x8_t term = vminq_u16(vmlaq_n_u16(part, rise, level.scaleWhole), cap);
    vst1_u8(map + x, vqrshrn_n_u16(vmulq_u16(term, vld1q_u16(hues + x)), kChromaLutBits));
  }
  return x;
}

template int motionLevelRow<1>(MotionLevel, const uint16_t*, const uint16_t*, uint8_t*, Range);
template int motionLevelRow<2>(MotionLevel, const uint16_t*, const uint16_t*, uint8_t*, Range);

int radialFalloffRow(RadialFalloff radial, int y, uint8_t* map, Range columns) {
  const int32x4_t rowTerm = vdupq_n_s32(radial.rowTerm(y)), centre = vdupq_n_s32(radial.centre.x);
  const auto lossOf = [&](uint16x4_t values, int x) {
    const int32x4_t column = vaddq_s32(vdupq_n_s32(x), int32x4_t{0, 1, 2, 3});
    // Adds the column's distance in blocks to the row term. That term is negative near the centre
    // row, so the clamp to 0 has to wait for the sum.
    const int32x4_t beyond = vabaq_s32(rowTerm, vshrq_n_s32(column, RadialFalloff::kBlockBits), centre);
    const uint32x4_t distance = vreinterpretq_u32_s32(vmaxq_s32(beyond, vdupq_n_s32(0)));
    // The rounded halving is made up for by the doubled falloff below. Value 200 at distance 10
    // with falloff 546 gives 1000, then 1000 x 1092 >> 16 = 16, so the map drops to 184.
    const uint32x4_t halved = vrshrq_n_u32(vmulq_u32(vmovl_u16(values), distance), 1);
    return vshrn_n_u32(vmulq_n_u32(halved, 2 * radial.falloff), 16);
  };

  int x = columns.start;
  for (; x + 8 <= columns.end; x += 8) {
    const uint16x8_t values = loadWords(map + x);
    const uint16x8_t loss =
        vcombine_u16(lossOf(vget_low_u16(values), x), lossOf(vget_high_u16(values), x + 4));
    // Saturation stops at 0 where the loss exceeds the value.
    storeWords(map + x, vqsubq_u16(values, loss));
  }
  return x;
}

}  // namespace arx::FilterGraph::neon
