// Errors, classes and weights are kept in maps that are coarser than the fused image.
#pragma once

#include <algorithm>

#include "image/fixed_point.h"
#include "image/geometry.h"
#include "image/transform.h"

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

}  // namespace arx
