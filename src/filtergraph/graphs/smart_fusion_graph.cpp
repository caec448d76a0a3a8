/*
 * Chains one error node with two box filters, each split into a vertical and a horizontal pass.
 * The work of classing and weighting is done inside those passes, so no nodes of their own are
 * needed.
 */
#include "filtergraph/graphs/smart_fusion_graph.h"

#include "filtergraph/nodes/box/box.h"

namespace arx {

using namespace FilterGraph;

void SmartFusionGraph::define(Rect tile) {
  constexpr int kInternal = -1;
  const ImageDesc luma = inDesc.withCalc(tile);
  const ImageDesc chroma = tilePart(mChromaDesc, luma);
  const ImageDesc map = tilePart(outDesc, luma);

  Node* errors = addNode<FrameError>(luma, map, mParams.error);
  // 16 before, the element itself and 15 after make 32.
  Node* errorColumns = addNode(BoxVert::create(map, {.top = 16, .bottom = 15}, U16_U16));
  Node* classes =
      addNode(BoxHor::create(map, {.left = 16, .right = 15}, U16_U8, kMaxClass, mParams.classShift));
  // Each class is looked up in the table as it is summed.
  Node* weightColumns =
      addNode(BoxVert::create(map, {.top = 4, .bottom = 3}, U8_U16, mParams.weightLut.data()));
  // 64 weights of 32 would give 2048, so the sum is held to 2047.
  Node* weights = addNode(BoxHor::create(map, {.left = 4, .right = 3}, U16_U16, kMaxWeight, 0));

  addInputEdge<uint8_t>(luma, kTagLuma1, errors);
  addInputEdge<uint8_t>(chroma, kTagChroma1, errors);
  addInputEdge<uint8_t>(luma, kTagLuma0, errors);
  addInputEdge<uint8_t>(chroma, kTagChroma0, errors);
  addEdge<uint16_t>(map, kInternal, errors, errorColumns);
  addEdge<uint16_t>(map, kInternal, errorColumns, classes);
  addEdge<uint8_t>(map, kInternal, classes, weightColumns);
  addEdge<uint16_t>(map, kInternal, weightColumns, weights);
  addOutputEdge<uint16_t>(map, kWeightMap, weights);
}

}  // namespace arx
