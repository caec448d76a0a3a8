/*
 * Takes the noise of the wavelet levels off a row of pixels. Level 0 starts the residual, levels 1
 * and 2 subtract from it in place, and residualToPixels comes last. With NEON, blocks of eight
 * columns are done there and the loops here finish the row, so both forms must agree.
 */
#include "noise/wavelet/output_kernels.h"

#include <algorithm>

#include "image/fixed_point.h"
#include "platform/cpu.h"

namespace arx {

void subtractLevel0Noise(const uint8_t* __restrict source, const int16_t* __restrict noise,
                         int16_t* __restrict residual, int width) {
  int x = 0;
  if constexpr (kHasNeon) x = neon::subtractLevel0Noise(source, noise, residual, width);
  for (; x < width; ++x) residual[x] = static_cast<int16_t>((source[x] << kResidualBits) - noise[x]);
}

void subtractLevel1Noise(const int16_t* __restrict upper, const int16_t* __restrict lower,
                         int16_t* __restrict residual, int width) {
  int x = 0;
  if constexpr (kHasNeon) x = neon::subtractLevel1Noise(upper, lower, residual, width);
  for (; x < width; ++x) {
    const int16_t box = upper[x - 1] + upper[x] + lower[x - 1] + lower[x];
    // An even noise of one grey level is 64 in a level 1 row and 256 in the box, which the shift
    // takes to 16.
    residual[x] -= roundShiftNarrow<kLevel1NoiseBits>(box);
  }
}

void sumLevel2Columns(Level2NoiseRows rows, int32_t* __restrict sums, int width) {
  int x = 0;
  if constexpr (kHasNeon) x = neon::sumLevel2Columns(rows, sums, width);
  for (; x < width; ++x) sums[x] = rows[0][x] + rows[1][x] + rows[2][x] + rows[3][x];
}

void subtractLevel2Noise(const int32_t* __restrict sums, int16_t* __restrict residual, int width) {
  int x = 0;
  if constexpr (kHasNeon) x = neon::subtractLevel2Noise(sums, residual, width);
  for (; x < width; ++x) {
    // Columns -2, -1 and `width` of the sums must have been padded before this.
    residual[x] -= roundShift(sums[x - 2] + sums[x - 1] + sums[x] + sums[x + 1], kLevel2NoiseBits);
  }
}

void residualToPixels(const int16_t* __restrict residual, uint8_t* __restrict pixels, int width) {
  int x = 0;
  if constexpr (kHasNeon) x = neon::residualToPixels(residual, pixels, width);
  for (; x < width; ++x) {
    // The clamp comes before the narrowing: 4090 rounds to 256, which a byte would turn into 0.
    pixels[x] = std::min<int16_t>(std::max<int16_t>(roundShiftNarrow<kResidualBits>(residual[x]), 0), 255);
  }
}

}  // namespace arx
