// A table of gains by colour: the tuning builds them, sharpening and the multi-scale graphs read them.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

namespace arx {

inline constexpr int kChromaLutSide = 64;
inline constexpr int kChromaLutBits = 7;  // gains are Q7
inline constexpr int kChromaLutNeutral = 1 << kChromaLutBits;

// Row i and column j hold the gain of the chroma pair V = 4 i, U = 4 j.
using ChromaLUT = std::array<uint8_t, kChromaLutSide * kChromaLutSide>;

// The row or column nearest to a chroma byte.
constexpr int nearestChromaCell(int chroma) { return std::min((chroma + 2) >> 2, kChromaLutSide - 1); }

constexpr uint8_t nearestChromaGain(const ChromaLUT& table, int v, int u) {
  return table[nearestChromaCell(v) * kChromaLutSide + nearestChromaCell(u)];
}

}  // namespace arx
