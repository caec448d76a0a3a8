/*
 * Does the Haar row kernels 16 pixels a step. forEachHaarGroup loads the blocks and stores the
 * results, while the lambda given to it does the arithmetic on eight blocks at once; the plain and
 * the soft kernel differ only in how they shrink a detail. Each kernel returns the number of
 * pixels done, a multiple of 16, and the caller finishes the row.
 */
#include <arm_neon.h>

#include "image/fixed_point_neon.h"
#include "noise/haar.h"

namespace arx::neon {
namespace {

// Does 16 pixels a step, eight at a time with pixels(a, b, c, d).
template <typename Pixels>
int forEachHaarGroup(HaarRow row, Pixels pixels) {
  const uint8_t* upper = row.source;
  const uint8_t* lower = row.source + row.nextRow;
  int x = 0;
  for (; x + 16 <= row.count; x += 16) {
    // The load of b ends at column x + 16, which is at most row.count, so no more than count + 1
    // bytes of a row are read.
    const uint8x16_t a = vld1q_u8(upper + x), b = vld1q_u8(upper + x + 1);
    const uint8x16_t c = vld1q_u8(lower + x), d = vld1q_u8(lower + x + 1);
    vst1_u8(row.destination + x, pixels(vget_low_u8(a), vget_low_u8(b), vget_low_u8(c), vget_low_u8(d)));
    vst1_u8(row.destination + x + 8,
            pixels(vget_high_u8(a), vget_high_u8(b), vget_high_u8(c), vget_high_u8(d)));
  }
  return x;
}

template <typename Shrink>
int shrinkHaarGroups(HaarRow row, Shrink shrink) {
  return forEachHaarGroup(row, [shrink](uint8x8_t a, uint8x8_t b, uint8x8_t c, uint8x8_t d) {
    const int16x8_t upperSum = vreinterpretq_s16_u16(vaddl_u8(a, b));
    const int16x8_t lowerSum = vreinterpretq_s16_u16(vaddl_u8(c, d));
    // The unsigned difference wraps and is right once read as signed: 3 - 5 is 65534, or -2.
    const int16x8_t upperDifference = vreinterpretq_s16_u16(vsubl_u8(a, b));
    const int16x8_t lowerDifference = vreinterpretq_s16_u16(vsubl_u8(c, d));
    int16x8_t sum = vaddq_s16(vaddq_s16(upperSum, lowerSum), shrink(vsubq_s16(upperSum, lowerSum)));
    sum = vaddq_s16(sum, shrink(vaddq_s16(upperDifference, lowerDifference)));
    sum = vaddq_s16(sum, shrink(vsubq_s16(upperDifference, lowerDifference)));
    // Adds 2 before the shift and saturates to 0 to 255, as the scalar loop does.
    return vqrshrun_n_s16(sum, 2);
  });
}

auto plainHaarShrink(int16_t threshold) {
  return [=](int16x8_t detail) { return vsubq_s16(detail, clampLanes(detail, -threshold, threshold)); };
}

}  // namespace

int haarPlainRow(HaarRow row, int16_t threshold) { return shrinkHaarGroups(row, plainHaarShrink(threshold)); }

int haarSoftRow(HaarRow row, int16_t threshold, int16_t strength, int16_t reduction) {
  return shrinkHaarGroups(row, [=](int16x8_t detail) {
    const int16x8_t magnitude = vabsq_s16(detail);
    // Both curves are computed for every lane and the mask picks one, so a negative value from the
    // subtraction below the threshold is never used.
    const int16x8_t shrunk = vbslq_s16(vcltq_s16(magnitude, vdupq_n_s16(threshold)),
                                       vshrq_n_s16(vmulq_n_s16(magnitude, strength), kHaarStrengthBits),
                                       vsubq_s16(magnitude, vdupq_n_s16(reduction)));
    return vbslq_s16(vcltq_s16(detail, vdupq_n_s16(0)), vnegq_s16(shrunk), shrunk);
  });
}

int haarHalvedRow(HaarRow row, uint8_t threshold) {
  const auto shrink = plainHaarShrink(threshold);
  return forEachHaarGroup(row, [shrink](uint8x8_t a, uint8x8_t b, uint8x8_t c, uint8x8_t d) {
    const uint8x8_t upperSum = vhadd_u8(a, b), lowerSum = vhadd_u8(c, d);
    // A halved difference lies between -128 and 127, so 8 bits hold it once they are read as
    // signed: 0 - 255 halves to -128.
    const int8x8_t upperDifference = vreinterpret_s8_u8(vhsub_u8(a, b));
    const int8x8_t lowerDifference = vreinterpret_s8_u8(vhsub_u8(c, d));
    int16x8_t sum = vreinterpretq_s16_u16(vmovl_u8(vhadd_u8(upperSum, lowerSum)));
    sum = vaddq_s16(sum, shrink(vmovl_s8(vreinterpret_s8_u8(vhsub_u8(upperSum, lowerSum)))));
    sum = vaddq_s16(sum, shrink(vmovl_s8(vhadd_s8(upperDifference, lowerDifference))));
    sum = vaddq_s16(sum, shrink(vmovl_s8(vhsub_s8(upperDifference, lowerDifference))));
    return vqmovun_s16(sum);
  });
}

int haarAverageRow(HaarRow row) {
  return forEachHaarGroup(row, [](uint8x8_t a, uint8x8_t b, uint8x8_t c, uint8x8_t d) {
    return vhadd_u8(vhadd_u8(a, b), vhadd_u8(c, d));
  });
}

}  // namespace arx::neon
