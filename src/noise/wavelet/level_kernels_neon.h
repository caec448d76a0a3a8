// The NEON forms of the kernels in level_kernels.h. For ARM only.
#pragma once

#include "image/wavelet_bands_neon.h"
#include "image/word_lanes_neon.h"
#include "noise/wavelet/level_kernels.h"

namespace arx::neon {

// Returns how many columns it did, a multiple of eight, and the scalar loop of the caller goes on
// from there. At level 0 the caller passes width - 1, which keeps the loads at x + posTap inside
// the source row: of 1920 columns, 1912 are done here.
template <int level, SWTOutputs outputs>
int analyseWaveletLine(const SWTSample<level>* upper, const SWTSample<level>* lower, NoiseCurve curve,
                       SWTBandRows bands, int16_t* lowPass, int width) {
  constexpr int a = kSWTGeometry[level].negTap, b = kSWTGeometry[level].posTap;
  const NoiseCurveLanes lanes = NoiseCurveLanes::of(curve);
  int x = 0;
  for (; x + 8 <= width; x += 8) {
    const auto values = waveletBands(loadSignedWords(upper + x - a), loadSignedWords(upper + x + b),
                                     loadSignedWords(lower + x - a), loadSignedWords(lower + x + b));
    // The last level passes a null lowPass, so kBands must compile to no store here.
    if constexpr (outputs != SWTOutputs::kBands) vst1q_s16(lowPass + x, values.lowPass);
    if constexpr (outputs != SWTOutputs::kLowPass) {
      vst1q_s16(bands.vertical + x, noisePart(values.vertical, lanes));
      vst1q_s16(bands.horizontal + x, noisePart(values.horizontal, lanes));
      vst1q_s16(bands.diagonal + x, noisePart(values.diagonal, lanes));
    }
  }
  return x;
}

template <int level>
int synthesiseWaveletLine(SWTBandRows upper, SWTBandRows lower, int16_t* noise, int width) {
  constexpr int a = kSWTGeometry[level].negTap, b = kSWTGeometry[level].posTap;
  int x = 0;
  for (; x + 8 <= width; x += 8) {
    const auto across = [x](const int16_t* top, const int16_t* bottom) {
      // The taps change sides, as a transpose requires: with both at 2, pixel 10 was the left tap
      // of position 12 and the right tap of position 8. The bands need their border columns for
      // this.
      return waveletBands(loadSignedWords(bottom + x + a), loadSignedWords(bottom + x - b),
                          loadSignedWords(top + x + a), loadSignedWords(top + x - b));
    };
    const int16x8_t straight = vaddq_s16(across(upper.vertical, lower.vertical).vertical,
                                         across(upper.horizontal, lower.horizontal).horizontal);
    vst1q_s16(noise + x, vaddq_s16(straight, across(upper.diagonal, lower.diagonal).diagonal));
  }
  return x;
}

}  // namespace arx::neon
