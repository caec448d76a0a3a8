// The column pass and the single-scale rule on eight pixels at a time, in NarrowGain lanes. For ARM only.
#pragma once

#include <arm_neon.h>

#include "sharpen/filter_pass_neon.h"
#include "sharpen/single_scale/rule.h"

namespace arx::neon {

// The gain lacks the peak by the shifted square of what the ramp still lacks to clip; once the
// ramp passes clip, the saturating subtraction holds that shortfall at 0. The excess is capped
// before the product, which keeps only 16 bits.
inline uint16x8_t curveGains(const KneeCurve& curve, uint16x8_t excess) {
  const uint16x8_t ramp = vmulq_n_u16(vminq_u16(excess, vdupq_n_u16(KneeCurve::kFullExcess)), curve.slope);
  const uint16x8_t shortfall = vqsubq_u16(vdupq_n_u16(curve.clip), vshrq_n_u16(ramp, KneeCurve::kSlopeBits));
  const uint16x8_t square = vmlaq_u16(vdupq_n_u16(KneeCurve::kKneeRoundUp), shortfall, shortfall);
  return vqsubq_u16(vdupq_n_u16(curve.peak), vshrq_n_u16(square, KneeCurve::kKneeShift));
}

// A straight ramp cut off at clip. The product keeps its low 16 bits, so it has to fit them for
// the cap to hold.
inline uint16x8_t curveGains(const RampCurve& curve, uint16x8_t excess) {
  return vminq_u16(vshrq_n_u16(vmulq_n_u16(excess, curve.slope), RampCurve::kSlopeBits),
                   vdupq_n_u16(curve.clip));
}

inline uint16x8_t modulateGains(Unmodulated, uint16x8_t gains, int /*x*/) { return gains; }

template <int kChromaBits>
uint16x8_t modulateGains(const MapModulation<kChromaBits>& modulation, uint16x8_t gains, int x) {
  // A lane that compares true is -1, which as a left shift halves.
  const uint16x8_t isLow =
      vcltq_u16(vld1q_u16(modulation.row.weightSums + x), vdupq_n_u16(modulation.kLowWeightSum));
  // The halving comes first and drops its fraction: a gain of 5 enters the product as 2. Only the
  // last shift rounds.
  const uint16x8_t weighed = vshlq_u16(gains, vreinterpretq_s16_u16(isLow));
  return vrshrq_n_u16(vmulq_u16(weighed, vld1q_u16(modulation.row.chromaGains + x)), kChromaBits);
}

template <typename Curve, DarkPriority kPriority, typename Modulation>
[[gnu::always_inline]] inline uint8x8_t sharpenEight(const UnsharpRule<Curve, kPriority>& rule,
                                                     int16x8_t luma, int16x8_t detail,
                                                     const Modulation& modulation, int x) {
  // With a coring of 3, details of -7 and 2 give 4 and 0.
  const uint16x8_t excess = vqsubq_u16(vreinterpretq_u16_s16(vabsq_s16(detail)), vdupq_n_u16(rule.coring));

  const auto isBelow = [&](int limit) { return vcltq_s16(luma, vdupq_n_s16(rule.darkLimits[limit])); };
  int16x8_t leftShift = vreinterpretq_s16_u16(isBelow(2));
  // With ascending limits a pixel below the first is below all three, so the strongest shift is
  // selected last. A gain of 40 becomes 20, 10 or 2.
  leftShift = vbslq_s16(isBelow(1), vdupq_n_s16(-2), leftShift);
  leftShift = vbslq_s16(isBelow(0), vdupq_n_s16(-4), leftShift);
  if constexpr (kPriority == DarkPriority::kHalved) {
    // This changes a lane only where the limits do not ascend: with 50, 40 and 60, a luma of 45
    // has just got -4 and goes back to -1.
    leftShift = vbslq_s16(vbicq_u16(isBelow(2), isBelow(1)), vdupq_n_s16(-1), leftShift);
  }
  const uint16x8_t gains = vshlq_u16(curveGains(rule.curve, excess), leftShift);

  const int16x8_t step = vreinterpretq_s16_u16(modulateGains(modulation, gains, x));
  const uint16x8_t isNegative = vcltq_s16(detail, vdupq_n_s16(0));
  // The detail gives only the direction of the step. Narrowing clamps to a byte, so 250 plus 10 is
  // stored as 255.
  return vqmovun_s16(vbslq_s16(isNegative, vsubq_s16(luma, step), vqaddq_s16(luma, step)));
}

// Returns the first column left undone: 16 for a count of 20, and 0, with nothing written, below
// 8.
template <size_t N, typename Curve, typename Modulation>
int sharpenColumns(const TapRows<int16_t, N> rows, const FilterPass<N>& columnPass,
                   const UnsharpRule<Curve> rule, const Modulation modulation, int count, uint8_t* pixels) {
  const FilterPassLanes<N> blur(columnPass);
  int x = 0;
  for (; x + 8 <= count; x += 8) {
    const int16x8_t luma = loadSignedWords(pixels + x);
    vst1_u8(pixels + x, sharpenEight(rule, luma, vsubq_s16(luma, blur(rows, x)), modulation, x));
  }
  return x;
}

template <typename Rule, typename Modulation>
int sharpenDetails(const int16_t* details, const Rule rule, const Modulation modulation, int count,
                   uint8_t* pixels) {
  int x = 0;
  for (; x + 8 <= count; x += 8) {
    vst1_u8(pixels + x,
            sharpenEight(rule, loadSignedWords(pixels + x), vld1q_s16(details + x), modulation, x));
  }
  return x;
}

}  // namespace arx::neon
