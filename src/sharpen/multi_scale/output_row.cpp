/*
 * Turns smoothed gains and detail into finished luma, with tuning that is limited once in the
 * EdgeOutputRule constructor. Each row of gains first gets its three-column means; when the means
 * of the rows above and below exist too, the output row averages the three, weighs the detail and
 * applies modulation and contrast. NEON does the leading groups of eight and the scalar loop the
 * remaining columns.
 */
#include "sharpen/multi_scale/output_row.h"

#include <algorithm>

#include "image/fixed_point.h"
#include "platform/cpu.h"

namespace arx {
namespace {

using Rule = EdgeOutputRule;

constexpr int kMotionOne = 1 << Rule::kMotionBits;
constexpr int kMaxMotionFloor = 8 * kMotionOne;
constexpr int kMaxPivot = 1 << 14;

// The slope that takes the motion factor from its floor to unity between the two weight sums.
uint16_t motionSlopeOf(int low, int high, int floor) {
  // With low 100, high 356 and floor 16, the rise is 16 x 4096 = 65536 and the slope 65536 / 256 =
  // 256. A weight sum of 228 then adds 128 x 256 >> 12 = 8, for a factor of 24.
  const int rise = (kMotionOne - floor) * (1 << Rule::kMotionSlopeBits);
  // Equal weight sums would divide by zero. The steepest slope stands in for a step: each unit of
  // excess adds about 8, so unity is a few units away.
  if (high == low) return rise > 0 ? INT16_MAX : 0;
  return static_cast<uint16_t>(std::clamp(rise / (high - low), 0, INT16_MAX));
}

inline int weighDetail(int16_t detail, int16_t meanGain, int16_t totalGain, int shift) {
  // Saturating the weight to 16 bits keeps its product with the detail within 32 bits.
  return roundShift(detail * saturate<int16_t>(roundShift(meanGain * totalGain, kBandGainBits)), shift);
}

inline int16_t motionFactor(const Rule& rule, uint16_t weightSum) {
  // Unsigned, because the product can pass INT32_MAX: the largest excess, 65535 + 32768, times
  // 32767 is about 3.22 billion, which still fits 32 unsigned bits.
  const auto excess = static_cast<uint32_t>(std::max(weightSum - rule.motionOffset, 0));
  const uint32_t rise = roundShift(excess * rule.motionSlope, Rule::kMotionSlopeBits);
  return static_cast<int16_t>(rule.motionFloor + std::min<uint32_t>(rise, rule.motionHeadroom));
}

inline uint8_t applyContrast(const Rule& rule, int16_t value) {
  // With pivot 0, unity gain and a quadratic weight of 128, a value of 100 gives 20 from the
  // square and 50 from the linear part, so 70. The clamp to 2048 bounds the square's product at
  // 2048 x 2048 x 256 = 2^30.
  const int stretched =
      roundShift(static_cast<int16_t>(value - rule.pivot) * rule.contrastGain, kBandGainBits);
  const int v = std::clamp<int>(stretched, -Rule::kMaxStretched, Rule::kMaxStretched);
  return saturate<uint8_t>(roundShift(v * rule.quadraticWeight * v, 2 * kBandGainBits) +
                           roundShift(v * (kBandGainOne - rule.quadraticWeight), kBandGainBits));
}

void outputColumns(const OutputRowInputs inputs, const Rule rule, int begin, int end,
                   uint8_t* __restrict out) {
  for (int x = begin; x < end; ++x) {
    const int sum =
        weighDetail(inputs.detail.s(x), meanOfRows(inputs.gainMeans.s, x), rule.totalGain.s, kFineEdgeShift) +
        weighDetail(inputs.detail.m(x), meanOfRows(inputs.gainMeans.m, x), rule.totalGain.m,
                    kMediumEdgeShift);
    const auto chromaGain = static_cast<int16_t>(inputs.modulation.chromaGains[x]);
    const int16_t motion = motionFactor(rule, inputs.modulation.weightSums[x]);
    // The clamp comes before the modulation, so chroma gain and motion scale an edge that is
    // already limited.
    auto edge = static_cast<int16_t>(std::clamp<int>(sum, -kMaxEdge, kMaxEdge));
    edge = roundShiftIn<int16_t>(edge * chromaGain, kChromaLutBits);
    edge = roundShiftIn<int16_t>(edge * motion, Rule::kMotionBits);
    out[x] = applyContrast(rule, static_cast<int16_t>(inputs.detail.luma[x] + edge));
  }
}

// The contrast values are stored signed and meant unsigned.
int16_t contrastValue(int16_t stored, int limit) {
  // A stored -1 reads as 65535 and so ends at the limit, not at 0.
  return static_cast<int16_t>(std::min<int>(static_cast<uint16_t>(stored), limit));
}

}  // namespace

// Members are initialised in the order of their declaration, and the slope and headroom are
// derived from motionFloor, so it has to stay declared ahead of them. A floor above unity leaves a
// headroom of 0, which holds the factor at the floor.
EdgeOutputRule::EdgeOutputRule(const MultiScaleSharpenParams& params)
    : totalGain{saturate<int16_t>(params.gain[0]), saturate<int16_t>(params.gain[1])},
      motionOffset(params.motion[0]),
      motionFloor(std::clamp<int16_t>(params.motion[2], -kMaxMotionFloor, kMaxMotionFloor)),
      motionSlope(motionSlopeOf(params.motion[0], params.motion[1], motionFloor)),
      motionHeadroom(saturate<uint16_t>(kMotionOne - motionFloor)),
      pivot(contrastValue(params.contrast[0], kMaxPivot)),
      contrastGain(contrastValue(params.contrast[1], INT16_MAX)),
      quadraticWeight(contrastValue(params.contrast[2], kBandGainOne)) {}

void GainSmooth3x3OutputRow_HORZ(const int16_t* gains, int count, int16_t* means) {
  int x = 0;
  if constexpr (kHasNeon) x = neon::GainSmooth3x3OutputRow_HORZ_neon(gains, count, means);
  horizontalMeans<3>(gains, x, count, means);
}

void GainSmooth3x3OutputRow(const OutputRowInputs& inputs, const EdgeOutputRule& rule, int count,
                            uint8_t* out) {
  int x = 0;
  if constexpr (kHasNeon) x = neon::GainSmooth3x3OutputRow_neon(inputs, rule, count, out);
  outputColumns(inputs, rule, x, count, out);
}

}  // namespace arx
