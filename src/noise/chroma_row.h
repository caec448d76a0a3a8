// The border of an interleaved chroma row or plane: beyond an end, the nearest pair repeats, or the samples
// go on as they went, reflected through the nearest pair.
#pragma once

#include <algorithm>
#include <cstdint>

#include "image/fixed_point.h"
#include "image/plane.h"

namespace arx {

// Copies columns `begin` to end - 1, which may lie outside the row of `width` bytes (2 or more), to `out`.
inline void copyChromaColumns(const uint8_t* row, int width, int begin, int end, uint8_t* out) {
  int x = begin;
  for (; x < std::min(end, 0); ++x) *out++ = row[x & 1];
  if (const int inside = std::min(end, width) - x; inside > 0) {
    out = std::copy_n(row + x, inside, out);
    x += inside;
  }
  for (; x < end; ++x) *out++ = row[width - 2 + (x & 1)];
}

// 2 edge - mirror, in range: a sample reflected through the edge, so that a ramp goes on as it went.
inline uint8_t pointReflected(uint8_t edge, uint8_t mirror) { return saturate<uint8_t>(2 * edge - mirror); }

// The same, except that a pair k before the first is the first pair reflected through pair k after it.
inline void copyChromaColumnsReflectedBefore(const uint8_t* row, int width, int begin, int end,
                                             uint8_t* out) {
  const int lastPair = width / 2 - 1;
  for (int x = begin; x < std::min(end, 0); ++x) {
    const int channel = x & 1, mirror = std::min(-(x >> 1), lastPair);
    *out++ = pointReflected(row[channel], row[2 * mirror + channel]);
  }
  copyChromaColumns(row, width, std::max(begin, 0), end, out);
}

// Fills `plane` beyond its first `inner` pairs and rows with them, reflected through the last pair of each
// row and then through the last row.
inline void reflectChromaBeyond(Plane<uint8_t> plane, Size inner) {
  const int lastPair = inner.width / 2 - 1, lastRow = inner.height - 1;
  for (int y = 0; y < inner.height; ++y) {
    uint8_t* row = plane.row(y);
    for (int x = inner.width; x < plane.width; ++x) {
      const int channel = x & 1, mirror = std::max(2 * lastPair - (x >> 1), 0);
      row[x] = pointReflected(row[2 * lastPair + channel], row[2 * mirror + channel]);
    }
  }
  for (int y = inner.height; y < plane.height; ++y) {
    const uint8_t *edge = plane.row(lastRow), *mirror = plane.row(std::max(2 * lastRow - y, 0));
    uint8_t* row = plane.row(y);
    for (int x = 0; x < plane.width; ++x) row[x] = pointReflected(edge[x], mirror[x]);
  }
}

}  // namespace arx
