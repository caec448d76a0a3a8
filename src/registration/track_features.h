// Follows the reference frame's corners into the other frames of a burst.
//
// A burst calls init, set_points, process for each other frame, and cleanup. Any number of process calls may
// run at once; those in wait mode may begin before init and set_points, and abort may come at any time.
// Nothing else may overlap.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "image/geometry.h"
#include "image/plane.h"
#include "platform/status.h"
#include "registration/pyramid.h"
#include "runtime/mutex.h"

namespace arx {

inline constexpr WinSize gWinSize{21, 21};
inline constexpr int kTrackingMaxLevel = 3;  // with this window, a frame needs 161 pixels each way

// What one burst knows of its reference. Each engine owns one.
struct TrackingState {
  Pyramid refPyr;

  Mutex gMutex;                      // guards the rest
  Condition gCond;                   // broadcast when either flag is raised
  std::vector<Point2f> gPrvCorners;  // the reference's corners, without lost ones
  bool gIsPointSet = false;
  bool aborted = false;
};

// Builds the reference's pyramid, which keeps no pointer into `reference`. Fails when the frame is too small
// or memory runs out.
Status TrackFeatures_init(TrackingState& state, ConstPlane<uint8_t> reference);

// Appends the valid points to the stored corners, samples their windows once for all frames, and releases
// the calls that wait for them. It cannot fail: what it could not sample, each process call samples itself.
void TrackFeatures_set_points(TrackingState& state, std::span<const Point2f> points);

// Writes where `current` shows each of `count` points, or kLostPoint. `count` selects the mode:
//
//   0         Wait mode: waits for set_points, tracks the stored corners and sets `count` to their number.
//             `points` only says which positions are lost already, and may be empty.
//   positive  Explicit mode: tracks the first `count` of `points`. An empty state first gets its pyramid from
//             `reference`, which is read in no other case.
//   negative  Tracks nothing.
//
// Returns kStopTracking, with `outPoints` untouched, when the frame is too small, memory runs out,
// `outPoints` is too short or the wait was aborted.
Status TrackFeatures_process(TrackingState& state, ConstPlane<uint8_t> reference, ConstPlane<uint8_t> current,
                             std::span<const Point2f> points, std::span<Point2f> outPoints, int& count);

// Says that no corners will come: every wait-mode call, now or later, fails. Cleanup does not undo this.
void TrackFeatures_abort(TrackingState& state);

// Frees the pyramid and forgets the corners.
void TrackFeatures_cleanup(TrackingState& state);

}  // namespace arx
