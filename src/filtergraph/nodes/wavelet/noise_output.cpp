/*
 * Adds the detail planes of one to three levels to the low-pass plane and stores a rounded,
 * clamped 16th of the sum. The connected ports choose the level count; the NEON kernel, where
 * there is one, takes groups of eight columns and the scalar loop takes the rest.
 */
#include "filtergraph/nodes/wavelet/noise_output.h"

#include <algorithm>

#include "filtergraph/nodes/wavelet/corners.h"
#include "platform/cpu.h"

namespace arx::FilterGraph {
namespace {

template <size_t kLevels>
void noiseOutputRow(const WaveletPlaneRows<kLevels> in, uint8_t* __restrict out, Range columns) {
  using Rows = WaveletPlaneRows<kLevels>;
  int x = columns.start;
  if constexpr (kHasNeon) x = neon::noiseOutputRow(in, out, columns);
  for (; x < columns.end; ++x) {
    auto sum = static_cast<int16_t>(in.lowPass[x] * Rows::kLowPassFactor);
    for (const int16_t* detail : in.details) sum = static_cast<int16_t>(sum + detail[x]);
    // A sum of 100 becomes (50 + 4) >> 3 = 6.
    const int16_t luma = addAndShift<(1 << Rows::kScaleBits) / 2, Rows::kScaleBits>(sum);
    out[x] = static_cast<uint8_t>(std::min<int16_t>(std::max<int16_t>(luma, 0), UINT8_MAX));
  }
}

}  // namespace

void NoiseOutput::operator()(Range x) {
  // Without the M plane the node works as one level, whether or not mLow is connected.
  if (!mMid.connected()) {
    noiseOutputRow<1>({{mSmall.line()}, mLowPass.line()}, mOut.line(), x);
  } else if (!mLow.connected()) {
    noiseOutputRow<2>({{mSmall.line(), mMid.line()}, mLowPass.line()}, mOut.line(), x);
  } else {
    noiseOutputRow<3>({{mSmall.line(), mMid.line(), mLow.line()}, mLowPass.line()}, mOut.line(), x);
  }
}

}  // namespace arx::FilterGraph
