// The nodes that keep the weighted sums of a burst's frames and turn them into the fused frame. W is the type
// of the weights and Acc that of the sums; blend_rows.h has the arithmetic, and blend_tags.h the edges' tags.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

#include "filtergraph/node.h"
#include "filtergraph/nodes/blend/blend_rows.h"
#include "filtergraph/nodes/blend/blend_tags.h"
#include "filtergraph/nodes/blend/weighted_node.h"

namespace arx {

// The luma and chroma ports of a frame that a node reads ...
struct BlendFrameInput {
  explicit BlendFrameInput(FilterGraph::Node* node, int lumaTag = kTagBlendLuma,
                           int chromaTag = kTagBlendChroma)
      : luma(node, lumaTag), chroma(node, chromaTag, FilterGraph::Sampling::halfHeight()) {}

  const uint8_t* at(BlendStretch stretch) const { return stretch.on(luma, chroma); }

  FilterGraph::InputPort<uint8_t> luma;
  FilterGraph::InputPort<uint8_t> chroma;
};

// ... and of one that it writes.
template <typename T>
struct BlendFrameOutput {
  BlendFrameOutput(FilterGraph::Node* node, int lumaTag, int chromaTag)
      : luma(node, lumaTag), chroma(node, chromaTag, FilterGraph::Cadence::kHalfHeight) {}

  T* at(BlendStretch stretch) const { return stretch.on(luma, chroma); }

  FilterGraph::OutputPort<T> luma;
  FilterGraph::OutputPort<T> chroma;
};

// Adds a frame times its weights to the sums.
template <typename W, typename Acc>
class Blend : public WeightedNode {
 public:
  using WeightedNode::WeightedNode;

 protected:
  void addFrame(BlendStretch stretch, Acc* sums) const {
    alignas(64) W weights[kBlendRowChunk];
    addBlendRow(mFrame.at(stretch), spread(mWeightIn, stretch, weights), sums, stretch.count);
  }

  BlendFrameInput mFrame{this};
  FilterGraph::InputPort<W> mWeightIn{this, kTagBlendWeights, FilterGraph::Sampling::mapped()};
  BlendFrameOutput<Acc> mSums{this, kTagLumaSums, kTagChromaSums};

 private:
  void operator()(FilterGraph::Range x) override {
    forEachStretch(x, [&](BlendStretch stretch) { addFrame(stretch, mSums.at(stretch)); });
  }
};

// Sets the sums to a frame times one weight: the first of the tile's first map row.
template <typename W, typename Acc>
class BlendInit final : public Blend<W, Acc> {
 public:
  using Blend<W, Acc>::Blend;

  FilterGraph::Range getInputLine(const FilterGraph::IInputPort&, int) const override {
    const int top = this->mWeightDesc.calcRect().top;
    return {top, top + 1};
  }
  FilterGraph::Range getInputPos(const FilterGraph::IInputPort&, FilterGraph::Range) const override {
    return {0, 1};
  }

 private:
  void operator()(FilterGraph::Range x) override {
    const W weight = this->mWeightIn.line()[0];
    this->forEachStretch(x, [&](BlendStretch stretch) {
      seedBlendRow(this->mFrame.at(stretch), weight, this->mSums.at(stretch), stretch.count);
    });
  }
};

// Divides the sums and one more frame by a weight sum that includes that frame, as Normalize divides, and
// applies the gains. The sums stay as they are. The result may overwrite the frame.
template <typename W, typename Acc>
class BlendNormalize final : public Blend<W, Acc> {
 public:
  BlendNormalize(std::string name, const FilterGraph::ImageDesc& weightDesc,
                 const FilterGraph::ImageDesc& imageDesc, BlendGains gains)
      : Blend<W, Acc>(std::move(name), weightDesc, imageDesc), mGains(gains) {}

 private:
  void operator()(FilterGraph::Range x) override {
    this->forEachStretch(x, [&](BlendStretch stretch) {
      alignas(64) Acc sums[kBlendRowChunk];
      std::copy_n(this->mSums.at(stretch), stretch.count, sums);
      this->addFrame(stretch, sums);

      alignas(64) uint16_t weightSums[kBlendRowChunk];
      uint8_t* fused = mFused.at(stretch);
      divideBlendRow(sums, this->spread(mWeightSumIn, stretch, weightSums), fused, stretch.count);
      (stretch.chroma ? applyChromaGain : applyLumaGain)(fused, mGains, stretch.count);
    });
  }

  const BlendGains mGains;
  FilterGraph::InputPort<uint16_t> mWeightSumIn{this, kTagBlendWeightSum, FilterGraph::Sampling::mapped()};
  BlendFrameOutput<uint8_t> mFused{this, kTagFusedLuma, kTagFusedChroma};
};

// Divides complete sums by the weight sum, rounding to the nearest. The sums stay as they are.
template <typename Acc>
class Normalize final : public WeightedNode {
 public:
  using WeightedNode::WeightedNode;

 private:
  void operator()(FilterGraph::Range x) override {
    forEachStretch(x, [&](BlendStretch stretch) {
      alignas(64) uint16_t weightSums[kBlendRowChunk];
      divideBlendRow(mSums.at(stretch), spread(mWeightSumIn, stretch, weightSums), mFused.at(stretch),
                     stretch.count);
    });
  }

  FilterGraph::InputPort<uint16_t> mWeightSumIn{this, kTagBlendWeightSum, FilterGraph::Sampling::mapped()};
  BlendFrameOutput<Acc> mSums{this, kTagLumaSums, kTagChromaSums};
  BlendFrameOutput<uint8_t> mFused{this, kTagFusedLuma, kTagFusedChroma};
};

// Adds a map of weights to a 16-bit sum of the same size, which wraps.
template <typename W>
class WeightAccumulator final : public FilterGraph::Node {
 public:
  explicit WeightAccumulator(const FilterGraph::ImageDesc& desc) : Node("WeightAccumulator", desc) {}

 private:
  void operator()(FilterGraph::Range x) override {
    addWeightRow(mWeights.line() + x.start, mWeightSum.line() + x.start, x.size());
  }

  FilterGraph::InputPort<W> mWeights{this};
  FilterGraph::OutputPort<uint16_t> mWeightSum{this};
};

}  // namespace arx
