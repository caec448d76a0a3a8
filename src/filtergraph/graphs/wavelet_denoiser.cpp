/*
 * Wires a wavelet denoiser into a graph that the caller owns, and returns the edges to which the
 * caller adds its own readers. A level splits the low band of the one before it and shrinks the
 * details by parameters that follow the motion map. The details are then rebuilt into the planes
 * S, M and L, which one output node joins with the low pass. Every plane has the tile's own
 * geometry, so no level is made smaller. The two entry functions differ in level 0 and in the
 * shrink curve, and share the rest through finish().
 */
#include "filtergraph/graphs/wavelet_denoiser.h"

#include <algorithm>
#include <string>

#include "filtergraph/nodes/multi_scale_tags.h"
#include "filtergraph/nodes/wavelet/decompose.h"
#include "filtergraph/nodes/wavelet/noise_output.h"
#include "filtergraph/nodes/wavelet/reconstruct.h"

namespace arx::FilterGraph {
namespace {

// The pairs are not in the order of the levels: level 0 reads pair 2, level 1 pair 0 and level 2
// pair 1.
constexpr int kPairOfLevel0 = 2, kPairOfLevel1 = 0, kPairOfLevel2 = 1;
// Of the sub-bands, where the details of level 0 are split again.
constexpr int kPairOfLow = 2, kPairAcross = 3, kPairAlong = 4, kPairOfDiagonal = 5;

// Up to a rise of 2, the part taken from a detail is at most twice the detail; up to a fall of 4, the falling
// line stays within 16 bits. No shrunk detail then outgrows the original by more than a rounding.
DetailRange detailRangeOf(const ShrinkPairs& pairs) {
  // In Q8 these are 512 and 1024. A rise pair of 256 and 512 passes, while 513 at either end makes
  // the range kAny.
  constexpr int kSteepestRise = 2 << 8, kSteepestFall = 4 << 8;  // Q8
  const auto within = [](MotionPair pair, int most) {
    return std::min(pair.lo, pair.hi) >= 0 && std::max(pair.lo, pair.hi) <= most;
  };
  const bool natural =
      within(pairs.thr, INT16_MAX) && within(pairs.slp, kSteepestRise) && within(pairs.sln, kSteepestFall);
  return natural ? DetailRange::kNatural : DetailRange::kAny;
}

// `Curve` is the band policy of levels 1 and 2, and kBlendBits the scale of all parameter nodes.
template <typename Curve, int kBlendBits>
struct DenoiserWiring {
  // The graph and the tile are held by reference, which is enough because a wiring is a local of
  // one entry function.
  Graph& graph;
  const ImageDesc& tile;
  ConstPlane<uint8_t> motionMap;
  std::span<const ShrinkPairs> pairs;

  // The pair's number ends the node's name, so a pair is asked for once in a graph. Splits that
  // share a pair share the pointer.
  ShrinkParam* addParam(int pair) const {
    return graph.addParamNode<Motion3Param<kBlendBits>>("MotionParam" + std::to_string(pair), tile, motionMap,
                                                        pairs[pair]);
  }

  // A null consumer makes an edge without a reader. The result is the edge, so that readers can be
  // added later.
  IEdge* join(int tag, Node* producer, Node* consumer) const {
    return &graph.addEdge<int16_t>(tile, tag, producer, consumer);
  }

  // Everything but level 0, which is `split0` and the node that makes the S plane of its details.
  WaveletDenoiserEdges finish(Node* split0, Node* detailS, int levels) const {
    WaveletDenoiserEdges edges;
    Node* output = graph.addNode<NoiseOutput>("NoiseOutput", tile);
    edges.luma = &graph.addInputEdge<uint8_t>(tile, kTagLuma, split0);
    // This edge has a producer and no reader yet; the callers add theirs. The output node is made
    // first because the edges of all the detail planes end in it.
    edges.denoised = &graph.addEdge<uint8_t>(tile, kTagDenoisedLuma, output);
    edges.detailS = join(kTagDetailS, detailS, output);

    // `low` is the node whose low band is current. It moves one level coarser with each split, and
    // at the end it is the producer of the low pass.
    Node* low = split0;
    if (levels >= 2) {
      low = addSplit<1>("DecomposeL1_LL", low, kPairOfLevel1);
      Node* detailM = addDetailPathM(graph, tile, low, detailRangeOf(pairs[kPairOfLevel1]));
      edges.detailM = join(kTagDetailM, detailM, output);
    }
    if (levels >= 3) {
      low = addLevel2(low);
      edges.detailL = join(kTagDetailL, low, output);
    } else {
      // Without level 2 the low band is only smoothed, with one mean for each level that was
      // split: two levels run "ReconstructLPF2" and then "ReconstructLPF1", one level just the
      // latter.
      if (levels == 2) low = addMean("ReconstructLPF2", low, FilterDesc::square(1, 1));
      low = addMean("ReconstructLPF1", low, FilterDesc::square(1, 0));
    }
    edges.lowPass = join(kTagLowPass, low, output);
    return edges;
  }

  // Takes its input from the low band of `finer`, so the levels have to be added from fine to
  // coarse.
  template <int kLevel>
  Node* addSplit(const char* name, Node* finer, int pair) const {
    Node* split = graph.addNode<Decompose<noop, Curve, int16_t, kLevel, kLevel>>(name, tile, addParam(pair));
    join(kTagBandLL, finer, split);
    return split;
  }

