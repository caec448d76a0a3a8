/*
 * Sums the planes for eight columns at a time and leaves up to seven columns to the caller's
 * scalar loop.
 */
#include <arm_neon.h>

#include "filtergraph/nodes/wavelet/corners_neon.h"
#include "filtergraph/nodes/wavelet/noise_output.h"

namespace arx::FilterGraph::neon {

template <size_t kLevels>
int noiseOutputRow(WaveletPlaneRows<kLevels> in, uint8_t* out, Range columns) {
  using Rows = WaveletPlaneRows<kLevels>;
  int x = columns.start;
  for (; x + 8 <= columns.end; x += 8) {
    uint16x8_t sum = vmulq_u16(loadTaps(in.lowPass + x), vdupq_n_u16(Rows::kLowPassFactor));
    for (const int16_t* detail : in.details) sum = vaddq_u16(sum, loadTaps(detail + x));
    // Rounds, shifts and clamps in one step, to match the scalar loop: 100 gives 6, -100 gives 0
    // and 4,090 gives 255.
    vst1_u8(out + x, vqrshrun_n_s16(signedLanes(sum), Rows::kScaleBits));
  }
  return x;
}

// The template's body is visible only here, so each level count that noise_output.cpp uses needs
// its line.
template int noiseOutputRow(WaveletPlaneRows<1>, uint8_t*, Range);
template int noiseOutputRow(WaveletPlaneRows<2>, uint8_t*, Range);
template int noiseOutputRow(WaveletPlaneRows<3>, uint8_t*, Range);

}  // namespace arx::FilterGraph::neon
