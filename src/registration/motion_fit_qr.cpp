// The only file that includes Eigen, which is slow to compile.
#include <Eigen/QR>

#include "registration/motion_fit.h"

namespace arx {

Vector3 solve3x3Global(const Matrix3& matrix, const Vector3& rightSide) {
  Eigen::Matrix3d system;
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 3; ++column) system(row, column) = matrix[row][column];
  }
  const Eigen::Vector3d solution = system.householderQr().solve(Eigen::Vector3d(rightSide.data()));
  return {solution[0], solution[1], solution[2]};
}

// u (g x + h y + 1) = a x + b y + tx, and likewise for v, is linear in the eight unknowns.
MotionFit solve8x8(const PointPairs& pairs) {
  const Eigen::Index rows = 2 * std::ssize(pairs);
  Eigen::Matrix<double, Eigen::Dynamic, 8> system(rows, 8);
  Eigen::VectorXd rightSide(rows);
  Eigen::Index row = 0;
  for (const PointPair& pair : pairs) {
    const auto [x, y] = pair.source;
    const auto [u, v] = pair.destination;
    system.row(row) << x, y, 1, 0, 0, 0, -x * u, -y * u;
    rightSide[row++] = u;
    system.row(row) << 0, 0, 0, x, y, 1, -x * v, -y * v;
    rightSide[row++] = v;
  }
  const Eigen::Matrix<double, 8, 1> fit = system.householderQr().solve(rightSide);
  return {fit[0], fit[1], fit[2], fit[3], fit[4], fit[5], fit[6], fit[7]};
}

}  // namespace arx
