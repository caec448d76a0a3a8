/*
 * Hangs sharpening nodes on the bands of a wavelet denoiser. define() adds the denoiser with its
 * edges, then the nodes that read them, and last the edges between nodes, down to the one output
 * of Enhance.
 */
#include "filtergraph/graphs/enf_graph.h"

#include "filtergraph/graphs/wavelet_denoiser.h"
#include "filtergraph/nodes/edge/gains.h"
#include "filtergraph/nodes/wavelet/reconstruct.h"

namespace arx::FilterGraph {

void ENFGraph::define(Rect tile) {
  if (mMotionMap.empty()) return rejectTile();
  const ImageDesc desc = tileDesc(tile);
  const WaveletDenoiserEdges wavelet = addEnfWaveletDenoiser(*this, desc, mMotionMap, shrinkPairs());

  wavelet.detailL->addNode(addNode<ReconstructDownshift>("EdgeL", desc));
  wavelet.detailM->addNode(addNode<ReconstructDownshift>("EdgeM", desc));
  wavelet.lowPass->addNode(
      addNode<BrtGain<0>>("BrtGain", desc, mBrightAdapt[0], mBrightAdapt[1], mBrightAdapt[2]));
  addNode<HaloSML>("HaloSignal", desc);
  addGainChains(desc);
  addTotalGainParams<MotionParamENF>(desc, "TotalGainM", "TotalGainS");
  wavelet.denoised->addNode(addEnhance(desc, desc));

  // nodeByName finds only what the tile already holds, so this follows the calls that add the
  // readers; the edges below name their nodes too.
  for (const char* reader : {"CoringS", "EdgeGainS", "HaloSignal"}) {
    wavelet.detailS->addNode(nodeByName(reader));
  }
  addEdge<int16_t>(desc, kTagDetailM, "EdgeM", {"CoringM", "EdgeGainM", "HaloSignal"});
  addEdge<int16_t>(desc, kTagDetailL, "EdgeL", "HaloSignal");
  addEdge<int16_t>(desc, kTagReducedEdge, "Merge", "Enhance");
  addOutputEdge<uint8_t>(desc, kTagEnhancedLuma, "Enhance");
}

}  // namespace arx::FilterGraph
