/*
 * Interleaves two 16-bit rows eight pairs at a time and returns the pairs done, such as 16 of 20.
 */
#include <arm_neon.h>

#include "image/coarse_map.h"

namespace arx::neon {

int interleaveMapValues(const uint16_t* even, const uint16_t* odd, uint16_t* out, int pairs) {
  int k = 0;
  for (; k + 8 <= pairs; k += 8) {
    const uint16x8x2_t values = {{vld1q_u16(even + k), vld1q_u16(odd + k)}};
    vst2q_u16(out + 2 * k, values);
  }
  return k;
}

}  // namespace arx::neon
