/*
 * Builds a single node for each tile, which turns the weight sum into the motion map, once the hue
 * table and the chroma plane have passed a check.
 */
#include "filtergraph/graphs/motion_map.h"

namespace arx::FilterGraph {

void MotionMap::define(Rect tile) {
  // Each map pixel takes its hue factor from one chroma pair.
  const Rect area = outDesc.input;
  const ConstPlane<uint8_t> chroma = mParams.chroma;
  // A map 960 wide needs 1920 chroma bytes in a row, two for each pixel.
  if (!mParams.hueTable || chroma.width < 2 * area.right() || chroma.height < area.bottom()) {
    return rejectTile();
  }
  const ImageDesc map = outDesc.withCalc(tile);
  const ImageDesc weights = tilePart(inDesc, map);
  const bool halving = !sameGeometry(inDesc, outDesc);

  Node* node = addNode<MotionMapGen>(weights, map, halving, mParams);
  addInputEdge<uint16_t>(weights, kTagWeightSum, node);
  addOutputEdge<uint8_t>(map, kTagMotionMap, node);
}

}  // namespace arx::FilterGraph
