// How a horizontal box turns its sum into an output value.
#pragma once

#include <algorithm>
#include <cstdint>

#include "image/fixed_point.h"

namespace arx {

struct BoxScale {
  int shift = 0;     // 0 to 31
  uint16_t max = 0;  // fits the output type

  uint32_t operator()(uint32_t sum) const { return std::min<uint32_t>(roundShift(sum, shift), max); }
};

}  // namespace arx
