// Pyramidal Lucas-Kanade tracking in fixed point.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "image/geometry.h"
#include "platform/status.h"
#include "registration/flow_window.h"
#include "registration/pyramid.h"

namespace arx {

// A point's iteration on one level ends after maxCount steps, or at a step of at most epsilon pixels.
struct Criteria {
  int maxCount = 30;
  float epsilon = 0.01f;
};

enum FlowFlags {
  kFlowUseInitialPoints = 1,  // the result's points already hold guesses, at the coarsest level's scale
  kFlowMinEigAsError = 2,     // the error of a point is its minimum eigenvalue
  kFlowNoErrorList = 4,       // an empty error list stays empty
};

struct FlowOptions {
  WinSize window;
  int maxLevel = 0;
  Criteria criteria{};
  int flags = 0;
  double minEigThreshold = 1e-4;  // a point with weaker gradients is lost
};

// One entry per point.
struct FlowResult {
  std::vector<Point2f> nextPts;
  std::vector<uint8_t> status;  // 1 while tracked, 0 once lost
  std::vector<float> error;     // mean absolute difference of the two windows; none is computed when empty
};

// Samples the windows of `points` on every tracked level, for all later calls that track these points.
Status buildSpatGradMat(Pyramid& pyr, std::span<const Point2f> points, WinSize window, int maxLevel);

// Iterates every point on one level of the next image; flow.nextPts are at that level's scale, and the
// criteria's epsilon is squared. A point is given up only on the finest tracked level.
void LKTracker(std::span<const _SpatGradResults> prev, ConstPlane<uint8_t> next, int level,
               const FlowOptions& options, FlowResult& flow);

// Finds `prevPts` in the next image. Either pyramid may also be a single plain image of `imageSize`, from
// which one is built. Both are only read: windows that `prevPyr` does not hold for these very points are
// sampled for this call.
Status calcOpticalFlowPyrLK(const Pyramid& prevPyr, const Pyramid& nextPyr, std::span<const Point2f> prevPts,
                            Size imageSize, FlowOptions options, FlowResult& flow);

}  // namespace arx
