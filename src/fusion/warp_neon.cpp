#include <arm_neon.h>

#include "fusion/warp_rows.h"

namespace arx::neon {

int locateWarpSamples(PositionRamp ramp, int channels, int lastCell, int cellBytes, int count,
                      WarpAxis& axis) {
  static constexpr int32_t kPixelOfLane[2][4] = {{0, 1, 2, 3}, {0, 0, 2, 2}};
  const int bits = channels == 1 ? kWarpFractionBits<1> : kWarpFractionBits<2>;
  const int32x4_t start = vdupq_n_s32(ramp.start), advance = vdupq_n_s32(4 * ramp.slope);
  const int32x4_t toCell = vdupq_n_s32(-bits);
  const uint16x8_t fractionMask = vdupq_n_u16((1 << bits) - 1), limit = vdupq_n_u16(lastCell);
  const uint16x8_t channelOfLane = vreinterpretq_u16_u32(vdupq_n_u32((cellBytes - 1) << 16));
  int32x4_t phase = vmlaq_n_s32(vdupq_n_s32(ramp.phase), vld1q_s32(kPixelOfLane[channels - 1]), ramp.slope);

  int i = 0;
  for (; i + 8 <= count; i += 8) {
    const int32x4_t low = vsraq_n_s32(start, phase, kLinearBits);
    phase = vaddq_s32(phase, advance);
    const int32x4_t high = vsraq_n_s32(start, phase, kLinearBits);
    phase = vaddq_s32(phase, advance);

    const uint16x8_t cells =
        vcombine_u16(vqmovun_s32(vshlq_s32(low, toCell)), vqmovun_s32(vshlq_s32(high, toCell)));
    vst1q_u16(axis.cells + i, vmlaq_n_u16(channelOfLane, vminq_u16(cells, limit), cellBytes));
    const int16x8_t positions = vcombine_s16(vmovn_s32(low), vmovn_s32(high));
    vst1q_u16(axis.fractions + i, vandq_u16(vreinterpretq_u16_s16(positions), fractionMask));
  }
  return i;
}

int interpolateWarpSamples(const WarpCells& cells, const WarpAxis& xs, const WarpAxis& ys, int fractionBits,
                           uint8_t* out, int count) {
  const uint8x8_t one = vdup_n_u8(1 << fractionBits);
  const int16x8_t toQ15 = vdupq_n_s16(15 - fractionBits), toPixel = vdupq_n_s16(-fractionBits);
  int i = 0;
  for (; i + 8 <= count; i += 8) {
    const uint8x8_t rightShare = vmovn_u16(vld1q_u16(xs.fractions + i)), leftShare = vsub_u8(one, rightShare);
    const auto across = [&](const uint16_t* pairs) {
      const uint8x8x2_t bytes = vld2_u8(reinterpret_cast<const uint8_t*>(pairs));
      return vreinterpretq_s16_u16(vmlal_u8(vmull_u8(bytes.val[0], leftShare), bytes.val[1], rightShare));
    };
    const int16x8_t top = across(cells.upper + i), bottom = across(cells.lower + i);
    const int16x8_t share = vshlq_s16(vreinterpretq_s16_u16(vld1q_u16(ys.fractions + i)), toQ15);
    const int16x8_t value = vaddq_s16(top, vqdmulhq_s16(vsubq_s16(bottom, top), share));
    vst1_u8(out + i, vqmovun_s16(vshlq_s16(value, toPixel)));
  }
  return i;
}

}  // namespace arx::neon
