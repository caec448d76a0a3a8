/*
 * Computes the pyramid's row and column sums in groups of 16 with NEON; both functions return how
 * many values they wrote, and the caller does the rest, which is everything for a count below 16.
 */
#include <arm_neon.h>

#include "registration/pyramid.h"

namespace arx::neon {
namespace {

constexpr int kGroup = 16;

// outer + 4 inner + 6 centre
uint16x8_t binomialSum(uint16x8_t outer, uint16x8_t inner, uint16x8_t centre) {
  return vmlaq_n_u16(vaddq_u16(outer, vshlq_n_u16(inner, 2)), centre, 6);
}

}  // namespace

int reduceRow(const uint8_t* firstTap, uint16_t* sums, int count) {
  const auto eightSums = [=](int j) {
    const uint8_t* pixels = firstTap + 2 * j;
    // Tap 4 comes from the odd bytes loaded at offset 3. A load at offset 4 would reach byte 19,
    // one beyond the last tap of these eight sums, 2 * 7 + 4 = 18.
    const uint8x8x2_t taps01 = vld2_u8(pixels), taps23 = vld2_u8(pixels + 2), taps34 = vld2_u8(pixels + 3);
    vst1q_u16(sums + j, binomialSum(vaddl_u8(taps01.val[0], taps34.val[1]),
                                    vaddl_u8(taps01.val[1], taps23.val[1]), vmovl_u8(taps23.val[0])));
  };
  int j = 0;
  for (; j + kGroup <= count; j += kGroup) {
    eightSums(j);
    eightSums(j + 8);
  }
  return j;
}

int build_flow_col_filt_neon(const ReduceRows& rows, uint8_t* destination, int count) {
  const auto eightPixels = [rows](int x) {
    const auto row = [&](int m) { return vld1q_u16(rows[m] + x); };
    const uint16x8_t sum = binomialSum(vaddq_u16(row(0), row(4)), vaddq_u16(row(1), row(3)), row(2));
    return vrshrn_n_u16(sum, kReduceBits);
  };
  int x = 0;
  for (; x + kGroup <= count; x += kGroup) {
    vst1q_u8(destination + x, vcombine_u8(eightPixels(x), eightPixels(x + 8)));
  }
  return x;
}

}  // namespace arx::neon
