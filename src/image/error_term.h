// One channel's share of the error between two frames: weight x max(squared difference - allowance, 0).
#pragma once

#include <algorithm>
#include <cstdint>

#include "image/fixed_point.h"

namespace arx {

// A share of 2^28 saturates a 16-bit error by itself, so each is cut off just above that, and the sum of
// three fits 32 bits whatever the weights.
struct ErrorTerm {
  static constexpr int kBits = 12;  // the weights are Q12
  static constexpr int32_t kSaturating = 1 << (16 + kBits);

  // A square above `largestSquare` counts as that.
  ErrorTerm(int64_t noiseAllowance, int32_t channelWeight, int largestSquare = UINT16_MAX)
      : allowance(saturate<uint16_t>(noiseAllowance)),
        weight(std::clamp(channelWeight, 0, kSaturating)),
        largestExcess(saturate<uint16_t>(
            std::min(kSaturating / std::max(channelWeight, 1) + 1, largestSquare - allowance))) {}

  uint32_t operator()(uint8_t a, uint8_t b) const {
    const auto square = static_cast<uint16_t>((a - b) * (a - b));
    const auto excess = static_cast<uint16_t>(std::max(square, allowance) - allowance);
    return weight * std::min(excess, largestExcess);
  }

  uint16_t allowance;
  uint32_t weight;
  uint16_t largestExcess;
};

}  // namespace arx
