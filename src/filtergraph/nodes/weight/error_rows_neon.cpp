/*
 * Holds the vector loops for the error arithmetic, in groups of eight or sixteen outputs. Each
 * loop stops before a group that would pass `count` and returns the first column not done, from
 * which the scalar code can go on. Intermediate widths are chosen for the largest values that the
 * earlier steps produce, so the order of widening, rounding and saturating matters.
 */
#include <arm_neon.h>

#include "filtergraph/nodes/weight/error_rows.h"
#include "image/fixed_point.h"

namespace arx::FilterGraph {
namespace neon {
namespace {

// There is no vector division. (numerator + 1/2) / denominator has the same whole part as the quotient, and
// is more than 2^-18 of itself away from any whole number.
// A reciprocal refined twice errs far less than that.
uint16x4_t saturatedQuotients(uint32x4_t numerators, uint16x4_t denominators) {
  const float32x4_t divisors = vcvtq_f32_u32(vmovl_u16(denominators));
  // The estimate is coarse, and each vrecpsq step below roughly doubles its correct bits.
  float32x4_t reciprocals = vrecpeq_f32(divisors);
  reciprocals = vmulq_f32(reciprocals, vrecpsq_f32(divisors, reciprocals));
  reciprocals = vmulq_f32(reciprocals, vrecpsq_f32(divisors, reciprocals));
  // Without the half, 8 / 2 could come out just under 4 and be cut to 3. With it, 8.5 / 2 = 4.25
  // gives 4, and 7.5 / 2 = 3.75 still gives 3.
  const float32x4_t dividends = vaddq_f32(vcvtq_f32_u32(numerators), vdupq_n_f32(0.5f));
  // Saturation matters for small denominators: 100000 / 1 becomes 65535, where plain narrowing
  // would wrap to 34464 and slip under the limit.
  return vqmovn_u32(vcvtq_u32_f32(vmulq_f32(dividends, reciprocals)));
}

}  // namespace

// The sums take 18 bits, and their quarters 16.
int blockMeanRow(BlockRows<int16_t> in, int16_t* out, int count) {
  int x = 0;
  for (; x + 8 <= count; x += 8) {
    // Eight columns of both rows make four means: neighbours are added in the upper row, then the
    // lower row's pairs are added to them.
    const auto meansAt = [&in](int column) {
      const int32x4_t sums =
          vpadalq_s16(vpaddlq_s16(vld1q_s16(in.upper + column)), vld1q_s16(in.lower + column));
      return vrshrn_n_s32(sums, 2);
    };
    vst1q_s16(out + x, vcombine_s16(meansAt(2 * x), meansAt(2 * x + 8)));
  }
  return x;
}

int blockMeanDifferenceRow(BlockRows<uint8_t> frame, BlockRows<uint8_t> reference, int16_t* out, int count) {
  int x = 0;
  for (; x + 8 <= count; x += 8) {
    const auto blockSums = [x](BlockRows<uint8_t> rows) {
      // A block sum is at most 4 x 255 = 1020, so it reads the same as a signed value and the
      // difference below cannot overflow.
      return vreinterpretq_s16_u16(
          vpadalq_u8(vpaddlq_u8(vld1q_u8(rows.upper + 2 * x)), vld1q_u8(rows.lower + 2 * x)));
    };
    vst1q_s16(out + x, vrshrq_n_s16(vsubq_s16(blockSums(frame), blockSums(reference)), 2));
  }
  return x;
}

int chromaSquaresRow(const uint8_t* frame, const uint8_t* reference, int16_t* first, int16_t* second,
                     int count) {
  const auto storeSquares = [](int16_t* out, uint8x16_t a, uint8x16_t b) {
    const uint8x16_t differences = vminq_u8(vabdq_u8(a, b), vdupq_n_u8(kMaxChromaDifference));
    const uint8x8_t low = vget_low_u8(differences), high = vget_high_u8(differences);
    vst1q_s16(out, vreinterpretq_s16_u16(vmull_u8(low, low)));
    vst1q_s16(out + 8, vreinterpretq_s16_u16(vmull_u8(high, high)));
  };
  int x = 0;
  for (; x + 16 <= count; x += 16) {
    // The load separates the interleaved pairs: val[0] holds the first bytes and val[1] the
    // second.
    const uint8x16x2_t a = vld2q_u8(frame + 2 * x), b = vld2q_u8(reference + 2 * x);
    storeSquares(first + x, a.val[0], b.val[0]);
    storeSquares(second + x, a.val[1], b.val[1]);
  }
  return x;
}

int blockErrorRow(BlockErrorRows in, int chromaShift, uint16_t limit, uint16_t* out, int count) {
  // vshlq shifts right for a negative count, which allows a shift known only at run time.
  const int16x8_t shift = vdupq_n_s16(static_cast<int16_t>(-chromaShift));
  int x = 0;
  for (; x + 8 <= count; x += 8) {
    // Either part of the numerator fits 16 bits without a sign.
    const int16x8_t luma = vld1q_s16(in.luma + x);
    const uint16x8_t lumaPart = vreinterpretq_u16_s16(vabsq_s16(luma));
    const uint16x8_t squares = vmulq_u16(lumaPart, lumaPart);
    // Two capped squares can add up to 32768, which would be negative in a signed lane. Unsigned
    // lanes keep it, and the shift brings in zeros.
    const uint16x8_t chroma = vshlq_u16(vaddq_u16(vreinterpretq_u16_s16(vld1q_s16(in.secondSquare + x)),
                                                  vreinterpretq_u16_s16(vld1q_s16(in.firstSquare + x))),
                                        shift);
    const uint16x8_t denominators = vld1q_u16(in.denominator + x);
    // The parts are widened as they are added, since 65025 + 32768 needs 17 bits.
    const uint16x8_t quotients =
        vcombine_u16(saturatedQuotients(vaddl_u16(vget_low_u16(squares), vget_low_u16(chroma)),
                                        vget_low_u16(denominators)),
                     saturatedQuotients(vaddl_u16(vget_high_u16(squares), vget_high_u16(chroma)),
                                        vget_high_u16(denominators)));
    // The mask is zero where the denominator is, and so clears whatever the division by 0 gave.
    vst1q_u16(out + x,
              vandq_u16(vminq_u16(quotients, vdupq_n_u16(limit)), vtstq_u16(denominators, denominators)));
  }
  return x;
}

}  // namespace neon

int LumaDifference::vectorForm(const uint8_t* frame, const uint8_t* reference, int16_t* out,
                               int count) const {
  int x = 0;
  for (; x + 16 <= count; x += 16) {
    const uint8x16_t a = vld1q_u8(frame + x), b = vld1q_u8(reference + x);
    // The subtraction wraps in unsigned lanes, and the signed reading restores it: 3 - 5 gives
    // 65534, which is -2.
    vst1q_s16(out + x, vreinterpretq_s16_u16(vsubl_u8(vget_low_u8(a), vget_low_u8(b))));
    vst1q_s16(out + x + 8, vreinterpretq_s16_u16(vsubl_u8(vget_high_u8(a), vget_high_u8(b))));
  }
  return x;
}

int ErrorWeight::vectorForm(const uint16_t* error, uint8_t* out, int count) const {
  const uint8x8_t slope = vdup_n_u8(saturate<uint8_t>(wmult)), full = vdup_n_u8(clip);
  int x = 0;
  for (; x + 8 <= count; x += 8) {
    // Cutting the product to 255 loses nothing, because `clip` is no larger and the subtraction
    // stops at 0. With a clip of 200 and a wmult of 3, an error of 50 leaves 50, and one of 100
    // leaves 0.
    vst1_u8(out + x, vqsub_u8(full, vqmovn_u16(vmull_u8(vqmovn_u16(vld1q_u16(error + x)), slope))));
  }
  return x;
}

}  // namespace arx::FilterGraph
