// Single-scale sharpening: a pixel moves away from its blurred value by a bounded amount.
//
// A call writes one strip of the destination and reads two pixels beyond it on every side, clamped to the
// source plane, so the result does not depend on how a plane is cut up. Source, destination and scratch share
// their columns: strips that lie side by side may run at once on one scratch plane. Nothing is allocated.
#pragma once

#include <cstdint>

#include "image/chroma_lut.h"
#include "image/plane.h"
#include "sharpen/modulation.h"
#include "sharpen/single_scale/settings.h"
#include "tuning/parameters.h"

namespace arx {

// The rows of scratch that each kernel needs, as wide as the destination.
inline constexpr int kUnsharpScratchRows = 5;
inline constexpr int kAdaptiveUnsharpScratchRows = kUnsharpScratchRows + kModulationScratchRows;

// The destination may be the source. A level of 8 or less copies the strip.
void EdgeSharpen_Sep_process_5x5(ConstPlane<uint8_t> source, Plane<uint8_t> destination, Rect strip,
                                 Plane<int16_t> scratch, const arx_vexa_sharpen_params_t& params,
                                 const LumaThresholds& thresholds);

// For a fused frame: the correction is also halved where the weight sum is below 512, and scaled by the gain
// of the pixel's colour. The strip's left is even. A strip that ends within two rows of the plane's bottom is
// carried on to it.
void EdgeSharpenSep_process_5x5_MA_SF16(ConstNv21 source, Plane<uint8_t> destination, Rect strip,
                                        Plane<int16_t> scratch, const ChromaLUT& chromaLut,
                                        ConstPlane<uint16_t> weightSum,
                                        const arx_vexa_sharpen_params_t& params,
                                        const LumaThresholds& thresholds);

}  // namespace arx
