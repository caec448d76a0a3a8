// How much of each detail band a pixel gets back, in Q8:
//   gain = halo factor x brightness gain x the 5x5 mean of the coring gain
#pragma once

#include <cstdint>

#include "sharpen/multi_scale/lanes.h"
#include "tuning/parameters.h"

namespace arx {

// The tuning, limited to what keeps every gain and every sum of three within 16 bits: slopes from 0, a dark
// boost of 0 to 127 and halo floors of 0 to 511.
struct BandGainRule {
  explicit BandGainRule(const MultiScaleSharpenParams& params);

  PerDetailBand<CoringRule> coring;
  PerDetailBand<HaloLimit> halo;
  BrightnessRule brightness;
};

// The halo signal is ((s & fineMask) >> fineShift) + (m >> mediumShift) + ((blur2 - blur3) >> coarseShift).
struct HaloTerms {
  int16_t fineMask, fineShift, mediumShift, coarseShift;
};

// What a row of gains is made from, all from its first column on.
struct GainRowInputs {
  DetailRow detail;
  const int16_t* blur3;
  PerDetailBand<TapRows<int16_t, 5>> coringMeans;  // of the five rows around it
};

// The horizontal means of the coring gains, for `count` columns. `detail` starts two columns further left.
// The `scratch` rows take count + 4 values.
void coringMeansRow(const DetailRow& detail, const BandGainRule& rule, int count,
                    PerDetailBand<int16_t*> scratch, PerDetailBand<int16_t*> means);

// One row of both gains. The template arguments are the HaloTerms.
template <int A, int B, int C, int D>
void GainSmooth5x5OutputRowClamp(const GainRowInputs& inputs, const BandGainRule& rule, int count,
                                 PerDetailBand<int16_t*> gains);

namespace neon {

int coringGains(DetailRow detail, PerDetailBand<CoringRule> coring, int count, PerDetailBand<int16_t*> gains);
int meansOfFive(const int16_t* row, int count, int16_t* out);
int bandGains(GainRowInputs inputs, BandGainRule rule, HaloTerms terms, int count,
              PerDetailBand<int16_t*> gains);

}  // namespace neon
}  // namespace arx
