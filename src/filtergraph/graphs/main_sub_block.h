// Turns a warped frame into its blend weights, one for each 2 x 2 block:
//   error  = (mean luma difference^2 + chroma differences^2) / denominator
//   weight = refWeight - min(wmult x (sum of the 5 x 5 errors around) / 8, refWeight)
//
// Inputs: kTagFrameLuma, kTagReferenceLuma, kTagFrameChroma, kTagReferenceChroma and kTagDenominators.
// Output: kTagWeightMap. Tiles are cut from the luma, aligned to 2; the weights do not depend on them.
#pragma once

#include "filtergraph/graph.h"
#include "filtergraph/nodes/weight/weight_tags.h"

namespace arx::FilterGraph {

class MainSubBlock final : public Graph {
 public:
  struct Params {
    int refWeight = 0;  // the weight of a perfect match, up to 255
    int wmult = 0;      // the weight lost for each unit of error
    int chromaDS = 0;   // 2 counts the chroma's error a quarter; any other value, in full
  };

  // `luma` describes both images, whose chroma has the same stride; `half`, the denominators and the weights.
  // Both describe whole planes.
  MainSubBlock(const ImageDesc& luma, const ImageDesc& half, Params params);

  // Takes effect from the next run, in kept tasks too. No task may be running.
  void setWMult(int wmult);

 private:
  void define(Rect tile) override;
  void reduce(Rect tile) override;

  Params mParams;
};

}  // namespace arx::FilterGraph
