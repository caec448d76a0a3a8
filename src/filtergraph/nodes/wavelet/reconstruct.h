// The inverse wavelet steps. Their supports mirror those of the splits: the taps lie kBefore pixels above and
// left of the output and kAfter below and right of it.
// Scales are given in multiples of the 8-bit pixel scale.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "filtergraph/nodes/multi_scale_tags.h"
#include "filtergraph/nodes/wavelet/corner_node.h"
#include "filtergraph/nodes/wavelet/reconstruct_rows.h"
#include "filtergraph/pointwise_node.h"

namespace arx::FilterGraph {

// A node that reads the three detail bands of a level.
class DetailBandsNode : public CornerNode {
 protected:
  using CornerNode::CornerNode;

  DetailCorners details() const { return {corners(mHL), corners(mLH), corners(mHH)}; }

 private:
  InputPort<int16_t> mHL{this, kTagBandHL};
  InputPort<int16_t> mLH{this, kTagBandLH};
  InputPort<int16_t> mHH{this, kTagBandHH};
};

// Undoes a level-1 split from all four bands. The result is 4 times the plane that was split.
class ReconstructL1 final : public DetailBandsNode {
 public:
  ReconstructL1(std::string name, const ImageDesc& desc)
      : DetailBandsNode(std::move(name), desc, FilterDesc::square(1, 1)) {}

 private:
  void compute(Range x) override;

  InputPort<int16_t> mLL{this, kTagBandLL};
  OutputPort<int16_t> mOut{this};
};

using ReconstructL1_HL = ReconstructL1;
using ReconstructL1_LH = ReconstructL1;

// What the details of level 0 or 1 contribute to the plane that was split.
// Before the shift it has 16 times the scale of that plane.
template <int kAddend, int kShift, int kBefore, int kAfter>
class ReconstructL1_LL final : public DetailBandsNode {
 public:
  ReconstructL1_LL(std::string name, const ImageDesc& desc, DetailRange range = DetailRange::kNatural)
      : DetailBandsNode(std::move(name), desc, FilterDesc::square(kBefore, kAfter)), mRange(range) {}

 private:
  void compute(Range x) override { detailRow<kAddend, kShift>(details(), mRange, mOut.line(), x); }

  const DetailRange mRange;
  OutputPort<int16_t> mOut{this};
};

// Undoes the split of level 2 into a detail plane of scale 16 and a low-pass plane of scale 64.
class ReconstructL2 final : public DetailBandsNode {
 public:
  ReconstructL2(std::string name, const ImageDesc& desc, DetailRange range = DetailRange::kNatural)
      : DetailBandsNode(std::move(name), desc, FilterDesc::square(2, 2)), mRange(range) {}

 private:
  void compute(Range x) override;

  const DetailRange mRange;
  InputPort<int16_t> mLL{this, kTagBandLL};
  OutputPort<int16_t> mOutDetail{this, kTagDetailL};
  OutputPort<int16_t> mOutLowPass{this, kTagLowPass};
};

// Carries those two planes one level down. The addend and the shift are those of the low-pass plane.
template <int kAddend, int kShift, int kBefore, int kAfter>
class ReconstructL final : public CornerNode {
 public:
  ReconstructL(std::string name, const ImageDesc& desc)
      : CornerNode(std::move(name), desc, FilterDesc::square(kBefore, kAfter)) {}

 private:
  void compute(Range x) override {
    cornerSumRow<int16_t, 2, 2>(corners(mInDetail), mOutDetail.line(), x);
    cornerSumRow<uint16_t, kAddend, kShift>(corners(mInLowPass), mOutLowPass.line(), x);
  }

  InputPort<int16_t> mInDetail{this, kTagDetailL};
  InputPort<int16_t> mInLowPass{this, kTagLowPass};
  OutputPort<int16_t> mOutDetail{this, kTagDetailL};
  OutputPort<int16_t> mOutLowPass{this, kTagLowPass};
};

using ReconstructL2L = ReconstructL<2, 2, 1, 1>;

// Brings the low-pass plane to scale 16. Its addend is deliberately a little more than half the divisor.
using ReconstructL1L = ReconstructL<10, 4, 1, 0>;

// Carries one plane one level down: the rounded mean of the corners.
class ReconstructLPF final : public CornerNode {
 public:
  ReconstructLPF(std::string name, const ImageDesc& desc, FilterDesc support)
      : CornerNode(std::move(name), desc, support) {}

 private:
  void compute(Range x) override;

  InputPort<int16_t> mIn{this};
  OutputPort<int16_t> mOut{this};
};

// The S plane from the HL and LH bands of level 0 as ReconstructL1 gives them back.
class ReconstructL1S final : public CornerNode {
 public:
  ReconstructL1S(std::string name, const ImageDesc& desc)
      : CornerNode(std::move(name), desc, FilterDesc::square(1, 0)) {}

 private:
  void compute(Range x) override;

  InputPort<int16_t> mHL{this, kTagRebuiltHL};
  InputPort<int16_t> mLH{this, kTagRebuiltLH};
  OutputPort<int16_t> mOut{this, kTagDetailS};
};

struct DownshiftFormula {
  int16_t operator()(int16_t detail) const { return roundedQuarter(detail); }
};

// A detail plane of scale 16 as an edge signal of scale 4.
using ReconstructDownshift = PointwiseNode<DownshiftFormula>;

// The last ReconstructLPF of the M plane and its ReconstructDownshift, with the outputs of both.
class EdgeM final : public CornerNode {
 public:
  EdgeM(std::string name, const ImageDesc& desc)
      : CornerNode(std::move(name), desc, FilterDesc::square(1, 0)) {}

 private:
  void compute(Range x) override { meanAndEdgeRow(corners(mIn), mOutLPF.line(), mOutEdgeM.line(), x); }

  InputPort<int16_t> mIn{this, kTagDetailM};
  OutputPort<int16_t> mOutLPF{this, kTagDetailM};
  OutputPort<int16_t> mOutEdgeM{this, kTagEdgeM};
};

}  // namespace arx::FilterGraph
