/*
 * Vector forms of the two dither row loops. Each returns how many leading pixels it has written
 * and leaves the rest to its caller, which may be the whole row.
 */
#include <arm_neon.h>

#include "image/fixed_point_neon.h"
#include "noise/dither.h"

namespace arx::neon {

int ditherDiffRow(const uint8_t* before, const uint8_t* after, uint8_t* noise, int width) {
  const uint8x16_t centre = vdupq_n_u8(kNoDitherNoise);
  int x = 0;
  for (; x + 16 <= width; x += 16) {
    // Flipping the top bit adds 128 modulo 256, so the lanes wrap as the scalar cast does.
    vst1q_u8(noise + x, vsubq_u8(veorq_u8(vld1q_u8(before + x), centre), vld1q_u8(after + x)));
  }
  return x;
}

int ditherRow(const uint8_t* noise, uint8_t* luma, int width, uint16_t gain, uint8_t maximum) {
  if (gain > INT16_MAX) return 0;  // the lanes are signed
  const int16x8_t gains = vdupq_n_s16(static_cast<int16_t>(gain));
  const auto ditherEight = [&](int x) {
    const int16x8_t d = vreinterpretq_s16_u16(vsubl_u8(vld1_u8(noise + x), vdup_n_u8(kNoDitherNoise)));
    const int16x8_t scaled = multiplyRounded<kDitherGainBits>(d, gains);
    const uint16x8_t change = vreinterpretq_u16_s16(clampLanes(scaled, -maximum, maximum));
    // A negative change wraps in the unsigned sum and is right again once read as signed: 65533 +
    // 2 is 65535, or -1, which narrows to 0.
    vst1_u8(luma + x, vqmovun_s16(vreinterpretq_s16_u16(vaddw_u8(change, vld1_u8(luma + x)))));
  };
  int x = 0;
  for (; x + 32 <= width; x += 32) {
    for (int offset = 0; offset < 32; offset += 8) ditherEight(x + offset);
  }
  for (; x + 8 <= width; x += 8) ditherEight(x);
  return x;
}

}  // namespace arx::neon
