// The division of quotient.h in lanes, with the same results. For ARM only.
#pragma once

#include <arm_neon.h>

#include <cstdint>

namespace arx::neon {

// There is no vector division. A refined reciprocal is good to 16 bits, so rounding gives the quotient or one
// more, and multiplying back tells which.
inline uint16x4_t divideFour(uint32x4_t sums, uint16x4_t divisors) {
  const uint32x4_t capped = vminq_u32(sums, vmull_n_u16(divisors, UINT8_MAX));
  const float32x4_t real = vcvtq_f32_u32(vmovl_u16(divisors));
  const float32x4_t rough = vrecpeq_f32(real);
  const float32x4_t reciprocal = vmulq_f32(rough, vrecpsq_f32(real, rough));
  const uint16x4_t rounded =
      vmovn_u32(vcvtq_u32_f32(vmlaq_f32(vdupq_n_f32(0.5f), vcvtq_f32_u32(capped), reciprocal)));
  return vadd_u16(rounded, vmovn_u32(vcgtq_u32(vmull_u16(rounded, divisors), capped)));
}

inline uint8x8_t pixelQuotients(uint32x4_t lowSums, uint32x4_t highSums, uint16x8_t weightSums) {
  const uint16x8_t divisors = vmaxq_u16(weightSums, vdupq_n_u16(1));
  return vmovn_u16(vcombine_u16(divideFour(lowSums, vget_low_u16(divisors)),
                                divideFour(highSums, vget_high_u16(divisors))));
}

}  // namespace arx::neon
