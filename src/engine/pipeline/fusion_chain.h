// Blends the registered frames into the accumulators and normalises the sums.
//
// Each frame is warped and measured on several threads, then weighed and blended on one. The threads of all
// frames start at once, and links keep them in order: while one frame is blended, the next is warped into the
// other of two planes.
#pragma once

#include "engine/pipeline/context.h"
#include "image/stage_records.h"
#include "platform/status.h"

namespace arx {

// Takes every valid frame among the first `count` but the reference, which is in the accumulators already.
// The weighted mean ends up in ctx.plane_a; ctx.out_data is overwritten on the way.
Status fuseValidFrames(const arx_vexa_sr_result_t& result, int count, arx_vexa_private_t& ctx);

}  // namespace arx
