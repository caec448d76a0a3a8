// Nodes that each do a stretch of the gain chains in one pass. They call the formulas of the nodes they
// replace, so the bytes are the same for every tuning.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "filtergraph/nodes/edge/fir.h"
#include "filtergraph/nodes/edge/gains.h"
#include "filtergraph/nodes/edge/total_gain.h"

namespace arx::FilterGraph {

// The two products round separately, brightness first, as two Adaptive nodes in a row would. The
// order and the rounding between them matter: a mean of 1 with two gains of 160 stays 1 after each
// step, whereas multiplying the gains together first would give 0.
struct AdaptedGainMean {
  int16_t operator()(int16_t a, int16_t b, int16_t c, int16_t d, int16_t e, int16_t bright,
                     int16_t halo) const {
    constexpr GainProduct<kBandGainBits> adapt;
    return adapt(adapt(GainMean<5>{}(a, b, c, d, e), bright), halo);
  }
  // The inputs follow the order of operator(), because mapRow is given one list of lines for both
  // forms.
  int vectorForm(const int16_t* a, const int16_t* b, const int16_t* c, const int16_t* d, const int16_t* e,
                 const int16_t* bright, const int16_t* halo, int16_t* out, int count) const;
};

// GainSmoothVert<5>, then Adaptive with the brightness gain and with the halo gain.
class GainSmoothVert5ToHaloAdapt final : public Node {
 public:
  // Two lines above and two below make the five that mGain.line(0) to mGain.line(4) read.
  GainSmoothVert5ToHaloAdapt(std::string name, const ImageDesc& desc)
      : Node(std::move(name), desc, {.top = 2, .bottom = 2}) {}

 private:
  void operator()(Range x) override;

  InputPort<int16_t> mGain{this, kTagGain};
  // The mean needs five lines of the gain, but the adaptation gains apply to its result, so just
  // the centre line of each is read.
  InputPort<int16_t> mBrightGain{this, {kTagBrightGain, kTagLowPass}, Sampling::centre()};
  InputPort<int16_t> mHaloGain{this, {kTagHaloGainS, kTagHaloGainM}, Sampling::centre()};
  OutputPort<int16_t> mOut{this};
};

template <int kShift>
struct SignalByGainMean {
  // The mean and the total gain are multiplied first, and their product is still a band gain.
  // kShift belongs to the last product alone, which turns the signal into an edge value.
  int16_t operator()(int16_t a, int16_t b, int16_t c, int16_t total, int16_t signal) const {
    return GainProduct<kShift>{}(signal, GainProduct<kBandGainBits>{}(GainMean<3>{}(a, b, c), total));
  }
  int vectorForm(const int16_t* a, const int16_t* b, const int16_t* c, const int16_t* total,
                 const int16_t* signal, int16_t* out, int count) const;
};

// GainSmoothVert<3>, TotalGain and EdgeGain<kShift>.
template <int kShift>
class GainSmoothVert3ToEdgeGain final : public TotalGainReader {
 public:
  // The reach of the vertical mean goes through the base class, which also takes the motion pair
  // behind totalGains().
  GainSmoothVert3ToEdgeGain(std::string name, const ImageDesc& desc, MotionPair pair)
      : TotalGainReader(std::move(name), desc, {.top = 1, .bottom = 1}, pair) {}

 private:
  void operator()(Range x) override {
    mapRow(SignalByGainMean<kShift>{}, x, mOut.line(), mGain.line(0), mGain.line(1), mGain.line(2),
           totalGains(), mEdge.line());
  }

  InputPort<int16_t> mGain{this, kTagGain};
  InputPort<int16_t> mEdge{this, kBandSignalTags, Sampling::centre()};
  OutputPort<int16_t> mOut{this};
};

// Computes the halo signal afresh for its band, so no line has to be stored between the signal and
// the limit.
struct HaloGainOfBands {
  HaloLimit limit;

  // Both shifts round down, also for negative values: m = -5 and l = 7 give -2 + 3 = 1, which then
  // goes through the limit.
  int16_t operator()(int16_t m, int16_t l) const { return limit(HaloOfTwoBands{}(m, l)); }
  int vectorForm(const int16_t* m, const int16_t* l, int16_t* out, int count) const;
};

// HaloSignal and the HaloGain of both bands.
class HaloGainSM final : public Node {
 public:
  HaloGainSM(std::string name, const ImageDesc& desc, const PerDetailBand<HaloLimit>& limits)
      : Node(std::move(name), desc), mLimits(limits) {}

 private:
  void operator()(Range x) override;

  // A copy, so the limits given to the constructor need not outlive the node.
  const PerDetailBand<HaloLimit> mLimits;
  InputPort<int16_t> mMid{this, kTagSignalM};
  InputPort<int16_t> mLow{this, kTagSignalL};
  // Both outputs come from the same two signals and differ just in the limit, so each must stay
  // paired with the limit of its own band.
  OutputPort<int16_t> mOutS{this, kTagHaloGainS};
  OutputPort<int16_t> mOutM{this, kTagHaloGainM};
};

}  // namespace arx::FilterGraph
