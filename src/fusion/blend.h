// The weighted mean of the warped frames: 32-bit sums of sample x weight, divided by the sum of the weights.
//
// A luma pixel takes the map pixel at mapIndexOf() its column and row; a chroma pair takes that of the top
// left of its four luma pixels. A quotient is min(floor(sum / max(weight sum, 1)), 255).
//
// All functions take whole planes and touch only `rect` (in luma pixels, left even) and the chroma of its
// even rows, so disjoint rectangles may run at the same time. They allocate nothing.
#pragma once

#include <cstdint>
#include <span>

#include "image/coarse_map.h"
#include "image/plane.h"

namespace arx {

using Accumulators = BasicNv21<uint32_t>;

// How image columns move through a map row.
struct MapStepping {
  int step = kHalfMapStep;
  // Entry x holds the bytes from the map value of column x to that of column x + 1. Not read at kHalfMapStep.
  std::span<const int32_t> colOffsets{};
};

// Fills that table, which has one entry per image column.
void fillColumnOffsets(std::span<int32_t> colOffsets, int mapStep, int mapWidth);

struct BlendPass {
  ConstNv21 frame;  // warped
  Accumulators sums;
  ConstPlane<uint16_t> weights;
  MapStepping stepping{};

  // For the reference: sets the sums to sample x weights.at(0, 0), in chroma rows top / 2 up to bottom / 2.
  bool init = false;

  // For the last frame: with a weight sum, the pass also divides into `output`, which may be `frame` itself.
  // What the sums hold afterwards is unspecified.
  ConstPlane<uint16_t> weightSum{};
  Nv21 output{};
};

// Adds a frame to the sums, or does what the pass's further fields ask for.
void vkt_blendFrame(const BlendPass& pass, Rect rect);

// The two passes that vkt_blendFrame runs at kHalfMapStep: adding, and adding with division.
void vkt_blendFrameNeon_SF16(const BlendPass& pass, Rect rect);
void vkt_blendFrameNormalizeNeon_SF16(const BlendPass& pass, Rect rect);

// The division alone.
void vkt_normalize(Accumulators sums, ConstPlane<uint16_t> weightSum, Nv21 output, Rect rect,
                   const MapStepping& stepping = {});

}  // namespace arx
