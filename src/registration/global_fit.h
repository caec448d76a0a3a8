// One transform per frame, and the verdict on whether the frame can be fused with it.
#pragma once

#include <span>

#include "image/geometry.h"
#include "image/transform.h"
#include "registration/motion_fit.h"

namespace arx {

enum class MotionModel { kAffine, kPerspective };

// Fits the points that `frame` has not lost to their corners in `reference`, an equally long list. Accepts
// the fit when it describes a small, nearly rigid motion (5 degrees, 5 % between the scales of the axes, 50
// pixels) and `error`, its mean squared residual, is below `threshold`.
//
// `error` is kNoFitError beyond those limits, and with fewer than eight pairs; only in that last case is
// `fit` not written.
[[nodiscard]] bool EstimateMatrix(std::span<const Point2f> reference, std::span<const Point2f> frame,
                                  MotionFit& fit, float threshold, double& error, MotionModel model);

[[nodiscard]] inline bool EstimateAffine(std::span<const Point2f> reference, std::span<const Point2f> frame,
                                         MotionFit& fit, float threshold, double& error) {
  return EstimateMatrix(reference, frame, fit, threshold, error, MotionModel::kAffine);
}

[[nodiscard]] inline bool EstimatePerspective(std::span<const Point2f> reference,
                                              std::span<const Point2f> frame, MotionFit& fit, float threshold,
                                              double& error) {
  return EstimateMatrix(reference, frame, fit, threshold, error, MotionModel::kPerspective);
}

// The same in fixed point. `transform` is always written: a rejected fit as it is, and zeros for none.
[[nodiscard]] bool EstimateAffine_process(std::span<const Point2f> reference, std::span<const Point2f> frame,
                                          AffineTransform& transform, float threshold, double& error);
[[nodiscard]] bool EstimatePerspective_process(std::span<const Point2f> reference,
                                               std::span<const Point2f> frame,
                                               PerspectiveTransform& transform, float threshold,
                                               double& error);

}  // namespace arx
