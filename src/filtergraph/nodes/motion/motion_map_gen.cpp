/*
 * Turns a line of weight sums into a line of the motion map. The hue factors must be ready before
 * the level row multiplies by them, and the optional radial falloff comes last because it lowers
 * the finished values in place.
 */
#include "filtergraph/nodes/motion/motion_map_gen.h"

namespace arx::FilterGraph {

MotionMapGen::MotionMapGen(const ImageDesc& in, const ImageDesc& out, bool halving,
                           const MotionMapParams& params)
    : Node("MotionMapGen", in, {}, out),
      mHalving(halving),
      mParams(params),
      mLevel(MotionLevel::of(params.refWeight, params.frameCount, params.sevenBit)),
      mRadial(RadialFalloff::of(out.input.size())),
      mWeightPort(this, kTagWeightSum, halving ? Sampling::decimated(2, 2) : Sampling::stencil()) {}

Status MotionMapGen::initialize() { return allocate(mHueRow, xRange().end); }

void MotionMapGen::operator()(Range x) {
  // The chroma row has two bytes for each map pixel, hence twice the start column.
  nearestChromaGains(*mParams.hueTable, mParams.chroma.row(y()) + 2 * x.start, x.size(), mHueRow + x.start);
  const auto levelRow = mHalving ? motionLevelRow<2> : motionLevelRow<1>;
  levelRow(mLevel, mWeightPort.line(), mHueRow, mMapEdge.line(), x);
  if (mParams.radial) radialFalloffRow(mRadial, y(), mMapEdge.line(), x);
}

}  // namespace arx::FilterGraph
