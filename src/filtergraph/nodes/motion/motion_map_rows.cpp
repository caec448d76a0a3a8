/*
 * Derives the constants of the motion map's two row operations and runs these over a stretch of a
 * line. With NEON, whole groups of eight columns go first, and the scalar formulas finish from the
 * column reached.
 */
#include "filtergraph/nodes/motion/motion_map_rows.h"

#include "image/fixed_point.h"
#include "platform/cpu.h"

namespace arx::FilterGraph {

MotionLevel MotionLevel::of(int refWeight, int frameCount, bool sevenBit) {
  const uint16_t cap = sevenBit ? 127 : 255;
  const int64_t span = (int64_t{frameCount} - 1) * refWeight;
  const int scale = span > 0 ? static_cast<int>(((sevenBit ? 150 : 300) << 16) / span) : 0;
  // Rounded up so that the capped rise still reaches the cap. With refWeight 256, 4 frames and
  // sevenBit, span is 768, scale 12800 and maxRise 651, which scales to 127, whereas 650 would
  // give only 126.
  const int maxRise = scale > 0 ? divideRoundingUp(cap << 16, scale) : 0;
  return {saturate<uint16_t>(refWeight), saturate<uint16_t>(maxRise), static_cast<uint16_t>(scale >> 16),
          static_cast<uint16_t>(scale), cap};
}

// A map 480 rows high has its centre at block row 30, a plateau of 20 blocks and a falloff of 546,
// so each block beyond the plateau costs 546/65536 of the value. Below 16 rows centre.y is 0, and
// the falloff is set to 0 instead of dividing by it.
RadialFalloff RadialFalloff::of(Size map) {
  const Point centre{map.width >> (kBlockBits + 1), map.height >> (kBlockBits + 1)};
  // A distance of half the map's height costs a quarter.
  return {centre, centre.y * 2 / 3, centre.y > 0 ? (1u << 16) / centre.y / 4 : 0};
}

template <int kStep>
void motionLevelRow(const MotionLevel level, const uint16_t* weightSum, const uint16_t* hues,
                    uint8_t* __restrict map, Range columns) {
  int x = columns.start;
  if constexpr (kHasNeon) x = neon::motionLevelRow<kStep>(level, weightSum, hues, map, columns);
  for (; x < columns.end; ++x) map[x] = level.at(weightSum[kStep * x], hues[x]);
}

template void motionLevelRow<1>(MotionLevel, const uint16_t*, const uint16_t*, uint8_t*, Range);
template void motionLevelRow<2>(MotionLevel, const uint16_t*, const uint16_t*, uint8_t*, Range);

void radialFalloffRow(const RadialFalloff radial, int y, uint8_t* __restrict map, Range columns) {
  const int rowTerm = radial.rowTerm(y);
  int x = columns.start;
  if constexpr (kHasNeon) x = neon::radialFalloffRow(radial, y, map, columns);
  for (; x < columns.end; ++x) map[x] = radial.at(map[x], x, rowTerm);
}

}  // namespace arx::FilterGraph
