/*
 * Computes both blur passes eight samples at a time. Each pass works from the left in whole groups
 * and returns how many samples it wrote, so the caller has to finish the rest. The horizontal pass
 * leaves rounded pixel values in 16-bit lanes, and the vertical pass weighs seven rows of them
 * with the same helper.
 */
#include <arm_neon.h>

#include "registration/blur.h"

namespace arx::neon {
namespace {

constexpr int kLanes = 8;

// Lane u of vector n is tap n of sample u. A group reads one byte beyond its last tap.
using TapVectors = std::array<uint8x8_t, kBlurTaps>;

TapVectors loadEveryFourth(const uint8_t* pixels) {
  const uint8x8x4_t low = vld4_u8(pixels), high = vld4_u8(pixels + 4);
  return {low.val[0], low.val[1], low.val[2], low.val[3], high.val[0], high.val[1], high.val[2]};
}

// Every fourth byte is alternately tap 0 and tap 4 of a sample, so unzipping the first lanes of
// both loads gives tap 0 from bytes 0, 8, ..., 56 and tap 4 from bytes 4, 12, ..., 60.
TapVectors loadEveryEighth(const uint8_t* pixels) {
  const uint8x8x4_t first = vld4_u8(pixels), second = vld4_u8(pixels + 32);
  const uint8x8x2_t taps04 = vuzp_u8(first.val[0], second.val[0]);
  const uint8x8x2_t taps15 = vuzp_u8(first.val[1], second.val[1]);
  const uint8x8x2_t taps26 = vuzp_u8(first.val[2], second.val[2]);
  const uint8x8x2_t taps37 = vuzp_u8(first.val[3], second.val[3]);
  return {taps04.val[0], taps15.val[0], taps26.val[0], taps37.val[0],
          taps04.val[1], taps15.val[1], taps26.val[1]};
}

// The taps are symmetric: each pair of values that shares one is added first.
uint16x8_t weighPairs(uint16x8_t outer, uint16x8_t middle, uint16x8_t inner, uint16x8_t centre,
                      BlurTaps taps) {
  const uint16x8_t sum = vmlaq_n_u16(vmulq_n_u16(outer, taps[0]), middle, taps[1]);
  return vmlaq_n_u16(vmlaq_n_u16(sum, inner, taps[2]), centre, taps[3]);
}

template <int kLevel>
int blurGroups(const uint8_t* firstTap, uint16_t* samples, int count) {
  int u = 0;
  // Strictly less, because of the extra byte: at level 2 a group reads bytes 0 to 35, but its last
  // tap is byte 34. Another sample must follow to cover it, so a count of 8 gives 0 and a count of
  // 9 gives 8.
  for (; u + kLanes < count; u += kLanes) {
    const uint8_t* pixels = firstTap + (u << kLevel);
    __builtin_prefetch(pixels + 256);
    const TapVectors p = kLevel == 2 ? loadEveryFourth(pixels) : loadEveryEighth(pixels);
    const uint16x8_t sum = weighPairs(vaddl_u8(p[0], p[6]), vaddl_u8(p[1], p[5]), vaddl_u8(p[2], p[4]),
                                      vmovl_u8(p[3]), blurTapsFor(kLevel));
    vst1q_u16(samples + u, vrshrq_n_u16(sum, kBlurTapBits));
  }
  return u;
}

}  // namespace

int computeRow(const uint8_t* firstTap, int level, uint16_t* samples, int count) {
  if (level == 2) return blurGroups<2>(firstTap, samples, count);
  return level == 3 ? blurGroups<3>(firstTap, samples, count) : 0;
}

int verticalConvolution(const BlurRows& rows, int level, uint8_t* destination, int count) {
  const BlurTaps taps = blurTapsFor(level);
  const BlurRows window = rows;
  int u = 0;
  // Each load takes exactly eight values, so here the last group may end at `count` itself.
  for (; u + kLanes <= count; u += kLanes) {
    const auto pair = [&](int m) {
      return vaddq_u16(vld1q_u16(window[m] + u), vld1q_u16(window[6 - m] + u));
    };
    const uint16x8_t sum = weighPairs(pair(0), pair(1), pair(2), vld1q_u16(window[3] + u), taps);
    vst1_u8(destination + u, vrshrn_n_u16(sum, kBlurTapBits));
  }
  return u;
}

}  // namespace arx::neon
