// How much a frame may differ from the reference before it loses weight, for each 2 x 2 block of the grid.
// Edges tolerate more than flat areas, and all tolerate less when much of the scene has changed.
#pragma once

#include <cstdint>

#include "filtergraph/task_scheduler.h"
#include "image/plane.h"
#include "platform/status.h"

namespace arx {

// From 2 down to 0.1, as the share of samples that differ by 3 x `peak` or more grows.
double denominatorScale(double changedPercent);

// denominator = max(1, round(scale x (local edge strength of the reference + peak)))
//
// `reference` and `frame`, which is warped onto it, are luma planes of one size and stride. `denominators` is
// packed, and half their size, rounded down; planes of other sizes fail. `peak` is the tuning's, in grey
// levels.
//
// Waits first for all that `scheduler` holds, such as the frame's warp, and returns a failure of that too.
Status fillDenom(FilterGraph::TaskScheduler& scheduler, ConstPlane<uint8_t> reference,
                 ConstPlane<uint8_t> frame, int peak, Plane<uint16_t> denominators);

}  // namespace arx
