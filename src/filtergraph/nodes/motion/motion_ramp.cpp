#include "filtergraph/nodes/motion/motion_ramp.h"

#include "platform/cpu.h"

namespace arx::FilterGraph {

void motionRampRow(ConstPlane<uint8_t> motionMap, int y, MotionRamp ramp, Range columns,
                   int16_t* __restrict row) {
  if (columns.empty()) return;
  const uint8_t* motion = motionMap.clampedRow(y / 2);

  // Pairs beyond the map's last column take that column, as every column does at the ends.
  const Range samples{(columns.start + 1) / 2, columns.end / 2};
  const Range inside = commonRange(samples, {0, motionMap.width});
  int i = samples.start;
  if constexpr (kHasNeon) i = neon::motionRampPairs(motion, ramp, inside, row);
  for (; i < inside.end; ++i) row[2 * i] = row[2 * i + 1] = ramp.at(motion[i]);
  for (; i < samples.end; ++i) row[2 * i] = row[2 * i + 1] = ramp.at(motion[motionMap.width - 1]);

  // Either end may be half a pair.
  for (const int x : {columns.start, columns.end - 1}) row[x] = ramp.at(motionMap.clampedAt(x / 2, y / 2));
}

}  // namespace arx::FilterGraph
