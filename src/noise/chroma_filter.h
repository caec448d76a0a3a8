// The chroma noise filter: a 3x3 median per channel, then a three-level pyramid that clears small details.
#pragma once

#include <cstdint>
#include <span>

#include "image/plane.h"
#include "platform/status.h"

namespace arx {

inline constexpr int kChromaPyramidLevels = 3;

// Filters an interleaved chroma plane, or a window of one. `destination` has the size of `source`, and is the
// same plane or does not overlap it.
//
// `thresholds` run from the finest level to the coarsest; when all are 0 there is no pyramid. With neither a
// pyramid nor a median, and also when memory runs out, the destination is left as it was.
Status sr_cnf_process(ConstPlane<uint8_t> source, Plane<uint8_t> destination,
                      std::span<const uint8_t, kChromaPyramidLevels> thresholds, bool median);

}  // namespace arx
