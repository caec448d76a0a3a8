/*
 * Turns frames into weighted sums and the sums back into pixels, one tile at a time. A tile is a
 * rectangle of the luma; FrameTile derives the chroma part from it and adds the edges that the
 * graphs have in common, while each define() finds the matching part of the weights. The sums lie
 * in the caller's planes and carry the result from one graph's run to the next, so seeding comes
 * before blending, and dividing comes last. BlendMultiGraph needs no such order, as it takes its
 * slots together.
 */
#include "filtergraph/graphs/blend_generator.h"

#include <cstdint>
#include <utility>

#include "filtergraph/nodes/blend/blend_nodes.h"
#include "filtergraph/nodes/warp/bilinear.h"

namespace arx {
namespace {

using namespace FilterGraph;

// The graphs and the single-node factories below share these names, so a node bears the same name
// whichever way it was made.
constexpr char kBlendInitName[] = "init";
constexpr char kBlendName[] = "Blend";
constexpr char kBlendNormalizeName[] = "BlendNormalize";

// One tile's part of an NV21 frame, and the edges that carry it.
struct FrameTile {
  FrameTile(const ImageDesc& lumaDesc, const ImageDesc& chromaDesc, Rect tile)
      : luma(lumaDesc.withCalc(tile)), chroma(tilePart(chromaDesc, luma)) {}

  void addFrameInputs(Graph& graph, Node* consumer, int lumaTag = kTagBlendLuma,
                      int chromaTag = kTagBlendChroma) const {
    graph.addInputEdge<uint8_t>(luma, lumaTag, consumer);
    graph.addInputEdge<uint8_t>(chroma, chromaTag, consumer);
  }

  // A node that only reads the sums gets them as outputs too, so the same tags of graph.outputs
  // serve every graph with sums.
  template <typename Acc>
  void addSums(Graph& graph, Node* producer) const {
    graph.addOutputEdge<Acc>(luma, kTagLumaSums, producer);
    graph.addOutputEdge<Acc>(chroma, kTagChromaSums, producer);
  }

  void addFusedOutputs(Graph& graph, Node* producer) const {
    graph.addOutputEdge<uint8_t>(luma, kTagFusedLuma, producer);
    graph.addOutputEdge<uint8_t>(chroma, kTagFusedChroma, producer);
  }

  // Declared before chroma, whose initialiser reads it: members are initialised in the order of
  // declaration.
  const ImageDesc luma;
  const ImageDesc chroma;
};

// Its inDesc is the luma and its outDesc the weight map.
template <typename W, typename Acc>
class BlendGraph final : public Graph {
 public:
  BlendGraph(const ImageDesc& lumaDesc, const ImageDesc& chromaDesc, const ImageDesc& weightDesc,
             const BlendOptions& options)
      : Graph(lumaDesc, weightDesc, "BlendGraph"), mChromaDesc(chromaDesc), mOptions(options) {}

 private:
  void define(Rect tile) override {
    // The base holds the weight map as outDesc, but tiles come in luma coordinates, so they are
    // applied to inDesc and scaled from there.
    const FrameTile frame(inDesc, mChromaDesc, tile);
    const ImageDesc weights = tilePart(outDesc, frame.luma);
    Node* blend = mOptions.init ? addSeeding(frame, weights) : addBlending(frame, weights);
    frame.addSums<Acc>(*this, blend);
  }

  Node* addSeeding(const FrameTile& frame, const ImageDesc& weights) {
    Node* init = addNode<BlendInit<W, Acc>>(kBlendInitName, weights, frame.luma);
    addInputEdge<W>(weights, kTagBlendWeights, init);
    frame.addFrameInputs(*this, init);
    return init;
  }

