#include "filtergraph/nodes/motion/motion_ramp.h"

#include "platform/cpu.h"

namespace arx::FilterGraph {

void motionRampRow(ConstPlane<uint8_t> motionMap, int y, MotionRamp ramp, Range columns,
                   int16_t* __restrict row) {
  if (columns.empty()) return;
  const uint8_t* motion = motionMap.clampedRow(y / 2);

  const Range samples{(columns.start + 1) / 2, columns.end / 2};
  int i = samples.start;
  if constexpr (kHasNeon) i = neon::motionRampPairs(motion, ramp, samples, row);
  for (; i < samples.end; ++i) row[2 * i] = row[2 * i + 1] = ramp.at(motion[i]);

  // Either end may be half a pair.
  for (const int x : {columns.start, columns.end - 1}) row[x] = ramp.at(motionMap.clampedAt(x / 2, y / 2));
}

}  // namespace arx::FilterGraph
