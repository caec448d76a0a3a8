// The bilinear formula on eight bytes.
#pragma once

#include <arm_neon.h>

#include "filtergraph/nodes/warp/interpolation.h"

namespace arx::FilterGraph::neon {

// The left and right neighbours of eight samples in one row.
struct Neighbours {
  uint8x8_t left;
  uint8x8_t right;
};

template <int kChannels>
uint8x8_t interpolateCells(Neighbours upper, Neighbours lower, uint8x8_t fractionX, uint8x8_t fractionY) {
  using Formula = Interpolation<kChannels>;
  const auto mix = [](uint8x8_t from, uint8x8_t to, uint8x8_t fraction) {
    const uint8x8_t rest = vsub_u8(vdup_n_u8(Formula::kOne), fraction);
    return vrshrn_n_u16(vmlal_u8(vmull_u8(from, rest), to, fraction), Formula::kShift);
  };
  return mix(mix(upper.left, upper.right, fractionX), mix(lower.left, lower.right, fractionX), fractionY);
}

}  // namespace arx::FilterGraph::neon
