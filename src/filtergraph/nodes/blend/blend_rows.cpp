/*
 * Sums weighted pixels row by row and divides the sums back into bytes. Where kHasNeon is set, a
 * loop first runs its vector form and then finishes in scalar code from the index that form
 * returned. The two must agree to the bit, or the last few pixels of a chunk would differ from the
 * rest.
 */
#include "filtergraph/nodes/blend/blend_rows.h"

#include <algorithm>

#include "image/fixed_point.h"
#include "image/plane.h"
#include "image/quotient.h"
#include "platform/cpu.h"

namespace arx {
namespace {

// A product at the scale of the sums.
template <typename Acc>
Acc getResult(uint32_t value) {
  // For 16-bit sums the largest product of two bytes, 255 x 255 = 65025, becomes 8128, so eight of
  // them fit before the sum wraps.
  return static_cast<Acc>(sizeof(Acc) == sizeof(uint16_t) ? roundShift(value, kNarrowSumShift) : value);
}

// What the sums of column x are divided by.
template <typename Acc>
uint16_t getWeightSum(const uint16_t* weightSums, int x) {
  // The divisor is scaled like the products, so the quotient stays a pixel value. For 16-bit sums
  // a weight sum of 20 becomes 3, and one below 4 becomes 0, which gives pixel 0.
  return static_cast<uint16_t>(getResult<Acc>(weightSums[x]));
}

// pixel = (pixel - centre) x gain - offset + centre. The part before the last sum has 16 bits.
void applyGain(uint8_t* pixels, int16_t centre, int16_t gain, int16_t offset, int count) {
  if (gain == BlendGains::kUnity && offset == 0) return;
  int i = 0;
  if constexpr (kHasNeon) i = neon::applyBlendGain(pixels, centre, gain, offset, count);
  for (; i < count; ++i) {
    // With centre 128, gain 192 and no offset, pixel 140 gives 12 x 192 = 2304, which shifts down
    // to 18 and comes out as 146. The cast wraps at 16 bits just as the vector lanes do.
    const auto gained =
        static_cast<int16_t>(roundShift((pixels[i] - centre) * gain, BlendGains::kBits) - offset);
    pixels[i] = saturate<uint8_t>(gained + centre);
  }
}

}  // namespace

template <typename Acc>
void seedBlendRow(const uint8_t* pixels, uint16_t weight, Acc* __restrict sums, int count) {
  int i = 0;
  if constexpr (kHasNeon) i = neon::seedBlendRow(pixels, weight, sums, count);
  for (; i < count; ++i) sums[i] = getResult<Acc>(pixels[i] * weight);
}

template <typename W, typename Acc>
void addBlendRow(const uint8_t* pixels, const W* weights, Acc* __restrict sums, int count) {
  int i = 0;
  if constexpr (kHasNeon) i = neon::addBlendRow(pixels, weights, sums, count);
  for (; i < count; ++i) sums[i] += getResult<Acc>(pixels[i] * weights[i]);
}

template <typename W>
void addWeightRow(const W* weights, uint16_t* __restrict weightSums, int count) {
  int i = 0;
  if constexpr (kHasNeon) i = neon::addWeightRow(weights, weightSums, count);
  for (; i < count; ++i) weightSums[i] += weights[i];
}

template <typename Acc>
void divideBlendRow(const Acc* sums, const uint16_t* weightSums, uint8_t* __restrict out, int count) {
  int i = 0;
  if constexpr (kHasNeon) i = neon::divideBlendRow(sums, weightSums, out, count);
  for (; i < count; ++i) {
    const uint16_t divisor = getWeightSum<Acc>(weightSums, i);
    // Every sum beyond the cap gives 255, and the cap leaves room for the rounding.
    const uint32_t sum = std::min<uint32_t>(sums[i], divisor * UINT8_MAX) + divisor / 2;
    // Half the divisor is already in the sum, so this rounds: with 32-bit sums, 1000 over 30
    // becomes 1015 / 30 = 33, and 1005 over 30 becomes 1020 / 30 = 34.
    out[i] = pixelQuotient(sum, divisor);
  }
}

void applyLumaGain(uint8_t* pixels, BlendGains gains, int count) {
  // A centre of 0 scales luma from black.
  applyGain(pixels, 0, gains.lumaGain, gains.lumaOffset, count);
}

void applyChromaGain(uint8_t* pixels, BlendGains gains, int count) {
  // Scaling around neutral keeps grey pixels grey at any gain.
  applyGain(pixels, kNeutralChroma, gains.chromaGain, 0, count);
}

template <int kStep, typename T>
void repeatInPairs(const T* values, T* __restrict out, int pairs) {
  int k = 0;
  if constexpr (kHasNeon) k = neon::repeatInPairs<kStep>(values, out, pairs);
  // Values 10, 11, 12, 13 give 10, 10, 12, 12 for two pairs at step 2, and 10, 10, 11, 11 at step
  // 1. The output must not overlap the input.
  for (; k < pairs; ++k) out[2 * k] = out[2 * k + 1] = values[kStep * k];
}

// The templates are defined in this file, so callers elsewhere can link only to the type
// combinations listed here.
template void seedBlendRow(const uint8_t*, uint16_t, uint16_t*, int);
template void seedBlendRow(const uint8_t*, uint16_t, uint32_t*, int);
template void addBlendRow(const uint8_t*, const uint8_t*, uint16_t*, int);
template void addBlendRow(const uint8_t*, const uint8_t*, uint32_t*, int);
template void addBlendRow(const uint8_t*, const uint16_t*, uint16_t*, int);
template void addWeightRow(const uint8_t*, uint16_t*, int);
template void addWeightRow(const uint16_t*, uint16_t*, int);
template void divideBlendRow(const uint16_t*, const uint16_t*, uint8_t*, int);
template void divideBlendRow(const uint32_t*, const uint16_t*, uint8_t*, int);
template void repeatInPairs<1>(const uint8_t*, uint8_t*, int);
template void repeatInPairs<2>(const uint8_t*, uint8_t*, int);
template void repeatInPairs<1>(const uint16_t*, uint16_t*, int);
template void repeatInPairs<2>(const uint16_t*, uint16_t*, int);

}  // namespace arx