  Node* addBlending(const FrameTile& frame, const ImageDesc& weights) {
    // The size at which the weights reach the blend and the accumulator: the luma's after a
    // resize, the map's own otherwise.
    const ImageDesc grid = mOptions.bilinear ? tilePart(inDesc, frame.luma) : weights;
    Node* blend = nullptr;
    if (mOptions.normalize) {
      // A tile can read only the weight sums that it completes itself.
      if (grid.calc.empty()) rejectTile();
      // After a rejection the tile is still built to its end; createTasks fails all the same.
      blend = addNode<BlendNormalize<W, Acc>>(kBlendNormalizeName, grid, frame.luma, mOptions.gains);
      frame.addFusedOutputs(*this, blend);
    } else {
      blend = addNode<Blend<W, Acc>>(kBlendName, grid, frame.luma);
    }
    frame.addFrameInputs(*this, blend);

    Node* accumulator = addNode<WeightAccumulator<W>>(grid);
    if (mOptions.bilinear) {
      Node* resize =
          addNode(Bilinear::create("Bilinear", weights, frame.luma, 1, sizeof(W) == 1 ? U8_U8 : U16_U16));
      addInputEdge<W>(weights, kTagBlendWeights, resize);
      // One edge with two readers, so that the frame is blended with the same weights that are
      // added to the weight sum.
      addEdge<W>(frame.luma, kTagBlendWeights, resize, {blend, accumulator});
    } else {
      addInputEdge<W>(weights, kTagBlendWeights, {blend, accumulator});
    }
    // When normalising, the blend reads this edge and so divides by a sum that includes the
    // present frame's weights. Otherwise the consumer is null, which counts as none, and no node
    // of the tile reads the sum.
    addOutputEdge<uint16_t>(mOptions.bilinear ? frame.luma : weights, kTagBlendWeightSum, accumulator,
                            mOptions.normalize ? blend : nullptr);
    return blend;
  }

  // These are copies, because createTasks() calls define() when the arguments of the constructor
  // may be gone.
  const ImageDesc mChromaDesc;
  const BlendOptions mOptions;
};

// Its inDesc is the luma and its outDesc the weight sum.
template <typename Acc>
class NormalizeGraph final : public Graph {
 public:
  NormalizeGraph(const ImageDesc& lumaDesc, const ImageDesc& chromaDesc, const ImageDesc& weightSumDesc)
      : Graph(lumaDesc, weightSumDesc, "NormalizeGraph"), mChromaDesc(chromaDesc) {}

 private:
  void define(Rect tile) override {
    const FrameTile frame(inDesc, mChromaDesc, tile);
    const ImageDesc weightSum = tilePart(outDesc, frame.luma);
    Node* normalize = addNode<Normalize<Acc>>("Normalize", weightSum, frame.luma);
    addInputEdge<uint16_t>(weightSum, kTagBlendWeightSum, normalize);
    frame.addSums<Acc>(*this, normalize);
    frame.addFusedOutputs(*this, normalize);
  }

  const ImageDesc mChromaDesc;
};

// Its inDesc is the luma and its outDesc the weight maps.
class BlendMultiGraph final : public Graph {
 public:
  BlendMultiGraph(const ImageDesc& lumaDesc, const ImageDesc& chromaDesc, const ImageDesc& weightDesc,
                  BlendSlots slots, BlendGains gains)
      : Graph(lumaDesc, weightDesc, "BlendMultiGraph"),
        mChromaDesc(chromaDesc),
        mSlots(std::move(slots)),
        mGains(gains) {}

 private:
  void define(Rect tile) override {
    if (!mSlots.isValid(mSlots.refIndex) || mSlots.count() > kMaxBlendSlots) return rejectTile();

    const FrameTile frame(inDesc, mChromaDesc, tile);
    // Exactly half the tile's columns: at an odd width, the ratio of the planes would move the seams.
    ImageDesc weights = tilePart(outDesc, frame.luma);
    // In a luma 11 wide, tile 0 to 6 takes weight columns 0 to 3, and tile 6 to 11 starts at 6 / 2
    // = 3 and takes (5 + 1) / 2 = 3 columns, 3 to 6. If the map is only 5 wide, the intersection
    // drops the last of them. Tiles must start at even columns for the halves to meet.
    weights.calc = intersection(weights.input,
                                {tile.left / 2, weights.calc.top, (tile.width + 1) / 2, weights.calc.height});
    Node* blend = addNode<BlendMulti>(kBlendName, frame.luma, mSlots, mGains);
    frame.addFusedOutputs(*this, blend);
    addOutputEdge<uint16_t>(weights, kTagBlendWeightSum, blend);
    for (int slot = 0; slot < mSlots.count(); ++slot) {
      // The index stays the slot's number, so an invalid slot leaves a gap and does not shift the
      // tags of those after it.
      if (!mSlots.isValid(slot)) continue;
      frame.addFrameInputs(*this, blend, slotLumaTag(slot), slotChromaTag(slot));
      // The reference brings its planes but no weight map, so no edge asks for one at its tag.
      if (slot != mSlots.refIndex) addInputEdge<uint8_t>(weights, slotWeightsTag(slot), blend);
    }
  }

