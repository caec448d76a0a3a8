// Parameters that follow the motion map. A map value is 0 where only the reference frame contributed and
// rises with the weight of the other frames; one value serves 2 x 2 luma pixels.
#pragma once

#include <algorithm>
#include <cstdint>

#include "filtergraph/image_desc.h"
#include "image/plane.h"

namespace arx::FilterGraph {

// The two ends of a parameter.
struct MotionPair {
  int16_t lo = 0;  // where the frames fused well
  int16_t hi = 0;  // where the scene moved

  constexpr bool constant() const { return lo == hi; }
  friend constexpr bool operator==(MotionPair, MotionPair) = default;
};

// A parameter as a straight line over the map's values.
struct MotionRamp {
  static constexpr int kBits = 8;  // of the slope and the offset

  uint8_t top;  // higher map values count as this one
  int32_t slope;
  int32_t offset;
  int16_t floor = INT16_MIN;

  // ((m + 1) x lo + (top - m) x hi) / 2^bits, rounded, with top = 2^bits - 1.
  static constexpr MotionRamp blend(MotionPair pair, int bits) {
    const int top = (1 << bits) - 1, scale = 1 << (kBits - bits);
    return {static_cast<uint8_t>(top), (pair.lo - pair.hi) * scale,
            (pair.lo + top * pair.hi) * scale + (1 << kBits) / 2};
  }

  // (m + 1) x lo / 128, rounded, and at least hi.
  static constexpr MotionRamp gainAboveFloor(MotionPair pair) {
    return {UINT8_MAX, 2 * pair.lo, 2 * pair.lo + (1 << kBits) / 2, pair.hi};
  }

  constexpr int16_t at(uint8_t motion) const {
    return static_cast<int16_t>(std::max<int32_t>((std::min(motion, top) * slope + offset) >> kBits, floor));
  }
};

// Writes the parameter of luma line `y` to those `columns` of `row`. Where the map has no element for a
// pixel, its nearest one serves.
void motionRampRow(ConstPlane<uint8_t> motionMap, int y, MotionRamp ramp, Range columns, int16_t* row);

namespace neon {
// Two columns for each of the map's `samples`. Returns the sample reached.
int motionRampPairs(const uint8_t* motion, MotionRamp ramp, Range samples, int16_t* row);
}  // namespace neon

}  // namespace arx::FilterGraph
