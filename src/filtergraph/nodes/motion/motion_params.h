// Parameter nodes whose rows follow the motion map. `desc` is the readers' luma, and the map has half its
// size, so lines 2k and 2k + 1 have the same parameters: ask for row(y & ~1).
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "filtergraph/nodes/motion/motion_ramp.h"
#include "filtergraph/param_node.h"

namespace arx::FilterGraph {

// A gain of (m + 1) / 128 times pair.lo for the map value m, and at least pair.hi.
class MotionParam : public ParamNode<int16_t> {
 public:
  MotionParam(std::string name, const ImageDesc& desc, ConstPlane<uint8_t> motionMap, MotionPair pair)
      : MotionParam(MotionRamp::gainAboveFloor(pair), std::move(name), desc, motionMap) {}

 protected:
  MotionParam(MotionRamp ramp, std::string name, const ImageDesc& desc, ConstPlane<uint8_t> motionMap);

 private:
  void calculate(int16_t* row, int y, Range columns) override;

  const ConstPlane<uint8_t> mMotion;
  const MotionRamp mRamp;
};

// A blend that gives pair.lo at map value 255 and nearly pair.hi at 0.
class MotionParamENF final : public MotionParam {
 public:
  MotionParamENF(std::string name, const ImageDesc& desc, ConstPlane<uint8_t> motionMap, MotionPair pair)
      : MotionParam(MotionRamp::blend(pair, 8), std::move(name), desc, motionMap) {}
};

// The NoiseCurve of a wavelet band.
struct ShrinkPairs {
  MotionPair thr;  // in the band's units
  MotionPair slp;  // Q8 rise below the threshold
  MotionPair sln;  // Q8 fall above it
};

// The same for each column of one line.
struct ShrinkRows {
  const int16_t* thr;
  const int16_t* slp;
  const int16_t* sln;
};

// Blends the three pairs of a NoiseCurve. They reach their `lo` at the map value 2^blendBits - 1.
class ShrinkParam : public ParamNode<int16_t> {
 public:
  ShrinkParam(std::string name, const ImageDesc& desc, ConstPlane<uint8_t> motionMap, const ShrinkPairs& ends,
              int blendBits);

  // For any line y; valid until another line is asked for.
  ShrinkRows rows(int y);

  const ShrinkPairs pairs;

 private:
  void calculate(int16_t* row, int y, Range columns) override;

  const ConstPlane<uint8_t> mMotion;
  const int mBlendBits;
};

template <int kBlendBits>
requires(kBlendBits == 7 || kBlendBits == 8) struct Motion3Param final : ShrinkParam {
  Motion3Param(std::string name, const ImageDesc& desc, ConstPlane<uint8_t> motionMap,
               const ShrinkPairs& ends)
      : ShrinkParam(std::move(name), desc, motionMap, ends, kBlendBits) {}
};

}  // namespace arx::FilterGraph
