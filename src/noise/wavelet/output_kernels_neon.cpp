/*
 * Does the residual arithmetic of the output stage for eight columns at a time. Each function
 * returns the number of columns done, which is the width rounded down to a multiple of eight, and
 * the scalar loop of its caller finishes the row. Nothing is kept between calls apart from the
 * rows themselves.
 */
#include <arm_neon.h>

#include "noise/wavelet/output_kernels.h"

namespace arx::neon {

int subtractLevel0Noise(const uint8_t* source, const int16_t* noise, int16_t* residual, int width) {
  int x = 0;
  for (; x + 8 <= width; x += 8) {
    // The shift widens first, so 255 becomes 4080, which fits a signed word too.
    const int16x8_t scaled = vreinterpretq_s16_u16(vshll_n_u8(vld1_u8(source + x), kResidualBits));
    vst1q_s16(residual + x, vsubq_s16(scaled, vld1q_s16(noise + x)));
  }
  return x;
}

int subtractLevel1Noise(const int16_t* upper, const int16_t* lower, int16_t* residual, int width) {
  int x = 0;
  for (; x + 8 <= width; x += 8) {
    const int16x8_t box = vaddq_s16(vaddq_s16(vld1q_s16(upper + x - 1), vld1q_s16(upper + x)),
                                    vaddq_s16(vld1q_s16(lower + x - 1), vld1q_s16(lower + x)));
    // The rounding shift adds half a unit first: a box of 40 gives 3, and one of -40 gives -2.
    vst1q_s16(residual + x, vsubq_s16(vld1q_s16(residual + x), vrshrq_n_s16(box, kLevel1NoiseBits)));
  }
  return x;
}

int sumLevel2Columns(Level2NoiseRows rows, int32_t* sums, int width) {
  int x = 0;
  for (; x + 8 <= width; x += 8) {
    const int16x8_t a = vld1q_s16(rows[0] + x), b = vld1q_s16(rows[1] + x);
    const int16x8_t c = vld1q_s16(rows[2] + x), d = vld1q_s16(rows[3] + x);
    vst1q_s32(sums + x, vaddq_s32(vaddl_s16(vget_low_s16(a), vget_low_s16(b)),
                                  vaddl_s16(vget_low_s16(c), vget_low_s16(d))));
    vst1q_s32(sums + x + 4, vaddq_s32(vaddl_s16(vget_high_s16(a), vget_high_s16(b)),
                                      vaddl_s16(vget_high_s16(c), vget_high_s16(d))));
  }
  return x;
}

int subtractLevel2Noise(const int32_t* sums, int16_t* residual, int width) {
  const auto roundedBoxes = [](const int32_t* at) {
    const int32x4_t left = vaddq_s32(vld1q_s32(at - 2), vld1q_s32(at - 1));
    const int32x4_t right = vaddq_s32(vld1q_s32(at), vld1q_s32(at + 1));
    // Sixteen words add up to at most 2^19 in magnitude and the shift leaves 2^11, so the
    // narrowing loses nothing.
    return vrshrn_n_s32(vaddq_s32(left, right), kLevel2NoiseBits);
  };
  int x = 0;
  for (; x + 8 <= width; x += 8) {
    const int16x8_t noise = vcombine_s16(roundedBoxes(sums + x), roundedBoxes(sums + x + 4));
    vst1q_s16(residual + x, vsubq_s16(vld1q_s16(residual + x), noise));
  }
  return x;
}

int residualToPixels(const int16_t* residual, uint8_t* pixels, int width) {
  int x = 0;
  // Rounds, shifts and clamps in one step: -20 gives 0 and 4090 gives 255.
  for (; x + 8 <= width; x += 8) vst1_u8(pixels + x, vqrshrun_n_s16(vld1q_s16(residual + x), kResidualBits));
  return x;
}

}  // namespace arx::neon
