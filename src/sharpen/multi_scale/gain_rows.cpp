/*
 * Computes the gains of both detail bands a row at a time, from tuning that the BandGainRule
 * constructor clamps once. Coring gains are averaged over five columns first; once five such rows
 * exist, their mean is multiplied by the brightness gain and the halo factor. The NEON routines
 * take the leading groups of eight and return the column where the scalar loops go on, so both
 * paths have to round alike.
 */
#include "sharpen/multi_scale/gain_rows.h"

#include "image/fixed_point.h"
#include "platform/cpu.h"

namespace arx {
namespace {

constexpr int kMaxRampStart = 1 << 14;  // far beyond any detail, halo signal or brightness
constexpr int kMaxDarkBoost = 127;
constexpr int kMaxHaloFloor = 511;

// The clamp comes before the narrowing: a start of 70000 becomes 16384, where the cast alone would
// wrap it to 4464.
int16_t rampStart(int start) {
  return static_cast<int16_t>(std::clamp(start, -kMaxRampStart, kMaxRampStart));
}

GainRamp risingRamp(int start, int slope) { return GainRamp::of(rampStart(start), std::max(slope, 0)); }

HaloLimit haloLimitOf(int threshold, int slope, int floorPos, int floorNeg) {
  return {risingRamp(threshold, slope), static_cast<int16_t>(std::clamp(floorPos, 0, kMaxHaloFloor)),
          static_cast<int16_t>(std::clamp(floorNeg, 0, kMaxHaloFloor))};
}

// roundShift(a x b, kBandGainBits), for a below 2048 and b below 4096.
inline int16_t multiplyGains(int16_t a, int16_t b) {
  // The shifts add 7 bits and the Q15 product drops 15, a net 8. For 256 x 128 that is (4096 x
  // 1024) >> 15 = 128. Larger factors than stated would leave 16 bits in the shifts.
  return multiplyQ15(static_cast<int16_t>(a << 4), static_cast<int16_t>(b << 3));
}

void coringGains(const DetailRow detail, const PerDetailBand<CoringRule> coring, int count,
                 int16_t* __restrict gainsM, int16_t* __restrict gainsS) {
  int x = 0;
  // Without NEON this call is discarded at compile time, and the loop below starts at column 0.
  if constexpr (kHasNeon) x = neon::coringGains(detail, coring, count, {gainsM, gainsS});
  for (; x < count; ++x) {
    gainsM[x] = coring.m(detail.m(x));
    gainsS[x] = coring.s(detail.s(x));
  }
}

void meansOfFive(const int16_t* row, int count, int16_t* out) {
  int x = 0;
  if constexpr (kHasNeon) x = neon::meansOfFive(row, count, out);
  horizontalMeans<5>(row, x, count, out);
}

template <HaloTerms kTerms>
void bandGains(const GainRowInputs inputs, const BandGainRule rule, int count, int16_t* __restrict gainsM,
               int16_t* __restrict gainsS) {
  int x = 0;
  if constexpr (kHasNeon) x = neon::bandGains(inputs, rule, kTerms, count, {gainsM, gainsS});
  for (; x < count; ++x) {
    const auto coarse = static_cast<int16_t>(inputs.detail.blur2[x] - inputs.blur3[x]);
    // With the terms -1, 4, 2, 2 and s = 32, m = 16, coarse = 8, the signal is 2 + 4 + 2 = 8. A
    // fineMask of 0 drops s. The shifts round down, so m = -1 still contributes -1.
    const auto signal =
        static_cast<int16_t>(((inputs.detail.s(x) & kTerms.fineMask) >> kTerms.fineShift) +
                             (inputs.detail.m(x) >> kTerms.mediumShift) + (coarse >> kTerms.coarseShift));
    const int16_t brightness = rule.brightness(inputs.blur3[x]);
    // Each product is rounded, so the order of the factors affects the result and has to match the
    // NEON loop.
    gainsM[x] =
        multiplyGains(rule.halo.m(signal), multiplyGains(meanOfRows(inputs.coringMeans.m, x), brightness));
    gainsS[x] =
        multiplyGains(rule.halo.s(signal), multiplyGains(meanOfRows(inputs.coringMeans.s, x), brightness));
  }
}

}  // namespace

// The coring values are a start and slope for m, then for s. The halo values are a threshold and
// slope for m, the same for s, then the positive and negative floors of m and those of s.
BandGainRule::BandGainRule(const MultiScaleSharpenParams& params)
    : coring{{risingRamp(params.coring[0], params.coring[1])},
             {risingRamp(params.coring[2], params.coring[3])}},
      halo{haloLimitOf(params.halo[0], params.halo[1], params.halo[4], params.halo[5]),
           haloLimitOf(params.halo[2], params.halo[3], params.halo[6], params.halo[7])},
      brightness{
          risingRamp(params.bright[0], params.bright[1]),
          static_cast<int16_t>(std::clamp(params.bright[2], 0, kMaxDarkBoost)),
          BrightnessRule::highlightRamp(rampStart(params.saturation[0]), std::max(params.saturation[1], 0))} {
}

void coringMeansRow(const DetailRow& detail, const BandGainRule& rule, int count,
                    PerDetailBand<int16_t*> scratch, PerDetailBand<int16_t*> means) {
  // The four extra columns feed the window: means[0] averages scratch[0] to scratch[4]. The
  // scratch is spent on return, and the band loop reuses the same rows for the finished gains.
  coringGains(detail, rule.coring, count + 4, scratch.m, scratch.s);
  meansOfFive(scratch.m, count, means.m);
  meansOfFive(scratch.s, count, means.s);
}

template <int A, int B, int C, int D>
void GainSmooth5x5OutputRowClamp(const GainRowInputs& inputs, const BandGainRule& rule, int count,
                                 PerDetailBand<int16_t*> gains) {
  bandGains<HaloTerms{A, B, C, D}>(inputs, rule, count, gains.m, gains.s);
}

template void GainSmooth5x5OutputRowClamp<0, 0, 2, 1>(const GainRowInputs&, const BandGainRule&, int,
                                                      PerDetailBand<int16_t*>);
template void GainSmooth5x5OutputRowClamp<-1, 4, 2, 2>(const GainRowInputs&, const BandGainRule&, int,
                                                       PerDetailBand<int16_t*>);
// The -1, 4 kernel uses this one for rows away from the frame's top and bottom, where its fine
// shift is one larger.
template void GainSmooth5x5OutputRowClamp<-1, 5, 2, 2>(const GainRowInputs&, const BandGainRule&, int,
                                                       PerDetailBand<int16_t*>);

}  // namespace arx
