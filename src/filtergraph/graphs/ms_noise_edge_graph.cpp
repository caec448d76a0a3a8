/*
 * Adds the nodes of one tile by name and joins them with edges, from the wavelet denoiser through
 * three blurs to a gain chain for each detail band and the final sum. Each band's gain starts from
 * the band's own signal, is smoothed and adapted to brightness and halo, and is then applied to
 * that signal before the merge. Edges find nodes by name, so a node is added before anything is
 * joined to it. reduce() names fused nodes for parts of the chains by those same names, so a node
 * renamed in one place must be renamed in the other.
 */
#include "filtergraph/graphs/ms_noise_edge_graph.h"

#include <memory>
#include <span>

#include "filtergraph/graphs/wavelet_denoiser.h"
#include "filtergraph/nodes/edge/edge_signals.h"
#include "filtergraph/nodes/edge/enhance.h"
#include "filtergraph/nodes/edge/fir.h"
#include "filtergraph/nodes/edge/fused_gains.h"
#include "image/fixed_point.h"

namespace arx::FilterGraph {
namespace {

constexpr int kHighlightLoss = 200;  // leaves no gain from grey level 251 on

// How far the enhanced luma reaches into the denoised luma on each side: the blurs of the three band signals
// one after another, then the two smoothings of the gains. Each reaches as far down as across.
constexpr int kEnhancementReach = EdgeFir3Horz<4>::kReach + EdgeFir3Horz<6>::kReach +
                                  EdgeFir5Horz<6>::kReach + GainSmoothHor<5>::kReach +
                                  GainSmoothHor<3>::kReach;
// Filters that run one after another add up their reaches, so the margin is a sum and not a
// maximum. It is even so that an even tile corner stays even, as the motion map at half the luma's
// size needs.
constexpr int kGraphReach = evenCeil(kWaveletDenoiserReach + kEnhancementReach);

// What sets the gain chain of one band apart.
struct BandChain {
  std::string band;  // ends the names of its nodes
  int16_t coringThreshold, coringSlope;
  HaloLimit halo;
  MotionPair totalGain;
  int haloGainTag, edgeTag;
};

// Adds one band's chain and joins it up to "Merge", which must exist by then because the last edge
// finds it by name. Three inputs are left to the caller's side: the band signal for "Coring" and
// "EdgeGain", the bright gain for "BrightAdapt", and the halo signal for "HaloGain".
template <int kEdgeShift>
void addGainChain(Graph& graph, const ImageDesc& desc, const BandChain& chain) {
  const auto named = [&](const char* stem) { return stem + chain.band; };
  // The order of the array is the order of the data, since the loop below links neighbours.
  const std::array<Node*, 8> steps = {
      graph.addNode<CoringGain>(named("Coring"), desc, chain.coringThreshold, chain.coringSlope),
      graph.addNode<GainSmoothHor<5>>(named("GainSmoothHor5"), desc),
      graph.addNode<GainSmoothVert<5>>(named("GainSmoothVert5"), desc),
      graph.addNode<Adaptive>(named("BrightAdapt"), desc),
      graph.addNode<Adaptive>(named("HaloAdapt"), desc),
      graph.addNode<GainSmoothHor<3>>(named("GainSmoothHor3"), desc),
      graph.addNode<GainSmoothVert<3>>(named("GainSmoothVert3"), desc),
      graph.addNode<TotalGain>(named("TotalGain"), desc, chain.totalGain)};
  Node* haloGain = graph.addNode<HaloGain>(named("HaloGain"), desc, chain.halo);
  Node* edgeGain = graph.addNode<EdgeGain<kEdgeShift>>(named("EdgeGain"), desc);

  // Eight steps give seven links, all with the same tag, as the end nodes tell them apart. The
  // result of the last step leaves with kTagTotalGain instead.
  for (size_t step = 1; step < steps.size(); ++step) {
    graph.addEdge<int16_t>(desc, kTagGain, steps[step - 1], steps[step]);
  }
  // "HaloAdapt" thus has two gain inputs: the running gain from "BrightAdapt" and this one, told
  // apart by the tag.
  graph.addEdge<int16_t>(desc, chain.haloGainTag, haloGain, named("HaloAdapt"));
  graph.addEdge<int16_t>(desc, kTagTotalGain, steps.back(), edgeGain);
  graph.addEdge<int16_t>(desc, chain.edgeTag, edgeGain, "Merge");
}

}  // namespace

void MSNoiseEdgeGraph::define(Rect tile) {
  // addHueReduction() and reduce() dereference the table, so a tile without one has to be turned
  // away before any node is made.
  if (mMotionMap.empty() || !mHueTable) return rejectTile();
  const ImageDesc desc = tileDesc(tile);

  const auto pairs = shrinkPairs();
  const WaveletDenoiserEdges wavelet =
      addWaveletDenoiser(*this, desc, mMotionMap, std::span(pairs).first<3>());

  // These two nodes come before the gain chains, which join edges to them. The chains in turn come
  // before the total gain parameters and the edge signals, whose readers are nodes of the chains.
  // "Enhance" comes before the hue reduction, which ends in it.
  addNode<BrtGain<kHighlightLoss>>("BrtGain", desc, mBrightAdapt[0], mBrightAdapt[1], mBrightAdapt[2]);
  addNode<HaloSignal>("HaloSignal", desc);
  addGainChains(desc);
  addTotalGainParams<MotionParam>(desc, "TotalGainM", "TotalGainS");
  addEdgeSignals(desc);
  addEnhance(desc, desc);
  addHueReduction(desc, "Merge");
  addOutputEdge<uint8_t>(desc, kTagEnhancedLuma, "Enhance");

  // The denoiser made these edges before their readers existed, so the readers are hung on here.
  wavelet.lowPass->addNode(nodeByName("BrtGain"));
  for (const char* reader : {"Enhance", "EdgeS_V", "EdgeSignals"}) {
    wavelet.denoised->addNode(nodeByName(reader));
  }
}

// A pattern names a run of nodes that one fused node can stand for. The fused node takes the name
// of the run's last node, except for the halo pair, which has two ends.
void MSNoiseEdgeGraph::reduce(Rect tile) {
  const ImageDesc desc = tileDesc(tile);
  addReduction(
      "GainSmoothVert3M->TotalGainM->EdgeGainM",
      std::make_unique<GainSmoothVert3ToEdgeGain<kMediumEdgeShift>>("EdgeGainM", desc, mTotalGain.m));
  addReduction("GainSmoothVert3S->TotalGainS->EdgeGainS",
               std::make_unique<GainSmoothVert3ToEdgeGain<kFineEdgeShift>>("EdgeGainS", desc, mTotalGain.s));
  addReduction("GainSmoothVert5M->BrightAdaptM->HaloAdaptM",
               std::make_unique<GainSmoothVert5ToHaloAdapt>("HaloAdaptM", desc));
  addReduction("GainSmoothVert5S->BrightAdaptS->HaloAdaptS",
               std::make_unique<GainSmoothVert5ToHaloAdapt>("HaloAdaptS", desc));
  // Two branches from the same signal become one node, which therefore needs the limits of both
  // bands.
  addReduction("HaloSignal->HaloGainM;HaloSignal->HaloGainS",
               std::make_unique<HaloGainSM>("HaloGainSM", desc, haloLimits()));
  // The dither map is an extra input of "Enhance", so the fused node must be the variant that
  // matches what addEnhance() has wired.
  addReduction("Merge->HueReduce->Enhance",
               mDitherMap ? std::make_unique<MergeHueReduceEnhanceDither>("Enhance", desc, *mHueTable)
                          : std::make_unique<MergeHueReduceEnhance>("Enhance", desc, *mHueTable));
}

ImageDesc MSNoiseEdgeGraph::tileDesc(Rect tile) const {
  return mLumaDesc.withCalc(tile).withMargin(kGraphReach);
}

// Regroups three parallel arrays into one record for each pair: threshold, slope below it, slope
// above it.
std::array<ShrinkPairs, MSNoiseEdgeGraph::kShrinkPairs> MSNoiseEdgeGraph::shrinkPairs() const {
  std::array<ShrinkPairs, kShrinkPairs> pairs;
  for (int k = 0; k < kShrinkPairs; ++k) pairs[k] = {mThrPairs[k], mSlpPairs[k], mSlnPairs[k]};
  return pairs;
}

// The eight numbers are not grouped by band: M takes 0, 1, 4 and 5, and S takes 2, 3, 6 and 7.
PerDetailBand<HaloLimit> MSNoiseEdgeGraph::haloLimits() const {
  return {.m = {GainRamp::of(mHaloAdapt[0], mHaloAdapt[1]), mHaloAdapt[4], mHaloAdapt[5]},
          .s = {GainRamp::of(mHaloAdapt[2], mHaloAdapt[3]), mHaloAdapt[6], mHaloAdapt[7]}};
}

// The blurs are Q4 luma. The vertical passes of the second and the third keep two more bits.
void MSNoiseEdgeGraph::addEdgeSignals(const ImageDesc& desc) {
  // Each blur is a vertical pass followed by a horizontal one, and starts from the blur before it.
  // That widens the support from S to L while the kernels stay short.
  addNode<EdgeFir3Vert<uint8_t, 0>>("EdgeS_V", desc);
  addNode<EdgeFir3Horz<4>>("EdgeS", desc);
  addNode<EdgeFir3Vert<int16_t, 2>>("EdgeM_V", desc);
  addNode<EdgeFir3Horz<6>>("EdgeM", desc);
  addNode<EdgeFir5Vert<int16_t, 2>>("EdgeL_V", desc);
  addNode<EdgeFir5Horz<6>>("EdgeL", desc);
  addNode<EdgeSignals>("EdgeSignals", desc);

  addEdge<int16_t>(desc, kTagBlur1Vert, "EdgeS_V", "EdgeS");
  addEdge<int16_t>(desc, kTagBlur1, "EdgeS", {"EdgeM_V", "EdgeSignals"});
  addEdge<int16_t>(desc, kTagBlur2Vert, "EdgeM_V", "EdgeM");
  addEdge<int16_t>(desc, kTagBlur2, "EdgeM", {"EdgeL_V", "EdgeSignals"});
  addEdge<int16_t>(desc, kTagBlur3Vert, "EdgeL_V", "EdgeL");
  addEdge<int16_t>(desc, kTagBlur3, "EdgeL", "EdgeSignals");
  // The halo signal is made from L and M alone, although the halo gains of both M and S are read
  // from it.
  addEdge<int16_t>(desc, kTagSignalL, "EdgeSignals", "HaloSignal");
  // "Coring" derives a gain from the signal, and "EdgeGain" takes the signal itself to apply the
  // finished gain to.
  addEdge<int16_t>(desc, kTagSignalM, "EdgeSignals", {"CoringM", "EdgeGainM", "HaloSignal"});
  addEdge<int16_t>(desc, kTagSignalS, "EdgeSignals", {"CoringS", "EdgeGainS"});
}

void MSNoiseEdgeGraph::addGainChains(const ImageDesc& desc) {
  const PerDetailBand<HaloLimit> halo = haloLimits();
  // Both chains end in this node, so it has to exist before either is added.
  addNode<Merge>("Merge", desc);
  addGainChain<kFineEdgeShift>(*this, desc,
                               {"S", mCoring[2], mCoring[3], halo.s, mTotalGain.s, kTagHaloGainS, kTagEdgeS});
  addGainChain<kMediumEdgeShift>(
      *this, desc, {"M", mCoring[0], mCoring[1], halo.m, mTotalGain.m, kTagHaloGainM, kTagEdgeM});
  addEdge<int16_t>(desc, kTagHaloSignal, "HaloSignal", {"HaloGainM", "HaloGainS"});
  addEdge<int16_t>(desc, kTagBrightGain, "BrtGain", {"BrightAdaptM", "BrightAdaptS"});
}

void MSNoiseEdgeGraph::addHueReduction(const ImageDesc& desc, const std::string& producer) {
  addNode<HueReduce>("HueReduce", desc, *mHueTable);
  addEdge<int16_t>(desc, kTagMergedEdge, producer, "HueReduce");
  // The chroma plane has a geometry of its own, so its share of the tile is worked out from the
  // luma's.
  addInputEdge<uint8_t>(tilePart(mChromaDesc, desc), kTagChroma, "HueReduce");
  addEdge<int16_t>(desc, kTagReducedEdge, "HueReduce", "Enhance");
}

Node* MSNoiseEdgeGraph::addEnhance(const ImageDesc& desc, const ImageDesc& out) {
  // The node is told at construction whether to expect a dither map. The flag and the edge below
  // follow the same test, so they agree.
  Node* enhance = addNode<Enhance>("Enhance", desc, out, mDitherMap != nullptr);
  if (mDitherMap) addInputEdge<uint8_t>(desc, kTagDitherMap, enhance);
  return enhance;
}

}  // namespace arx::FilterGraph
