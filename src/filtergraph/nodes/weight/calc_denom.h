// Denominators by a fixed rule: 1 + (value / 32 + offset) x multiplier / 128, rounded down at each division.
#pragma once

#include <cstdint>

#include "filtergraph/pointwise_node.h"

namespace arx::FilterGraph {

// The result wraps at 16 bits.
struct DenominatorRule {
  static constexpr int kValueShift = 5;
  static constexpr int kMultiplierBits = 7;

  uint16_t offset = 0;
  uint16_t multiplier = 1 << kMultiplierBits;

  uint16_t operator()(uint16_t value) const {
    const uint32_t raised = (value >> kValueShift) + offset;
    return static_cast<uint16_t>(1 + (raised * multiplier >> kMultiplierBits));
  }

  int vectorForm(const uint16_t* values, uint16_t* out, int count) const;
};

using CalcDenom = PointwiseNode<DenominatorRule>;

}  // namespace arx::FilterGraph
