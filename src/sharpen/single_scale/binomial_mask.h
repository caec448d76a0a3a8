// The unsharp masks of 7x7 and 11x11 support. Both blur with the fixed binomial taps 32, 128, 192, 128, 32,
// padded with zeros.
//
// Strips and scratch are as in unsharp_mask.h; a call reads three or five pixels beyond its strip. The
// destination may be the source when no other strip runs at the same time.
#pragma once

#include <span>

#include "image/plane.h"
#include "sharpen/modulation.h"
#include "sharpen/single_scale/settings.h"

namespace arx {

// The rows of scratch that each kernel needs, as wide as the destination.
inline constexpr int kUnsharp7x7ScratchRows = 7;
inline constexpr int kUnsharp11x11ScratchRows = 11;
inline constexpr int kAdaptiveUnsharp11x11ScratchRows = kUnsharp11x11ScratchRows + kModulationScratchRows;

// correction = min((|detail| - coring) x slope / 16, clip). Negative values count as 0.
struct SharpenRamp {
  int coring = 0;
  int clip = 0;
  int slope = 0;
};

// The row passes of `count` columns from `left` on, at 8 times pixel scale. out[0] takes column `left`.
void SeparableComputeRow7(std::span<const uint8_t> row, int left, int count, int16_t* out);
void SeparableComputeRow11(std::span<const uint8_t> row, int left, int count, int16_t* out);

void EdgeSharpen_Sep_process_7x7(ConstPlane<uint8_t> source, Plane<uint8_t> destination, Rect strip,
                                 Plane<int16_t> scratch, SharpenStrength strength,
                                 const LumaThresholds& thresholds);

// The correction follows a straight ramp in place of the level's curve.
void EdgeSharpen_Sep_process_11x11(ConstPlane<uint8_t> source, Plane<uint8_t> destination, Rect strip,
                                   Plane<int16_t> scratch, SharpenRamp ramp,
                                   const LumaThresholds& thresholds);

// For a fused frame: the correction is halved where the half-resolution weight sum is below 512, and scaled
// by the gain of the pixel's colour. The strip's left is even. A strip that ends within five rows of the
// plane's bottom is carried on to it.
void EdgeSharpenSep_process_11x11_MA_SF16(ConstNv21 source, Plane<uint8_t> destination, Rect strip,
                                          Plane<int16_t> scratch, const CoarseChromaLUT& chromaLut,
                                          ConstPlane<uint16_t> weightSum, SharpenStrength strength,
                                          const LumaThresholds& thresholds);

}  // namespace arx
