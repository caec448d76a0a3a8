// The blend graphs, one pixel at a time and in wide integers.
#pragma once

#include <algorithm>
#include <cstdint>

#include "filtergraph/nodes/blend/blend_rows.h"
#include "support/planes.h"

namespace arx::test {

// The element of a map of any size that serves element (x, y) of a frame's luma or chroma plane.
template <typename T>
int modelMapValue(Plane<T> map, Size frame, bool chroma, int x, int y) {
  const Point pixel = chroma ? Point{x & ~1, 2 * y} : Point{x, y};
  return map.at(pixel.x * map.width / frame.width, pixel.y * map.height / frame.height);
}

template <typename Acc>
int64_t modelSumScale(int64_t value) {
  return sizeof(Acc) == 2 ? (value + 4) / 8 : value;
}

// The sums of a burst.
template <typename Acc>
struct BlendSums {
  PlaneBuffer<Acc> luma, chroma;

  static BlendSums flat(Size size, Acc value) {
    return {flatPlane<Acc>(size, value), flatPlane<Acc>(Nv21::chromaSize(size), value)};
  }

  template <typename W>
  BlendSums plus(ConstNv21 frame, Plane<W> weights) const {
    const auto add = [&](Plane<Acc> sums, ConstPlane<uint8_t> pixels, bool isChroma) {
      return makePlane<Acc>(sums.size(), [&](int x, int y) {
        return sums.at(x, y) +
               modelSumScale<Acc>(pixels.at(x, y) * modelMapValue(weights, frame.size(), isChroma, x, y));
      });
    };
    return {add(luma, frame.luma, false), add(chroma, frame.chroma, true)};
  }

  // Rounded to the nearest, halves up.
  Nv21Buffer dividedBy(ConstPlane<uint16_t> weightSum, BlendGains gains = {}) const {
    const auto quotient = [&](Plane<Acc> sums, bool isChroma, int x, int y) -> int {
      const int64_t sum = sums.at(x, y);
      const int64_t divisor = modelSumScale<Acc>(modelMapValue(weightSum, luma.size(), isChroma, x, y));
      if (divisor == 0) return 0;
      const bool roundsUp = 2 * (sum % divisor) >= divisor;
      return std::min<int64_t>(sum / divisor + roundsUp, 255);
    };
    Nv21Buffer fused = flatImage(luma.size(), 0);
    for (int y = 0; y < luma.height; ++y) {
      for (int x = 0; x < luma.width; ++x) {
        fused.luma.at(x, y) =
            std::clamp(((quotient(luma, false, x, y) * gains.lumaGain + 64) >> 7) - gains.lumaOffset, 0, 255);
        if (y >= chroma.height) continue;
        fused.chroma.at(x, y) =
            std::clamp((((quotient(chroma, true, x, y) - 128) * gains.chromaGain + 64) >> 7) + 128, 0, 255);
      }
    }
    return fused;
  }
};

}  // namespace arx::test
