// Fixed-point maps from the reference's coordinates to another frame's. Both start as the identity.
#pragma once

#include <cstdint>

namespace arx {

inline constexpr int kLinearBits = 12;      // a, b, c and d are Q12
inline constexpr int kPositionBits = 5;     // translations and sampling positions are Q5
inline constexpr int kProjectiveBits = 20;  // g and h are Q20

inline constexpr int kLinearOne = 1 << kLinearBits;
inline constexpr int kPositionOne = 1 << kPositionBits;

// x' = a x + b y + tx,  y' = c x + d y + ty
struct AffineTransform {
  int16_t a = kLinearOne, b = 0, tx = 0;
  int16_t c = 0, d = kLinearOne, ty = 0;

  friend constexpr bool operator==(const AffineTransform&, const AffineTransform&) = default;
};

// The affine map divided by g x + h y + 1.
struct PerspectiveTransform {
  int32_t a = kLinearOne, b = 0, tx = 0;
  int32_t c = 0, d = kLinearOne, ty = 0;
  int32_t g = 0, h = 0;

  friend constexpr bool operator==(const PerspectiveTransform&, const PerspectiveTransform&) = default;
};

// One coordinate of an affine map along a row. Pixel i lies at start + ((phase + slope i) >> 12), in Q5.
struct PositionRamp {
  int32_t start = 0;
  int32_t phase = 0;  // the part below Q5, from 0 to 4095
  int32_t slope = 0;

  // The ramp whose pixel i lies at shift + round((linear + slope i) / 4096), halves rounded upward.
  static constexpr PositionRamp rounded(int32_t shift, int64_t linear, int32_t slope) {
    return carried(shift, linear + kLinearOne / 2, slope);
  }

  // For pixels so near that slope i fits 32 bits.
  constexpr int32_t at(int i) const { return start + ((phase + slope * i) >> kLinearBits); }

  // The same ramp, counted from its pixel i.
  constexpr PositionRamp from(int i) const { return carried(start, phase + int64_t{slope} * i, slope); }

 private:
  static constexpr PositionRamp carried(int32_t start, int64_t phase, int32_t slope) {
    return {static_cast<int32_t>(start + (phase >> kLinearBits)),
            static_cast<int32_t>(phase & (kLinearOne - 1)), slope};
  }
};

}  // namespace arx
