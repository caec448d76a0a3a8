// Least-squares maps from reference positions to frame positions, in pixels and double precision.
#pragma once

#include <array>
#include <vector>

#include "image/geometry.h"
#include "platform/status.h"

namespace arx {

inline constexpr float kFitErrorThreshold = 3.0f;  // a good fit's mean squared residual is below this
inline constexpr float kNoFitError = 1.0e6f;       // stands for the error where there is no usable fit

struct affSolvePoint {
  double x = 0;
  double y = 0;
};

struct PointPair {
  PointPair(Point2f inReference, Point2f inFrame)
      : source{inReference.x, inReference.y}, destination{inFrame.x, inFrame.y} {}

  affSolvePoint source, destination;
};

using PointPairs = std::vector<PointPair>;

// (u, v) = (a x + b y + tx, c x + d y + ty) / (g x + h y + 1); g and h are 0 in an affine fit.
struct MotionFit {
  double a = 0, b = 0, tx = 0;
  double c = 0, d = 0, ty = 0;
  double g = 0, h = 0;

  Point2f map(affSolvePoint point) const;
};

using Vector3 = std::array<double, 3>;
using Matrix3 = std::array<Vector3, 3>;  // row by row

// matrix x (a, b, tx) = forU and matrix x (c, d, ty) = forV.
struct AffineNormalEquations {
  explicit AffineNormalEquations(const PointPairs& pairs);

  Matrix3 matrix{};
  Vector3 forU{}, forV{};
};

// By LU decomposition without pivoting. Both fail at a pivot below 1e-8, and leave their result at 0.
Status luSolve3x3(const Matrix3& matrix, const Vector3& rightSide, Vector3& solution);
Status getAffineMatrix(const PointPairs& pairs, MotionFit& fit);

// By Householder QR. Points on one line give a meaningless fit, which need not be finite.
Vector3 solve3x3Global(const Matrix3& matrix, const Vector3& rightSide);
MotionFit getGlobalAffineMatrix(const PointPairs& pairs);
MotionFit solve8x8(const PointPairs& pairs);  // of four pairs or more
inline MotionFit getGlobalPerspectiveMatrix(const PointPairs& pairs) { return solve8x8(pairs); }

}  // namespace arx
