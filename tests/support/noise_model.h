// Naive whole-plane models of the median filters, the chroma pyramid, the Haar filter and the dither.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "support/planes.h"

namespace arx::test {

// The upper median of the window whose first sample is `first` and whose columns lie `step` bytes apart. Rows
// above and below the plane repeat its first and last.
inline int sortedMedian(ConstPlane<uint8_t> plane, Point first, Size window, int step) {
  std::vector<uint8_t> samples;
  samples.reserve(window.area());
  for (int y = 0; y < window.height; ++y) {
    const uint8_t* row = plane.clampedRow(first.y + y);
    for (int x = 0; x < window.width; ++x) samples.push_back(row[first.x + step * x]);
  }
  std::ranges::sort(samples);
  return samples[samples.size() / 2];
}

template <typename T>
int clampedChromaAt(Plane<T> plane, int x, int y) {
  return plane.clampedRow(y)[std::clamp(x, x & 1, plane.width - 2 + (x & 1))];
}

// A sample reflected through `edge`, in range.
inline int modelReflected(int edge, int mirror) { return std::clamp(2 * edge - mirror, 0, 255); }

// A pyramid level's input: reflected through its first pair and row before them, repeated beyond its last.
template <typename T>
int borderedChromaAt(Plane<T> plane, int x, int y) {
  const auto inRow = [&](int row) {
    const int channel = x & 1, lastPair = plane.width / 2 - 1;
    if (x >= 0) return clampedChromaAt(plane, x, row);
    return modelReflected(plane.at(channel, row), plane.at(2 * std::min(-(x >> 1), lastPair) + channel, row));
  };
  if (y >= 0) return inRow(std::min(y, plane.height - 1));
  return modelReflected(inRow(0), inRow(std::min(-y, plane.height - 1)));
}

// The source with more pairs and rows, which go on as it went: reflected through its last pair, then its last
// row.
inline PlaneBuffer<uint8_t> modelReflectedBeyond(ConstPlane<uint8_t> source, Size size) {
  const int lastPair = source.width / 2 - 1, lastRow = source.height - 1;
  const auto inRow = [&](int x, int y) {
    if (x < source.width) return int{source.at(x, y)};
    const int channel = x & 1;
    return modelReflected(source.at(2 * lastPair + channel, y),
                          source.at(2 * std::max(2 * lastPair - x / 2, 0) + channel, y));
  };
  return makePlane(size, [&](int x, int y) {
    return y <= lastRow ? inRow(x, y)
                        : modelReflected(inRow(x, lastRow), inRow(x, std::max(2 * lastRow - y, 0)));
  });
}

inline PlaneBuffer<uint8_t> modelChromaMedian(ConstPlane<uint8_t> source, Size size, Size window = {3, 3}) {
  const bool fits = source.height >= window.height && source.width >= 2 * window.width;
  return makePlane(size, [&](int x, int y) {
    if (!fits || x < 2 || x >= source.width - 2) return clampedChromaAt(source, x, y);
    const int pair = std::clamp(x / 2 - (window.width - 1) / 2, 0, source.width / 2 - window.width);
    const int centre = std::min(y, source.height - 1);
    return sortedMedian(source, {2 * pair + x % 2, centre - (window.height - 1) / 2}, window, 2);
  });
}

inline int modelChromaPrediction(ConstPlane<uint8_t> input, int x, int y) {
  constexpr int kTaps[2][5] = {{0, 1, 2, 1, 0}, {1, 2, 2, 2, 1}};
  const int oddPair = x / 2 % 2, oddRow = y % 2, shift = 4 + oddPair + oddRow;
  int sum = 0;
  for (int j = 0; j < 5; ++j) {
    for (int i = 0; i < 5; ++i) {
      sum += kTaps[oddRow][j] * kTaps[oddPair][i] * borderedChromaAt(input, x + 2 * (i - 2), y + j - 2);
    }
  }
  return (sum + (1 << (shift - 1))) >> shift;
}

// The details, finest first, and then the base.
inline std::vector<PlaneBuffer<int>> modelChromaLevels(ConstPlane<uint8_t> source, Size size,
                                                       const std::vector<uint8_t>& thresholds) {
  std::vector<PlaneBuffer<int>> levels;
  PlaneBuffer<uint8_t> input = copyOf(source);
  for (const int threshold : thresholds) {
    const bool last = levels.size() + 1 == thresholds.size();
    levels.push_back(makePlane<int>(size, [&](int x, int y) {
      const int prediction = modelChromaPrediction(input, x, y);
      const int detail = borderedChromaAt(input.view(), x, y) - prediction;
      const int kept = std::abs(detail) >= threshold ? detail : 0;
      return last ? prediction + kept : std::clamp(kept, -128, 127);
    }));
    size = {size.width / 2, size.height / 2};
    input =
        makePlane(size, [&](int x, int y) { return modelChromaPrediction(input, x / 2 * 4 + x % 2, 2 * y); });
  }
  return levels;
}

inline PlaneBuffer<uint8_t> modelChromaCombine(const std::vector<PlaneBuffer<int>>& levels, Size size) {
  return makePlane(size, [&](int x, int y) {
    int total = levels[0].at(x, y);
    for (int k = 1; k < std::ssize(levels); ++k) {
      const int scale = 1 << k, fx = x / 2 % scale, fy = y % scale;
      const auto corner = [&](int dx, int dy) {
        return (dx ? fx : scale - fx) * (dy ? fy : scale - fy) *
               clampedChromaAt(levels[k].view(), 2 * (x / 2 / scale + dx) + x % 2, y / scale + dy);
      };
      total += (corner(0, 0) + corner(1, 0) + corner(0, 1) + corner(1, 1) + scale * scale / 2) >> (2 * k);
    }
    return std::clamp(total, 0, 255);
  });
}

inline PlaneBuffer<uint8_t> modelChromaFilter(ConstPlane<uint8_t> source, std::array<uint8_t, 3> thresholds,
                                              bool median) {
  if (thresholds == std::array<uint8_t, 3>{}) return modelChromaMedian(source, source.size());
  // The coarsest level's last sample at or beyond the source's last pair and row.
  const Size padded{(source.width + 6 + 15) / 16 * 16, (source.height + 3 + 7) / 8 * 8};
  const PlaneBuffer<uint8_t> input =
      modelReflectedBeyond(median ? modelChromaMedian(source, source.size()) : copyOf(source), padded);
  return modelChromaCombine(modelChromaLevels(input, padded, {thresholds.begin(), thresholds.end()}),
                            source.size());
}

// pixel(a, b, c, d) of the 2x2 block at each position.
template <typename Pixel>
PlaneBuffer<uint8_t> modelBlocks2x2(ConstPlane<uint8_t> source, Pixel pixel) {
  return makePlane(source.size(), [&](int x, int y) {
    return std::clamp(pixel(source.at(x, y), source.clampedAt(x + 1, y), source.clampedAt(x, y + 1),
                            source.clampedAt(x + 1, y + 1)),
                      0, 255);
  });
}

inline int modelHaarShrink(int detail, int t, int k = 0, int mode = 1) {
  const int size = std::abs(detail);
  const int soft = size < t ? size * k / 32 : size - t * (32 - k) / 32;
  return (detail < 0 ? -1 : 1) * (mode == 1 ? std::max(size - t, 0) : soft);
}

inline PlaneBuffer<uint8_t> modelHaar(ConstPlane<uint8_t> source, int t, int k, int mode) {
  return modelBlocks2x2(source, [=](int a, int b, int c, int d) {
    int sum = a + b + c + d + 2;
    for (const int detail : {a + b - c - d, a - b + c - d, a - b - c + d}) {
      sum += modelHaarShrink(detail, t, k, mode);
    }
    return sum >> 2;
  });
}

// The grain of a noise sample, centred on 128, times the Q12 `gain` and rounded, at most `most` levels either
// way.
inline int modelGrain(int noise, int gain, int most) {
  return std::clamp(((noise - 128) * gain + 2048) >> 12, -most, most);
}

inline PlaneBuffer<uint8_t> modelDither(ConstPlane<uint8_t> luma, ConstPlane<uint8_t> noise, int gain,
                                        int most) {
  return makePlane(luma.size(), [&](int x, int y) {
    return std::clamp(luma.at(x, y) + modelGrain(noise.at(x, y), gain, most), 0, 255);
  });
}

// Whether the grain goes beyond the limit on both sides, so that the limit shows.
inline bool grainPassesLimit(ConstPlane<uint8_t> noise, int gain, int most) {
  const auto unlimited = [&](int sample) { return modelGrain(sample, gain, INT16_MAX); };
  bool below = false, above = false;
  for (int y = 0; y < noise.height; ++y) {
    for (int x = 0; x < noise.width; ++x) {
      below |= unlimited(noise.at(x, y)) < -most;
      above |= unlimited(noise.at(x, y)) > most;
    }
  }
  return below && above;
}

}  // namespace arx::test
