// The division that turns a weighted sum of pixels back into a pixel.
#pragma once

#include <algorithm>
#include <cstdint>

namespace arx {

// min(floor(sum / max(weightSum, 1)), 255).
//
// Any sum from 2^24 on saturates. Below that both operands are exact as floats, and a quotient under 256 is
// never rounded up to a whole number, so this equals the integer division and, unlike it, vectorises.
inline uint8_t pixelQuotient(uint32_t sum, uint16_t weightSum) {
  const auto dividend = static_cast<float>(static_cast<int32_t>(std::min(sum, 1u << 24)));
  const auto divisor = static_cast<float>(std::max<uint16_t>(weightSum, 1));
  return static_cast<uint8_t>(std::min(static_cast<int32_t>(dividend / divisor), UINT8_MAX));
}

}  // namespace arx