  // Returns the node that delivers the L plane and the low-pass plane.
  Node* addLevel2(Node* split1) const {
    Node* split = addSplit<2>("DecomposeL2_LL", split1, kPairOfLevel2);
    Node* level2 = graph.addNode<ReconstructL2>("ReconstructL2", tile, detailRangeOf(pairs[kPairOfLevel2]));
    Node* level1 = graph.addNode<ReconstructL2L>("ReconstructL2L", tile);
    Node* level0 = graph.addNode<ReconstructL1L>("ReconstructL1L", tile);
    join(kTagBandLL, split, level2);
    addDetailBands(graph, tile, split, level2);
    // The L plane and the low pass go side by side from level 2 through both finer levels, which
    // makes four edges in all.
    for (const int tag : {kTagDetailL, kTagLowPass}) {
      join(tag, level2, level1);
      join(tag, level1, level0);
    }
    return level0;
  }

  Node* addMean(const char* name, Node* low, FilterDesc support) const {
    Node* mean = graph.addNode<ReconstructLPF>(name, tile, support);
    join(kTagBandLL, low, mean);
    return mean;
  }
};

}  // namespace

// The low band is left to the caller, because its way differs: on to the next split, into the
// rebuild, or to no reader.
void addDetailBands(Graph& graph, const ImageDesc& tile, Node* split, Node* rebuild) {
  for (const int tag : {kTagBandHL, kTagBandLH, kTagBandHH}) {
    graph.addEdge<int16_t>(tile, tag, split, rebuild);
  }
}

// Rebuilds M from the three detail bands of `split`, without its low band, and smooths the result.
// The caller joins the output of the returned node.
Node* addDetailPathM(Graph& graph, const ImageDesc& tile, Node* split, DetailRange range) {
  Node* rebuild = graph.addNode<ReconstructL1_LL<2, 2, 1, 1>>("ReconstructL1_LL", tile, range);
  Node* mean = graph.addNode<ReconstructLPF>("ReconstructL1M", tile, FilterDesc::square(1, 0));
  addDetailBands(graph, tile, split, rebuild);
  // The plane keeps its tag across the mean, so the tag alone does not tell the raw M from the
  // smoothed one; the producer does.
  graph.addEdge<int16_t>(tile, kTagDetailM, rebuild, mean);
  return mean;
}

WaveletDenoiserEdges addWaveletDenoiser(Graph& graph, const ImageDesc& tile, ConstPlane<uint8_t> motionMap,
                                        std::span<const ShrinkPairs, 3> pairs, int levels) {
  const DenoiserWiring<thr, 7> wiring{graph, tile, motionMap, pairs};
  // Level 0 shrinks its details while it splits, so S can be rebuilt from the bands directly.
  Node* split =
      graph.addNode<DecomposeSingleThresholdUChar<0, 1>>("DecomposeL0", tile, wiring.addParam(kPairOfLevel0));
  Node* detailS = graph.addNode<ReconstructL1_LL<0, 0, 1, 0>>("ReconstructL1S", tile);
  addDetailBands(graph, tile, split, detailS);
  return wiring.finish(split, detailS, levels);
}

// Level 0 is split without a shrink. Its HL and LH bands are split once more, and the shrinking is
// done on those sub-bands. Levels 1 and 2 then follow as in the other denoiser, but with this
// function's curve and parameter scale.
WaveletDenoiserEdges addEnfWaveletDenoiser(Graph& graph, const ImageDesc& tile, ConstPlane<uint8_t> motionMap,
                                           std::span<const ShrinkPairs, 6> pairs) {
  const DenoiserWiring<thrENF, 8> wiring{graph, tile, motionMap, pairs};
  Node* split = graph.addNode<Decompose<noop, noop, uint8_t, 0, 1>>("DecomposeL0", tile);
  Node* detailS = graph.addNode<ReconstructL1S>("ReconstructL1S", tile);
  // HH of level 0 gets no reader: S is made from the rebuilt HL and LH alone.
  wiring.join(kTagBandHH, split, nullptr);

  // The four parameters are made before the bands, as both refinements read all of them.
  ShrinkParam *low = wiring.addParam(kPairOfLow), *across = wiring.addParam(kPairAcross);
  ShrinkParam *along = wiring.addParam(kPairAlong), *diagonal = wiring.addParam(kPairOfDiagonal);
  const auto refine = [&](const std::string& band, int tag, int rebuiltTag, const BandParams& params) {
    Node* again =
        graph.addNode<Decompose<thrENF, thrENF, int16_t, 1, 1>>("DecomposeL1_" + band, tile, params);
    Node* rebuild = graph.addNode<ReconstructL1>("ReconstructL1_" + band, tile);
    wiring.join(tag, split, again);
    wiring.join(kTagBandLL, again, rebuild);
    addDetailBands(graph, tile, again, rebuild);
    // The tag tells the S node which of the two rebuilt bands it receives.
    wiring.join(rebuiltTag, rebuild, detailS);
  };
  refine("HL", kTagBandHL, kTagRebuiltHL,
         {.lowPass = low, .vertical = across, .horizontal = along, .diagonal = diagonal});
  // LH swaps the vertical and horizontal parameters of HL, so pair 3 serves the vertical sub-band
  // of HL and the horizontal one of LH.
  refine("LH", kTagBandLH, kTagRebuiltLH,
         {.lowPass = low, .vertical = along, .horizontal = across, .diagonal = diagonal});
  return wiring.finish(split, detailS, 3);
}

}  // namespace arx::FilterGraph
