// Measures, once per burst, how much two registered frames differ by noise and how much by motion.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "image/fixed_point.h"
#include "image/plane.h"
#include "image/transform.h"
#include "platform/status.h"

namespace arx {

struct NoiseEstimate {
  std::array<int32_t, 3> noise_sums{};     // mean squared difference of the static samples: luma, V, U
  std::array<int32_t, 3> noise_weights{};  // of the three channels in the frame error; never negative
  int32_t noise_level = 0;                 // shift of the error classes: 12 for a still scene, down to 2
};

struct NoiseEstimateParams {
  AffineTransform transform;  // from the reference to the other frame
  Rect roi;                   // where motion is judged; noise is measured everywhere
  int faceScore = 256;        // Q8 factor of the luma weight
  int thrLuma = 0;            // the largest absolute differences of a static sample
  int thrChroma = 0;

  // The sampling grid. It keeps 10 pixels away from the sides of its area.
  Point offset{};                    // of the area in both frames; not negative
  std::optional<Size> sampleSize{};  // of the area; the frame's size when not given
  int scale = kPositionOne;          // Q5 factor of the transform's linear terms
  int stepShift = 2;                 // samples lie 2^stepShift pixels apart; from 0 to 2
};

// One coordinate of a transformed point in Q5, each product rounded by itself.
constexpr int affine(int x, int y, int16_t a, int16_t b, int16_t t, int s) {
  const auto term = [s](int product) {
    return roundShift(roundShift(product, kLinearBits - kPositionBits) * s, kPositionBits);
  };
  return t + term(a * x) + term(b * y);
}

// Both frames have the same size. Fails only for want of memory, and then leaves `estimate` as it was.
Status Estimate_Noise(ConstNv21 reference, ConstNv21 frame, const NoiseEstimateParams& params,
                      NoiseEstimate& estimate);

}  // namespace arx
