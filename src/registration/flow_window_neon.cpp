#include <arm_neon.h>

#include "image/word_lanes_neon.h"
#include "registration/flow_window.h"

namespace arx::neon {
namespace {

constexpr int kLanes = 8;

// Two products of a difference and a derivative fit a 32-bit lane; their total does not.
int64x2_t addProducts(int64x2_t total, int16x8_t first, int16x8_t second) {
  const int32x4_t low = vmull_s16(vget_low_s16(first), vget_low_s16(second));
  return vpadalq_s32(total, vmlal_s16(low, vget_high_s16(first), vget_high_s16(second)));
}

int64_t addLanes(int64x2_t total) { return vgetq_lane_s64(total, 0) + vgetq_lane_s64(total, 1); }

}  // namespace

int scharrColumns(const uint8_t* above, const uint8_t* row, const uint8_t* below, int16_t* smooth,
                  int16_t* difference, int count) {
  int x = 0;
  for (; x + kLanes <= count; x += kLanes) {
    const int16x8_t top = loadSignedWords(above + x), bottom = loadSignedWords(below + x);
    vst1q_s16(smooth + x, vmlaq_n_s16(vmulq_n_s16(vaddq_s16(top, bottom), 3), loadSignedWords(row + x), 10));
    vst1q_s16(difference + x, vsubq_s16(bottom, top));
  }
  return x;
}

int addMismatch(FlowTaps taps, FlowWeights weights, const int16_t* samples, const FlowDerivative* derivatives,
                int count, MismatchSums& sums) {
  int64x2_t totalX = vdupq_n_s64(0), totalY = totalX;
  int x = 0;
  for (; x + kLanes <= count; x += kLanes) {
    const int16x8_t here = loadSignedWords(taps.here + x), right = loadSignedWords(taps.right + x);
    const int16x8_t below = loadSignedWords(taps.below + x);
    const int16x8_t belowRight = loadSignedWords(taps.belowRight + x);
    const auto interpolate = [&](auto half) {
      int32x4_t sum = vmlal_n_s16(vmull_n_s16(half(here), weights.w00), half(right), weights.w01);
      sum = vmlal_n_s16(vmlal_n_s16(sum, half(below), weights.w10), half(belowRight), weights.w11);
      return vrshrn_n_s32(sum, kFlowWeightBits - kFlowSampleBits);
    };
    const int16x8_t sampled = vcombine_s16(interpolate([](int16x8_t lanes) { return vget_low_s16(lanes); }),
                                           interpolate([](int16x8_t lanes) { return vget_high_s16(lanes); }));
    const int16x8_t difference = vsubq_s16(sampled, vld1q_s16(samples + x));
    const int16x8x2_t slopes = vld2q_s16(&derivatives[x].ix);
    totalX = addProducts(totalX, difference, slopes.val[0]);
    totalY = addProducts(totalY, difference, slopes.val[1]);
  }
  sums.x += addLanes(totalX);
  sums.y += addLanes(totalY);
  return x;
}

}  // namespace arx::neon
