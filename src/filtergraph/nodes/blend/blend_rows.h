// The row loops of the blend: weighted sums of pixels, and their division by the sum of the weights. Each
// takes `count` elements from every pointer, one weight for each.
//
// Weights are 8 or 16 bits wide. A 32-bit sum adds pixel x weight as it is; a 16-bit sum adds an eighth of
// it, rounded, and is divided by an eighth of the weight sum. Both wrap.
#pragma once

#include <cstdint>

namespace arx {

inline constexpr int kNarrowSumShift = 3;

// How many elements the callers hand over at a time, so that what lies between two loops fits on the stack.
inline constexpr int kBlendRowChunk = 512;

// Applied to the fused pixels. The gains are Q7.
struct BlendGains {
  static constexpr int kBits = 7;
  static constexpr int16_t kUnity = 1 << kBits;

  int16_t lumaGain = kUnity;
  int16_t lumaOffset = 0;       // subtracted after the gain
  int16_t chromaGain = kUnity;  // around neutral
};

// sums[i] = pixels[i] x weight
template <typename Acc>
void seedBlendRow(const uint8_t* pixels, uint16_t weight, Acc* sums, int count);

// sums[i] += pixels[i] x weights[i]
template <typename W, typename Acc>
void addBlendRow(const uint8_t* pixels, const W* weights, Acc* sums, int count);

// weightSums[i] += weights[i], wrapping
template <typename W>
void addWeightRow(const W* weights, uint16_t* weightSums, int count);

// out[i] = min(sums[i] / weightSums[i], 255), rounded to the nearest with halves up, and 0 where there is
// nothing to divide by. Every node that turns sums into pixels divides with it, so that a burst comes out the
// same whether its last frame is blended on the way or the sums are divided when complete.
template <typename Acc>
void divideBlendRow(const Acc* sums, const uint16_t* weightSums, uint8_t* out, int count);

// In place, and free at unity.
void applyLumaGain(uint8_t* pixels, BlendGains gains, int count);
void applyChromaGain(uint8_t* pixels, BlendGains gains, int count);

// out[2 k] = out[2 k + 1] = values[kStep x k]. With a step of 1 this spreads a half-size map over the pixels;
// with 2 it gives each chroma pair the value of its even column. Reads kStep x `pairs` values.
template <int kStep, typename T>
void repeatInPairs(const T* values, T* out, int pairs);

// Each returns how many elements, or pairs, it has done.
namespace neon {

template <typename Acc>
int seedBlendRow(const uint8_t* pixels, uint16_t weight, Acc* sums, int count);
template <typename W, typename Acc>
int addBlendRow(const uint8_t* pixels, const W* weights, Acc* sums, int count);
template <typename W>
int addWeightRow(const W* weights, uint16_t* weightSums, int count);
template <typename Acc>
int divideBlendRow(const Acc* sums, const uint16_t* weightSums, uint8_t* out, int count);
int applyBlendGain(uint8_t* pixels, int16_t centre, int16_t gain, int16_t offset, int count);
template <int kStep, typename T>
int repeatInPairs(const T* values, T* out, int pairs);

}  // namespace neon
}  // namespace arx
