// The nodes of the per-frame weight graph, in the order of the data. Their formulas are in error_rows.h.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "filtergraph/nodes/weight/error_rows.h"
#include "filtergraph/nodes/weight/weight_tags.h"
#include "filtergraph/pointwise_node.h"

namespace arx::FilterGraph {

// The frame's luma minus the reference's.
class Difference final : public PointwiseNode<LumaDifference> {
 public:
  Difference(std::string name, const ImageDesc& desc)
      : PointwiseNode(std::move(name), desc, {kTagFrameLuma, kTagReferenceLuma}) {}
};

// The base of the nodes that make one element of each 2 x 2 block.
class BlockNode : public Node {
 public:
  BlockNode(std::string name, const ImageDesc& in, const ImageDesc& out)
      : Node(std::move(name), in, {.right = 1, .bottom = 1}, out) {}

 protected:
  static constexpr Sampling kBlocks = Sampling::decimated(2, 2);

  template <typename T>
  static BlockRows<T> blocksFrom(const InputPort<T>& port, int x) {
    return {port.line(0) + 2 * x, port.line(1) + 2 * x};
  }
};

// The rounded mean of each block.
template <typename T>
class PixAvg final : public BlockNode {
 public:
  using BlockNode::BlockNode;

 private:
  void operator()(Range x) override {
    blockMeanRow(blocksFrom(mIn, x.start), mOut.line() + x.start, x.size());
  }

  InputPort<T> mIn{this, kAnyTag, kBlocks};
  OutputPort<T> mOut{this};
};

// Difference and PixAvg in one pass.
class DiffPixAvgDS final : public BlockNode {
 public:
  using BlockNode::BlockNode;

 private:
  void operator()(Range x) override;

  InputPort<uint8_t> mFramePort{this, kTagFrameLuma, kBlocks};
  InputPort<uint8_t> mRefPort{this, kTagReferenceLuma, kBlocks};
  OutputPort<int16_t> mOutEdge{this};
};

// The squared differences of the two chroma channels, one element for each pair.
class DifferenceSquaredUV final : public Node {
 public:
  DifferenceSquaredUV(std::string name, const ImageDesc& in, const ImageDesc& out)
      : Node(std::move(name), in, {}, out) {}

 private:
  void operator()(Range x) override;

  InputPort<uint8_t> mFramePort{this, kTagFrameChroma, Sampling::decimated(2, 1)};
  InputPort<uint8_t> mRefPort{this, kTagReferenceChroma, Sampling::decimated(2, 1)};
  OutputPort<int16_t> mSecondSqEdge{this, kTagSecondChromaSquare};
  OutputPort<int16_t> mFirstSqEdge{this, kTagFirstChromaSquare};
};

// A block's squared error over its denominator, saturated at `limit`.
template <int kChromaShift>
class SumDiv final : public PointwiseNode<BlockError<kChromaShift>> {
 public:
  SumDiv(std::string name, const ImageDesc& desc, uint16_t limit = UINT16_MAX)
      : PointwiseNode<BlockError<kChromaShift>>(
            std::move(name), desc,
            {kTagMeanDifference, kTagSecondChromaSquare, kTagFirstChromaSquare, kTagDenominators}, {limit}) {}
};

// The weight that an error leaves.
class MultClip final : public PointwiseNode<ErrorWeight> {
 public:
  MultClip(std::string name, const ImageDesc& desc, ErrorWeight weight)
      : PointwiseNode(std::move(name), desc, {kTagBlockError}, weight) {}
};

}  // namespace arx::FilterGraph
