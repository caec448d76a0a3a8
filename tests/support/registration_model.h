// Naive whole-plane models of the registration kernels.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "support/planes.h"

namespace arx::test {

inline PlaneBuffer<uint8_t> modelDecimatingBlur(ConstPlane<uint8_t> source, Rect band, int level) {
  const std::array taps =
      level == 3 ? std::array{26, 36, 43, 46, 43, 36, 26} : std::array{1, 14, 62, 102, 62, 14, 1};
  const int step = 1 << level;
  return makePlane({band.width / step, (band.height + step - 1) / step}, [&](int u, int j) {
    const int left = std::clamp(band.left + u * step - 3, 0, source.width - 7);
    int down = 128;
    for (int m = 0; m < 7; ++m) {
      int across = 128;
      for (int n = 0; n < 7; ++n) across += taps[n] * source.clampedAt(left + n, band.top + j * step - 3 + m);
      down += taps[m] * (across >> 8);
    }
    return down >> 8;
  });
}

// Any pixel of the endless plane that mirrors `plane` about its edge pixels.
inline int mirroredPixel(ConstPlane<uint8_t> plane, int x, int y) {
  const auto fold = [](int index, int length) {
    const int period = 2 * (length - 1), phase = std::abs(index) % period;
    return std::min(phase, period - phase);
  };
  return plane.at(fold(x, plane.width), fold(y, plane.height));
}

inline PlaneBuffer<uint8_t> modelPyramidStep(ConstPlane<uint8_t> source) {
  constexpr std::array kTaps{1, 4, 6, 4, 1};
  return makePlane({(source.width + 1) / 2, (source.height + 1) / 2}, [&](int x, int y) {
    int sum = 128;
    for (int m = 0; m < 5; ++m) {
      for (int n = 0; n < 5; ++n) {
        sum += kTaps[m] * kTaps[n] * mirroredPixel(source, 2 * x - 2 + n, 2 * y - 2 + m);
      }
    }
    return sum >> 8;
  });
}

// The slope at (x, y) under the cross taps {side, middle, side}: Sobel's are 1 and 2, Scharr's 3 and 10.
inline Point modelGradient(ConstPlane<uint8_t> image, int x, int y, int side, int middle) {
  Point gradient;
  for (int k = -1; k <= 1; ++k) {
    gradient.x += (k ? side : middle) * (image.clampedAt(x + 1, y + k) - image.clampedAt(x - 1, y + k));
    gradient.y += (k ? side : middle) * (image.clampedAt(x + k, y + 1) - image.clampedAt(x + k, y - 1));
  }
  return gradient;
}

// valueAt(x, y) between four pixels, with Q14 weights, shifted right by `bits`.
template <typename Function>
int modelBilinear(Point2f at, int bits, Function valueAt) {
  const int x = static_cast<int>(std::floor(at.x)), y = static_cast<int>(std::floor(at.y));
  const double a = at.x - x, b = at.y - y;
  const int w00 = std::lround((1 - a) * (1 - b) * 16384), w01 = std::lround(a * (1 - b) * 16384),
            w10 = std::lround((1 - a) * b * 16384), w11 = 16384 - w00 - w01 - w10;
  return (w00 * valueAt(x, y) + w01 * valueAt(x + 1, y) + w10 * valueAt(x, y + 1) +
          w11 * valueAt(x + 1, y + 1) + (1 << (bits - 1))) >>
         bits;
}

}  // namespace arx::test
