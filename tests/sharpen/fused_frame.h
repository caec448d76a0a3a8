// A frame with everything that the sharpening kernels adapt to.
#pragma once

#include "image/fixed_point.h"
#include "support/sharpen_model.h"

namespace arx::test {

struct FusedFrame {
  PlaneBuffer<uint8_t> luma;
  PlaneBuffer<uint8_t> chroma;
  PlaneBuffer<uint16_t> weightSum;
  ChromaLUT table;

  // Patches of every brightness under noise of every strength, so that all parts of each ramp are met.
  FusedFrame(Size size, uint32_t seed)
      : chroma(randomPlane({size.width, std::max(size.height / 2, 1)}, seed)) {
    Random random(seed + 1);
    luma = makePlane(size, [&](int x, int y) {
      Random patch(seed + 1000 * (x / 11) + y / 7);
      const int brightness = patch.between(0, 255), noise = (1 << patch.between(0, 7)) / 2;
      return saturate<uint8_t>(brightness + random.between(-noise, noise));
    });
    weightSum = makePlane<uint16_t>({std::max(size.width / 2, 1), chroma.height}, [&](int, int) {
      constexpr int kRanges[][2] = {{446, 451}, {510, 513}, {0, 1000}, {0, UINT16_MAX}};
      const auto [low, high] = kRanges[random.between(0, 3)];
      return random.between(low, high);
    });
    for (uint8_t& gain : table) gain = static_cast<uint8_t>(random.next());
  }

  // Full weight and no preference for any colour.
  void makeNeutral() {
    fillPlane(weightSum.view(), 2047);
    table.fill(kChromaLutNeutral);
  }

  ConstNv21 image() const { return {luma, chroma}; }
  sharpen_model::Adaptation adaptation(int mapStep = 16) const { return {chroma, weightSum, table, mapStep}; }
};

}  // namespace arx::test
