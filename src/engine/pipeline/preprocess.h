// Noise filtering and pre-sharpening of the frames, before they are fused.
#pragma once

#include "engine/pipeline/context.h"
#include "image/stage_records.h"
#include "platform/status.h"

namespace arx {

// Fills the work copies of the frames from ctx.preprocessed up to params.count. It filters a window around
// the zoom window and copies a rim around that; the rest of a work copy stays 0, unless the Haar
// filter, which takes whole frames, fills it. The frames are only read.
Status arx_vexa_sr_preprocess(const arx_vexa_sr_params_t& params, arx_vexa_private_t& ctx);

// The zoom window of `frame`, a tenth larger, with even edges and inside the frame.
Rect filterWindowOf(const arx_vexa_buffer_t& frame);

}  // namespace arx
