// The window around one tracked point: its samples and gradients in the image it is tracked from, and how
// another image differs from them.
//
// Every `level` is a pyramid level with its border, and positions count from the top left inside the border.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "image/buffer.h"
#include "image/geometry.h"
#include "image/plane.h"
#include "platform/status.h"

namespace arx {

using WinSize = Size;

inline constexpr int kFlowWeightBits = 14;  // bilinear weights
inline constexpr int kFlowSampleBits = 5;   // window samples

// Scharr derivatives: 32 times the slope, so on the scale of the samples.
struct FlowDerivative {
  int16_t ix, iy;
};

// Window sums of ix ix, iy iy and ix iy, times 2^-20.
struct _SpatGradMat {
  float gxx = 0, gyy = 0, gxy = 0;
};

// Window sums of the sample difference times ix and times iy, times 2^-20.
struct _ImgMismatch {
  float bx = 0, by = 0;
};

// All that the tracker needs of one point on one level of the image it is tracked from.
struct _SpatGradResults {
  Point2f point;  // at full resolution
  _SpatGradMat mat;
  _SpatGradMat matOverDet;  // 0 for a singular matrix
  double minEig = 0;        // per window pixel
  Plane<int16_t> winImage;  // both are empty for a point whose window misses the level, else packed
  Plane<FlowDerivative> winDeriv;
};

// The results of a list of points, with the memory of their windows.
struct LevelGradients {
  bool belongTo(std::span<const Point2f> points) const;

  Buffer<_SpatGradResults> results;
  PlaneBuffer<int16_t> samples;  // the windows, one below the other
  PlaneBuffer<FlowDerivative> derivatives;
};

constexpr Rect levelInterior(Size level, WinSize window) {
  return {window.width, window.height, level.width - 2 * window.width, level.height - 2 * window.height};
}

constexpr Point2f scaledPoint(Point2f point, float factor) { return {point.x * factor, point.y * factor}; }
constexpr Point2f pointOnLevel(Point2f point, int levelNumber) {
  return scaledPoint(point, 1.0f / static_cast<float>(1 << levelNumber));
}

// From a window's top left to the point it surrounds.
constexpr Point2f halfWindow(WinSize window) {
  return {static_cast<float>(window.width - 1) * 0.5f, static_cast<float>(window.height - 1) * 0.5f};
}
constexpr Point2f windowCorner(Point2f point, WinSize window) {
  return {point.x - halfWindow(window).x, point.y - halfWindow(window).y};
}

// Whether the position is a number and lies in `area`.
constexpr bool liesIn(Point2f point, Rect area) {
  return point.x >= area.left && point.x < area.right() && point.y >= area.top && point.y < area.bottom();
}

// Whether the border holds the window whose top left is `corner`. The functions that take one point need
// this of it.
constexpr bool windowMeetsLevel(Point2f corner, Size level, WinSize window) {
  return liesIn(corner,
                {-window.width, -window.height, level.width - window.width, level.height - window.height});
}

// Writes the derivatives of the pixels that the point's window touches into a plane of the level's size.
Status calcScharrDeriv(ConstPlane<uint8_t> level, Plane<FlowDerivative> derivatives, Point2f point,
                       WinSize window);

// Working memory for the derivatives of one window.
struct ScharrScratch {
  Status allocate(WinSize window);

  PlaneBuffer<uint8_t> patch;  // the pixels that the window touches, and one more all round
  PlaneBuffer<int16_t> columns;
  PlaneBuffer<FlowDerivative> derivatives;
};

// Samples the window around one point into `winImage` and `winDeriv`, which have the window's size.
_SpatGradMat calcSpatGradMat(ConstPlane<uint8_t> level, Point2f point, Plane<int16_t> winImage,
                             Plane<FlowDerivative> winDeriv, ScharrScratch& scratch);

// Replaces `gradients` by those of `points`, given at full resolution. After a failure they are empty.
Status calcSpatGradMat(ConstPlane<uint8_t> level, std::span<const Point2f> points, LevelGradients& gradients,
                       WinSize window, int levelNumber);

// Compares a stored window with the one whose top left is `corner`. The sums are exact.
_ImgMismatch windowMismatch(ConstPlane<uint8_t> level, Point2f corner, const _SpatGradResults& stored,
                            std::vector<uint8_t>& scratch);

// The same around `point`, summed in single precision.
_ImgMismatch calcImgMismatchVec(ConstPlane<uint8_t> level, Point2f point, const _SpatGradResults& stored);

// Their mean absolute difference, in grey levels.
float windowError(ConstPlane<uint8_t> level, Point2f corner, const _SpatGradResults& stored);

// For the pixel itself, and those to its right, below it, and below right.
struct FlowWeights {
  int16_t w00, w01, w10, w11;
};

// Where a run of samples finds those four pixels.
struct FlowTaps {
  const uint8_t *here, *right, *below, *belowRight;
};

// Over stripes of high contrast the window sums exceed 32 bits.
struct MismatchSums {
  int64_t x = 0, y = 0;
};

namespace neon {

int scharrColumns(const uint8_t* above, const uint8_t* row, const uint8_t* below, int16_t* smooth,
                  int16_t* difference, int count);
int addMismatch(FlowTaps taps, FlowWeights weights, const int16_t* samples, const FlowDerivative* derivatives,
                int count, MismatchSums& sums);

}  // namespace neon
}  // namespace arx
