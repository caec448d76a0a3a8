/*
 * Tracks the reference image's corners into other frames, with a TrackingState shared between
 * threads. TrackFeatures_init builds the reference pyramid, and TrackFeatures_set_points stores
 * the corners, samples their windows and wakes the waiting calls. TrackFeatures_process waits for
 * those corners when its count is 0, and otherwise uses the points it is given; both ways lead
 * through calcOpticalFlowPyrLK to a list in the order of the input. gMutex guards the corners and
 * the two flags that end the wait.
 */
#include "registration/track_features.h"

#include <algorithm>
#include <iterator>

#include "registration/optical_flow.h"
#include "runtime/strip_threads.h"

namespace arx {
namespace {

constexpr FlowOptions kTrackingOptions{
    .window = gWinSize, .maxLevel = kTrackingMaxLevel, .flags = kFlowNoErrorList};

void appendValid(std::span<const Point2f> points, std::vector<Point2f>& list) {
  std::ranges::remove_copy_if(points, std::back_inserter(list), &Point2f::lost);
}

// Samples the stored corners' windows on one level.
Status thread_func(TrackingState& state, int level) {
  _Img& image = state.refPyr[level];
  return calcSpatGradMat(image.pixels, state.gPrvCorners, image.gradResults, gWinSize, level);
}

Status waitForCorners(TrackingState& state, std::vector<Point2f>& corners) {
  const Mutex::Autolock lock(state.gMutex);
  // TrackFeatures_set_points holds the mutex until its sampling is over, so a call that wakes
  // finds the windows finished. An abort wins even when the corners are set.
  state.gCond.wait(state.gMutex, [&] { return state.gIsPointSet || state.aborted; });
  if (state.aborted) return Status::kStopTracking;
  corners = state.gPrvCorners;
  return Status::kOk;
}

// Beyond a frame's edge the pyramid holds a mirror image, which moves against the scene. A window that
// reaches into it can be matched several pixels off, so such matches count only where there are few others.
void dropMirroredMatches(std::span<const Point2f> corners, Size frame, FlowResult& flow) {
  constexpr int kEnoughMatches = 32;
  const Rect clear = levelInterior(frame, gWinSize);  // half a window on level 1, the finest that is tracked
  std::vector<uint8_t> kept = flow.status;
  for (size_t i = 0; i < corners.size(); ++i) {
    if (!liesIn(corners[i], clear) || !liesIn(flow.nextPts[i], clear)) kept[i] = 0;
  }
  // With 32 clear matches or more the others are dropped; with 31 even the matches near the edge
  // stay.
  if (std::ranges::count(kept, 1) >= kEnoughMatches) flow.status = std::move(kept);
}

Status track(TrackingState& state, ConstPlane<uint8_t> reference, ConstPlane<uint8_t> current,
             std::span<const Point2f> points, std::span<Point2f> outPoints, int& count) {
  const bool waits = count == 0;
  std::vector<Point2f> corners;
  if (!waits) {
    if (count > std::ssize(points)) return Status::kInvalid;
    appendValid(points.first(std::max(count, 0)), corners);
    // The first call to get here builds the reference pyramid; while that exists, later calls do
    // not look at `reference`.
    if (state.refPyr.empty()) {
      RETURN_IF_FAILED(TrackFeatures_init(state, reference));
      RETURN_IF_FAILED(buildSpatGradMat(state.refPyr, corners, gWinSize, kTrackingMaxLevel));
    }
  }

  // Built before the wait, while the reference's corners are still being found.
  Pyramid pyramid;
  RETURN_IF_FAILED(buildOpticalFlowPyramid(current, pyramid, gWinSize, kTrackingMaxLevel));
  if (waits) {
    RETURN_IF_FAILED(waitForCorners(state, corners));
    count = static_cast<int>(corners.size());
  }
  if (count > std::ssize(outPoints)) return Status::kInvalid;

  FlowResult flow;
  if (!corners.empty()) {
    RETURN_IF_FAILED(
        calcOpticalFlowPyrLK(state.refPyr, pyramid, corners, current.size(), kTrackingOptions, flow));
    dropMirroredMatches(corners, current.size(), flow);
  }
  // Lost points were left out of `corners`, so two indices run: for {A, lost, B} entry 0 gets
  // result 0, entry 1 kLostPoint and entry 2 result 1.
  for (int i = 0, corner = 0; i < count; ++i) {
    const bool wasTracked = i >= std::ssize(points) || !points[i].lost();
    outPoints[i] = wasTracked && flow.status[corner] ? flow.nextPts[corner] : kLostPoint;
    if (wasTracked) ++corner;
  }
  return Status::kOk;
}

}  // namespace

Status TrackFeatures_init(TrackingState& state, ConstPlane<uint8_t> reference) {
  return buildOpticalFlowPyramid(reference, state.refPyr, gWinSize, kTrackingMaxLevel);
}

void TrackFeatures_set_points(TrackingState& state, std::span<const Point2f> points) {
  const Mutex::Autolock lock(state.gMutex);
  // This appends, so TrackFeatures_cleanup has to empty the list before the corners of another
  // reference are set.
  appendValid(points, state.gPrvCorners);
  if (!state.refPyr.empty()) {
    // A level that fails is left without results, which the tracker notices.
    static_cast<void>(vkt_create_threads_and_wait(kTrackingMaxLevel, [&](vexa_pthread_arg_t strip) {
      // The strips go from kTrackingMaxLevel down to level 1, and each writes only its own level's
      // results.
      return thread_func(state, kTrackingMaxLevel - strip.index);
    }));
  }
  state.gIsPointSet = true;
  state.gCond.broadcast();
}

Status TrackFeatures_process(TrackingState& state, ConstPlane<uint8_t> reference, ConstPlane<uint8_t> current,
                             std::span<const Point2f> points, std::span<Point2f> outPoints, int& count) {
  const Status status =
      withoutExceptions([&] { return track(state, reference, current, points, outPoints, count); });
  // Every failure, a bad count included, reaches the caller as kStopTracking.
  return failed(status) ? Status::kStopTracking : Status::kOk;
}

void TrackFeatures_abort(TrackingState& state) {
  const Mutex::Autolock lock(state.gMutex);
  state.aborted = true;
  state.gCond.broadcast();
}

// track reads the pyramid without holding the mutex, so no TrackFeatures_process call may still be
// running.
void TrackFeatures_cleanup(TrackingState& state) {
  const Mutex::Autolock lock(state.gMutex);
  deletePyramid(state.refPyr);
  state.gPrvCorners.clear();
  state.gIsPointSet = false;
}

}  // namespace arx
