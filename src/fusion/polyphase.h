// Resampling into the fusion grid with separable filters of any length, chosen by the sub-pixel phase.
#pragma once

#include <cstdint>
#include <span>

#include "fusion/grid_mapping.h"
#include "image/plane.h"

namespace arx {

inline constexpr int kLumaPhases = kPositionOne;
inline constexpr int kChromaPhases = 2 * kPositionOne;
inline constexpr int kPolyphaseOne = 16384;  // the sum of a phase's taps that keeps the image's level

// Each table holds the taps of its phases one phase after the other, and serves both axes. Entries beyond
// the last whole set of phases are ignored; a table without one gives 0.
struct PolyphaseTables {
  std::span<int16_t> luma;
  std::span<int16_t> chroma;
};

// Fills `warped`, the window at the mapping's origin, from a frame of 2 x 2 or more. The taps are centred on
// the nearest frame pixel and moved inward where they would leave the frame.
// The chroma taps start at the same place as the luma taps.
void AccumulateOutput_process(ConstNv21 frame, Nv21 warped, const PolyphaseTables& tables,
                              const GridMapping& mapping);

// Rewrites tables whose phases sum to half of kPolyphaseOne so that they resample to 1 / `divisor` of the
// image's level. A divisor below 1 changes nothing.
void AccumulateOutput_scaleCoefs(const PolyphaseTables& tables, int divisor);

}  // namespace arx
