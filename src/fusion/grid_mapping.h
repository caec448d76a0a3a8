// Where a pixel of the up-scaled fusion grid lies in a frame.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

#include "image/chroma_siting.h"
#include "image/fixed_point.h"
#include "image/geometry.h"
#include "image/transform.h"

namespace arx {

// How many times as fine as the frames the fusion grid can be. At the finest, neighbouring grid pixels lie
// one Q5 frame position apart; below the coarsest, a step no longer comes out as exactly 32 / scale.
inline constexpr float kMinGridScale = 32.0f / 63;
inline constexpr float kMaxGridScale = kPositionOne;

// The distance between two grid pixels, in Q5 frame pixels, on a grid that is `scale` times as fine: from 1
// at kMaxGridScale to 63 at kMinGridScale. A scale beyond the limits gets the step of the nearer one, and no
// scale a step of 0.
constexpr int gridStepOf(float scale) {
  constexpr auto stepAt = [](double scale) { return truncateSaturated((kPositionOne + 0.5) / scale); };
  return std::clamp(stepAt(scale), stepAt(kMaxGridScale), stepAt(kMinGridScale));
}

// The grid covers the whole frame; the fused image is a window of it. Grid point (X, Y) lies at
//   sx = tx + round((a X + b Y) step / 4096),  sy = ty + round((c X + d Y) step / 4096)
// in Q5 frame pixels, halves rounded upward.
struct GridMapping {
  AffineTransform affine;
  int step = kPositionOne;  // from gridStepOf(); below 128
  Point origin;             // the grid point of the window's first pixel; both coordinates even

  constexpr PositionRamp rampX(Point grid) const { return ramp(affine.a, affine.b, affine.tx, grid, 0); }
  constexpr PositionRamp rampY(Point grid) const { return ramp(affine.c, affine.d, affine.ty, grid, 0); }

  // The same for the chroma pairs whose first luma pixels lie along the row from `grid`, read as Q6 frame
  // pairs and rows: each pair's centre is mapped as the luma pixels are.
  constexpr PositionRamp chromaRampX(Point grid) const {
    return ramp(affine.a, affine.b, affine.tx, grid, chromaCentring(step, kPositionOne));
  }
  constexpr PositionRamp chromaRampY(Point grid) const {
    return ramp(affine.c, affine.d, affine.ty, grid, chromaCentring(step, kPositionOne));
  }

  // The Q5 position of a grid point, and the frame pixel at or before it.
  constexpr Point positionOf(Point grid) const { return {rampX(grid).start, rampY(grid).start}; }
  constexpr Point calcAffineXY(Point grid) const {
    const Point position = positionOf(grid);
    return {position.x >> kPositionBits, position.y >> kPositionBits};
  }

 private:
  // `offset` is added to both coordinates of the grid point scaled to frame pixels, in Q5.
  constexpr PositionRamp ramp(int perX, int perY, int shift, Point grid, int offset) const {
    const int64_t x = int64_t{grid.x} * step + offset, y = int64_t{grid.y} * step + offset;
    return PositionRamp::rounded(shift, perX * x + perY * y, perX * step);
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
