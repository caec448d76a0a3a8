/*
 * Gives each tile the nodes that measure its share of the area, all reading one luma edge.
 */
#include "filtergraph/graphs/blur_select_ref_frame.h"

#include <cstdint>

#include "filtergraph/nodes/weight/edge_strength.h"
#include "filtergraph/nodes/weight/y_accumulate.h"

namespace arx::FilterGraph {

void BlurSelectRefFrame::define(Rect tile) {
  const Rect area = inDesc.calcRect(), map = outDesc.calcRect();
  const Rect part = intersection(tile, area);
  // Moves the part from the luma's coordinates to the map's: with the area at 100, 50 and the map
  // at 0, 0, a part at 128, 64 goes to 28, 14.
  const Rect partInMap{part.left - area.left + map.left, part.top - area.top + map.top, part.width,
                       part.height};
  const ImageDesc luma = inDesc.withCalc(part);
  const ImageDesc edges = outDesc.withCalc(intersection(partInMap, map));

  Node* strengths = addNode<ESF>("ESFfilt", luma, edges);
  Edge<uint8_t>& source = addInputEdge<uint8_t>(luma, kLuma, strengths);
  addOutputEdge<uint16_t>(edges, kEdgeStrengths, strengths);

  const auto addSum = [&](const char* nodeName, Rect summed, Tag tag) {
    Node* sum = addNode<YAccumulate>(nodeName, luma, summed);
    source.addNode(sum);
    // The descriptor is not cut by tile: each tile's sum goes to the same single element.
    addOutputEdge<uint32_t>(kSumDesc, tag, sum);
  };
  addSum("YAccumulate", area, kLumaSum);
  if (mFace != kNoFace) addSum("FaceAccumulate", mFace, kFaceSum);
}

}  // namespace arx::FilterGraph
