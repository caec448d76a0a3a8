// One level of the undecimated 2x2 wavelet. With the taps  a b  at the corners of the support, the bands are
//                                                          c d
//   LL = a + b + c + d,  HL = (b + d) - (a + c),  LH = (c + d) - (a + b),  HH = (a + d) - (b + c).
// Nothing is normalised: three levels of 8-bit luma stay within 16 bits. All four bands need an edge.
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>

#include "filtergraph/nodes/multi_scale_tags.h"
#include "filtergraph/nodes/wavelet/band_policies.h"
#include "filtergraph/nodes/wavelet/corner_node.h"
#include "platform/cpu.h"

#if TARNIK_HAS_NEON
#include "filtergraph/nodes/wavelet/split_row_neon.h"
#endif

namespace arx::FilterGraph {

// The arguments are copies, so that the compiler knows that no store changes them.
template <typename T, typename Policies>
[[gnu::flatten]] void splitRow(const Corners<T> in, const Policies policies, const WaveletBands<int16_t*> out,
                               Range columns) {
  int x = columns.start;
#if TARNIK_HAS_NEON
  x = neon::splitRow(in, policies, out, columns);
#endif
  TARNIK_INDEPENDENT_ITERATIONS  // each band has a line of its own
  for (; x < columns.end; ++x) {
    const auto [a, b, c, d] = in.at(x);
    const WaveletBands<int16_t> bands = shrinkBands(policies, waveletBands(a, b, c, d), x);
    out.lowPass[x] = bands.lowPass;
    out.vertical[x] = bands.vertical;
    out.horizontal[x] = bands.horizontal;
    out.diagonal[x] = bands.diagonal;
  }
}

// The ports of a decomposition whose input has elements of type T.
template <typename T>
class SplitNode : public CornerNode {
 protected:
  using CornerNode::CornerNode;

  template <typename Policies>
  void split(Range x, const Policies& policies) {
    splitRow(corners(mIn), policies, {mOutLL.line(), mOutLH.line(), mOutHL.line(), mOutHH.line()}, x);
  }

 private:
  InputPort<T> mIn{this};
  OutputPort<int16_t> mOutLL{this, kTagBandLL};
  OutputPort<int16_t> mOutLH{this, kTagBandLH};
  OutputPort<int16_t> mOutHL{this, kTagBandHL};
  OutputPort<int16_t> mOutHH{this, kTagBandHH};
};

using BandParams = WaveletBands<ShrinkParam*>;

// A level whose curves follow the motion map. `Low` is the policy of LL and `Detail` that of the other bands.
// The taps lie kBefore pixels above and left of the output and kAfter below and right of it. The node
// attaches itself to the parameter nodes that it is given.
template <typename Low, typename Detail, typename T, int kBefore, int kAfter>
class Decompose final : public SplitNode<T> {
  static constexpr FilterDesc kSupport = FilterDesc::square(kBefore, kAfter);
  static constexpr bool kShrinksLow = CurvePolicy<Low>, kShrinksDetails = CurvePolicy<Detail>;

 public:
  Decompose(std::string name, const ImageDesc& desc) requires(!kShrinksDetails)
      : SplitNode<T>(std::move(name), desc, kSupport) {}

  Decompose(std::string name, const ImageDesc& desc,
            ShrinkParam* details) requires(kShrinksDetails && !kShrinksLow)
      : SplitNode<T>(std::move(name), desc, kSupport), mParams{nullptr, details, details, details} {
    details->addNode(this);
  }

  Decompose(std::string name, const ImageDesc& desc, const BandParams& params) requires(kShrinksLow)
      : SplitNode<T>(std::move(name), desc, kSupport), mParams(params) {
    for (ShrinkParam* param : {params.lowPass, params.horizontal, params.vertical, params.diagonal}) {
      param->addNode(this);
    }
  }

 private:
  void compute(Range x) override {
    if constexpr (kShrinksLow) {
      const auto policy = [y = this->y()](ShrinkParam* param) { return Detail{param->rows(y)}; };
      this->split(x, WaveletBands<Low>{policy(mParams.lowPass), policy(mParams.vertical),
                                       policy(mParams.horizontal), policy(mParams.diagonal)});
    } else if constexpr (kShrinksDetails) {
      splitWithOneCurve(x, *mParams.diagonal);
    } else {
      this->split(x, DetailPolicy<Detail>{});
    }
  }

  void splitWithOneCurve(Range x, ShrinkParam& param) {
    const ShrinkRows rows = param.rows(this->y());
    if constexpr (std::is_same_v<Detail, thr>) {
      const ShrinkPairs& pairs = param.pairs;
      if (pairs.slp.constant() && pairs.sln.constant()) {
        return this->split(x, DetailPolicy<thrConstantSlopes>{{rows.thr, pairs.slp.lo, pairs.sln.lo}});
      }
    }
    this->split(x, DetailPolicy<Detail>{{rows}});
  }

  const BandParams mParams{};
};

template <int kBefore, int kAfter>
using DecomposeSingleThresholdUChar = Decompose<noop, thr, uint8_t, kBefore, kAfter>;

template <int kBefore, int kAfter>
using DecomposeSingleThresholdShort = Decompose<noop, thr, int16_t, kBefore, kAfter>;

// A level whose detail bands keep only the values up to a fixed threshold.
template <typename T>
class DecomposeNoMotion final : public SplitNode<T> {
 public:
  DecomposeNoMotion(std::string name, const ImageDesc& desc, FilterDesc support, int16_t threshold)
      : SplitNode<T>(std::move(name), desc, support), mPolicy{{threshold}} {}

 private:
  void compute(Range x) override { this->split(x, mPolicy); }

  const DetailPolicy<hthr_noise> mPolicy;
};

}  // namespace arx::FilterGraph
