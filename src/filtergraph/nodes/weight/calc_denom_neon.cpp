#include <arm_neon.h>

#include "filtergraph/nodes/weight/calc_denom.h"

namespace arx::FilterGraph {

// The offset is multiplied apart, because its sum with a value may not fit a 16-bit lane.
int DenominatorRule::vectorForm(const uint16_t* values, uint16_t* out, int count) const {
  const uint32x4_t base = vdupq_n_u32(uint32_t{offset} * multiplier + (1u << kMultiplierBits));
  const auto denominators = [base, factor = multiplier](uint16x4_t reduced) {
    return vshrn_n_u32(vmlal_n_u16(base, reduced, factor), kMultiplierBits);
  };
  int x = 0;
  for (; x + 8 <= count; x += 8) {
    const uint16x8_t reduced = vshrq_n_u16(vld1q_u16(values + x), kValueShift);
    vst1q_u16(out + x,
              vcombine_u16(denominators(vget_low_u16(reduced)), denominators(vget_high_u16(reduced))));
  }
  return x;
}

}  // namespace arx::FilterGraph
