/*
 * Produces the output row in groups of eight columns, and returns where the scalar loop has to
 * take over. Detail is weighed and summed in 32 bits, narrowed with saturation, clamped, then
 * modulated in 16 bits and passed through the contrast curve. Where this narrows earlier than the
 * scalar code, a tighter clamp follows, so the results agree.
 */
#include "sharpen/multi_scale/lanes_neon.h"
#include "sharpen/multi_scale/output_row.h"

namespace arx::neon {
namespace {

using Rule = EdgeOutputRule;

// saturate(roundShift(a x b, kBits))
template <int kBits>
int16x8_t multiplyAndNarrow(int16x8_t a, int16x8_t b) {
  // The product of two 16-bit lanes needs 32 bits; the rounding shift then saturates on the way
  // back instead of wrapping.
  return vcombine_s16(vqrshrn_n_s32(vmull_s16(vget_low_s16(a), vget_low_s16(b)), kBits),
                      vqrshrn_n_s32(vmull_s16(vget_high_s16(a), vget_high_s16(b)), kBits));
}

int16x8_t scaleByGain(int16x8_t values, int16_t gain) {
  return multiplyAndNarrow<kBandGainBits>(values, vdupq_n_s16(gain));
}

// The bands are added in 32 bits, since large terms may cancel.
int16x4_t addBands(int16x4_t detailS, int16x4_t weightS, int16x4_t detailM, int16x4_t weightM) {
  const int32x4_t fine = vrshrq_n_s32(vmull_s16(detailS, weightS), kFineEdgeShift);
  // Saturating here loses nothing, because the caller clamps the sum to a far smaller range.
  return vqmovn_s32(vrsraq_n_s32(fine, vmull_s16(detailM, weightM), kMediumEdgeShift));
}

uint16x4_t motionRise(const Rule& rule, uint16x4_t weightSums) {
  // A negative offset adds to every weight sum, which is the same as starting the ramp part of the way up.
  const uint32x4_t start = vdupq_n_u32(std::max(-rule.motionOffset, 0) * rule.motionSlope);
  // The subtraction stops at 0, so sums below a positive offset stay on the floor. With offset
  // -10, slope 256 and a sum of 22, the ramp is 2560 + 22 x 256 = 8192, a rise of 2, as for an
  // excess of 32.
  const uint16x4_t excess = vqsub_u16(weightSums, vdup_n_u16(std::max<int>(rule.motionOffset, 0)));
  // The rise can exceed 16 bits, so it saturates at 65535; the minimum with the headroom then
  // gives the same result as the scalar code.
  return vqrshrn_n_u32(vmlal_n_u16(start, excess, rule.motionSlope), Rule::kMotionSlopeBits);
}

int16x8_t motionFactors(const Rule& rule, uint16x8_t weightSums) {
  const uint16x8_t rise =
      vcombine_u16(motionRise(rule, vget_low_u16(weightSums)), motionRise(rule, vget_high_u16(weightSums)));
  // The headroom is at most 32 + 256 = 288, so the limited rise can be read as signed and added
  // without overflow.
  return vaddq_s16(vdupq_n_s16(rule.motionFloor),
                   vreinterpretq_s16_u16(vminq_u16(rise, vdupq_n_u16(rule.motionHeadroom))));
}

int16x4_t quadraticTerm(const Rule& rule, int16x4_t v) {
  // With v within 2048 and the weight within 256, the product is at most 2^30 and the shifted
  // result 2^14, so the plain narrowing cannot lose bits.
  return vrshrn_n_s32(vmulq_n_s32(vmull_s16(v, v), rule.quadraticWeight), 2 * kBandGainBits);
}

uint8x8_t applyContrast(const Rule& rule, int16x8_t values) {
  // The pivot is at most 16384, so the difference fits a lane. A stretched value beyond 16 bits
  // saturates and then meets the same clamp as in the scalar code.
  const int16x8_t stretched = scaleByGain(vsubq_s16(values, vdupq_n_s16(rule.pivot)), rule.contrastGain);
  const int16x8_t v = clampLanes(stretched, -Rule::kMaxStretched, Rule::kMaxStretched);
  const int16x8_t quadratic =
      vcombine_s16(quadraticTerm(rule, vget_low_s16(v)), quadraticTerm(rule, vget_high_s16(v)));
  // The terms are at most 16384 and 2048 in size, so their sum fits 16 bits. The final narrowing
  // clamps it to 0 to 255.
  return vqmovun_s16(vaddq_s16(quadratic, scaleByGain(v, kBandGainOne - rule.quadraticWeight)));
}

}  // namespace

int GainSmooth3x3OutputRow_HORZ_neon(const int16_t* gains, int count, int16_t* means) {
  return horizontalMeanGroups<3>(gains, count, means);
}

[[gnu::flatten]] int GainSmooth3x3OutputRow_neon(OutputRowInputs inputs, EdgeOutputRule rule, int count,
                                                 uint8_t* out) {
  int x = 0;
  for (; x + 8 <= count; x += 8) {
    const auto [detailM, detailS] = loadDetails(inputs.detail, x);
    const int16x8_t weightM = scaleByGain(meansOfRows(inputs.gainMeans.m, x), rule.totalGain.m);
    const int16x8_t weightS = scaleByGain(meansOfRows(inputs.gainMeans.s, x), rule.totalGain.s);
    int16x8_t edge = vcombine_s16(
        addBands(vget_low_s16(detailS), vget_low_s16(weightS), vget_low_s16(detailM), vget_low_s16(weightM)),
        addBands(vget_high_s16(detailS), vget_high_s16(weightS), vget_high_s16(detailM),
                 vget_high_s16(weightM)));
    // Besides limiting the effect, this gives the 16-bit products below their room: an edge of 50
    // allows chroma gains up to 655.
    edge = clampLanes(edge, -kMaxEdge, kMaxEdge);

    const int16x8_t chromaGains = vreinterpretq_s16_u16(vld1q_u16(inputs.modulation.chromaGains + x));
    const int16x8_t motion = motionFactors(rule, vld1q_u16(inputs.modulation.weightSums + x));
    // This multiply keeps only the low 16 bits. Each factor is rounded separately, so chroma gain
    // has to come before motion, as in the scalar loop.
    edge = vrshrq_n_s16(vmulq_s16(edge, chromaGains), kChromaLutBits);
    edge = vrshrq_n_s16(vmulq_s16(edge, motion), Rule::kMotionBits);
    vst1_u8(out + x, applyContrast(rule, vaddq_s16(loadSignedWords(inputs.detail.luma + x), edge)));
  }
  return x;
}

}  // namespace arx::neon
