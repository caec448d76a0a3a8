#include <arm_neon.h>

#include "registration/corner_response.h"

namespace arx::neon {

int sobelRow(const uint8_t* above, const uint8_t* row, const uint8_t* below, int16_t* gx, int16_t* gy,
             int count) {
  const auto difference = [](const uint8_t* from, const uint8_t* to) {
    return vreinterpretq_s16_u16(vsubl_u8(vld1_u8(to), vld1_u8(from)));
  };
  int x = 0;
  for (; x + 8 <= count; x += 8) {
    // Both gradients are made of the two diagonal differences and twice a straight one.
    const int16x8_t falling = difference(above + x, below + x + 2);
    const int16x8_t rising = difference(below + x, above + x + 2);
    vst1q_s16(gx + x, vmlaq_n_s16(vaddq_s16(falling, rising), difference(row + x, row + x + 2), 2));
    vst1q_s16(gy + x, vmlaq_n_s16(vsubq_s16(falling, rising), difference(above + x + 1, below + x + 1), 2));
  }
  return x;
}

}  // namespace arx::neon
