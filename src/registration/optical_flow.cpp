/*
 * Finds where the points of one image lie in another, from the coarsest pyramid level to the
 * finest tracked one. calcOpticalFlowPyrLK checks or builds the pyramids and hands over to
 * trackFromCoarseToFine, which calls LKTracker once per level; there iterate moves each point by
 * small steps. FlowResult's points carry the estimate down, so a level starts where the coarser
 * one ended. When buildSpatGradMat has run for the same points, its stored windows are used
 * instead of sampling them again.
 */
#include "registration/optical_flow.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/log.h"

namespace arx {
namespace {

constexpr int kMaxFlowIterations = 100;
constexpr float kMaxFlowEpsilon = 10;
constexpr double kOscillation = 0.01;  // two steps that cancel to within this many pixels end the iteration

// Moves `position` by Gauss-Newton steps. Returns false when its window leaves the level.
bool iterate(const _SpatGradResults& stored, ConstPlane<uint8_t> next, const FlowOptions& options,
             Point2f& position, std::vector<uint8_t>& scratch) {
  const Point2f half = halfWindow(options.window);
  const auto [gxx, gyy, gxy] = stored.matOverDet;
  Point2f corner = windowCorner(position, options.window), previous;
  for (int iteration = 0; iteration < options.criteria.maxCount; ++iteration) {
    if (!windowMeetsLevel(corner, next.size(), options.window)) return false;
    const auto [bx, by] = windowMismatch(next, corner, stored, scratch);
    // The step is minus the inverse of the 2 x 2 gradient matrix times the mismatch. The stored
    // entries already contain the division by the determinant.
    const Point2f step{gxy * by - gyy * bx, gxy * bx - gxx * by};
    corner = {corner.x + step.x, corner.y + step.y};
    // Written on every step, so a point that then leaves the level keeps the last position
    // reached, and the next finer level goes on from it.
    position = {corner.x + half.x, corner.y + half.y};

    if (step.x * step.x + step.y * step.y <= options.criteria.epsilon) break;
    // A step of (0.300, -0.200) after (-0.295, 0.204) leaves 0.005 and 0.004: the point only
    // swings between two places. The first iteration has no earlier step to compare with.
    if (iteration > 0 && std::abs(step.x + previous.x) < kOscillation &&
        std::abs(step.y + previous.y) < kOscillation) {
      break;
    }
    previous = step;
  }
  return true;
}

// The top left corners of the windows whose middle lies inside the level's border.
Rect measurableCorners(Size level, WinSize window) {
  const Rect interior = levelInterior(level, window);
  return {-((window.width - 1) / 2), -((window.height - 1) / 2), interior.width, interior.height};
}

// A pyramid built for maxLevel 0 has one level as well, but its size includes the border and so
// differs from imageSize.
bool isPlainImage(const Pyramid& pyr, Size imageSize) {
  return pyr.size() == 1 && pyr[0].pixels.size() == imageSize;
}

bool hasTrackedLevels(const Pyramid& pyr, int maxLevel) {
  return std::ssize(pyr) > maxLevel && pyr[finestTrackedLevel(maxLevel)].pixels.data != nullptr;
}

void prepareLists(std::span<const Point2f> prevPts, const FlowOptions& options, FlowResult& flow) {
  const size_t count = prevPts.size();
  if (flow.nextPts.size() != count) flow.nextPts.assign(count, {});
  // Existing entries keep their value, and LKTracker never raises a 0 to 1, so a point passed in
  // as lost stays lost.
  flow.status.resize(count, 1);
  if (!flow.error.empty() || !(options.flags & kFlowNoErrorList)) flow.error.resize(count);
  if (options.flags & kFlowUseInitialPoints) return;
  for (size_t i = 0; i < count; ++i) flow.nextPts[i] = pointOnLevel(prevPts[i], options.maxLevel);
}

Status trackFromCoarseToFine(const Pyramid& prev, const Pyramid& next, std::span<const Point2f> prevPts,
                             const FlowOptions& options, FlowResult& flow) {
  for (int level = options.maxLevel; level >= finestTrackedLevel(options.maxLevel); --level) {
    LevelGradients sampledHere;
    // Stored windows serve only the points they were sampled for. Others go into a local, which
    // leaves `prev` unchanged and lives until LKTracker returns.
    const bool isStored = prev[level].gradResults.belongTo(prevPts);
    if (!isStored) {
      RETURN_IF_FAILED(calcSpatGradMat(prev[level].pixels, prevPts, sampledHere, options.window, level));
    }
    LKTracker((isStored ? prev[level].gradResults : sampledHere).results.span(), next[level].pixels, level,
              options, flow);
    if (level == 0) break;
    // With maxLevel 3 the levels are 3, 2 and 1, and the doubling after level 1 brings x = 12.5 to
    // 25 at full resolution. Level 0 is already at that scale.
    for (Point2f& point : flow.nextPts) point = scaledPoint(point, 2);
  }
  return Status::kOk;
}

}  // namespace

Status buildSpatGradMat(Pyramid& pyr, std::span<const Point2f> points, WinSize window, int maxLevel) {
  for (int level = maxLevel; level >= finestTrackedLevel(maxLevel); --level) {
    if (failed(calcSpatGradMat(pyr[level].pixels, points, pyr[level].gradResults, window, level))) {
      VEXA_LOG(kError, kTagVexa, "Error: %s: %d cannot allocate memory...", __func__, __LINE__);
      return Status::kFailed;
    }
  }
  return Status::kOk;
}

void LKTracker(std::span<const _SpatGradResults> prev, ConstPlane<uint8_t> next, int level,
               const FlowOptions& options, FlowResult& flow) {
  const bool isFinalLevel = level == finestTrackedLevel(options.maxLevel);
  const bool wantsMinEig = options.flags & kFlowMinEigAsError;
  std::vector<uint8_t> scratch;
  for (size_t i = 0; i < prev.size(); ++i) {
    const _SpatGradResults& stored = prev[i];
    const auto setError = [&](double error) {
      if (!flow.error.empty()) flow.error[i] = static_cast<float>(error);
    };

    const bool hasWindow = !stored.winImage.empty();
    if (hasWindow && wantsMinEig) setError(stored.minEig);
    const bool tracked = hasWindow && stored.minEig >= options.minEigThreshold &&
                         iterate(stored, next, options, flow.nextPts[i], scratch);
    // On a coarser level a failure costs only that level's refinement: the point keeps its
    // estimate and is tried again on the next.
    if (!isFinalLevel) continue;

    if (!tracked) flow.status[i] = 0;
    if (!hasWindow) setError(0);
    // Without an error list, or with eigenvalues as errors, the position test below is skipped
    // too, and the status rests on `tracked` and the value passed in.
    if (!flow.status[i] || wantsMinEig || flow.error.empty()) continue;
    const Point2f corner = windowCorner(flow.nextPts[i], options.window);
    flow.status[i] = liesIn(corner, measurableCorners(next.size(), options.window));
    setError(flow.status[i] ? windowError(next, corner, stored) : 0);
  }
}

Status calcOpticalFlowPyrLK(const Pyramid& prevPyr, const Pyramid& nextPyr, std::span<const Point2f> prevPts,
                            Size imageSize, FlowOptions options, FlowResult& flow) {
  const int maxLevel = options.maxLevel;
  prepareLists(prevPts, options, flow);

  Pyramid builtPrev, builtNext;
  if (isPlainImage(prevPyr, imageSize)) {
    if (failed(buildOpticalFlowPyramid(prevPyr[0].pixels, builtPrev, options.window, maxLevel))) {
      VEXA_LOG(kError, kTagVexa, "Error: %s: %d cannot allocate memory...", __func__, __LINE__);
      return Status::kFailed;
    }
  } else if (std::ssize(prevPyr) != maxLevel + 1 || !hasTrackedLevels(prevPyr, maxLevel) ||
             levelInterior(prevPyr[0].pixels.size(), options.window).size() != imageSize) {
    VEXA_LOG(kError, kTagVexa, "Error: :%s: %d Input Pryamid level and maxlevel doesn't match", __func__,
             __LINE__);
    return Status::kFailed;
  }

  if (isPlainImage(nextPyr, imageSize)) {
    if (failed(buildOpticalFlowPyramid(nextPyr[0].pixels, builtNext, options.window, maxLevel))) {
      VEXA_LOG(kError, kTagVexa, "Error: %s : %d Cannot create pyramids", __func__, __LINE__);
      return Status::kFailed;
    }
  } else if (std::ssize(nextPyr) != maxLevel + 1) {
    std::puts("Error: calcOpticalFlowPyrLK_MSVC: Input Pryamid level and maxlevel doesn't match");
  }
  const Pyramid& next = builtNext.empty() ? nextPyr : builtNext;
  if (!hasTrackedLevels(next, maxLevel)) return Status::kFailed;  // levels to spare do no harm

  // `options` is a copy, so it can be changed for the levels. Squaring here spares iterate a root:
  // 0.01 pixels becomes 0.0001, and the cap of 10 becomes 100.
  const float epsilon = std::clamp(options.criteria.epsilon, 0.0f, kMaxFlowEpsilon);
  options.criteria = {std::clamp(options.criteria.maxCount, 0, kMaxFlowIterations), epsilon * epsilon};
  return trackFromCoarseToFine(builtPrev.empty() ? prevPyr : builtPrev, next, prevPts, options, flow);
}

}  // namespace arx
