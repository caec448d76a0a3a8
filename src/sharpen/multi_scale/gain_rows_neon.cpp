/*
 * Computes coring gains, five-column means and final band gains in groups of eight columns. Each
 * routine returns the first column it did not write, so the scalar loops can finish the row. The
 * rounding has to equal theirs, or the last columns of a row would differ from the rest.
 */
#include "sharpen/multi_scale/gain_rows.h"
#include "sharpen/multi_scale/lanes_neon.h"

namespace arx::neon {
namespace {

inline int16x8_t multiplyGains(int16x8_t a, int16x8_t b) {
  // The instruction doubles the product, adds half and keeps the high 16 bits: a rounded shift by
  // 15, of which the two left shifts take back 7.
  return vqrdmulhq_s16(vshlq_n_s16(a, 4), vshlq_n_s16(b, 3));
}

// A left shift by a negative count is an arithmetic right shift that rounds down, as the scalar >>
// does. The counts arrive as arguments and may be 0, neither of which vshrq_n_s16 accepts.
inline int16x8_t shiftRight(int16x8_t values, int bits) { return vshlq_s16(values, vdupq_n_s16(-bits)); }

}  // namespace

[[gnu::flatten]] int coringGains(DetailRow detail, PerDetailBand<CoringRule> coring, int count,
                                 PerDetailBand<int16_t*> gains) {
  int x = 0;
  // For 21 columns this covers 0 to 15 and returns 16.
  for (; x + 8 <= count; x += 8) {
    const PerDetailBand<int16x8_t> details = loadDetails(detail, x);
    vst1q_s16(gains.m + x, gainsOf(coring.m, details.m));
    vst1q_s16(gains.s + x, gainsOf(coring.s, details.s));
  }
  return x;
}

int meansOfFive(const int16_t* row, int count, int16_t* out) {
  return horizontalMeanGroups<5>(row, count, out);
}

[[gnu::flatten]] int bandGains(GainRowInputs inputs, BandGainRule rule, HaloTerms terms, int count,
                               PerDetailBand<int16_t*> gains) {
  int x = 0;
  for (; x + 8 <= count; x += 8) {
    const PerDetailBand<int16x8_t> details = loadDetails(inputs.detail, x);
    const int16x8_t blur3 = vld1q_s16(inputs.blur3 + x);
    const int16x8_t coarse = vsubq_s16(vld1q_s16(inputs.detail.blur2 + x), blur3);
    const int16x8_t fine = shiftRight(vandq_s16(details.s, vdupq_n_s16(terms.fineMask)), terms.fineShift);
    const int16x8_t signal = vaddq_s16(
        fine, vaddq_s16(shiftRight(details.m, terms.mediumShift), shiftRight(coarse, terms.coarseShift)));
    const int16x8_t brightness = gainsOf(rule.brightness, blur3);
    vst1q_s16(gains.m + x, multiplyGains(gainsOf(rule.halo.m, signal),
                                         multiplyGains(meansOfRows(inputs.coringMeans.m, x), brightness)));
    vst1q_s16(gains.s + x, multiplyGains(gainsOf(rule.halo.s, signal),
                                         multiplyGains(meansOfRows(inputs.coringMeans.s, x), brightness)));
  }
  return x;
}

}  // namespace arx::neon
