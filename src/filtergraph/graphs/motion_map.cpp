#include "filtergraph/graphs/motion_map.h"

namespace arx::FilterGraph {

void MotionMap::define(Rect tile) {
  const ImageDesc map = outDesc.withCalc(tile);
  const ImageDesc weights = tilePart(inDesc, map);
  const bool sameGeometry =
      inDesc.input == outDesc.input && inDesc.calc == outDesc.calc && inDesc.scale == outDesc.scale;

  Node* node = addNode<MotionMapGen>(weights, map, !sameGeometry, mParams);
  addInputEdge<uint16_t>(weights, kTagWeightSum, node);
  addOutputEdge<uint8_t>(map, kTagMotionMap, node);
}

}  // namespace arx::FilterGraph
