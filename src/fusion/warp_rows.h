// The row kernels of the warp. A row is cut into chunks, and a chunk goes through three steps that each
// vectorise: locating its samples, gathering their cells, and interpolating.
#pragma once

#include <cstdint>

#include "fusion/grid_mapping.h"
#include "image/plane.h"
#include "platform/cpu.h"

namespace arx {

// What becomes of a luma cell outside the frame: it moves to the nearest one inside, or the caller rules it
// out. A chroma cell always moves.
enum class WarpBorder { clamp, noop };

inline constexpr int kWarpChunk = 256;

// Chroma has half the resolution, so it reads the same position with one more bit of fraction.
template <int kChannels>
inline constexpr int kWarpFractionBits = kPositionBits + kChannels - 1;

// One coordinate of a chunk's samples, one per output byte. Both bytes of a chroma pair share a position.
struct WarpAxis {
  alignas(kCacheLineBytes) uint16_t cells[kWarpChunk];  // rows, or byte columns
  alignas(kCacheLineBytes) uint16_t fractions[kWarpChunk];
};

// The two rows of each sample's cell: the left byte low, the right byte high.
struct WarpCells {
  alignas(kCacheLineBytes) uint16_t upper[kWarpChunk];
  alignas(kCacheLineBytes) uint16_t lower[kWarpChunk];
};

// Resamples one row of a plane with 1 (luma) or 2 (chroma) channels. `grid` is the grid point of out[0].
template <int kChannels, WarpBorder kBorder>
void warpRow(ConstPlane<uint8_t> source, const GridMapping& mapping, Point grid, uint8_t* out, int count);

namespace neon {

// Cells are limited to [0, lastCell], then multiplied by cellBytes, 1 or 2; with 2, the channel is added.
int locateWarpSamples(PositionRamp ramp, int channels, int lastCell, int cellBytes, int count,
                      WarpAxis& axis);
int interpolateWarpSamples(const WarpCells& cells, const WarpAxis& xs, const WarpAxis& ys, int fractionBits,
                           uint8_t* out, int count);

}  // namespace neon
}  // namespace arx
