// The gains that weigh a band of detail in multi-scale sharpening. All are Q8, are computed in 16-bit lanes,
// and equal the low 16 bits of their formula for every parameter.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "image/fixed_point.h"

namespace arx {

inline constexpr int kBlurLevelBits = 4;  // blur levels and details are Q4 luma
inline constexpr int kBandGainBits = 8;
inline constexpr int16_t kBandGainOne = 1 << kBandGainBits;

// From detail x gain to grey levels; the medium band counts four times.
inline constexpr int kFineEdgeShift = 12;
inline constexpr int kMediumEdgeShift = 10;
inline constexpr int16_t kMaxEdge = 50;  // grey levels that the weighted bands add to a pixel, or take

// Gains are smoothed by means of N values. 1/N is a Q10 value, which kMeanFactor moves to Q15.
inline constexpr int kMeanBits = 10;
template <size_t N>
inline constexpr int16_t kMeanReciprocal = ((1 << kMeanBits) + N / 2) / N;
template <size_t N>
inline constexpr int16_t kMeanFactor = kMeanReciprocal<N> << (15 - kMeanBits);

template <size_t N>
constexpr int16_t meanOfSum(int16_t sum) {
  return multiplyRounded<kMeanBits>(sum, kMeanReciprocal<N>);
}

// One thing for each detail band.
template <typename T>
struct PerDetailBand {
  T m;  // medium: blur1 - blur2
  T s;  // small: luma - blur1
};

// clamp((value - start) x slope, 0, height). The value is first clamped to the sloping part, so that the
// product fits 16 bits.
struct GainRamp {
  int16_t start;
  int16_t low, high;  // the sloping part; one end is the start
  int16_t slope;
  int16_t height;

  static constexpr GainRamp of(int16_t start, int slope, int16_t height = kBandGainOne) {
    slope = std::clamp<int>(slope, -height, height);  // any steeper ramp is as much of a step
    const int run = slope == 0 ? 0 : divideRoundingUp(height, std::max(slope, -slope));
    const auto end = saturate<int16_t>(slope < 0 ? start - run : start + run);
    return {start, std::min(start, end), std::max(start, end), static_cast<int16_t>(slope), height};
  }

  int16_t operator()(int16_t value) const {
    const auto run = static_cast<int16_t>(std::min(std::max(value, low), high) - start);
    return std::min(static_cast<int16_t>(run * slope), height);
  }
};

// Keeps noise from being sharpened: 0 for a detail within the threshold, and rising to unity beyond it.
struct CoringRule {
  GainRamp ramp;

  static constexpr CoringRule of(int16_t threshold, int slope) {
    return {GainRamp::of(threshold, std::max(slope, 0))};
  }

  int16_t operator()(int16_t detail) const {
    const int16_t negatable = std::max<int16_t>(detail, -INT16_MAX);
    return ramp(std::max(negatable, static_cast<int16_t>(-negatable)));
  }
};

// Lowers the gain beside strong edges, down to a floor for each side of the edge:
//   max(1 - cut(signal), floorPos) x max(1 - cut(-signal), floorNeg)
struct HaloLimit {
  GainRamp cut;
  int16_t floorPos;
  int16_t floorNeg;

  // The signal is above INT16_MIN.
  int16_t operator()(int16_t signal) const {
    const auto above = static_cast<int16_t>(kBandGainOne - cut(signal));
    const auto below = static_cast<int16_t>(kBandGainOne - cut(static_cast<int16_t>(-signal)));
    return multiplyRounded<kBandGainBits>(std::max(above, floorPos), std::max(below, floorNeg));
  }
};

// Boosts the gain in the dark and fades it out towards the highlights. With y the grey level of a blur level:
//   1 - (highlightCut(y) >> 5) + (((1 - darkFade(y)) x darkGain) >> 4)
struct BrightnessRule {
  static constexpr int kDarkGainBits = 4;
  static constexpr int kHighlightBits = 5;

  GainRamp darkFade;
  int16_t darkGain;
  GainRamp highlightCut;

  // From the grey level `start` on, every 32 levels take `loss` off the gain.
  static constexpr GainRamp highlightRamp(int16_t start, int loss) {
    return GainRamp::of(start, loss, kBandGainOne << kHighlightBits);
  }

  // The dark gain is applied in two parts, so that no product needs more than 16 bits.
  int16_t wholeDarkGain() const { return static_cast<int16_t>(darkGain >> kDarkGainBits); }
  int16_t darkGainFraction() const { return static_cast<int16_t>(darkGain & ((1 << kDarkGainBits) - 1)); }

  int16_t operator()(int16_t blurred) const {
    const int16_t level = roundShiftNarrow<kBlurLevelBits>(blurred);
    const auto darkness = static_cast<int16_t>(kBandGainOne - darkFade(level));
    const auto fraction = static_cast<int16_t>(darkness * darkGainFraction());
    return static_cast<int16_t>(kBandGainOne - (highlightCut(level) >> kHighlightBits) +
                                darkness * wholeDarkGain() + (fraction >> kDarkGainBits));
  }
};

}  // namespace arx
