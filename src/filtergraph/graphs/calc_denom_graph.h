// Applies a DenominatorRule to a 16-bit plane, in place or into another of the same geometry.
#pragma once

#include "filtergraph/graph.h"
#include "filtergraph/nodes/weight/calc_denom.h"

namespace arx::FilterGraph {

class CalcDenomGraph final : public Graph {
 public:
  enum Tag { kPlane = 0 };  // of the input and of the output

  CalcDenomGraph(const ImageDesc& desc, DenominatorRule rule)
      : Graph(desc, desc, "CalcDenomGraph"), mRule(rule) {}

 private:
  void define(Rect tile) override {
    const ImageDesc desc = inDesc.withCalc(tile);
    Node* node = addNode<CalcDenom>("CalcDenom", desc, CalcDenom::InputTags{}, mRule);
    addInputEdge<uint16_t>(desc, kPlane, node);
    addOutputEdge<uint16_t>(desc, kPlane, node);
  }

  const DenominatorRule mRule;
};

}  // namespace arx::FilterGraph
