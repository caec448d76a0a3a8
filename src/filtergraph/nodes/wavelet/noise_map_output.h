// The last step of the noise map: the sum of its two detail planes, scaled and limited, around 128.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

#include "filtergraph/nodes/multi_scale_tags.h"
#include "filtergraph/nodes/wavelet/corners.h"
#include "filtergraph/pointwise_node.h"
#include "image/wavelet_bands.h"

namespace arx::FilterGraph {

struct NoiseMapFormula {
  static constexpr int16_t kNoNoise = 128;

  SplitQ8 gain;
  int16_t limit;

  // A limit above 127 counts as 127, the most that a byte holds on both sides of 128.
  static constexpr NoiseMapFormula of(uint16_t gainQ12, uint8_t limit) {
    return {{.whole = static_cast<int16_t>(gainQ12 >> 12),
             .fraction = static_cast<int16_t>((gainQ12 & 4095) << 3)},
            std::min<int16_t>(limit, INT8_MAX)};
  }

  // The S plane has 4 times pixel scale and the M plane 16 times. From 8-bit luma the noise stays within
  // +-765, so any gain leaves it within 16 bits.
  uint8_t operator()(int16_t small, int16_t mid) const {
    const int16_t noise = roundedQuarter(static_cast<int16_t>(small + roundedQuarter(mid)));
    const int16_t raised = std::max(gain.times(noise), static_cast<int16_t>(-limit));
    return static_cast<uint8_t>(kNoNoise + std::min(raised, limit));
  }

  int vectorForm(const int16_t* small, const int16_t* mid, uint8_t* out, int count) const;
};

struct NoiseMapOutput final : PointwiseNode<NoiseMapFormula> {
  NoiseMapOutput(std::string name, const ImageDesc& desc, uint16_t gainQ12, uint8_t limit)
      : PointwiseNode(std::move(name), desc, {kTagDetailS, kTagDetailM},
                      NoiseMapFormula::of(gainQ12, limit)) {}
};

}  // namespace arx::FilterGraph
