// A test chart of coloured tiles, each with a disc, a cross or ever finer stripes.
#include <algorithm>
#include <cmath>
#include <random>

#include "picture.h"

namespace {

constexpr float kTile = 56;  // pixels

// How much of a pixel a shape covers when its edge is `depth` pixels away, behind a slightly soft lens.
float coverage(float depth) { return std::clamp(0.5f + depth / 1.6f, 0.0f, 1.0f); }

Rgb mix(Rgb from, Rgb to, float share) {
  for (int channel = 0; channel < 3; ++channel) from[channel] += share * (to[channel] - from[channel]);
  return from;
}

Rgb chartAt(float x, float y) {
  static constexpr Rgb kColours[] = {{196, 96, 80},   {226, 184, 92},  {104, 160, 108}, {88, 132, 190},
                                     {150, 112, 170}, {214, 208, 196}, {96, 172, 178}};
  const float column = std::floor(x / kTile), row = std::floor(y / kTile);
  const uint32_t choice =
      static_cast<uint32_t>(int(column) * 73 + int(row * row) * 151 + 9973) * 2654435761u >> 16;
  const float dx = std::abs(x - (column + 0.5f) * kTile), dy = std::abs(y - (row + 0.5f) * kTile);
  const float square = std::max(dx, dy);

  float ink = coverage(14 - std::hypot(dx, dy));
  if (choice % 3 == 1) ink = coverage(std::min(3 - std::min(dx, dy), 17 - square));
  if (choice % 3 == 2) ink = coverage(17 - square) * (0.5f + 0.5f * std::cos(dx * (0.7f + dx / 36)));
  const Rgb tile = mix(kColours[choice / 3 % 7], {36, 38, 46}, ink);
  return mix({118, 116, 112}, tile, coverage(kTile / 2 - 4 - square));
}

}  // namespace

Picture shootTestScene(int width, int height, int iso, int index) {
  std::minstd_rand random(1000 * index + 1);
  const auto shake = [&](float limit) { return limit * (random() % 2001 / 1000.0f - 1); };
  const float shiftX = shake(4), shiftY = shake(4), turn = shake(0.002f);

  Picture frame(width, height, [&](int column, int row) {
    const float x = column - width / 2.0f, y = row - height / 2.0f;
    return chartAt(x - turn * y + shiftX, y + turn * x + shiftY);
  });
  const float noise = 0.2f * std::sqrt(static_cast<float>(iso));  // standard deviation, in grey levels
  for (size_t at = 0; at < frame.nv21.size(); ++at) {
    const float limit = at < size_t(frame.width) * frame.height ? noise : noise / 2;
    const float noisy = frame.nv21[at] + shake(limit) + shake(limit) + shake(limit);
    frame.nv21[at] = static_cast<uint8_t>(std::clamp(noisy + 0.5f, 0.0f, 255.0f));
  }
  return frame;
}
