// The wavelet noise filter on whole planes, in plain integer arithmetic. Every plane replicates its border.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "noise/wavelet/wavelet_filter.h"
#include "support/model_arithmetic.h"
#include "support/planes.h"

namespace arx::test {

inline int modelNoisePart(int detail, int threshold, int rise, int fall) {
  const auto scaled = [](int value, int slope) { return (value * slope + 128) >> 8; };
  const int magnitude = std::abs(detail);
  // Rises up to the threshold, then falls from the peak, so that strong detail is not taken for
  // noise. With threshold 40, rise 256 and fall 128, magnitudes 20, 60 and 120 give 20, 30 and 0.
  // The narrowing to 16 bits comes before the sign test and belongs to the result.
  const int16_t noise = magnitude < threshold
                            ? scaled(magnitude, rise)
                            : scaled(threshold, rise) + scaled(threshold, fall) - scaled(magnitude, fall);
  return noise <= 0 ? 0 : detail < 0 ? -noise : noise;
}

inline PlaneBuffer<uint8_t> modelWaveletFilter(ConstPlane<uint8_t> source,
                                               const WaveletFilterParams& params) {
  const Size size = source.size();
  auto input = modelWidened(source);
  // The residual has four fraction bits. With no levels the final rounding returns the source
  // unchanged.
  auto residual = makePlane<int16_t>(size, [&](int x, int y) { return 16 * source.at(x, y); });

  for (int level = 0; level < params.levels; ++level) {
    // The taps lie 1, 2 and 4 pixels apart at levels 0, 1 and 2. At level 0 `b` must stay 1, or
    // the four taps would fall on one pixel.
    const int a = level, b = std::max(level, 1);
    // The four taps, with the given signs on the left column and the upper row.
    const auto taps = [](Plane<int16_t> plane, int left, int right, int top, int bottom, int signX,
                         int signY) {
      return signY * (signX * plane.clampedAt(left, top) + plane.clampedAt(right, top)) +
             signX * plane.clampedAt(left, bottom) + plane.clampedAt(right, bottom);
    };

    auto noise = flatPlane<int16_t>(size, 0);
    // The three detail bands. The remaining pair of signs, (1, 1), is the low pass that feeds the
    // next level.
    for (const Point sign : {Point{1, -1}, Point{-1, 1}, Point{-1, -1}}) {
      const auto band = makePlane<int16_t>(size, [&](int x, int y) {
        return modelNoisePart(taps(input, x - a, x + b, y - a, y + b, sign.x, sign.y),
                              params.thresholds[level], params.slopes[2 * level],
                              params.slopes[2 * level + 1]);
      });
      noise = makePlane<int16_t>(size, [&](int x, int y) {
        // The offsets are mirrored from the analysis above, which brings the noise back to the
        // pixel it came from.
        return noise.at(x, y) + taps(band, x + a, x - b, y + a, y - b, sign.x, sign.y);
      });
    }

    residual = makePlane<int16_t>(size, [&](int x, int y) {
      const int side = 1 << level;
      int box = 0;
      for (int i = 0; i < side * side; ++i) {
        box += noise.clampedAt(x - level + i % side, y - level + i / side);
      }
      if (level == 1) box = static_cast<int16_t>(box);
      // Of these bits, 2 * level average the box of 4^level pixels and 2 * level undo the low
      // pass, which multiplies its input by four at each level.
      const int divisorBits = 4 * level;
      return residual.at(x, y) - ((box + (1 << divisorBits) / 2) >> divisorBits);
    });
    // Must follow the noise estimate, which reads this level's input. The new plane is complete
    // before it replaces the one being read.
    input =
        makePlane<int16_t>(size, [&](int x, int y) { return taps(input, x - a, x + b, y - a, y + b, 1, 1); });
  }
  return makePlane(size, [&](int x, int y) { return std::clamp((residual.at(x, y) + 8) >> 4, 0, 255); });
}

}  // namespace arx::test
