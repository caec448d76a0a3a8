// What the single-scale kernels are told, apart from their planes and taps.
#pragma once

#include <array>
#include <cstdint>

namespace arx {

// Pixels darker than the first, second and third value get 1/16, 1/4 and 1/2 of the correction.
using LumaThresholds = std::array<int32_t, 3>;

// Negative values count as 0.
struct SharpenStrength {
  int16_t coring = 0;  // detail up to this is noise
  int16_t level = 0;   // the correction peaks at 15 x level^2 / 1024 grey levels
};

// Gains by colour that can only weaken. Row V / 8 and column U / 8 hold the gain of the chroma pair V, U.
inline constexpr int kCoarseChromaLutSide = 32;
inline constexpr int kCoarseChromaLutBits = 8;  // gains are Q8
using CoarseChromaLUT = std::array<uint8_t, kCoarseChromaLutSide * kCoarseChromaLutSide>;

struct CoarseChromaLookup {
  const CoarseChromaLUT& table;

  constexpr uint8_t operator()(int v, int u) const {
    return table[(v >> 3) * kCoarseChromaLutSide + (u >> 3)];
  }
};

}  // namespace arx
