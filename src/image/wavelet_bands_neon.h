// The formulas of wavelet_bands.h in eight lanes, with the same results. For ARM only.
#pragma once

#include <arm_neon.h>

#include "image/wavelet_bands.h"

namespace arx::neon {

// The additions wrap modulo 2^16 in each lane, as the scalar casts do, so the order of summing
// cannot change a result.
inline WaveletBands<int16x8_t> waveletBands(int16x8_t a, int16x8_t b, int16x8_t c, int16x8_t d) {
  const int16x8_t upperSum = vaddq_s16(a, b), lowerSum = vaddq_s16(c, d);
  const int16x8_t upperStep = vsubq_s16(b, a), lowerStep = vsubq_s16(d, c);
  return {vaddq_s16(lowerSum, upperSum), vsubq_s16(lowerSum, upperSum), vaddq_s16(lowerStep, upperStep),
          vsubq_s16(lowerStep, upperStep)};
}

struct SplitQ8Lanes {
  int16x8_t whole;
  int16x8_t fraction;

  static SplitQ8Lanes of(SplitQ8 factor) { return {vdupq_n_s16(factor.whole), vdupq_n_s16(factor.fraction)}; }
  static SplitQ8Lanes of(int16x8_t q8) {
    // The shift rounds down, so the fraction is not negative even for a negative factor: -64 gives
    // whole -1 and fraction 192 << 7 = 24576, which is -1 + 0.75.
    return {vshrq_n_s16(q8, 8), vshlq_n_s16(vandq_s16(q8, vdupq_n_s16(255)), 7)};
  }

  // Adds the rounded Q15 product to the wrapping whole product. For a factor of 384 (1.5) and a
  // value of 3, that is 2 + 3 = 5.
  int16x8_t times(int16x8_t value) const { return vmlaq_s16(vqrdmulhq_s16(value, fraction), value, whole); }
};

struct NoiseCurveLanes {
  int16x8_t threshold;
  SplitQ8Lanes rise;
  SplitQ8Lanes fall;
  int16x8_t intercept;

  static NoiseCurveLanes of(NoiseCurve curve) {
    return {vdupq_n_s16(curve.threshold), SplitQ8Lanes::of(curve.rise), SplitQ8Lanes::of(curve.fall),
            vdupq_n_s16(curve.intercept)};
  }
  static NoiseCurveLanes of(int16x8_t threshold, SplitQ8Lanes rise, SplitQ8Lanes fall) {
    // At the threshold the falling line yields this sum less its own fall, which is exactly the
    // rising line's value, so the curve has no jump there.
    return {threshold, rise, fall, vaddq_s16(rise.times(threshold), fall.times(threshold))};
  }
};

inline int16x8_t noisePart(int16x8_t detail, const NoiseCurveLanes& curve) {
  const int16x8_t zero = vdupq_n_s16(0);
  // The plain absolute value leaves -32768 negative, as the scalar code does; the saturating form
  // would give 32767 and part from it.
  const int16x8_t magnitude = vabsq_s16(detail);
  const int16x8_t rising = curve.rise.times(magnitude);
  const int16x8_t falling = vsubq_s16(curve.intercept, curve.fall.times(magnitude));
  const int16x8_t noise = vmaxq_s16(vbslq_s16(vcltq_s16(magnitude, curve.threshold), rising, falling), zero);
  return vbslq_s16(vcltq_s16(detail, zero), vnegq_s16(noise), noise);
}

}  // namespace arx::neon
