// The four taps that every wavelet node reads: the corners of its support.
#pragma once

#include <cstdint>

#include "filtergraph/image_desc.h"

namespace arx::FilterGraph {

// The values at the corners, for one column or for a vector of them, and the patterns that undo a split.
template <typename Value>
struct CornerValues {
  Value topLeft, topRight, bottomLeft, bottomRight;

  Value sum() const { return static_cast<Value>((topLeft + topRight) + (bottomLeft + bottomRight)); }
  Value vert() const { return static_cast<Value>((topLeft + topRight) - (bottomLeft + bottomRight)); }
  Value horz() const { return static_cast<Value>((topLeft - topRight) + (bottomLeft - bottomRight)); }
  Value diag() const { return static_cast<Value>((topLeft - topRight) - (bottomLeft - bottomRight)); }
};

// The corners of every column of an output line, each indexed by the output's column.
template <typename T>
struct Corners {
  const T *topLeft, *topRight, *bottomLeft, *bottomRight;

  // `Value` is the type in which the patterns wrap around.
  template <typename Value = int16_t>
  CornerValues<Value> at(int x) const {
    return {static_cast<Value>(topLeft[x]), static_cast<Value>(topRight[x]),
            static_cast<Value>(bottomLeft[x]), static_cast<Value>(bottomRight[x])};
  }
};

// (value + kAddend) >> kShift for an even addend. Halving first keeps the sum within the value's own type.
template <int kAddend, int kShift, typename Value>
constexpr Value addAndShift(Value value) {
  static_assert(kAddend % 2 == 0 && (kShift > 0 || kAddend == 0));
  if constexpr (kShift == 0) {
    return value;
  } else {
    return static_cast<Value>(static_cast<Value>((value >> 1) + kAddend / 2) >> (kShift - 1));
  }
}

template <typename Value>
constexpr Value roundedQuarter(Value value) {
  return addAndShift<2, 2>(value);
}

}  // namespace arx::FilterGraph
