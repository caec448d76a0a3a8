// Fades a frame out along its warped border, so that it ends in no seam.
#pragma once

#include <cstdint>

#include "fusion/grid_mapping.h"
#include "image/coarse_map.h"
#include "image/plane.h"
#include "platform/status.h"

namespace arx {

// Clears the weights outside `valid`, which is in image pixels, then replaces those in a band along each side
// that the frame does not reach by their 8 x 8 mean. Weights are below 8192. `weightSum` follows every
// change; it may be an empty plane. Fails only for want of memory, after the clearing.
Status vkt_blurEdges(Plane<uint16_t> weights, Plane<uint16_t> weightSum, const Quadrilateral& valid,
                     int mapStep);

// The same at kHalfMapStep, without a weight sum.
Status vkt_blurEdges_8bit(Plane<uint8_t> weights, const Quadrilateral& valid);

}  // namespace arx
