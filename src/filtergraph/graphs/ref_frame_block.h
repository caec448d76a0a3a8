// Measures what the error denominators are made of, on every second column and row of the luma:
//  - kTagEdgeMap: the sum of the reference's 5 x 5 edge strengths around each element, over 128;
//  - kTagDifferenceHistogram: gains a count of |reference - frame| for about every 8 x 8 block.
//
// Inputs: kTagFrameLuma and kTagReferenceLuma. Tiles are cut from the luma, aligned to 2. The edge map does
// not depend on them, but the histogram does: each band samples every eighth row from its own top.
#pragma once

#include "filtergraph/graph.h"
#include "filtergraph/nodes/weight/edge_strength.h"
#include "filtergraph/nodes/weight/sampling_nodes.h"
#include "image/fixed_point.h"

namespace arx::FilterGraph {

class RefFrameBlock final : public Graph {
  static constexpr int kBoxRadius = 2;
  static constexpr int kBoxSide = 2 * kBoxRadius + 1;
  static constexpr int kBoxShift = 7;

 public:
  static constexpr int kMaxEdgeMapValue = roundShift(kBoxSide * kBoxSide * kMaxEdgeStrength, kBoxShift);
  static constexpr ImageDesc kHistDesc = ImageDesc::of({std::tuple_size_v<DifferenceHistogram>, 1});

  // `luma` describes both inputs, and `edgeMap` is half its size. Both describe whole planes.
  RefFrameBlock(const ImageDesc& luma, const ImageDesc& edgeMap) : Graph(luma, edgeMap, "RefFrameBlock") {}

 private:
  void define(Rect tile) override;
};

}  // namespace arx::FilterGraph
