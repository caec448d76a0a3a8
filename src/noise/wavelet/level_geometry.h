// How far the steps of each wavelet level reach. Columns and rows are treated alike.
#pragma once

#include <array>
#include <cstdint>
#include <type_traits>

#include "noise/wavelet/wavelet_filter.h"

namespace arx {

struct SWTGeometry {
  // Analysis at i reads the input at i - negTap and i + posTap. Synthesis, its transpose, reads the bands at
  // i - posTap and i + negTap.
  int negTap;
  int posTap;
  // The finer levels' low-pass taps, composed, make a box: pixel i sums the level's noise from
  // i - boxBefore to i + boxAfter.
  int boxBefore;
  int boxAfter;

  constexpr int tapRows() const { return negTap + posTap + 1; }
  constexpr int boxRows() const { return boxBefore + boxAfter + 1; }
};

inline constexpr std::array<SWTGeometry, kMaxWaveletLevels> kSWTGeometry{
    {{0, 1, 0, 0}, {1, 1, 1, 0}, {2, 2, 2, 1}}};

// Level 0 reads the source; every other level reads the low-pass of the one before, at four times its scale.
template <int level>
using SWTSample = std::conditional_t<level == 0, uint8_t, int16_t>;

}  // namespace arx
