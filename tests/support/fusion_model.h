// The first generation's fusion, one pixel at a time and with no thought for speed.
#pragma once

#include <algorithm>
#include <cstdint>

#include "fusion/grid_mapping.h"
#include "support/planes.h"

namespace arx::test {

// The window of the grid, every cell clamped into the frame.
inline Nv21Buffer modelWarp(ConstNv21 frame, Size window, const GridMapping& mapping) {
  const auto [a, b, tx, c, d, ty] = mapping.affine;
  const auto [width, height] = frame.size();
  const auto bilinear = [](ConstPlane<uint8_t> plane, int x, int next, int y, int fx, int fy, int one) {
    const auto across = [&](int row) { return (one - fx) * plane.at(x, row) + fx * plane.at(x + next, row); };
    return ((one - fy) * across(y) + fy * across(y + 1)) / (one * one);
  };
  Nv21Buffer warped = flatImage(window, 0);
  for (int y = 0; y < window.height; ++y) {
    for (int x = 0; x < window.width; ++x) {
      const int gridX = x + mapping.origin.x, gridY = y + mapping.origin.y;
      const int sx = tx + (((a * gridX + b * gridY) * mapping.step + 2048) >> 12);
      const int sy = ty + (((c * gridX + d * gridY) * mapping.step + 2048) >> 12);
      warped.luma.at(x, y) = bilinear(frame.luma, std::clamp(sx >> 5, 0, width - 2), 1,
                                      std::clamp(sy >> 5, 0, height - 2), sx & 31, sy & 31, 32);
      if (x % 2 || y % 2 || y / 2 >= warped.chroma.height) continue;
      // A pair's centre, half a grid pixel beyond (x, y), less half a frame pixel: Q6 in chroma samples.
      const int centring = (mapping.step - 32 + 1) >> 1;
      const int centreX = gridX * mapping.step + centring, centreY = gridY * mapping.step + centring;
      const int cx = tx + ((a * centreX + b * centreY + 2048) >> 12);
      const int cy = ty + ((c * centreX + d * centreY + 2048) >> 12);
      for (const int channel : {0, 1}) {
        warped.chroma.at(x + channel, y / 2) =
            bilinear(frame.chroma, (std::clamp(cx >> 5, 0, width - 4) & ~1) + channel, 2,
                     std::clamp(cy >> 5, 0, height - 4) >> 1, cx & 63, cy & 63, 64);
      }
    }
  }
  return warped;
}

// The box from side / 2 before to side / 2 - 1 after (x, y), each of its rows counting for at most 65535.
template <typename T>
int modelBoxSum(Plane<T> map, int x, int y, int side) {
  int sum = 0;
  for (int j = -side / 2; j < side / 2; ++j) {
    int rowSum = 0;
    for (int i = -side / 2; i < side / 2; ++i) rowSum += map.clampedAt(x + i, y + j);
    sum += std::min(rowSum, 65535);
  }
  return sum;
}

}  // namespace arx::test
