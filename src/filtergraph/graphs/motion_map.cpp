#include "filtergraph/graphs/motion_map.h"

namespace arx::FilterGraph {

void MotionMap::define(Rect tile) {
  const ImageDesc map = outDesc.withCalc(tile);
  const ImageDesc weights = tilePart(inDesc, map);
  const bool halving = !sameGeometry(inDesc, outDesc);

  Node* node = addNode<MotionMapGen>(weights, map, halving, mParams);
  addInputEdge<uint16_t>(weights, kTagWeightSum, node);
  addOutputEdge<uint8_t>(map, kTagMotionMap, node);
}

}  // namespace arx::FilterGraph
