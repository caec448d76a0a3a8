// How far a warped frame is from the reference, per map pixel.
//
// Map pixel (x, y) stands for the nearest luma pixel, (2x, 2y) at kHalfMapStep, and for pair x of chroma row
// y; where the map overhangs the image, for the last ones. Both functions take whole planes and write only
// `rect`, which is in map pixels, so disjoint rectangles may run at the same time.
#pragma once

#include <cstdint>

#include "fusion/noise_estimate.h"
#include "image/coarse_map.h"
#include "image/plane.h"

namespace arx {

// The reference at map resolution: one luma byte and one V, U pair per map pixel.
struct ReferenceMaps {
  Plane<uint8_t> luma;
  Plane<uint8_t> chroma;  // twice as many bytes in a row

  static constexpr size_t packedBytes(Size mapSize) { return 3 * mapSize.area(); }
  static constexpr ReferenceMaps packed(uint8_t* data, Size mapSize) {
    return {Plane<uint8_t>::packed(data, mapSize),
            Plane<uint8_t>::packed(data + mapSize.area(), {2 * mapSize.width, mapSize.height})};
  }
};

// Copy mode: fills the maps from the warped reference.
void vkt_measureFrameError(ConstNv21 warpedReference, ReferenceMaps reference, Rect rect, int mapStep);

// Error mode. With d a channel's difference, n its noise sum and w its weight:
//   s = wY max(dY^2 - 2 nY, 0) + wV max(dV^2 - 4 nV, 0) + wU max(dU^2 - 4 nU, 0)
//   error = min(round(s / 4096), 65535)
void vkt_measureFrameError(ConstNv21 warped, ReferenceMaps reference, Plane<uint16_t> error, Rect rect,
                           int mapStep, const NoiseEstimate& noise);

}  // namespace arx
