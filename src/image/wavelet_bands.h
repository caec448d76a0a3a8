// The 2x2 Haar step and the curve that tells noise from detail, for the wavelet filter and the graph nodes.
// All of it is exact modulo 2^16 and vectorises in 16-bit lanes.
#pragma once

#include <algorithm>
#include <cstdint>

#include "image/fixed_point.h"

namespace arx {

// The sum and the differences of the taps  a b
//                                          c d
template <typename T>
struct WaveletBands {
  T lowPass;
  T vertical;    // lower pair minus upper pair
  T horizontal;  // right pair minus left pair
  T diagonal;    // (a + d) - (b + c)
};

constexpr WaveletBands<int16_t> waveletBands(int16_t a, int16_t b, int16_t c, int16_t d) {
  const int16_t upperSum = a + b, lowerSum = c + d;
  const int16_t upperStep = b - a, lowerStep = d - c;
  return {static_cast<int16_t>(lowerSum + upperSum), static_cast<int16_t>(lowerSum - upperSum),
          static_cast<int16_t>(lowerStep + upperStep), static_cast<int16_t>(lowerStep - upperStep)};
}

// A Q8 factor, split so that its products need no 32-bit lanes.
struct SplitQ8 {
  int16_t whole;
  int16_t fraction;  // Q15

  static constexpr SplitQ8 of(int16_t q8) {
    return {static_cast<int16_t>(q8 >> 8), static_cast<int16_t>((q8 & 255) << 7)};
  }

  // (value x q8 + 128) >> 8
  constexpr int16_t times(int16_t value) const {
    return static_cast<int16_t>(value * whole + multiplyQ15(value, fraction));
  }
};

// How much of a detail is noise: a share that rises with its magnitude up to the threshold and then falls to
// 0, so that strong details stay whole.
struct NoiseCurve {
  int16_t threshold;
  SplitQ8 rise;
  SplitQ8 fall;
  int16_t intercept;  // of the falling line, at magnitude 0

  // The curve whose two lines meet at the threshold. The slopes are Q8.
  static constexpr NoiseCurve of(int16_t threshold, int16_t riseQ8, int16_t fallQ8) {
    const SplitQ8 rise = SplitQ8::of(riseQ8), fall = SplitQ8::of(fallQ8);
    return {threshold, rise, fall, static_cast<int16_t>(rise.times(threshold) + fall.times(threshold))};
  }
};

// The noise in `detail`, with its sign. What is left of the detail is the difference of the two.
constexpr int16_t noisePart(int16_t detail, NoiseCurve curve) {
  // Not std::abs: where the compiler knows the range, it makes that unsigned and widens the products.
  const int16_t magnitude = std::max<int16_t>(detail, -detail);
  const int16_t rising = curve.rise.times(magnitude);
  const int16_t falling = curve.intercept - curve.fall.times(magnitude);
  const int16_t noise = std::max<int16_t>(magnitude < curve.threshold ? rising : falling, 0);
  return static_cast<int16_t>(detail < 0 ? -noise : noise);
}

}  // namespace arx
