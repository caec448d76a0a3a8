// Gives a little of the removed noise back to the enhanced luma, so that smooth areas keep some grain:
//   out = clamp(enhanced + clamp((input - denoised) x gain, -limit, limit))
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

#include "filtergraph/nodes/edge/enhance.h"

namespace arx::FilterGraph {

struct NoiseReturn {
  static constexpr int kGainBits = 12;

  int16_t noiseGain = 0;
  int16_t noiseLimit = 0;  // grey levels; the formula needs at least 0

  uint8_t operator()(uint8_t input, uint8_t denoised, uint8_t enhanced) const {
    const int16_t noise = multiplyRounded<kGainBits>(static_cast<int16_t>(input - denoised), noiseGain);
    return EnhancedLuma{}(enhanced, std::min(std::max(noise, static_cast<int16_t>(-noiseLimit)), noiseLimit));
  }
  int vectorForm(const uint8_t* input, const uint8_t* denoised, const uint8_t* enhanced, uint8_t* out,
                 int count) const;
};

// Writes the tile of `in` to that of `out`, which is the same or lies in an output window.
class DitherInternal final : public WindowedNode {
 public:
  DitherInternal(std::string name, const ImageDesc& in, const ImageDesc& out, NoiseReturn noise)
      : WindowedNode(std::move(name), in, out), mNoise(noise) {}

 private:
  void operator()(Range x) override {
    mapRow(mNoise, {0, x.size()}, firstOf(mOut), firstOf(mInput), firstOf(mDenoised), firstOf(mEnhanced));
  }

  const NoiseReturn mNoise;
  InputPort<uint8_t> mInput{this, kTagLuma, Sampling::mapped()};
  InputPort<uint8_t> mDenoised{this, kTagDenoisedLuma, Sampling::mapped()};
  InputPort<uint8_t> mEnhanced{this, kTagEnhancedLuma, Sampling::mapped()};
  OutputPort<uint8_t> mOut{this};
};

using DitherInternalFOV = DitherInternal;

}  // namespace arx::FilterGraph
