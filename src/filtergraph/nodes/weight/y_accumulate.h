// The sum of the pixels in a rectangle.
#pragma once

#include <cstdint>
#include <string>

#include "filtergraph/sync_node.h"
#include "runtime/mutex.h"

namespace arx::FilterGraph {

// Sums what its tile, `in.calc`, has of `area`, and adds that to the first value of a bound plane that all
// tiles share. The sum wraps at 32 bits.
class YAccumulate final : public SyncNode {
 public:
  YAccumulate(std::string name, const ImageDesc& in, Rect area);

 private:
  Status initialize() override;
  void operator()(Range x) override;
  void onProcessedLastLine() override;

  static inline Mutex mMutex;  // guards the bound sums

  uint32_t mSum = 0;
  // Read by image row, as the area may start below the tile's top.
  InputPort<uint8_t> mIn{this, kAnyTag, Sampling::mapped()};
  OutputPort<uint32_t> mTotal{this, kAnyTag, Cadence::kResult};
};

}  // namespace arx::FilterGraph
