/*
 * Vector loops for filtering and rebuilding rows of chroma pairs. Each kernel handles only whole
 * steps of 4, 8 or 16 and returns the position where it stopped, from which the caller's scalar
 * loop finishes the row. Both must therefore round and saturate alike, or a seam would show where
 * they meet.
 */
#include "noise/chroma_pyramid_neon.h"

#include <arm_neon.h>

namespace arx::neon {
namespace {

// A V, U pair of 16-bit values is one 32-bit lane, which is how whole pairs are interleaved.
int32x4_t asPairs(int16x8_t samples) { return vreinterpretq_s32_s16(samples); }

// The products fit 16 bits: the largest, from the quarter level, is 255 * 4 * 4 = 4080.
int16x8_t blendChromaRows(const ChromaRowBlend& rows, int x) {
  return vmlaq_n_s16(vmulq_n_s16(vld1q_s16(rows.upper + x), rows.upperWeight), vld1q_s16(rows.lower + x),
                     rows.lowerWeight);
}

}  // namespace

int sumChromaRow(const uint8_t* samples, uint16_t* sums, int width) {
  // Selects the second pair of every two, so column 0 must be a kept pair. Steps of 8 bytes keep
  // that phase.
  const uint16x8_t isDropped = vreinterpretq_u16_u64(vdupq_n_u64(0xFFFFFFFF00000000));
  int x = 0;
  for (; x + 8 <= width; x += 8) {
    // Together these cover bytes x - 4 to x + 11, so the row needs a margin of four bytes on each
    // side.
    const uint8x8_t first = vld1_u8(samples + x - 4), second = vld1_u8(samples + x + 4);
    const uint16x8_t centre = vshll_n_u8(vext_u8(first, second, 4), 1);
    const uint16x8_t inner = vaddl_u8(vext_u8(first, second, 2), vext_u8(first, second, 6));
    const uint16x8_t rest = vbslq_u16(isDropped, vaddl_u8(first, second), centre);
    vst1q_u16(sums + x, vmlaq_n_u16(vaddq_u16(centre, rest), inner, 2));
  }
  return x;
}

int predictKeptChromaRow(const ChromaSumRows& sums, uint8_t* prediction, int width) {
  const uint16_t *above = sums[1], *centre = sums[2], *below = sums[3];
  int x = 0;
  for (; x + 8 <= width; x += 8) {
    // The row weights 1, 2, 1 add up to 4 and the sums already weigh 8, hence the shift by 5. A
    // flat 100 gives sums of 800, then 3200, then 100.
    const uint16x8_t outer = vaddq_u16(vld1q_u16(above + x), vld1q_u16(below + x));
    vst1_u8(prediction + x, vrshrn_n_u16(vmlaq_n_u16(outer, vld1q_u16(centre + x), 2), 5));
  }
  return x;
}

int predictDroppedChromaRow(const ChromaSumRows& sums, uint8_t* prediction, int width) {
  const auto [top, above, centre, below, bottom] = sums;
  int x = 0;
  for (; x + 8 <= width; x += 8) {
    // Here the row weights add up to 8, so the total weight is 64 and the shift 6.
    const uint16x8_t outer = vaddq_u16(vld1q_u16(top + x), vld1q_u16(bottom + x));
    const uint16x8_t inner =
        vaddq_u16(vaddq_u16(vld1q_u16(above + x), vld1q_u16(below + x)), vld1q_u16(centre + x));
    vst1_u8(prediction + x, vrshrn_n_u16(vmlaq_n_u16(outer, inner, 2), 6));
  }
  return x;
}

int chromaDetailRow(const uint8_t* samples, const uint8_t* prediction, uint8_t* out, int width,
                    uint8_t threshold, bool last) {
  // Flipping the top bit maps 0..255 to -128..127, so a signed saturating subtraction yields the
  // clamped difference. For 250 against 50 that is 122 - (-78) = 200, stored as 127.
  const auto centred = [](uint8x16_t bytes) { return vreinterpretq_s8_u8(veorq_u8(bytes, vdupq_n_u8(128))); };
  int x = 0;
  for (; x + 16 <= width; x += 16) {
    const uint8x16_t sample = vld1q_u8(samples + x), predicted = vld1q_u8(prediction + x);
    const uint8x16_t survives = vcgeq_u8(vabdq_u8(sample, predicted), vdupq_n_u8(threshold));
    const uint8x16_t filtered = vbslq_u8(survives, sample, predicted);
    vst1q_u8(out + x,
             last ? filtered : vreinterpretq_u8_s8(vqsubq_s8(centred(filtered), centred(predicted))));
  }
  return x;
}

int decimateChromaRow(const uint8_t* samples, uint8_t* kept, int pairs) {
  int pair = 0;
  for (; pair + 8 <= pairs; pair += 8) {
    // Splits kept and dropped pairs by byte position. It loads 32 bytes even if the last kept pair
    // has no dropped partner, so a row of 30 bytes needs a buffer of 32.
    const uint8x8x4_t phases = vld4_u8(samples + 4 * pair);
    vst2_u8(kept + 2 * pair, (uint8x8x2_t{{phases.val[0], phases.val[1]}}));
  }
  return pair;
}

int upscaleChromaRow(const int8_t* detail, int16_t* twice, int pairs) {
  int pair = 0;
  for (; pair + 4 <= pairs; pair += 4) {
    // `right` reaches one pair past `pairs`, which is why the caller leaves out the level's last
    // pair.
    const int8x8_t left = vld1_s8(detail + 2 * pair), right = vld1_s8(detail + 2 * pair + 2);
    const int32x4x2_t zipped = vzipq_s32(asPairs(vshll_n_s8(left, 1)), asPairs(vaddl_s8(left, right)));
    for (int i = 0; i < 2; ++i) vst1q_s16(twice + 4 * pair + 8 * i, vreinterpretq_s16_s32(zipped.val[i]));
  }
  return pair;
}

int upscaleChromaRow(const uint8_t* base, int16_t* fourTimes, int pairs) {
  int pair = 0;
  for (; pair + 4 <= pairs; pair += 4) {
    const uint8x8_t left = vld1_u8(base + 2 * pair), right = vld1_u8(base + 2 * pair + 2);
    const int16x8_t start = vreinterpretq_s16_u16(vshll_n_u8(left, 2));
    const int16x8_t step = vreinterpretq_s16_u16(vsubl_u8(right, left));
    // Gives 4 * left + fx * (right - left): 10 and 6 become 40, 36, 32, 28. Zipping phases 0 with
    // 2 and 1 with 3, then the results, puts them in order.
    const auto phase = [&](int16_t fx) { return asPairs(vmlaq_n_s16(start, step, fx)); };
    const int32x4x2_t even = vzipq_s32(phase(0), phase(2)), odd = vzipq_s32(phase(1), phase(3));
    for (int i = 0; i < 2; ++i) {
      const int32x4x2_t zipped = vzipq_s32(even.val[i], odd.val[i]);
      vst1q_s16(fourTimes + 8 * pair + 16 * i, vreinterpretq_s16_s32(zipped.val[0]));
      vst1q_s16(fourTimes + 8 * pair + 16 * i + 8, vreinterpretq_s16_s32(zipped.val[1]));
    }
  }
  return pair;
}

int combineChromaRow(const int8_t* detail, ChromaRowBlend half, ChromaRowBlend quarter, uint8_t* out,
                     int width) {
  int x = 0;
  for (; x + 8 <= width; x += 8) {
    int16x8_t sum = vmovl_s8(vld1_s8(detail + x));
    // Each level is rounded by itself before it is added; one shift of a common sum could give
    // another result.
    sum = vrsraq_n_s16(sum, blendChromaRows(half, x), 2);
    sum = vrsraq_n_s16(sum, blendChromaRows(quarter, x), 4);
    vst1_u8(out + x, vqmovun_s16(sum));
  }
  return x;
}

}  // namespace arx::neon
