#include "registration/global_fit.h"

#include <cmath>
#include <cstdint>

#include "image/fixed_point.h"

namespace arx {
namespace {

constexpr int kMinGlobalPairs = 8;
constexpr double kMaxRotation = 0.08726;  // radians
constexpr double kMinScaleRatio = 0.95;
constexpr float kMaxTranslation = 50;

// False also for a fit that is not finite.
bool isSmallRigidMotion(const MotionFit& fit) {
  const auto magnitude = [](double value) { return std::abs(static_cast<float>(value)); };
  const float scaleX = magnitude(std::sqrt(fit.a * fit.a + fit.b * fit.b));
  const float scaleY = magnitude(std::sqrt(fit.c * fit.c + fit.d * fit.d));
  return magnitude(std::atan2(fit.b, fit.a)) <= kMaxRotation &&
         magnitude(std::atan2(fit.c, fit.d)) <= kMaxRotation && scaleX / scaleY >= kMinScaleRatio &&
         scaleY / scaleX >= kMinScaleRatio && magnitude(fit.tx) <= kMaxTranslation &&
         magnitude(fit.ty) <= kMaxTranslation;
}

double meanSquaredResidual(const PointPairs& pairs, const MotionFit& fit) {
  double sum = 0;
  for (const auto& [source, destination] : pairs) {
    const Point2f predicted = fit.map(source);
    const double dx = predicted.x - destination.x, dy = predicted.y - destination.y;
    sum += dx * dx;
    sum += dy * dy;
  }
  return sum / static_cast<double>(pairs.size());
}

// Adds a half and truncates toward 0, so most negative values come out one above the nearest integer.
PerspectiveTransform toFixedPoint(const MotionFit& fit) {
  const auto fixed = [](double value, int bits) {
    return truncateSaturated<int32_t>(value * (1 << bits) + 0.5);
  };
  return {fixed(fit.a, kLinearBits),     fixed(fit.b, kLinearBits),    fixed(fit.tx, kPositionBits),
          fixed(fit.c, kLinearBits),     fixed(fit.d, kLinearBits),    fixed(fit.ty, kPositionBits),
          fixed(fit.g, kProjectiveBits), fixed(fit.h, kProjectiveBits)};
}

}  // namespace

bool EstimateMatrix(std::span<const Point2f> reference, std::span<const Point2f> frame, MotionFit& fit,
                    float threshold, double& error, MotionModel model) {
  PointPairs pairs;
  for (size_t i = 0; i < frame.size(); ++i) {
    if (!frame[i].lost()) pairs.emplace_back(reference[i], frame[i]);
  }
  error = kNoFitError;
  if (pairs.size() < kMinGlobalPairs) return false;

  fit = model == MotionModel::kAffine ? getGlobalAffineMatrix(pairs) : getGlobalPerspectiveMatrix(pairs);
  if (!isSmallRigidMotion(fit)) return false;
  error = meanSquaredResidual(pairs, fit);
  return error < threshold;
}

bool EstimateAffine_process(std::span<const Point2f> reference, std::span<const Point2f> frame,
                            AffineTransform& transform, float threshold, double& error) {
  MotionFit fit;
  const bool accepted = EstimateAffine(reference, frame, fit, threshold, error);
  const PerspectiveTransform wide = toFixedPoint(fit);
  const auto low = [](int32_t value) { return static_cast<int16_t>(value); };
  transform = {low(wide.a), low(wide.b), low(wide.tx), low(wide.c), low(wide.d), low(wide.ty)};
  return accepted;
}

bool EstimatePerspective_process(std::span<const Point2f> reference, std::span<const Point2f> frame,
                                 PerspectiveTransform& transform, float threshold, double& error) {
  MotionFit fit;
  const bool accepted = EstimatePerspective(reference, frame, fit, threshold, error);
  transform = toFixedPoint(fit);
  return accepted;
}

}  // namespace arx
