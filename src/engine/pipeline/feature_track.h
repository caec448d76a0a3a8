// The registration step of one frame.
#pragma once

#include "image/frame.h"
#include "platform/status.h"
#include "registration/track_features.h"

namespace arx {

struct feature_track_args {
  const arx_vexa_buffer_t& frame;
  bool is_reference;
  bool others_follow = true;  // other frames are to be tracked against the reference
};

// For the reference: finds its corners outside the faces, which move on their own, and hands them to
// `tracker`, with the pyramid that tracking needs when others follow. For any other frame: waits for those
// corners and finds them again.
// After a failure the count is kNoList.
Status arx_vexa_feature_track(const feature_track_args& args, TrackingState& tracker,
                              arx_vexa_corners_t& corners);

// Ends tracking for the burst.
inline void arx_vexa_trackfeature_release(TrackingState& tracker) { TrackFeatures_cleanup(tracker); }

// The part of a frame in which corners are tracked.
inline Rect get_tracking_window(const arx_vexa_buffer_t& frame) { return Rect::of(frame.size()); }

}  // namespace arx
