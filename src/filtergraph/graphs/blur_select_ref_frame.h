// Measures a frame for the choice of a reference: the edge strengths and the luma sum of an area, and the
// luma sum of what a face covers of that area.
//
// Tiles are cut from the whole luma plane; the results do not depend on them.
#pragma once

#include "filtergraph/graph.h"

namespace arx::FilterGraph {

class BlurSelectRefFrame final : public Graph {
 public:
  enum Tag {
    kLuma = 19,           // input: 8-bit
    kEdgeStrengths = 12,  // output: unsigned 16-bit
    kLumaSum = 17,        // outputs: kSumDesc, unsigned 32-bit. A run adds to them; the caller clears them.
    kFaceSum = 18,        // only with a face
  };

  static constexpr ImageDesc kSumDesc = ImageDesc::of({1, 1});
  static constexpr Rect kNoFace{-1, -1, -1, -1};

  // The area is `luma.calc`, and its edge strengths go to `edges.calc`, top left on top left. `face` is in
  // the luma plane's coordinates.
  BlurSelectRefFrame(const ImageDesc& luma, const ImageDesc& edges, Rect face = kNoFace)
      : Graph(luma, edges, "BlurSelectRefFrame"), mFace(face) {}

 private:
  void define(Rect tile) override;

  const Rect mFace;
};

}  // namespace arx::FilterGraph
