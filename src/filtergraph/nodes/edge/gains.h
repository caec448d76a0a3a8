// The nodes that form the gain of a band signal and apply it. Gains are Q8, and each node keeps the low 16
// bits of its result. Along the chain of one band:
//   gain = mean3x3(mean5x5(coring) x brightness gain x halo gain) x total gain
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "filtergraph/nodes/multi_scale_tags.h"
#include "filtergraph/pointwise_node.h"
#include "image/edge_gains.h"

namespace arx::FilterGraph {

// The formula of a node that turns each element into a gain by one of the rules of image/edge_gains.h.
template <typename Rule>
struct GainByRule {
  Rule rule;

  int16_t operator()(int16_t value) const { return rule(value); }
  int vectorForm(const int16_t* values, int16_t* out, int count) const;
};

// roundShift(value x gain, kShift)
template <int kShift>
struct GainProduct {
  int16_t operator()(int16_t value, int16_t gain) const { return multiplyRounded<kShift>(value, gain); }
  int vectorForm(const int16_t* values, const int16_t* gains, int16_t* out, int count) const;
};

// Starts a chain, from the band's signal.
class CoringGain final : public PointwiseNode<GainByRule<CoringRule>> {
 public:
  CoringGain(std::string name, const ImageDesc& desc, int16_t threshold, int16_t slope)
      : PointwiseNode(std::move(name), desc, {}, {CoringRule::of(threshold, slope)}) {}
};

// The brightness gain, from the Q4 low-pass luma. Every 32 grey levels above 210 take kHighlightLoss off it.
template <int kHighlightLoss>
class BrtGain final : public PointwiseNode<GainByRule<BrightnessRule>> {
 public:
  BrtGain(std::string name, const ImageDesc& desc, int16_t threshold, int16_t slope, int16_t darkGain)
      : PointwiseNode(std::move(name), desc, {},
                      {{GainRamp::of(threshold, slope), darkGain,
                        BrightnessRule::highlightRamp(kHighlightStart, kHighlightLoss)}}) {}

 private:
  static constexpr int16_t kHighlightStart = 210;
};

// The halo signal is large where sharpening would overshoot: beside a strong, wide edge.
struct HaloOfTwoBands {
  int16_t operator()(int16_t m, int16_t l) const { return static_cast<int16_t>((m >> 2) + (l >> 1)); }
};

struct HaloOfThreeBands {
  int16_t operator()(int16_t s, int16_t m, int16_t l) const {
    return static_cast<int16_t>((s >> 4) + (m >> 2) + (l >> 2));
  }
};

class HaloSignal final : public PointwiseNode<HaloOfTwoBands> {
 public:
  HaloSignal(std::string name, const ImageDesc& desc)
      : PointwiseNode(std::move(name), desc, {kTagSignalM, kTagSignalL}) {}
};

// For a graph that takes its band signals from the wavelet levels.
class HaloSML final : public PointwiseNode<HaloOfThreeBands> {
 public:
  HaloSML(std::string name, const ImageDesc& desc)
      : PointwiseNode(std::move(name), desc, {kTagDetailS, kTagDetailM, kTagDetailL}) {}
};

// The halo gain of one band, from the halo signal.
class HaloGain final : public PointwiseNode<GainByRule<HaloLimit>> {
 public:
  HaloGain(std::string name, const ImageDesc& desc, const HaloLimit& limit)
      : PointwiseNode(std::move(name), desc, {}, {limit}) {}
};

// Multiplies the chain's gain by the brightness gain or a halo gain.
class Adaptive final : public PointwiseNode<GainProduct<kBandGainBits>> {
 public:
  Adaptive(std::string name, const ImageDesc& desc)
      : PointwiseNode(std::move(name), desc,
                      {kTagGain, Tags(kTagBrightGain, kTagHaloGainS, kTagHaloGainM, kTagLowPass)}) {}
};

// A band's signal, whether it is a difference of blurs or comes from the wavelet levels.
inline constexpr Tags kBandSignalTags{kTagSignalM, kTagSignalS, kTagEdgeM, kTagDetailS, kTagDetailM};

// Ends a chain: the signal times its gain, in grey levels.
template <int kShift>
class EdgeGain final : public PointwiseNode<GainProduct<kShift>> {
 public:
  EdgeGain(std::string name, const ImageDesc& desc)
      : PointwiseNode<GainProduct<kShift>>(std::move(name), desc, {kBandSignalTags, kTagTotalGain}) {}
};

}  // namespace arx::FilterGraph
