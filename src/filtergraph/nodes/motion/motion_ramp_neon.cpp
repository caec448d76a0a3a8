/*
 * Evaluates the ramp for eight map samples at a time and writes each result to the two columns its
 * sample serves. A remainder of fewer than eight samples is left to the caller.
 */
#include <arm_neon.h>

#include "filtergraph/nodes/motion/motion_ramp.h"

namespace arx::FilterGraph::neon {

int motionRampPairs(const uint8_t* motion, MotionRamp ramp, Range samples, int16_t* row) {
  const uint8x8_t top = vdup_n_u8(ramp.top);
  const int32x4_t offset = vdupq_n_s32(ramp.offset), floor = vdupq_n_s32(ramp.floor);
  const auto valuesAt = [&](uint16x4_t levels) {
    // The line is computed in 32 bits and narrowed only after the shift and the floor.
    const int32x4_t line = vmlaq_n_s32(offset, vreinterpretq_s32_u32(vmovl_u16(levels)), ramp.slope);
    return vmovn_s32(vmaxq_s32(vshrq_n_s32(line, MotionRamp::kBits), floor));
  };

  int i = samples.start;
  for (; i + 8 <= samples.end; i += 8) {
    const uint16x8_t levels = vmovl_u8(vmin_u8(vld1_u8(motion + i), top));
    const int16x8_t values = vcombine_s16(valuesAt(vget_low_u16(levels)), valuesAt(vget_high_u16(levels)));
    // Interleaving the vector with itself turns v0, v1 into v0, v0, v1, v1.
    vst2q_s16(row + 2 * i, (int16x8x2_t{{values, values}}));
  }
  return i;
}

}  // namespace arx::FilterGraph::neon
