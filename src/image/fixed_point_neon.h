// Clamping and rounding in eight signed 16-bit lanes. For ARM only.
#pragma once

#include <arm_neon.h>

#include <cstdint>

namespace arx::neon {

inline int16x8_t clampLanes(int16x8_t values, int16_t low, int16_t high) {
  return vminq_s16(vmaxq_s16(values, vdupq_n_s16(low)), vdupq_n_s16(high));
}

// The low 16 bits of roundShift(a x b, kBits).
template <int kBits>
int16x8_t multiplyRounded(int16x8_t a, int16x8_t b) {
  return vcombine_s16(vrshrn_n_s32(vmull_s16(vget_low_s16(a), vget_low_s16(b)), kBits),
                      vrshrn_n_s32(vmull_s16(vget_high_s16(a), vget_high_s16(b)), kBits));
}

}  // namespace arx::neon
