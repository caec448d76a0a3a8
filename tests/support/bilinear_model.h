// The bilinear resize and warps of the filter graphs, pixel by pixel. `crop` is the source's area that the
// output shows; `channels` is 2 for interleaved chroma.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "image/transform.h"
#include "support/planes.h"

namespace arx::test {

// How far a chroma pair's centre lies beyond its first luma pixel, less half a source pixel, in Q5 source
// pixels: it is sampled there.
inline int centringOf(int step, int channels) { return channels == 2 ? (step - 32 + 1) >> 1 : 0; }

// Output element (x, y) lies at positionOf(pixel), the pixel in luma units and the position in Q5.
template <typename T>
PlaneBuffer<T> sampleModel(ConstPlane<T> source, Size size, int channels, auto positionOf) {
  const int shift = 4 + channels, one = 1 << shift;
  const auto mix = [&](int a, int b, int position) {
    const int fraction = position & (one - 1);
    return (a * (one - fraction) + b * fraction + one / 2) >> shift;
  };
  return makePlane<T>(size, [&](int x, int y) {
    const Point p = positionOf(Point{x - x % channels, y * channels});
    const auto at = [&](int dx, int dy) {
      const int pixel = std::clamp((p.x >> shift) + dx, 0, source.width / channels - 1);
      return source.clampedAt(pixel * channels + x % channels, (p.y >> shift) + dy);
    };
    return mix(mix(at(0, 0), at(1, 0), p.x), mix(at(0, 1), at(1, 1), p.x), p.y);
  });
}

template <typename T>
PlaneBuffer<T> resizeModel(ConstPlane<T> source, Rect crop, Size size, int channels = 1) {
  const int step = 32 * crop.width / size.width, centring = centringOf(step, channels);
  return sampleModel<T>(
      source.rows(0, std::min(crop.bottom(), source.height)), size, channels, [&](Point pixel) {
        return Point{std::min(32 * crop.left + step * pixel.x + centring, 32 * (crop.right() - channels) - 1),
                     32 * channels * crop.top + step * pixel.y + centring};
      });
}

// A `blockSize` of -1 maps every pixel.
inline PlaneBuffer<uint8_t> warpModel(ConstPlane<uint8_t> source, Rect crop, Size size, int channels,
                                      const PerspectiveTransform& t, int blockSize) {
  const int step = 32 * crop.width / size.width, centring = centringOf(step, channels);
  return sampleModel<uint8_t>(source, size, channels, [&](Point pixel) {
    const auto centre = [&](int at) { return blockSize < 0 ? at : at - at % blockSize + blockSize / 2; };
    const double x = 32 * crop.left + step * centre(pixel.x) + centring;
    const double y = 32 * channels * crop.top + step * centre(pixel.y) + centring;
    const double depth = (t.g * x + t.h * y + 1048576.0 * step) / 256;
    const auto along = [&](int perX, int perY, int shift, int at) {
      const double position = std::floor((perX * x + perY * y + 4096.0 * shift) * step / depth + 0.5);
      return static_cast<int>(std::clamp(position, -1e8, 1e8)) + step * (at - centre(at));
    };
    return Point{along(t.a, t.b, t.tx, pixel.x), along(t.c, t.d, t.ty, pixel.y)};
  });
}

}  // namespace arx::test
