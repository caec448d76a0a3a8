// A separable 7-tap blur that keeps one pixel in 2^level each way.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "image/plane.h"
#include "platform/status.h"

namespace arx {

inline constexpr int kBlurTaps = 7;
inline constexpr int kBlurRadius = kBlurTaps / 2;
inline constexpr int kBlurTapBits = 8;

// Q8 and symmetric. The taps sum to one, so a weighted sum of pixels fits 16 bits, rounding included.
using BlurTaps = std::array<uint8_t, kBlurTaps>;

constexpr BlurTaps blurTapsFor(int level) {
  return level == 3 ? BlurTaps{26, 36, 43, 46, 43, 36, 26} : BlurTaps{1, 14, 62, 102, 62, 14, 1};
}

// With S = 2^level, sample (u, j) is centred on source pixel (band.left + u S, band.top + j S); each pass is
// rounded. Writes band.width / S samples in each of ceil(band.height / S) rows into the top left of
// `destination`, as far as they fit it; for a margin, pass a window of a larger plane.
//
// Reads three pixels beyond the band. Above and below the source its first and last rows repeat; at the
// sides the taps move inward, so the source must be at least 7 wide. Fails when memory runs out.
Status blurKernelOptimized(ConstPlane<uint8_t> source, Plane<uint8_t> destination, Rect band, int level);

// The horizontal pass: samples[u] is centred on row[left + u S].
void computeRow(std::span<const uint8_t> row, int left, int level, std::span<uint16_t> samples);

// The vertical pass over seven rows of such samples, from top to bottom.
using BlurRows = std::array<const uint16_t*, kBlurTaps>;
void verticalConvolution(const BlurRows& rows, int level, std::span<uint8_t> destination);

// Level 2 without a row ring. The taps move inward at all four edges, so the source is at least 7 x 7.
// Writes ceil(band.width / 4) x ceil(band.height / 4) samples.
void blurKernel(ConstPlane<uint8_t> source, Plane<uint8_t> destination, Rect band);

// Convolves with two kernels of one odd length. The output is 0 where they would reach outside the source.
Status conv2DSeperable(ConstPlane<uint8_t> source, std::span<const float> horizontal,
                       std::span<const float> vertical, Plane<float> output);

namespace neon {

// Sample u comes from firstTap[u S] to firstTap[u S + 6]; nothing beyond the last of these is read.
int computeRow(const uint8_t* firstTap, int level, uint16_t* samples, int count);
int verticalConvolution(const BlurRows& rows, int level, uint8_t* destination, int count);

}  // namespace neon
}  // namespace arx
