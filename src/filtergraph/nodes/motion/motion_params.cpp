/*
 * Fills parameter rows from the motion map by handing a ramp to motionRampRow. A MotionParam uses
 * the one ramp it was built with, while a ShrinkParam keeps three channels in each row and builds
 * a ramp for each pair that varies.
 */
#include "filtergraph/nodes/motion/motion_params.h"

#include <algorithm>

#include "image/fixed_point.h"

namespace arx::FilterGraph {

MotionParam::MotionParam(MotionRamp ramp, std::string name, const ImageDesc& desc,
                         ConstPlane<uint8_t> motionMap)
    : ParamNode(std::move(name), desc), mMotion(motionMap), mRamp(ramp) {}

void MotionParam::calculate(int16_t* row, int y, Range columns) {
  motionRampRow(mMotion, y, mRamp, columns, row);
}

ShrinkParam::ShrinkParam(std::string name, const ImageDesc& desc, ConstPlane<uint8_t> motionMap,
                         const ShrinkPairs& ends, int blendBits)
    : ParamNode(std::move(name), desc, {}, 3), pairs(ends), mMotion(motionMap), mBlendBits(blendBits) {}

ShrinkRows ShrinkParam::rows(int y) {
  const int16_t* first = row(evenFloor(y));
  // The channels follow the order in which calculate() writes them: thr, slp, sln.
  return {first, first + channelStride(), first + 2 * channelStride()};
}

void ShrinkParam::calculate(int16_t* row, int y, Range columns) {
  for (const MotionPair pair : {pairs.thr, pairs.slp, pairs.sln}) {
    if (pair.constant()) {
      // The blend of two equal ends is that same value at every map level, so the map need not be
      // read.
      std::fill_n(row + columns.start, columns.size(), pair.lo);
    } else {
      motionRampRow(mMotion, y, MotionRamp::blend(pair, mBlendBits), columns, row);
    }
    row += channelStride();
  }
}

}  // namespace arx::FilterGraph
