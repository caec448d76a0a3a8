// The gains of multi-scale sharpening on eight columns at a time. For ARM only.
#pragma once

#include <arm_neon.h>

#include "image/edge_gains.h"
#include "image/fixed_point_neon.h"

namespace arx::neon {

inline int16x8_t belowUnity(int16x8_t cut) { return vsubq_s16(vdupq_n_s16(kBandGainOne), cut); }

inline int16x8_t gainsOf(const GainRamp& ramp, int16x8_t values) {
  const int16x8_t run = vsubq_s16(clampLanes(values, ramp.low, ramp.high), vdupq_n_s16(ramp.start));
  // On a falling ramp neither run nor slope is above 0, so the product is not negative. The
  // minimum trims the last step: with height 256, slope 100 over a run of 3 gives 300, cut to 256.
  return vminq_s16(vmulq_n_s16(run, ramp.slope), vdupq_n_s16(ramp.height));
}

inline int16x8_t gainsOf(const CoringRule& rule, int16x8_t details) {
  // The saturating form turns -32768 into 32767; a plain absolute value would leave it negative
  // and give gain 0.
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
  // The whole and sixteenth parts of the dark gain are added separately: 40 is 2 and 8/16, so
  // darkness 256 adds 512 + 128.
  const int16x8_t whole = vmlaq_n_s16(belowUnity(cut), darkness, rule.wholeDarkGain());
  return vsraq_n_s16(whole, vmulq_n_s16(darkness, rule.darkGainFraction()), BrightnessRule::kDarkGainBits);
}

}  // namespace arx::neon
