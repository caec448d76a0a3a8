// Single-scale sharpening with a filter of any size, given by the caller.
//
// A call writes one strip of the destination, which is not the source, and clamps its reads to the source
// plane. Strips that lie side by side may run at once, on one scratch plane. Nothing is allocated. Of an even
// number of taps, the left or upper of the two middle ones lies on the pixel.
//
// The rule is that of unsharp_mask.h, except for thresholds out of order: a pixel from the second threshold
// up to the third gets half of the correction even when it is below the first.
#pragma once

#include <span>

#include "image/plane.h"
#include "sharpen/modulation.h"
#include "sharpen/single_scale/settings.h"

namespace arx {

// The detail is the pixel less its blurred value. The taps serve both directions and should sum to 512.
// `scratch` is as wide as the destination and has a row for each tap, or for each row of the source.
void EdgeSharpenSep_process(ConstPlane<uint8_t> source, Plane<uint8_t> destination, Rect strip,
                            Plane<int16_t> scratch, std::span<const int16_t> taps, SharpenStrength strength,
                            const LumaThresholds& thresholds);

// The detail is the sum under `kernel` itself, over 512.
void EdgeSharpen_process(ConstPlane<uint8_t> source, Plane<uint8_t> destination, Rect strip,
                         ConstPlane<int16_t> kernel, SharpenStrength strength,
                         const LumaThresholds& thresholds);

// The same two for a fused frame: the correction is halved where the weight sum is below 512, and scaled by
// the gain of the pixel's colour.
void EdgeSharpenSep_process_MA(ConstNv21 source, Plane<uint8_t> destination, Rect strip,
                               Plane<int16_t> scratch, const CoarseChromaLUT& chromaLut,
                               const WeightSumMap& weightSum, std::span<const int16_t> taps,
                               SharpenStrength strength, const LumaThresholds& thresholds);
void EdgeSharpen_process_MA(ConstNv21 source, Plane<uint8_t> destination, Rect strip,
                            const CoarseChromaLUT& chromaLut, const WeightSumMap& weightSum,
                            ConstPlane<int16_t> kernel, SharpenStrength strength,
                            const LumaThresholds& thresholds);

// Eight values of the row pass from samples[0] ... samples[taps.size() + 6], without a border. Moves both
// cursors on by eight and returns the new `out`.
int16_t* SeperableComputeVecNoNeon(std::span<const int16_t> taps, const uint8_t*& samples, int16_t*& out);

}  // namespace arx
