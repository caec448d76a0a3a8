// The nodes that thin out two planes and count how much they differ.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>

#include "filtergraph/nodes/weight/weight_tags.h"
#include "filtergraph/sync_node.h"
#include "runtime/mutex.h"

namespace arx::FilterGraph {

// Halves a plane by keeping the top left element of every 2 x 2 block.
template <typename T>
class PixNN final : public Node {
 public:
  PixNN(std::string name, const ImageDesc& in, const ImageDesc& out) : Node(std::move(name), in, {}, out) {}

 private:
  void operator()(Range x) override {
    const T* __restrict in = mIn.line();
    T* __restrict out = mOut.line();
    for (int column = x.start; column < x.end; ++column) out[column] = in[2 * column];
  }

  InputPort<T> mIn{this, kAnyTag, Sampling::decimated(2, 2)};
  OutputPort<T> mOut{this};
};

// |reference - frame| in every fourth column of the image and every fourth row of the tile.
class DifferenceSubset final : public Node {
 public:
  static constexpr int kStep = 4;

  DifferenceSubset(std::string name, const ImageDesc& in, const ImageDesc& out)
      : Node(std::move(name), in, {}, out) {}

 private:
  void operator()(Range x) override;

  InputPort<uint8_t> mFrame{this, kTagHalfFrame, Sampling::decimated(kStep, kStep)};
  InputPort<uint8_t> mReference{this, kTagHalfReference, Sampling::decimated(kStep, kStep)};
  OutputPort<uint8_t> mOut{this, kTagSampledDifference};
};

using DifferenceHistogram = std::array<uint32_t, UINT8_MAX + 1>;

// Counts the values of its tile, and adds the counts to a bound DifferenceHistogram that all tiles share.
class YdiffHist final : public SyncNode {
 public:
  YdiffHist(std::string name, const ImageDesc& desc) : SyncNode(std::move(name), desc) {}

 private:
  Status initialize() override;
  void operator()(Range x) override;
  void onProcessedLastLine() override;

  static inline Mutex mMutex;  // guards the bound histogram

  DifferenceHistogram mCounts{};
  InputPort<uint8_t> mIn{this};
  OutputPort<uint32_t> mTotals{this, kTagDifferenceHistogram, Cadence::kResult};
};

}  // namespace arx::FilterGraph
