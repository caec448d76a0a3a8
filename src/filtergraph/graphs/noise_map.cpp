/*
 * Wires two wavelet splits in a row, rebuilds the small details of each into an S and an M plane,
 * and lets one node scale and limit them into the map. The work is done at luma size, and a
 * bilinear resize follows where the map has another geometry.
 */
#include "filtergraph/graphs/noise_map.h"

#include "filtergraph/graphs/wavelet_denoiser.h"
#include "filtergraph/nodes/warp/bilinear.h"
#include "filtergraph/nodes/wavelet/decompose.h"
#include "filtergraph/nodes/wavelet/noise_map_output.h"
#include "filtergraph/nodes/wavelet/reconstruct.h"

namespace arx::FilterGraph {

void NoiseMap::define(Rect tile) {
  const ImageDesc map = outDesc.withCalc(tile);
  // The tile is cut from the map, and the luma's part follows from it.
  const ImageDesc luma = tilePart(inDesc, map);

  Node* split0 = addNode<DecomposeNoMotion<uint8_t>>("DecomposeL0", luma, FilterDesc::square(0, 1),
                                                     mParams.noiseThreshold[0]);
  Node* split1 = addNode<DecomposeNoMotion<int16_t>>("DecomposeL1_LL", luma, FilterDesc::square(1, 1),
                                                     mParams.noiseThreshold[1]);
  Node* detailS = addNode<ReconstructL1_LL<2, 2, 1, 0>>("ReconstructL0", luma);
  Node* detailM = addDetailPathM(*this, luma, split1, DetailRange::kNatural);
  Node* last = addNode<NoiseMapOutput>("NoiseMapOutput", luma, mParams.noiseGain, mParams.noiseLimit);

  addInputEdge<uint8_t>(luma, kTagLuma, split0);
  addEdge<int16_t>(luma, kTagBandLL, split0, split1);
  // The low band of level 1 has a producer but no reader, since the rebuilt grain leaves it out.
  addEdge<int16_t>(luma, kTagBandLL, split1);
  addDetailBands(*this, luma, split0, detailS);
  addEdge<int16_t>(luma, kTagDetailS, detailS, last);
  addEdge<int16_t>(luma, kTagDetailM, detailM, last);

  if (!sameGeometry(luma, map)) {
    Node* resize = addNode(Bilinear::create("Bilinear", luma, map, 1, U8_U8));
    addEdge<uint8_t>(luma, kTagNoiseMap, last, resize);
    // The output is taken from whichever node writes the map's geometry.
    last = resize;
  }
  addOutputEdge<uint8_t>(map, kTagNoiseMap, last);
}

}  // namespace arx::FilterGraph
