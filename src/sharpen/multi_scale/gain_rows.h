// How much of each detail band a pixel gets back, in Q8:
//   gain = halo factor x brightness gain x the 5x5 mean of the coring gain
#pragma once

#include <algorithm>
#include <cstdint>

#include "sharpen/multi_scale/lanes.h"
#include "tuning/parameters.h"

namespace arx {

// clamp((value - start) x slope, 0, height). Clamping the value to [start, end] first keeps it in 16 bits.
struct GainRamp {
  int16_t start;
  int16_t end;  // the first value at full height
  int16_t slope;
  int16_t height;

  static GainRamp of(int start, int slope, int height = kBandGainOne);

  int16_t operator()(int16_t value) const {
    const auto run = static_cast<int16_t>(std::min(std::max(value, start), end) - start);
    return std::min(static_cast<int16_t>(run * slope), height);
  }
};

// Lowers the gain beside strong edges, down to a floor for each side of the edge.
struct HaloLimit {
  GainRamp cut;
  int16_t floorAbove;
  int16_t floorBelow;
};

// The tuning, limited to what keeps every gain and every sum of three within 16 bits: slopes from 0, a dark
// boost of 0 to 127 and halo floors of 0 to 511.
struct BandGainRule {
  static constexpr int kDarkBoostBits = 4;
  static constexpr int kHighlightBits = 5;

  explicit BandGainRule(const MultiScaleSharpenParams& params);

  PerDetailBand<GainRamp> coring;  // over the detail's magnitude
  PerDetailBand<HaloLimit> halo;
  GainRamp darkFade;  // over the brightness, as is the next
  GainRamp highlightCut;
  int16_t darkBoost;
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

int coringGains(DetailRow detail, PerDetailBand<GainRamp> coring, int count, PerDetailBand<int16_t*> gains);
int meansOfFive(const int16_t* row, int count, int16_t* out);
int bandGains(GainRowInputs inputs, BandGainRule rule, HaloTerms terms, int count,
              PerDetailBand<int16_t*> gains);

}  // namespace neon
}  // namespace arx
