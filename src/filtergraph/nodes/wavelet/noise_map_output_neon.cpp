/*
 * Maps whole groups of columns to noise-map bytes, with the same arithmetic as NoiseMapFormula's
 * scalar operator.
 */
#include <arm_neon.h>

#include "filtergraph/nodes/groups_neon.h"
#include "filtergraph/nodes/wavelet/noise_map_output.h"
#include "image/wavelet_bands_neon.h"

namespace arx::FilterGraph {

int NoiseMapFormula::vectorForm(const int16_t* small, const int16_t* mid, uint8_t* out, int count) const {
  const auto gains = neon::SplitQ8Lanes::of(gain);
  const int16x8_t most = vdupq_n_s16(limit), least = vnegq_s16(most), noNoise = vdupq_n_s16(kNoNoise);
  const auto mapValues = [=](int16x8_t fine, int16x8_t medium) {
    // The inner step rounds medium's quarter before adding it: fine 10 and medium 7 give 10 + 2 =
    // 12, and the outer step makes that 3.
    const int16x8_t noise = vrshrq_n_s16(vrsraq_n_s16(fine, medium, 2), 2);
    return vaddq_s16(vminq_s16(vmaxq_s16(gains.times(noise), least), most), noNoise);
  };
  return neon::mapGroups(mapValues, count, out, small, mid);
}

}  // namespace arx::FilterGraph
