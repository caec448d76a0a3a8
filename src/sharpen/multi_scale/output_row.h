// The last stage of the multi-scale enhancement: adds the weighted detail to one row of luma.
//   edge = clamp(sum over both bands of detail x the 3x3 mean of its gain x its total gain, -50, 50)
//   out  = contrast(luma + edge x chroma gain x motion factor)
#pragma once

#include <cstdint>

#include "sharpen/modulation.h"
#include "sharpen/multi_scale/lanes.h"
#include "tuning/parameters.h"

namespace arx {

// The tuning, limited to what the lanes hold: total gains and the contrast gain to 16 bits, the motion floor
// to 8 times unity either way, the pivot to 16384 and the quadratic weight to unity.
struct EdgeOutputRule {
  static constexpr int kMotionBits = 5;
  static constexpr int kMotionSlopeBits = 12;
  static constexpr int16_t kMaxStretched = 2048;  // the contrast curve's input; its square must fit

  explicit EdgeOutputRule(const MultiScaleSharpenParams& params);

  PerDetailBand<int16_t> totalGain;

  // Few frames were blended where something moved, so the factor starts at a floor there and rises to unity:
  //   factor = floor + clamp((weight sum - offset) x slope, 0, headroom)
  int16_t motionOffset;
  int16_t motionFloor;
  uint16_t motionSlope;
  uint16_t motionHeadroom;

  // With v = (value - pivot) x contrastGain, the curve blends v and v^2 / 256 by the quadratic weight. Q8.
  int16_t pivot;
  int16_t contrastGain;
  int16_t quadraticWeight;
};

// What a row of output is made from, all from its first column on.
struct OutputRowInputs {
  DetailRow detail;
  PerDetailBand<TapRows<int16_t, 3>> gainMeans;  // of the three rows around it
  ModulationRow modulation;
};

// The horizontal means of one band's gains, for `count` columns. `gains` starts one column further left.
void GainSmooth3x3OutputRow_HORZ(const int16_t* gains, int count, int16_t* means);

void GainSmooth3x3OutputRow(const OutputRowInputs& inputs, const EdgeOutputRule& rule, int count,
                            uint8_t* out);

namespace neon {

int GainSmooth3x3OutputRow_HORZ_neon(const int16_t* gains, int count, int16_t* means);
int GainSmooth3x3OutputRow_neon(OutputRowInputs inputs, EdgeOutputRule rule, int count, uint8_t* out);

}  // namespace neon
}  // namespace arx
