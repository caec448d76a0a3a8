// The split and the band policies in eight lanes. For ARM only.
#pragma once

#include <arm_neon.h>

#include "filtergraph/nodes/wavelet/band_policies.h"
#include "filtergraph/nodes/wavelet/corners_neon.h"
#include "image/wavelet_bands_neon.h"

namespace arx::FilterGraph {
namespace neon {

// Reads eight entries from x on in each of the three parameter rows.
inline NoiseCurveLanes curvesAt(const thr& policy, int x) {
  return NoiseCurveLanes::of(vld1q_s16(policy.rows.thr + x), SplitQ8Lanes::of(vld1q_s16(policy.rows.slp + x)),
                             SplitQ8Lanes::of(vld1q_s16(policy.rows.sln + x)));
}

inline NoiseCurveLanes curvesAt(const thrConstantSlopes& policy, int x) {
  return NoiseCurveLanes::of(vld1q_s16(policy.threshold + x), SplitQ8Lanes::of(SplitQ8::of(policy.slp)),
                             SplitQ8Lanes::of(SplitQ8::of(policy.sln)));
}

// The curve is that of `thr`, but with the intercept replaced by (threshold x slp + threshold x
// sln + 128) >> 8. A threshold of 100 with slopes of 300 and 212 gives 51200 / 256 = 200.
inline NoiseCurveLanes curvesAt(const thrENF& policy, int x) {
  const auto interceptsAt = [rows = policy.rows](int column) {
    const int16x4_t threshold = vld1_s16(rows.thr + column);
    // The products need 32-bit lanes, as the 51200 above is already too large for int16_t. That
    // leaves four columns to a call.
    const int32x4_t rise = vmull_s16(threshold, vld1_s16(rows.slp + column));
    return vrshrn_n_s32(vmlal_s16(rise, threshold, vld1_s16(rows.sln + column)), 8);
  };
  NoiseCurveLanes curves = curvesAt(thr{policy.rows}, x);
  curves.intercept = vcombine_s16(interceptsAt(x), interceptsAt(x + 4));
  return curves;
}

}  // namespace neon

// These stand beside the policies, where shrinkBands looks for them.
inline int16x8_t shrink(const CurvePolicy auto& policy, int16x8_t band, int x) {
  return vsubq_s16(band, neon::noisePart(band, neon::curvesAt(policy, x)));
}

// The comparison yields all ones or all zeros in a lane, so a band value up to the threshold stays
// and a larger one is cleared: at a threshold of 10, -10 stays and 11 becomes 0.
inline int16x8_t shrink(hthr_noise policy, int16x8_t band, int) {
  return vandq_s16(band, neon::signedLanes(vcleq_s16(vabsq_s16(band), vdupq_n_s16(policy.threshold))));
}

namespace neon {

// Returns the first column not written, which leaves at most seven to the caller. Columns 3 to 21
// take two steps and return 19.
template <typename T, typename Policies>
int splitRow(const Corners<T> in, const Policies policies, const WaveletBands<int16_t*> out, Range columns) {
  int x = columns.start;
  for (; x + 8 <= columns.end; x += 8) {
    const auto [a, b, c, d] = cornersAt(in, x);
    const WaveletBands<int16x8_t> bands = shrinkBands(
        policies, neon::waveletBands(signedLanes(a), signedLanes(b), signedLanes(c), signedLanes(d)), x);
    vst1q_s16(out.lowPass + x, bands.lowPass);
    vst1q_s16(out.vertical + x, bands.vertical);
    vst1q_s16(out.horizontal + x, bands.horizontal);
    vst1q_s16(out.diagonal + x, bands.diagonal);
  }
  return x;
}

}  // namespace neon
}  // namespace arx::FilterGraph
