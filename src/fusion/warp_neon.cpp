/*
 * Vector forms of two steps of a warp row: turning a position ramp into cells and fractions, and
 * blending the gathered cells into pixels. Both take eight samples at a time and return the index
 * they reached, from which the plain loops in warp_rows.cpp go on, so their results must agree bit
 * for bit. The fractions written by the first are the shares used by the second.
 */
#include <arm_neon.h>

#include "fusion/warp_rows.h"

namespace arx::neon {

int locateWarpSamples(PositionRamp ramp, int channels, WarpAxisKind kind, int lastSample, int count,
                      WarpAxis& axis) {
  // Chroma lanes 0 and 1 both take pixel 0, and 2 and 3 take pixel 2, so that a pair shares one
  // position; four lanes still advance four pixels.
  static constexpr int32_t kPixelOfLane[2][4] = {{0, 1, 2, 3}, {0, 0, 2, 2}};
  const int bits = channels == 1 ? kWarpFractionBits<1> : kWarpFractionBits<2>;
  const int cellBytes = warpCellBytes(kind, channels);
  const int32x4_t start = vdupq_n_s32(ramp.start), advance = vdupq_n_s32(4 * ramp.slope);
  const int32x4_t first = vdupq_n_s32(0), last = vdupq_n_s32(lastSample << bits);
  const int32x4_t toCell = vdupq_n_s32(-bits);
  const int16x8_t toPosition = vdupq_n_s16(static_cast<int16_t>(bits));
  const uint16x8_t lastCell = vdupq_n_u16(static_cast<uint16_t>(lastWarpCell(kind, lastSample)));
  // Sets only the odd 16-bit lanes, to 1 across a chroma row and otherwise to 0: chroma cell 5
  // becomes bytes 10 and 11.
  const uint16x8_t channelOfLane = vreinterpretq_u16_u32(vdupq_n_u32((cellBytes - 1) << 16));
  int32x4_t phase = vmlaq_n_s32(vdupq_n_s32(ramp.phase), vld1q_s32(kPixelOfLane[channels - 1]), ramp.slope);
  const auto nextPositions = [&] {
    const int32x4_t position = vminq_s32(vmaxq_s32(vsraq_n_s32(start, phase, kLinearBits), first), last);
    phase = vaddq_s32(phase, advance);
    return position;
  };

  int i = 0;
  for (; i + 8 <= count; i += 8) {
    // Each call moves the phase on by four lanes, so the low half has to come first.
    const int32x4_t low = nextPositions(), high = nextPositions();
    const uint16x8_t cells =
        vminq_u16(vcombine_u16(vmovn_u32(vreinterpretq_u32_s32(vshlq_s32(low, toCell))),
                               vmovn_u32(vreinterpretq_u32_s32(vshlq_s32(high, toCell)))),
                  lastCell);
    vst1q_u16(axis.cells + i, vmlaq_n_u16(channelOfLane, cells, cellBytes));
    // The positions' lower 16 bits less the cells' starts, which the fraction's few bits survive.
    const uint16x8_t positions =
        vcombine_u16(vmovn_u32(vreinterpretq_u32_s32(low)), vmovn_u32(vreinterpretq_u32_s32(high)));
    vst1q_u16(axis.fractions + i, vsubq_u16(positions, vshlq_u16(cells, toPosition)));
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
    // The row fraction must stay below one, since 32 << 10 would turn negative in Q15. The down
    // axis ensures this by making the last row its own cell.
    const int16x8_t share = vshlq_s16(vreinterpretq_s16_u16(vld1q_u16(ys.fractions + i)), toQ15);
    // The doubling product keeps the upper half: with Q5 rows 3200 and 6400 and fraction 8, it
    // adds 800, and 4000 >> 5 gives 125.
    const int16x8_t value = vaddq_s16(top, vqdmulhq_s16(vsubq_s16(bottom, top), share));
    vst1_u8(out + i, vqmovun_s16(vshlq_s16(value, toPixel)));
  }
  return i;
}

}  // namespace arx::neon
