/*
 * Writes each 16-bit element twice in a row, eight inputs at a time, and returns how many inputs
 * it consumed; a tail of up to seven is left to the caller.
 */
#include <arm_neon.h>

#include "sharpen/modulation.h"

namespace arx::neon {

int repeatElements(const uint16_t* elements, int count, uint16_t* out) {
  int i = 0;
  for (; i + 8 <= count; i += 8) {
    const uint16x8_t group = vld1q_u16(elements + i);
    const uint16x8x2_t twice = vzipq_u16(group, group);
    vst1q_u16(out + 2 * i, twice.val[0]);
    vst1q_u16(out + 2 * i + 8, twice.val[1]);
  }
  return i;
}

}  // namespace arx::neon
