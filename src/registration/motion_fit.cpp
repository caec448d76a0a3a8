#include "registration/motion_fit.h"

#include <cmath>

namespace arx {
namespace {

constexpr double kSmallestPivot = 1e-8;

}  // namespace

Point2f MotionFit::map(affSolvePoint point) const {
  const auto [x, y] = point;
  const double w = (g * x + h * y) + 1;
  return {static_cast<float>((tx + (a * x + b * y)) / w), static_cast<float>((ty + (c * x + d * y)) / w)};
}

AffineNormalEquations::AffineNormalEquations(const PointPairs& pairs) {
  for (const auto& [source, destination] : pairs) {
    const Vector3 terms{source.x, source.y, 1};
    for (int row = 0; row < 3; ++row) {
      for (int column = 0; column < 3; ++column) matrix[row][column] += terms[row] * terms[column];
      forU[row] += terms[row] * destination.x;
      forV[row] += terms[row] * destination.y;
    }
  }
}

Status luSolve3x3(const Matrix3& matrix, const Vector3& rightSide, Vector3& solution) {
  solution = {};
  Matrix3 upper = matrix;
  Vector3 side = rightSide;
  for (int pivot = 0; pivot < 3; ++pivot) {
    if (std::abs(upper[pivot][pivot]) < kSmallestPivot) return Status::kFailed;
    for (int row = pivot + 1; row < 3; ++row) {
      const double factor = upper[row][pivot] / upper[pivot][pivot];
      for (int column = pivot + 1; column < 3; ++column) upper[row][column] -= factor * upper[pivot][column];
      side[row] -= factor * side[pivot];
    }
  }
  for (int row = 2; row >= 0; --row) {
    for (int column = row + 1; column < 3; ++column) side[row] -= upper[row][column] * solution[column];
    solution[row] = side[row] / upper[row][row];
  }
  return Status::kOk;
}

Status getAffineMatrix(const PointPairs& pairs, MotionFit& fit) {
  const AffineNormalEquations equations(pairs);
  Vector3 u, v;
  const Status status = firstFailure(luSolve3x3(equations.matrix, equations.forU, u),
                                     luSolve3x3(equations.matrix, equations.forV, v));
  fit = {u[0], u[1], u[2], v[0], v[1], v[2]};
  return status;
}

MotionFit getGlobalAffineMatrix(const PointPairs& pairs) {
  const AffineNormalEquations equations(pairs);
  const Vector3 u = solve3x3Global(equations.matrix, equations.forU);
  const Vector3 v = solve3x3Global(equations.matrix, equations.forV);
  return {u[0], u[1], u[2], v[0], v[1], v[2]};
}

}  // namespace arx
