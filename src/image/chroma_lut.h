// A table of gains by colour: the tuning builds them, sharpening and the multi-scale graphs read them.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

#include "image/fixed_point.h"

namespace arx {

inline constexpr int kChromaLutCellBits = 2;  // a row or column serves four chroma values
inline constexpr int kChromaLutSide = 256 >> kChromaLutCellBits;
inline constexpr int kChromaLutBits = 7;  // gains are Q7
inline constexpr int kChromaLutNeutral = 1 << kChromaLutBits;

// Row i and column j hold the gain of the chroma pair V = 4 i, U = 4 j.
using ChromaLUT = std::array<uint8_t, kChromaLutSide * kChromaLutSide>;

// The row or column nearest to a chroma byte.
constexpr int nearestChromaCell(int chroma) {
  return std::min(roundShift(chroma, kChromaLutCellBits), kChromaLutSide - 1);
}

constexpr uint16_t nearestChromaIndex(int v, int u) {
  return static_cast<uint16_t>(nearestChromaCell(v) * kChromaLutSide + nearestChromaCell(u));
}

constexpr uint8_t nearestChromaGain(const ChromaLUT& table, int v, int u) {
  return table[nearestChromaIndex(v, u)];
}

// The gains of `count` V, U pairs, times kFactor. The look-ups cannot be vectorised, so the indices have a
// loop of their own, which can.
template <uint16_t kFactor = 1>
void nearestChromaGains(const ChromaLUT& table, const uint8_t* __restrict pairs, int count,
                        uint16_t* __restrict gains) {
  for (int i = 0; i < count; ++i) gains[i] = nearestChromaIndex(pairs[2 * i], pairs[2 * i + 1]);
  for (int i = 0; i < count; ++i) gains[i] = static_cast<uint16_t>(table[gains[i]] * kFactor);
}

}  // namespace arx
