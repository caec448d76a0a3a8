// What several naive models share. It is written apart from the library's own helpers, which it is to check.
#pragma once

#include <algorithm>
#include <cstdint>

#include "image/chroma_lut.h"
#include "support/planes.h"

namespace arx::test {

// value / 2^bits, with halves rounded upward.
template <typename T>
T rounded(T value, int bits) {
  return (value + ((T{1} << bits) >> 1)) >> bits;
}

inline PlaneBuffer<int16_t> modelWidened(ConstPlane<uint8_t> luma) {
  return makePlane<int16_t>(luma.size(), [&](int x, int y) { return luma.at(x, y); });
}

// The table's entry for the chroma pair of a luma pixel. A `bias` of 2 takes the nearest cell.
inline int modelChromaEntry(const ChromaLUT& table, ConstPlane<uint8_t> chroma, Point pixel, int bias = 2) {
  const auto cell = [&](int column) {
    return std::min((chroma.clampedAt(column, pixel.y / 2) + bias) / 4, 63);
  };
  return table[cell(pixel.x & ~1) * 64 + cell(pixel.x | 1)];
}

}  // namespace arx::test
