/*
 * Forms the three bands eight columns at a time and leaves a tail of up to seven columns to the
 * caller.
 */
#include <arm_neon.h>

#include "filtergraph/nodes/edge/edge_signals.h"
#include "image/edge_gains.h"

namespace arx::FilterGraph::neon {

int edgeSignals(EdgeSignals::Lines lines, Range columns) {
  int x = columns.start;
  for (; x + 8 <= columns.end; x += 8) {
    // The widening shift gives at most 255 x 16 = 4080, so reading the lanes as signed changes no
    // value.
    const int16x8_t luma = vreinterpretq_s16_u16(vshll_n_u8(vld1_u8(lines.luma + x), kBlurLevelBits));
    const int16x8_t blur1 = vld1q_s16(lines.blur1 + x), blur2 = vld1q_s16(lines.blur2 + x);
    vst1q_s16(lines.s + x, vsubq_s16(luma, blur1));
    vst1q_s16(lines.m + x, vsubq_s16(blur1, blur2));
    vst1q_s16(lines.l + x, vsubq_s16(blur2, vld1q_s16(lines.blur3 + x)));
  }
  return x;
}

}  // namespace arx::FilterGraph::neon
