// Splits the denoised luma into three bands, each the difference of two blur levels, in Q4 luma:
//   S = luma - blur1,  M = blur1 - blur2,  L = blur2 - blur3
#pragma once

#include <cstdint>

#include "filtergraph/node.h"
#include "filtergraph/nodes/multi_scale_tags.h"

namespace arx::FilterGraph {

class EdgeSignals final : public Node {
 public:
  using Node::Node;

  // The lines that the node reads and writes, indexed by image column.
  struct Lines {
    const uint8_t* luma;
    const int16_t *blur1, *blur2, *blur3;
    int16_t *s, *m, *l;
  };

 private:
  void operator()(Range columns) override;

  InputPort<uint8_t> mLuma{this, kTagDenoisedLuma};
  InputPort<int16_t> mLowPassS{this, kTagBlur1};
  InputPort<int16_t> mLowPassM{this, kTagBlur2};
  InputPort<int16_t> mLowPassL{this, kTagBlur3};
  OutputPort<int16_t> mOutS{this, kTagSignalS};
  OutputPort<int16_t> mOutM{this, kTagSignalM};
  OutputPort<int16_t> mOutL{this, kTagSignalL};
};

namespace neon {

// Returns the column it reached.
int edgeSignals(EdgeSignals::Lines lines, Range columns);

}  // namespace neon
}  // namespace arx::FilterGraph
