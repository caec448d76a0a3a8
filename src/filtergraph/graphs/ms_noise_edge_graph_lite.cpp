/*
 * Wires the lighter filter for one tile: the denoiser's own S and M details go straight to a
 * single gain node, then through the hue reduction into "Enhance". levels() decides from the pairs
 * how deep the wavelet goes, and define() and reduce() both ask it. If noise is to be given back,
 * another node follows "Enhance" and compares the luma before and after denoising.
 */
#include "filtergraph/graphs/ms_noise_edge_graph_lite.h"

#include <memory>
#include <span>

#include "filtergraph/graphs/wavelet_denoiser.h"
#include "filtergraph/nodes/edge/edge_gain_lite.h"
#include "filtergraph/nodes/wavelet/reconstruct.h"

namespace arx::FilterGraph {
namespace {

// Slopes are Q8, so 256 is a slope of 1.
constexpr MotionPair kZeroPair{}, kUnitSlopes{256, 256};

}  // namespace

void MSNoiseEdgeGraphLite::define(Rect tile) {
  const Size tiledArea{mLumaDesc.input.right(), mLumaDesc.input.bottom()};
  // Each luma tile is mapped to its part of the window, which works out only when both areas have
  // the same size.
  if (mMotionMap.empty() || !mHueTable || mOutDesc.calcRect().size() != tiledArea) return rejectTile();
  const ImageDesc desc = tileDesc(tile);
  const ImageDesc out = tilePart(mOutDesc, desc);

  const auto pairs = shrinkPairs();
  const WaveletDenoiserEdges wavelet =
      addWaveletDenoiser(*this, desc, mMotionMap, std::span(pairs).first<3>(), levels());

  wavelet.detailS->addNode(addNode<EdgeGainLite>("EdgeGain", desc));
  if (wavelet.detailM) {
    wavelet.detailM->addNode(addNode<ReconstructDownshift>("EdgeM", desc));
    addEdge<int16_t>(desc, kTagEdgeM, "EdgeM", "EdgeGain");
  }
  // "EdgeGain" reads both parameters, M's first and then S's. With equal pairs there is one
  // parameter, and the node is added to it twice.
  addTotalGainParams<MotionParamENF>(desc, "EdgeGain", "EdgeGain");

  // Only the last node writes into the window.
  Node* last = addEnhance(desc, returnsNoise() ? desc : out);
  wavelet.denoised->addNode(last);
  addHueReduction(desc, "EdgeGain");
  if (returnsNoise()) {
    last = addNode<DitherInternal>("DitherInternal", desc, out, mDitherParams);
    wavelet.luma->addNode(last);
    wavelet.denoised->addNode(last);
    addEdge<uint8_t>(desc, kTagEnhancedLuma, "Enhance", last);
  }
  addOutputEdge<uint8_t>(out, kTagEnhancedLuma, last);
}

void MSNoiseEdgeGraphLite::reduce(Rect tile) {
  const ImageDesc desc = tileDesc(tile);

  // Unit slopes are not zero, so levels() still counts a neutral M as in use: level 1 is built,
  // and only the fusion is left out.
  const bool neutralM = mThrPairs[0] == kZeroPair && mSlpPairs[0] == kUnitSlopes &&
                        mSlnPairs[0] == kZeroPair && mTotalGain.m == kZeroPair;
  if (levels() > 1 && !neutralM) {
    addReduction("ReconstructL1M->EdgeM", std::make_unique<EdgeM>("ReconstructL1M", desc));
  }

  // The fused node would lose the dither map and the window.
  if (mDitherMap || nodeByName("Enhance")->outDesc.calc != tile) return;
  addReduction("EdgeGain->HueReduce->Enhance",
               std::make_unique<EdgeGainLiteHueReduceEnhance>("Enhance", desc, *mHueTable));
}

// The finest level is always there, whatever pair 2 holds.
int MSNoiseEdgeGraphLite::levels() const {
  const auto shrinks = [this](int pair) {
    return mThrPairs[pair] != kZeroPair || mSlpPairs[pair] != kZeroPair || mSlnPairs[pair] != kZeroPair;
  };
  // Level 2 is split from the low band of level 1, so pair 1 alone brings in all three levels,
  // even if pair 0 is zero.
  if (shrinks(1)) return 3;
  // The total gain of M needs level 1 as well, because M is made from the details of that level.
  return shrinks(0) || mTotalGain.m != kZeroPair ? 2 : 1;
}

}  // namespace arx::FilterGraph
