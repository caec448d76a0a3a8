#include "filtergraph/nodes/edge/dither_internal.h"
#include "filtergraph/nodes/edge/lanes_neon.h"

namespace arx::FilterGraph {

int NoiseReturn::vectorForm(const uint8_t* input, const uint8_t* denoised, const uint8_t* enhanced,
                            uint8_t* out, int count) const {
  const auto addNoise = [copy = *this](int16x8_t noisy, int16x8_t clean, int16x8_t levels) {
    // A difference of two bytes has room for the three bits that make the gain a Q15 factor.
    const int16x8_t noise =
        vqrdmulhq_n_s16(vshlq_n_s16(vsubq_s16(noisy, clean), 15 - kGainBits), copy.noiseGain);
    return vaddq_s16(levels,
                     neon::clampLanes(noise, static_cast<int16_t>(-copy.noiseLimit), copy.noiseLimit));
  };
  return neon::mapGroups(addNoise, count, out, input, denoised, enhanced);
}

}  // namespace arx::FilterGraph
