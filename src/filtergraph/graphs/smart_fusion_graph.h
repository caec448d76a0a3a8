// Turns the error between two NV21 frames into blend weights: the 32 x 32 sum of the errors around an element
// gives its class, a table gives the class a weight, and the output is the 8 x 8 sum of those weights.
//
// The inputs have the tags of FrameErrorTag. Tiles are cut from the luma; the result does not depend on them.
#pragma once

#include <array>
#include <cstdint>

#include "filtergraph/graph.h"
#include "filtergraph/nodes/blend/frame_error_node.h"

namespace arx {

class SmartFusionGraph final : public FilterGraph::Graph {
 public:
  enum Tag { kWeightMap = 4 };  // output: unsigned 16-bit, up to kMaxWeight

  static constexpr int kMaxClass = 3;
  static constexpr int kMaxWeight = 2047;

  struct Params {
    FrameErrorParams error;
    int classShift = 0;  // class = min(round(sum of the errors / 2^classShift), kMaxClass)
    std::array<uint8_t, kMaxClass + 1> weightLut{};
  };

  // `errorDesc` describes the output, and the maps of errors and classes before it.
  SmartFusionGraph(const FilterGraph::ImageDesc& lumaDesc, const FilterGraph::ImageDesc& chromaDesc,
                   const FilterGraph::ImageDesc& errorDesc, const Params& params)
      : Graph(lumaDesc, errorDesc, "SmartFusionGraph"), mChromaDesc(chromaDesc), mParams(params) {}

  // The tasks borrow the table.
  ~SmartFusionGraph() override { clear(); }

 private:
  void define(Rect tile) override;

  const FilterGraph::ImageDesc mChromaDesc;
  const Params mParams;
};

}  // namespace arx
