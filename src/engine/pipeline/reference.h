// The start of the first generation's fusion: the reference, against which the other frames are measured.
#pragma once

#include "engine/pipeline/context.h"
#include "image/stage_records.h"
#include "platform/status.h"

namespace arx {

// Scales the pre-processed reference onto the grid, seeds the accumulators with it and keeps its samples at
// map resolution. It also enters the reference in `result`.
Status arx_vexa_sr_reference(arx_vexa_sr_result_t& result, arx_vexa_private_t& ctx);

// This generation has no measure of blur: logs a score of 0.
void arx_vexa_reference_select();

}  // namespace arx