  const ImageDesc mChromaDesc;
  const BlendSlots mSlots;
  const BlendGains mGains;
};

// The sums have 16 bits here whatever the type. Only U8_U16 gives 8-bit weights; U8_U32, which
// create() takes as 8-bit weights, gives 16-bit ones here.
template <template <typename, typename> class N, typename... Args>
std::unique_ptr<Node> makeNarrowBlendNode(InOutType type, const Args&... args) {
  if (type == U8_U16) return std::make_unique<N<uint8_t, uint16_t>>(args...);
  return std::make_unique<N<uint16_t, uint16_t>>(args...);
}

}  // namespace

std::unique_ptr<Graph> BlendGenerator::create(const ImageDesc& lumaDesc, const ImageDesc& chromaDesc,
                                              const ImageDesc& weightDesc, InOutType type,
                                              const BlendOptions& options) {
  switch (type) {
    case U8_U16:
      return std::make_unique<BlendGraph<uint8_t, uint16_t>>(lumaDesc, chromaDesc, weightDesc, options);
    case U8_U32:
      return std::make_unique<BlendGraph<uint8_t, uint32_t>>(lumaDesc, chromaDesc, weightDesc, options);
    default:
      return std::make_unique<BlendGraph<uint16_t, uint16_t>>(lumaDesc, chromaDesc, weightDesc, options);
  }
}

std::unique_ptr<Graph> BlendGenerator::createNormalize(const ImageDesc& weightSumDesc,
                                                       const ImageDesc& lumaDesc, const ImageDesc& chromaDesc,
                                                       InOutType type) {
  // The weight maps are no longer read, so the type tells only the width of the sums. It must
  // match the graph that wrote them: 32-bit sums come from create() with U8_U32.
  if (type == U8_U16) return std::make_unique<NormalizeGraph<uint16_t>>(lumaDesc, chromaDesc, weightSumDesc);
  return std::make_unique<NormalizeGraph<uint32_t>>(lumaDesc, chromaDesc, weightSumDesc);
}

std::unique_ptr<Graph> BlendGenerator::createBlendMulti(const ImageDesc& lumaDesc,
                                                        const ImageDesc& chromaDesc,
                                                        const ImageDesc& weightDesc, BlendSlots slots,
                                                        BlendGains gains) {
  return std::make_unique<BlendMultiGraph>(lumaDesc, chromaDesc, weightDesc, std::move(slots), gains);
}

std::unique_ptr<Node> BlendGenerator::createBlendInit(const ImageDesc& weightDesc, const ImageDesc& imageDesc,
                                                      InOutType type) {
  return makeNarrowBlendNode<BlendInit>(type, kBlendInitName, weightDesc, imageDesc);
}

std::unique_ptr<Node> BlendGenerator::createBlend(const ImageDesc& weightDesc, const ImageDesc& imageDesc,
                                                  InOutType type) {
  return makeNarrowBlendNode<Blend>(type, kBlendName, weightDesc, imageDesc);
}

std::unique_ptr<Node> BlendGenerator::createBlendNormalize(const ImageDesc& weightDesc,
                                                           const ImageDesc& imageDesc, InOutType type,
                                                           BlendGains gains) {
  return makeNarrowBlendNode<BlendNormalize>(type, kBlendNormalizeName, weightDesc, imageDesc, gains);
}

}  // namespace arx
