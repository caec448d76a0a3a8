#include "filtergraph/nodes/motion/motion_ramp.h"

#include <algorithm>

#include "platform/cpu.h"

namespace arx::FilterGraph {

void motionRampRow(ConstPlane<uint8_t> motionMap, int y, MotionRamp ramp, Range columns,
                   int16_t* __restrict row) {
  if (columns.empty()) return;
  const uint8_t* motion = motionMap.clampedRow(y >> 1);

  // Sample i serves columns 2i and 2i + 1. Pairs beyond the map, on either side, take its nearest column.
  const Range samples{(columns.start + 1) >> 1, columns.end >> 1};
  const Range inside = commonRange(samples, {0, motionMap.width});
  int i = samples.start;
  for (; i < std::min(samples.end, 0); ++i) row[2 * i] = row[2 * i + 1] = ramp.at(motion[0]);
  if constexpr (kHasNeon) i = neon::motionRampPairs(motion, ramp, {i, inside.end}, row);
  for (; i < inside.end; ++i) row[2 * i] = row[2 * i + 1] = ramp.at(motion[i]);
  for (; i < samples.end; ++i) row[2 * i] = row[2 * i + 1] = ramp.at(motion[motionMap.width - 1]);

  // Either end may be half a pair.
  for (const int x : {columns.start, columns.end - 1}) row[x] = ramp.at(motionMap.clampedAt(x >> 1, y >> 1));
}

}  // namespace arx::FilterGraph
