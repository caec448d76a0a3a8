// Where a pixel of the up-scaled fusion grid lies in a frame.
#pragma once

#include <array>
#include <cstdint>

#include "image/fixed_point.h"
#include "image/geometry.h"
#include "image/transform.h"

namespace arx {

// The distance between two grid pixels, in Q5 frame pixels, on a grid that is `scale` times as fine.
constexpr int gridStepOf(float scale) { return truncateSaturated((kPositionOne + 0.5) / scale); }

// The grid covers the whole frame; the fused image is a window of it. Grid point (X, Y) lies at
//   sx = tx + round((a X + b Y) step / 4096),  sy = ty + round((c X + d Y) step / 4096)
// in Q5 frame pixels, halves rounded upward.
struct GridMapping {
  AffineTransform affine;
  int step = kPositionOne;  // from gridStepOf(); below 128
  Point origin;             // the grid point of the window's first pixel; both coordinates even

  constexpr PositionRamp rampX(Point grid) const { return ramp(affine.a, affine.b, affine.tx, grid); }
  constexpr PositionRamp rampY(Point grid) const { return ramp(affine.c, affine.d, affine.ty, grid); }

  // The Q5 position of a grid point, and the frame pixel at or before it.
  constexpr Point positionOf(Point grid) const { return {rampX(grid).start, rampY(grid).start}; }
  constexpr Point calcAffineXY(Point grid) const {
    const Point position = positionOf(grid);
    return {position.x >> kPositionBits, position.y >> kPositionBits};
  }

 private:
  constexpr PositionRamp ramp(int perX, int perY, int shift, Point grid) const {
    return PositionRamp::rounded(shift, (int64_t{perX} * grid.x + int64_t{perY} * grid.y) * step,
                                 perX * step);
  }
};

// Corners in the order top left, bottom left, top right, bottom right; they belong to the shape.
using Quadrilateral = std::array<Point, 4>;

constexpr Quadrilateral cornersOf(Rect rect) {
  const int lastX = rect.right() - 1, lastY = rect.bottom() - 1;
  return {{{rect.left, rect.top}, {rect.left, lastY}, {lastX, rect.top}, {lastX, lastY}}};
}

// Holds no pixel: its bottom lies above its top.
inline constexpr Quadrilateral kEmptyQuadrilateral = cornersOf({});

}  // namespace arx
