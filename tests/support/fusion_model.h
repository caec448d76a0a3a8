// The first generation's fusion, one pixel at a time and with no thought for speed.
#pragma once

#include <algorithm>
#include <cstdint>

#include "fusion/grid_mapping.h"
#include "support/planes.h"

namespace arx::test {

// The window of the grid, every position clamped into the frame. Across, the last sample is taken from the
// cell before it with a whole fraction; down, the row below the last repeats it.
inline Nv21Buffer modelWarp(ConstNv21 frame, Size window, const GridMapping& mapping) {
  const auto [a, b, tx, c, d, ty] = mapping.affine;
  // `x` and `y` are Q5 luma positions, or Q6 chroma pairs and rows; `channel` is -1 for luma.
  const auto bilinear = [](ConstPlane<uint8_t> plane, int x, int y, int channel) {
    const int bits = channel < 0 ? 5 : 6, one = 1 << bits,
              samples = channel < 0 ? plane.width : plane.width / 2;
    x = std::clamp(x, 0, (samples - 1) << bits);
    y = std::clamp(y, 0, (plane.height - 1) << bits);
    const int cell = std::min(x >> bits, samples - 2), fx = x - (cell << bits), fy = y & (one - 1);
    const auto at = [&](int sample, int row) {
      return plane.at(channel < 0 ? sample : 2 * sample + channel, std::min(row, plane.height - 1));
    };
    const auto across = [&](int row) { return (one - fx) * at(cell, row) + fx * at(cell + 1, row); };
    return ((one - fy) * across(y >> bits) + fy * across((y >> bits) + 1)) / (one * one);
  };
  Nv21Buffer warped = flatImage(window, 0);
  for (int y = 0; y < window.height; ++y) {
    for (int x = 0; x < window.width; ++x) {
      const int gridX = x + mapping.origin.x, gridY = y + mapping.origin.y;
      const int sx = tx + (((a * gridX + b * gridY) * mapping.step + 2048) >> 12);
      const int sy = ty + (((c * gridX + d * gridY) * mapping.step + 2048) >> 12);
      warped.luma.at(x, y) = bilinear(frame.luma, sx, sy, -1);
      if (x % 2 || y % 2 || y / 2 >= warped.chroma.height) continue;
      // A pair's centre, half a grid pixel beyond (x, y), less half a frame pixel: Q6 in chroma samples.
      const int centring = (mapping.step - 32 + 1) >> 1;
      const int centreX = gridX * mapping.step + centring, centreY = gridY * mapping.step + centring;
      const int cx = tx + ((a * centreX + b * centreY + 2048) >> 12);
      const int cy = ty + ((c * centreX + d * centreY + 2048) >> 12);
      for (const int channel : {0, 1})
        warped.chroma.at(x + channel, y / 2) = bilinear(frame.chroma, cx, cy, channel);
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
