// What the NEON forms of the edge nodes share. They all compute in eight signed 16-bit lanes.
#pragma once

#include <arm_neon.h>

#include <cstdint>

#include "filtergraph/nodes/groups_neon.h"
#include "image/chroma_lut.h"
#include "image/edge_gains_neon.h"

namespace arx::FilterGraph::neon {

inline int16x8_t meansOfThree(int16x8_t a, int16x8_t b, int16x8_t c) {
  const auto mean = [](int16x4_t first, int16x4_t second, int16x4_t third) {
    return vrshrn_n_s32(vmulq_n_s32(vaddw_s16(vaddl_s16(first, second), third), kMeanReciprocal<3>),
                        kMeanBits);
  };
  return vcombine_s16(mean(vget_low_s16(a), vget_low_s16(b), vget_low_s16(c)),
                      mean(vget_high_s16(a), vget_high_s16(b), vget_high_s16(c)));
}

// As the plain form: the multiples of 2^kMeanBits of the sum apart from the rest, which fits a lane.
inline int16x8_t meansOfFive(int16x8_t a, int16x8_t b, int16x8_t c, int16x8_t d, int16x8_t e) {
  const auto whole = [](int16x8_t tap) { return vshrq_n_s16(tap, kMeanBits); };
  const int16x8_t wholes =
      vaddq_s16(vaddq_s16(vaddq_s16(whole(a), whole(b)), vaddq_s16(whole(c), whole(d))), whole(e));
  const int16x8_t sums = vaddq_s16(vaddq_s16(vaddq_s16(a, b), vaddq_s16(c, d)), e);  // wrapping
  const int16x8_t rests = vsubq_s16(sums, vshlq_n_s16(wholes, kMeanBits));
  return vmlaq_n_s16(vqrdmulhq_n_s16(rests, kMeanFactor<5>), wholes, kMeanReciprocal<5>);
}

inline int16x8_t hueReduced(int16x8_t edges, int16x8_t hueFactors) {
  return vrshrq_n_s16(vmulq_s16(edges, vminq_s16(hueFactors, vdupq_n_s16(kChromaLutNeutral))),
                      kChromaLutBits);
}

}  // namespace arx::FilterGraph::neon
