// The graph that tells, for each 2 x 2 pixels of the fused frame, how well the frames fused there: 0 where
// only the reference contributed, and more with the weight that the others added.
#pragma once

#include "filtergraph/graph.h"
#include "filtergraph/nodes/motion/motion_map_gen.h"

namespace arx::FilterGraph {

// From the input kTagWeightSum to the output kTagMotionMap. Tiles are the map's. The weight sum has twice the
// map's width and height, or the map's own geometry. Without a hue table, or with a chroma plane that has no
// pair for some map pixel, createTasks fails.
class MotionMap final : public Graph {
 public:
  MotionMap(const ImageDesc& weightDesc, const ImageDesc& mapDesc, const MotionMapParams& params)
      : Graph(weightDesc, mapDesc, "MotionMap"), mParams(params) {}

 private:
  void define(Rect tile) override;

  const MotionMapParams mParams;
};

}  // namespace arx::FilterGraph
