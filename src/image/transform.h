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

}  // namespace arx
