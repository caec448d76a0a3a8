// The line kernels of a wavelet level: analysis into a low-pass and the noise parts of three detail bands,
// and synthesis of those parts into a noise row. Sums wrap at 16 bits.
#pragma once

#include <cstdint>

#include "image/wavelet_bands.h"
#include "noise/wavelet/level_geometry.h"
#include "noise/wavelet/strip_rows.h"
#include "platform/cpu.h"

namespace arx {

// One line of each detail band.
struct SWTBandRows {
  int16_t* __restrict vertical = nullptr;
  int16_t* __restrict horizontal = nullptr;
  int16_t* __restrict diagonal = nullptr;
};

// What an analysis line writes. The last level needs no low-pass, and a line that is there only for the next
// level's sake needs no bands.
enum class SWTOutputs { kLowPass, kBands, kBoth };

namespace neon {

template <int level, SWTOutputs outputs>
int analyseWaveletLine(const SWTSample<level>* upper, const SWTSample<level>* lower, NoiseCurve curve,
                       SWTBandRows bands, int16_t* lowPass, int width);

template <int level>
int synthesiseWaveletLine(SWTBandRows upper, SWTBandRows lower, int16_t* noise, int width);

}  // namespace neon

// `upper` and `lower` are the input rows y - negTap and y + posTap of line y. Above level 0 they carry their
// border columns; a source row is not read beyond its ends. The bands get the borders that synthesis reads.
template <int level, SWTOutputs outputs>
void analyseWaveletLine(const SWTSample<level>* __restrict upper, const SWTSample<level>* __restrict lower,
                        NoiseCurve curve, SWTBandRows bands, int16_t* __restrict lowPass, int width) {
  constexpr int a = kSWTGeometry[level].negTap, b = kSWTGeometry[level].posTap;
  const auto column = [&](int x, int right) {
    const auto values = waveletBands(upper[x - a], upper[right], lower[x - a], lower[right]);
    if constexpr (outputs != SWTOutputs::kBands) lowPass[x] = values.lowPass;
    if constexpr (outputs != SWTOutputs::kLowPass) {
      bands.vertical[x] = noisePart(values.vertical, curve);
      bands.horizontal[x] = noisePart(values.horizontal, curve);
      bands.diagonal[x] = noisePart(values.diagonal, curve);
    }
  };

  const int unclamped = level == 0 ? width - 1 : width;
  int x = 0;
  if constexpr (kHasNeon) {
    x = neon::analyseWaveletLine<level, outputs>(upper, lower, curve, bands, lowPass, unclamped);
  }
  for (; x < unclamped; ++x) column(x, x + b);
  if constexpr (level == 0) column(width - 1, width - 1);

  if constexpr (outputs != SWTOutputs::kLowPass) {
    for (int16_t* band : {bands.vertical, bands.horizontal, bands.diagonal}) padSWTRow(band, width, b, a);
  }
}

// The analysis at each place in the chain. Only level 1 of three is a middle level.
inline constexpr auto computeLOnlyFirst = analyseWaveletLine<0, SWTOutputs::kLowPass>;
inline constexpr auto computeLAndThrFirst = analyseWaveletLine<0, SWTOutputs::kBoth>;
inline constexpr auto computeLOnly = analyseWaveletLine<1, SWTOutputs::kLowPass>;
inline constexpr auto computeLAndThrMiddle = analyseWaveletLine<1, SWTOutputs::kBoth>;
template <int level>
inline constexpr auto computeLAndThrLast = analyseWaveletLine<level, SWTOutputs::kBands>;

// The transpose of the analysis: a pixel is a tap of four band positions, and gets each band's value there
// with the sign that it had in that band. `upper` and `lower` are the band rows y - posTap and y + negTap of
// line y. The result is 16 times the noise, in units of the level's input.
template <int level>
void synthesiseWaveletLine(SWTBandRows upper, SWTBandRows lower, int16_t* __restrict noise, int width) {
  constexpr int a = kSWTGeometry[level].negTap, b = kSWTGeometry[level].posTap;
  int x = 0;
  if constexpr (kHasNeon) x = neon::synthesiseWaveletLine<level>(upper, lower, noise, width);
  for (; x < width; ++x) {
    const auto across = [x](const int16_t* top, const int16_t* bottom) {
      return waveletBands(bottom[x + a], bottom[x - b], top[x + a], top[x - b]);
    };
    noise[x] = static_cast<int16_t>(across(upper.vertical, lower.vertical).vertical +
                                    across(upper.horizontal, lower.horizontal).horizontal +
                                    across(upper.diagonal, lower.diagonal).diagonal);
  }
}

}  // namespace arx
