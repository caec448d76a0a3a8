// How much of a corner each pixel is: the smaller eigenvalue of the gradient moments around it.
#pragma once

#include <cmath>
#include <cstdint>
#include <optional>

#include "image/plane.h"

namespace arx {

// The 3 x 3 Sobel gradients. They are 0 in the outermost rows and columns.
void conv2DSeperable(ConstPlane<uint8_t> image, Plane<int16_t> gx, Plane<int16_t> gy);

// Sums of gradient products over a block, as a symmetric matrix.
struct MomentMatrix {
  float xx = 0, xy = 0, yx = 0, yy = 0;
};

// Rounding can make the radicand negative. The result is then not a number, and passes no threshold.
inline float getMinEigenVal(const MomentMatrix& moments) {
  const float a = moments.xx, b = moments.xy, c = moments.yy;
  const float radicand = (c * c + (a * a + b * (b * 4))) + (a * -2) * c;
  return ((a + c) - std::sqrt(radicand)) * 0.5f;
}

// Writes that value for the 3 x 3 block around every pixel, cut off at the edges. Returns the largest, or
// nothing when memory runs out.
[[nodiscard]] std::optional<float> calcEigenValue(ConstPlane<int16_t> gx, ConstPlane<int16_t> gy,
                                                  Plane<float> eigenvalues);

// The moments of the block around one pixel, cut off at the edges.
MomentMatrix generateMomentMatrix(ConstPlane<float> gx, ConstPlane<float> gy, Point centre, int blockSize);

// The sums of first x second over the 3 x 3 block around every pixel, cut off at the edges.
void squareBoxFilter(ConstPlane<float> first, ConstPlane<float> second, Plane<float> sums);

namespace neon {

// Gradient x comes from columns x to x + 2 of the three rows.
int sobelRow(const uint8_t* above, const uint8_t* row, const uint8_t* below, int16_t* gx, int16_t* gy,
             int count);

}  // namespace neon
}  // namespace arx
