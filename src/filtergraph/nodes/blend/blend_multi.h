// The node that fuses all frames of a burst at once. It gives the same bytes as blending them one by one into
// 32-bit sums, but its sums never leave the stack.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "filtergraph/nodes/blend/blend_nodes.h"

namespace arx {

// Which frames of a burst take part.
struct BlendSlots {
  std::vector<int> valid;  // one flag for each slot; 0 leaves it out
  int refIndex = 0;
  uint8_t refWeight = 0;  // of every pixel of the reference

  int count() const { return static_cast<int>(valid.size()); }
  bool isValid(int slot) const { return slot >= 0 && slot < count() && valid[slot] != 0; }
};

// Pixel (x, y) has element (x / 2, y / 2) of the weight maps and of the weight sum. The result may overwrite
// any of the frames.
class BlendMulti final : public FilterGraph::Node {
 public:
  BlendMulti(std::string name, const FilterGraph::ImageDesc& desc, const BlendSlots& slots, BlendGains gains);

 private:
  struct WeightedFrame {
    WeightedFrame(Node* node, int slot);

    BlendFrameInput pixels;
    FilterGraph::InputPort<uint8_t> weights;
  };

  void operator()(FilterGraph::Range x) override;
  void fuse(BlendStretch stretch) const;

  const uint8_t mRefWeight;
  const BlendGains mGains;
  BlendFrameInput mReference;
  std::deque<WeightedFrame> mOthers;  // a port must not move
  BlendFrameOutput<uint8_t> mFused{this, kTagFusedLuma, kTagFusedChroma};
  FilterGraph::OutputPort<uint16_t> mWeightSumOut{this, kTagBlendWeightSum, FilterGraph::Cadence::kHalfSize};
};

}  // namespace arx
