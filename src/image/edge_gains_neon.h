// The gains of multi-scale sharpening, and the arithmetic around them, on eight columns at a time.
#pragma once

#include <arm_neon.h>

#include "image/edge_gains.h"

namespace arx::neon {

inline int16x8_t clampLanes(int16x8_t values, int16_t low, int16_t high) {
  return vminq_s16(vmaxq_s16(values, vdupq_n_s16(low)), vdupq_n_s16(high));
}

template <int kBits>
int16x8_t multiplyRounded(int16x8_t a, int16x8_t b) {
  return vcombine_s16(vrshrn_n_s32(vmull_s16(vget_low_s16(a), vget_low_s16(b)), kBits),
                      vrshrn_n_s32(vmull_s16(vget_high_s16(a), vget_high_s16(b)), kBits));
}

inline int16x8_t belowUnity(int16x8_t cut) { return vsubq_s16(vdupq_n_s16(kBandGainOne), cut); }

inline int16x8_t gainsOf(const GainRamp& ramp, int16x8_t values) {
  const int16x8_t run = vsubq_s16(clampLanes(values, ramp.low, ramp.high), vdupq_n_s16(ramp.start));
  return vminq_s16(vmulq_n_s16(run, ramp.slope), vdupq_n_s16(ramp.height));
}

inline int16x8_t gainsOf(const CoringRule& rule, int16x8_t details) {
  return gainsOf(rule.ramp, vqabsq_s16(details));
}

inline int16x8_t gainsOf(const HaloLimit& limit, int16x8_t signals) {
  const int16x8_t above = belowUnity(gainsOf(limit.cut, signals));
  const int16x8_t below = belowUnity(gainsOf(limit.cut, vnegq_s16(signals)));
  return multiplyRounded<kBandGainBits>(vmaxq_s16(above, vdupq_n_s16(limit.floorPos)),
                                        vmaxq_s16(below, vdupq_n_s16(limit.floorNeg)));
}

inline int16x8_t gainsOf(const BrightnessRule& rule, int16x8_t blurred) {
  const int16x8_t levels = vrshrq_n_s16(blurred, kBlurLevelBits);
  const int16x8_t darkness = belowUnity(gainsOf(rule.darkFade, levels));
  const int16x8_t cut = vshrq_n_s16(gainsOf(rule.highlightCut, levels), BrightnessRule::kHighlightBits);
  const int16x8_t whole = vmlaq_n_s16(belowUnity(cut), darkness, rule.wholeDarkGain());
  return vsraq_n_s16(whole, vmulq_n_s16(darkness, rule.darkGainFraction()), BrightnessRule::kDarkGainBits);
}

}  // namespace arx::neon
