// The node that turns the weight sum of a fused frame into the motion map.
#pragma once

#include <cstdint>

#include "filtergraph/node.h"
#include "filtergraph/nodes/motion/motion_map_rows.h"
#include "filtergraph/nodes/multi_scale_tags.h"
#include "image/chroma_lut.h"
#include "image/plane.h"

namespace arx::FilterGraph {

// The table and the plane are read while the tiles run. The graph refuses to run without them.
struct MotionMapParams {
  const ChromaLUT* hueTable = nullptr;
  ConstPlane<uint8_t> chroma{};  // of the fused frame: one pair for each map pixel
  int refWeight = 0;             // what the weight sum held before any other frame was blended
  int frameCount = 0;            // this many frames of that weight drive the map beyond its cap
  bool radial = false;           // lowers the map away from its centre
  bool sevenBit = true;          // caps the map at 127 before the hue factor, not at 255
};

class MotionMapGen final : public Node {
 public:
  // With `halving`, the weight sum is twice the map's size each way, and its even columns and rows are read.
  MotionMapGen(const ImageDesc& in, const ImageDesc& out, bool halving, const MotionMapParams& params);

 private:
  Status initialize() override;
  void operator()(Range x) override;

  const bool mHalving;
  const MotionMapParams mParams;
  const MotionLevel mLevel;
  const RadialFalloff mRadial;
  InputPort<uint16_t> mWeightPort;
  OutputPort<uint8_t> mMapEdge{this};
  uint16_t* mHueRow = nullptr;
};

}  // namespace arx::FilterGraph
