// Small steps that several stages take.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "engine/pipeline/context.h"
#include "fusion/blend.h"
#include "image/plane.h"
#include "noise/wavelet/wavelet_filter.h"
#include "platform/status.h"

namespace arx {

// The debug levels from which the stages dump their fusion inputs, and every step's result.
inline constexpr int kDumpFusionLevel = 3;
inline constexpr int kDumpStepsLevel = 4;

// The number of threads that the fused image is worth.
int blockCountOf(const arx_vexa_private_t& ctx);

// Scales an image of the frames' size, aligned with the reference, onto the fusion grid; on four threads.
Status scaleOntoGrid(ConstNv21 image, Nv21 scaled, const arx_vexa_private_t& ctx);

// Runs a blend pass over the whole fused image in `bands` threads.
Status blendInBands(const BlendPass& pass, int bands, const arx_vexa_private_t& ctx);

// Copies what lies in `outer` but not in `inner`. All their edges are even.
void copyRim(ConstNv21 source, Nv21 destination, Rect outer, Rect inner);

// `rect` with every edge moved outward; inward for a negative distance.
constexpr Rect grown(Rect rect, int distance) {
  return {rect.left - distance, rect.top - distance, rect.width + 2 * distance, rect.height + 2 * distance};
}

// The wavelet filter's view of a tuning group.
WaveletFilterParams waveletParamsOf(const std::array<int16_t, 5>& thresholds,
                                    const std::array<int16_t, 6>& slopes, int levels);

void dumpWeightMap(const arx_vexa_private_t& ctx, std::string_view name);

}  // namespace arx
