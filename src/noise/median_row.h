// The exact 3x3 median of one row, from minima and maxima alone, so that it runs on whole vectors.
#pragma once

#include <cstdint>

namespace arx {

// The window's three rows, each at the first column to be filtered. At a plane's first or last row, that row
// also stands in for the one beyond it.
struct MedianRows {
  const uint8_t* above;
  const uint8_t* centre;
  const uint8_t* below;
};

// Writes `count` medians. A sample's neighbours lie kStep bytes to each side: 1 in luma, 2 in chroma.
template <int kStep>
void medianRow3x3(MedianRows rows, uint8_t* medians, int count);

// The network, for any Lanes that has a type Value and its min and max.
template <typename Lanes>
struct MedianNetwork {
  using Value = typename Lanes::Value;

  struct Column {
    Value low, middle, high;
  };

  static Column sorted(Value a, Value b, Value c) {
    const Value low = Lanes::min(a, b), high = Lanes::max(a, b);
    return {Lanes::min(low, c), Lanes::max(low, Lanes::min(high, c)), Lanes::max(high, c)};
  }

  static Value median(Column left, Column centre, Column right) {
    return sorted(Lanes::max(Lanes::max(left.low, centre.low), right.low),
                  sorted(left.middle, centre.middle, right.middle).middle,
                  Lanes::min(Lanes::min(left.high, centre.high), right.high))
        .middle;
  }
};

namespace neon {

template <int kStep>
int medianRow3x3(MedianRows rows, uint8_t* medians, int count);

}  // namespace neon
}  // namespace arx
