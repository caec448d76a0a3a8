// The last step of the wavelet denoiser: the sum of its planes, as 8-bit luma.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "filtergraph/node.h"
#include "filtergraph/nodes/multi_scale_tags.h"

namespace arx::FilterGraph {

// One line of the planes of a wavelet of kLevels levels.
template <size_t kLevels>
struct WaveletPlaneRows {
  static constexpr int kScaleBits = 4;                         // of the detail planes and of the sum
  static constexpr int kLowPassFactor = kLevels == 1 ? 4 : 1;  // a single level's low band has scale 4

  std::array<const int16_t*, kLevels> details;
  const int16_t* lowPass;
};

// The detail planes that are connected tell how many levels there are: S, S and M, or S, M and L.
class NoiseOutput final : public Node {
 public:
  NoiseOutput(std::string name, const ImageDesc& desc) : Node(std::move(name), desc) {}

 private:
  void operator()(Range x) override;

  InputPort<int16_t> mSmall{this, kTagDetailS};
  InputPort<int16_t> mMid{this, ifPresent(kTagDetailM)};
  InputPort<int16_t> mLow{this, ifPresent(kTagDetailL)};
  InputPort<int16_t> mLowPass{this, kTagLowPass};
  OutputPort<uint8_t> mOut{this, kTagDenoisedLuma};
};

using NoiseOutput2Level = NoiseOutput;

namespace neon {
// Returns the column reached.
template <size_t kLevels>
int noiseOutputRow(WaveletPlaneRows<kLevels> in, uint8_t* out, Range columns);
}  // namespace neon

}  // namespace arx::FilterGraph
