// Errors, classes and weights are kept in maps that are coarser than the fused image.
#pragma once

#include <algorithm>
#include <cstdint>

#include "image/fixed_point.h"
#include "image/geometry.h"
#include "image/plane.h"
#include "image/transform.h"
#include "platform/cpu.h"

namespace arx {

// A map step is the number of map pixels per image pixel, in Q5. The kernels are fastest with this one.
inline constexpr int kHalfMapStep = 16;

// The size of the maps at kHalfMapStep.
constexpr Size halfMapSize(Size image) {
  return {evenFloor(image.width / 2 + 1), evenFloor(image.height / 2 + 1)};
}

// The map column or row of an image column or row, in a map of `mapSide` columns or rows.
constexpr int mapIndexOf(int position, int mapStep, int mapSide) {
  return std::clamp(roundShift(position * mapStep, kPositionBits), 0, mapSide - 1);
}

namespace neon {

// out[2 k] = even[k] and out[2 k + 1] = odd[k]; returns the k that it reached.
int interleaveMapValues(const uint16_t* even, const uint16_t* odd, uint16_t* out, int pairs);

}  // namespace neon

// Whether every column has a map position of its own, or both bytes of a chroma pair take the even one's.
enum class MapSpread { kByColumn, kByPair };

// Gives each of `count` image columns, from `start` rightward, its value in the map.
inline void spreadMapRow(ConstPlane<uint16_t> map, int mapStep, Point start, int count, MapSpread spread,
                         uint16_t* __restrict out) {
  const uint16_t* row = map.row(mapIndexOf(start.y, mapStep, map.height));
  const bool byPair = spread == MapSpread::kByPair;
  int i = 0;
  if (mapStep == kHalfMapStep && start.x % 2 == 0) {
    // Columns 2 k and 2 k + 1 take map columns k and k + 1; a pair takes k twice.
    const int first = std::min(start.x / 2, map.width - 1);
    const int pairs = std::min(count / 2, map.width - 1 - first);
    const uint16_t *even = row + first, *odd = byPair ? even : even + 1;
    int k = 0;
    if constexpr (kHasNeon) k = neon::interleaveMapValues(even, odd, out, pairs);
    for (; k < pairs; ++k) {
      out[2 * k] = even[k];
      out[2 * k + 1] = odd[k];
    }
    i = 2 * pairs;
  }
  for (; i < count; ++i) {
    const int x = start.x + i;
    out[i] = row[mapIndexOf(byPair ? evenFloor(x) : x, mapStep, map.width)];
  }
}

}  // namespace arx
