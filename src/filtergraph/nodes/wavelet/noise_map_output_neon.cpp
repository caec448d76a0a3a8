#include <arm_neon.h>

#include "filtergraph/nodes/wavelet/noise_map_output.h"
#include "image/wavelet_bands_neon.h"

namespace arx::FilterGraph {

int NoiseMapFormula::vectorForm(const int16_t* small, const int16_t* mid, uint8_t* out, int count) const {
  const auto gains = arx::neon::SplitQ8Lanes::of(gain);
  const int16x8_t most = vdupq_n_s16(limit), least = vnegq_s16(most), noNoise = vdupq_n_s16(kNoNoise);
  int x = 0;
  for (; x + 8 <= count; x += 8) {
    const int16x8_t noise = vrshrq_n_s16(vrsraq_n_s16(vld1q_s16(small + x), vld1q_s16(mid + x), 2), 2);
    const int16x8_t limited = vminq_s16(vmaxq_s16(gains.times(noise), least), most);
    vst1_u8(out + x, vqmovun_s16(vaddq_s16(limited, noNoise)));
  }
  return x;
}

}  // namespace arx::FilterGraph
