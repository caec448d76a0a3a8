// The arithmetic of the motion map. Rows are indexed by map column.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "filtergraph/image_desc.h"
#include "image/chroma_lut.h"

namespace arx::FilterGraph {

// The map value of a weight sum: its rise above the reference's weight, scaled and capped, times the Q7 hue
// factor of the pixel. All of it fits 16-bit lanes.
struct MotionLevel {
  uint16_t refWeight;
  uint16_t maxRise;     // reaches the cap already; it keeps the product small
  uint16_t scaleWhole;  // the scale is Q16
  uint16_t scaleFraction;
  uint16_t cap;

  // A rise of (frameCount - 1) x refWeight gives 150 with the cap 127 of `sevenBit`, else 300 with the cap
  // 255. Where that rise is not positive, the map is 0.
  static MotionLevel of(int refWeight, int frameCount, bool sevenBit);

  constexpr uint8_t at(uint16_t weightSum, uint16_t hue) const {
    const uint16_t rise = std::min<uint16_t>(std::max(weightSum, refWeight) - refWeight, maxRise);
    const auto scaled = static_cast<uint16_t>(rise * scaleWhole + ((uint32_t{rise} * scaleFraction) >> 16));
    const auto tinted = static_cast<uint16_t>(std::min(scaled, cap) * hue + kChromaLutNeutral / 2);
    return static_cast<uint8_t>(std::min<uint16_t>(tinted >> kChromaLutBits, UINT8_MAX));
  }
};

// Lowers the map outside a diamond around its centre. Distances count blocks of 8 x 8 map pixels.
struct RadialFalloff {
  static constexpr int kBlockBits = 3;

  Point centre;
  int plateau;       // the distance up to which nothing is lost
  uint32_t falloff;  // the Q16 share that is lost with each further block

  static RadialFalloff of(Size map);

  // What row y adds to the distance beyond the plateau.
  int rowTerm(int y) const { return std::abs((y >> kBlockBits) - centre.y) - plateau; }

  uint8_t at(uint8_t value, int x, int rowTerm) const {
    const uint32_t distance = std::max(rowTerm + std::abs((x >> kBlockBits) - centre.x), 0);
    const uint32_t loss = (2 * falloff * ((value * distance + 1) >> 1)) >> 16;
    return static_cast<uint8_t>(value - std::min<uint32_t>(loss, value));
  }
};

// Column x takes weightSum[kStep x] and hues[x].
template <int kStep>
void motionLevelRow(MotionLevel level, const uint16_t* weightSum, const uint16_t* hues, uint8_t* map,
                    Range columns);

// In place, on map row y.
void radialFalloffRow(RadialFalloff radial, int y, uint8_t* map, Range columns);

// They return the column reached.
namespace neon {
template <int kStep>
int motionLevelRow(MotionLevel level, const uint16_t* weightSum, const uint16_t* hues, uint8_t* map,
                   Range columns);
int radialFalloffRow(RadialFalloff radial, int y, uint8_t* map, Range columns);
}  // namespace neon

}  // namespace arx::FilterGraph
