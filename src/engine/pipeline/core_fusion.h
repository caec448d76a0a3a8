// The heart of the first generation: chooses the frames, fuses them and post-processes the result.
#pragma once

#include <optional>

#include "engine/pipeline/context.h"
#include "image/stage_records.h"
#include "platform/status.h"
#include "registration/track_features.h"

namespace arx {

// Follows arx_vexa_sr_reference, once every frame is pre-processed and tracked.
// It cleans params.corners, enters each frame's fit in `result`, frees what `tracker` holds
// and leaves the finished image in ctx.out_data.
Status arx_vexa_sr(const arx_vexa_sr_params_t& params, arx_vexa_sr_result_t& result, arx_vexa_private_t& ctx,
                   TrackingState& tracker);

// Enters the transform and the fit error of a frame other than the reference in `result`. Returns whether the
// frame can be fused: it must fit, and have the reference's ISO.
[[nodiscard]] bool fitFrame(const arx_vexa_sr_params_t& params, int index, arx_vexa_sr_result_t& result);

// How much the reference's faces move across the valid frames among the first params.count: a Q8 factor,
// which is kNoFaceMotion when the tuning does not ask for it, or kFaceMotionFailed.
[[nodiscard]] int arx_get_face_motion_score(const arx_vexa_sr_params_t& params,
                                            const arx_vexa_sr_result_t& result,
                                            const arx_vexa_private_t& ctx);

// The frame to compare the reference with for the noise estimate: the farthest valid one within half the
// burst, or else the nearest; the earlier of two. Nothing when only the reference is valid.
std::optional<int> chooseNoisePartner(const PerFrame<bool>& valid, int count, int reference);

}  // namespace arx
