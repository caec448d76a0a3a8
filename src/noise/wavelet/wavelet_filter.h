// The luma noise filter: an undecimated Haar transform of two or three levels, whose weak details are taken
// for noise and subtracted from the source.
#pragma once

#include <array>
#include <cstdint>

#include "image/plane.h"
#include "platform/status.h"

namespace arx {

inline constexpr int kMaxWaveletLevels = 3;

struct WaveletFilterParams {
  // By level, finest first, in units of the level's details: the scale grows by four from level to level.
  std::array<int16_t, kMaxWaveletLevels> thresholds{};
  // Q8. Level L has element 2 L below its threshold and element 2 L + 1 from there on.
  std::array<int16_t, 2 * kMaxWaveletLevels> slopes{};
  int levels = kMaxWaveletLevels;  // 2 or 3
};

// Filters `source` into `destination` on up to four threads. The two have the same size, which may be any,
// and are the same plane or do not overlap. Nothing outside them is touched: their borders are replicated.
// Fails, with nothing written, for an unsupported level count or for want of memory.
Status NoiseFilterSubtractive(ConstPlane<uint8_t> source, Plane<uint8_t> destination,
                              const WaveletFilterParams& params);

}  // namespace arx
