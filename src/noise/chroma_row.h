// The border of an interleaved chroma row: beyond each end, the nearest pair repeats.
#pragma once

#include <algorithm>
#include <cstdint>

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

}  // namespace arx
