// Multi-scale edge enhancement of a fused frame's luma, on four threads.
#pragma once

#include <cstdint>

#include "image/chroma_lut.h"
#include "image/plane.h"
#include "platform/status.h"
#include "sharpen/modulation.h"
#include "tuning/parameters.h"

namespace arx {

// The destination has the source's size and is another plane. The call fails only for want of memory, and
// then leaves the destination as it was.
Status EdgeMultiScale(ConstNv21 source, Plane<uint8_t> destination, const WeightSumMap& weightSum,
                      const ChromaLUT& chromaLut, const MultiScaleSharpenParams& params);

}  // namespace arx
