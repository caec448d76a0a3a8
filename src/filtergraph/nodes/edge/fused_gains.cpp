#include "filtergraph/nodes/edge/fused_gains.h"

namespace arx::FilterGraph {

void GainSmoothVert5ToHaloAdapt::operator()(Range x) {
  mapRow(AdaptedGainMean{}, x, mOut.line(), mGain.line(0), mGain.line(1), mGain.line(2), mGain.line(3),
         mGain.line(4), mBrightGain.line(), mHaloGain.line());
}

// A band at a time: the signal costs three operations, and the constants of one band fit the registers.
void HaloGainSM::operator()(Range x) {
  mapRow(HaloGainOfBands{mLimits.m}, x, mOutM.line(), mMid.line(), mLow.line());
  mapRow(HaloGainOfBands{mLimits.s}, x, mOutS.line(), mMid.line(), mLow.line());
}

}  // namespace arx::FilterGraph
