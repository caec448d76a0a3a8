/*
 * Handles the row loops eight elements, or eight pairs, at a time. Each loop stops after the last
 * whole group and returns the index it reached, so it touches nothing beyond the count and leaves
 * the rest to the scalar code. The blending loops get their scaled products from blendAddends,
 * whose overload follows the type of the weights. Rounding and wrapping have to match the scalar
 * code exactly.
 */
#include <arm_neon.h>

#include <cstdint>

#include "filtergraph/nodes/blend/blend_rows.h"
#include "image/quotient_neon.h"
#include "image/word_lanes_neon.h"

namespace arx::neon {
namespace {

// A product can reach 255 x 65535, which needs 24 bits, so the eight results fill two halves of
// four 32-bit lanes, in pixel order.
WideLanes blendProducts(const uint8_t* pixels, uint16x8_t weights) {
  const uint16x8_t wide = loadWords(pixels);
  return {vmull_u16(vget_low_u16(wide), vget_low_u16(weights)),
          vmull_u16(vget_high_u16(wide), vget_high_u16(weights))};
}

// Eight products at the scale of the sums: WideLanes for 32-bit sums, uint16x8_t for 16-bit ones.
template <typename Acc>
auto blendAddends(const uint8_t* pixels, uint16x8_t weights) {
  const WideLanes products = blendProducts(pixels, weights);
  if constexpr (sizeof(Acc) == sizeof(uint32_t)) {
    return products;
  } else {
    // Narrowing keeps the low 16 bits, like the scalar cast. For pixel 255 the rounded eighth fits
    // up to weight 2056, where it is exactly 65535; from 2057 on it wraps.
    return vcombine_u16(vrshrn_n_u32(products.low, kNarrowSumShift),
                        vrshrn_n_u32(products.high, kNarrowSumShift));
  }
}

// The product of two bytes fits 16 bits.
template <typename Acc>
uint16x8_t blendAddends(const uint8_t* pixels, const uint8_t* weights) {
  const uint16x8_t products = vmull_u8(vld1_u8(pixels), vld1_u8(weights));
  // For 32-bit sums the products stay in 16-bit lanes, and the addition in addBlendRow takes them
  // in that form.
  return sizeof(Acc) == sizeof(uint32_t) ? products : vrshrq_n_u16(products, kNarrowSumShift);
}

template <typename Acc>
auto blendAddends(const uint8_t* pixels, const uint16_t* weights) {
  return blendAddends<Acc>(pixels, vld1q_u16(weights));
}

}  // namespace

template <typename Acc>
int seedBlendRow(const uint8_t* pixels, uint16_t weight, Acc* sums, int count) {
  int i = 0;
  for (; i + 8 <= count; i += 8) {
    // The weight goes in as 16-bit lanes, so that for 32-bit sums the addends are WideLanes, which
    // can be stored directly.
    const auto addends = blendAddends<Acc>(pixels + i, vdupq_n_u16(weight));
    if constexpr (sizeof(Acc) == sizeof(uint32_t)) {
      addends.store(sums + i);
    } else {
      vst1q_u16(sums + i, addends);
    }
  }
  return i;
}

template <typename W, typename Acc>
int addBlendRow(const uint8_t* pixels, const W* weights, Acc* sums, int count) {
  int i = 0;
  for (; i + 8 <= count; i += 8) {
    const auto addends = blendAddends<Acc>(pixels + i, weights + i);
    if constexpr (sizeof(Acc) == sizeof(uint32_t)) {
      (WideLanes::load(sums + i) + addends).store(sums + i);
    } else {
      // This addition wraps, as the scalar one does; a saturating one would make the two disagree.
      vst1q_u16(sums + i, vaddq_u16(vld1q_u16(sums + i), addends));
    }
  }
  return i;
}

template <typename W>
int addWeightRow(const W* weights, uint16_t* weightSums, int count) {
  int i = 0;
  for (; i + 8 <= count; i += 8) {
    // Byte weights are widened first. The sum wraps at 16 bits: 65530 + 10 leaves 4.
    vst1q_u16(weightSums + i, vaddq_u16(vld1q_u16(weightSums + i), loadWords(weights + i)));
  }
  return i;
}

template <typename Acc>
int divideBlendRow(const Acc* sums, const uint16_t* weightSums, uint8_t* out, int count) {
  int i = 0;
  for (; i + 8 <= count; i += 8) {
    uint16x8_t divisors = vld1q_u16(weightSums + i);
    WideLanes dividends;
    if constexpr (sizeof(Acc) == sizeof(uint32_t)) {
      dividends = WideLanes::load(sums + i);
    } else {
      dividends = WideLanes::of(vld1q_u16(sums + i));
      // The sums hold eighths, so the divisor must too, with the same rounding as getWeightSum:
      // 100 becomes 13. This has to come before the halves are taken from it.
      divisors = vrshrq_n_u16(divisors, kNarrowSumShift);
    }
    const WideLanes halves = WideLanes::of(vshrq_n_u16(divisors, 1));
    // A sum near the top of 32 bits would wrap to a small dividend and turn a bright pixel dark,
    // so the addition saturates. The scalar loop avoids the wrap by capping the sum first.
    dividends = {vqaddq_u32(dividends.low, halves.low), vqaddq_u32(dividends.high, halves.high)};
    // Testing a divisor against itself gives all ones unless it is 0. Narrowed to bytes, this is a
    // mask that forces the pixel to 0 where there is no weight.
    const uint8x8_t divisible = vmovn_u16(vtstq_u16(divisors, divisors));
    vst1_u8(out + i, vand_u8(pixelQuotients(dividends.low, dividends.high, divisors), divisible));
  }
  return i;
}

int applyBlendGain(uint8_t* pixels, int16_t centre, int16_t gain, int16_t offset, int count) {
  const int16x8_t centres = vdupq_n_s16(centre), offsets = vdupq_n_s16(offset);
  const auto gained = [gain](int16x4_t values) {
    // The product needs 32 bits: pixel 255 at gain 256 makes 65280, which the rounding shift
    // brings down to 510.
    return vrshrn_n_s32(vmull_n_s16(values, gain), BlendGains::kBits);
  };
  int i = 0;
  for (; i + 8 <= count; i += 8) {
    const int16x8_t values = vsubq_s16(loadSignedWords(pixels + i), centres);
    const int16x8_t scaled = vcombine_s16(gained(vget_low_s16(values)), gained(vget_high_s16(values)));
    // Unsigned, because the difference may wrap.
    const uint16x8_t lowered = vsubq_u16(vreinterpretq_u16_s16(scaled), vreinterpretq_u16_s16(offsets));
    // Both steps saturate, so with centre 0 a value of -30 ends as 0 and one of 300 as 255.
    vst1_u8(pixels + i, vqmovun_s16(vqaddq_s16(vreinterpretq_s16_u16(lowered), centres)));
  }
  return i;
}

template <int kStep, typename T>
int repeatInPairs(const T* values, T* out, int pairs) {
  int k = 0;
  for (; k + 8 <= pairs; k += 8) {
    if constexpr (sizeof(T) == 1) {
      // At step 2 the load splits even and odd columns into two registers, and val[0] holds the
      // even ones. It reads 16 values for eight pairs.
      const uint8x8_t picked = kStep == 1 ? vld1_u8(values + k) : vld2_u8(values + 2 * k).val[0];
      // Interleaving a register with itself writes each value twice in a row.
      vst2_u8(out + 2 * k, (uint8x8x2_t{{picked, picked}}));
    } else {
      const uint16x8_t picked = kStep == 1 ? vld1q_u16(values + k) : vld2q_u16(values + 2 * k).val[0];
      vst2q_u16(out + 2 * k, (uint16x8x2_t{{picked, picked}}));
    }
  }
  return k;
}

// The loops in blend_rows.cpp call these, so a type combination added there needs its counterpart
// here to link.
template int seedBlendRow(const uint8_t*, uint16_t, uint16_t*, int);
template int seedBlendRow(const uint8_t*, uint16_t, uint32_t*, int);
template int addBlendRow(const uint8_t*, const uint8_t*, uint16_t*, int);
template int addBlendRow(const uint8_t*, const uint8_t*, uint32_t*, int);
template int addBlendRow(const uint8_t*, const uint16_t*, uint16_t*, int);
template int addWeightRow(const uint8_t*, uint16_t*, int);
template int addWeightRow(const uint16_t*, uint16_t*, int);
template int divideBlendRow(const uint16_t*, const uint16_t*, uint8_t*, int);
template int divideBlendRow(const uint32_t*, const uint16_t*, uint8_t*, int);
template int repeatInPairs<1>(const uint8_t*, uint8_t*, int);
template int repeatInPairs<2>(const uint8_t*, uint8_t*, int);
template int repeatInPairs<1>(const uint16_t*, uint16_t*, int);
template int repeatInPairs<2>(const uint16_t*, uint16_t*, int);

}  // namespace arx::neon
