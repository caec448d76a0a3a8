// How a horizontal box turns its sum into an output value.
#pragma once

#include <algorithm>
#include <cstdint>

#include "image/fixed_point.h"

namespace arx {

struct BoxScale {
  static constexpr int kMaxShift = 31;  // a shift of the 32-bit sum

  int shift = 0;     // 0 to kMaxShift
  uint16_t max = 0;  // fits the output type

  uint32_t operator()(uint32_t sum) const { return std::min<uint32_t>(roundShift(sum, shift), max); }
};

}  // namespace arx
