// The row kernels of the warp. A row is cut into chunks, and a chunk goes through three steps that each
// vectorise: locating its samples, gathering their cells, and interpolating.
#pragma once

#include <cstdint>

#include "fusion/grid_mapping.h"
#include "image/plane.h"
#include "platform/cpu.h"

namespace arx {

// What becomes of a luma sample outside the frame: it moves to the nearest position inside, or the caller
// rules it out. A chroma sample always moves.
enum class WarpBorder { clamp, noop };

inline constexpr int kWarpChunk = 256;

// Chroma has half the resolution, so it reads the same position with one more bit of fraction.
template <int kChannels>
inline constexpr int kWarpFractionBits = kPositionBits + kChannels - 1;

// A sample lies between the two samples of its cell, the fraction of its position on from the first. Outside
// the frame it is taken at the frame's nearest sample. Across, a cell is a sample and its right neighbour, so
// the last one starts one before the last sample and takes it with a whole fraction; down, the last row is a
// cell of its own, whose lower neighbour repeats it.
enum class WarpAxisKind { across, down };

constexpr int lastWarpCell(WarpAxisKind axis, int lastSample) {
  return axis == WarpAxisKind::across ? lastSample - 1 : lastSample;
}

// The bytes from one cell to the next: across a chroma row, a pair's two channels share each position.
constexpr int warpCellBytes(WarpAxisKind axis, int channels) {
  return axis == WarpAxisKind::across ? channels : 1;
}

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

// Positions are limited to [0, lastSample] and located as the plain form does; across a chroma row, cells are
// in bytes, and the channel is added.
int locateWarpSamples(PositionRamp ramp, int channels, WarpAxisKind kind, int lastSample, int count,
                      WarpAxis& axis);
int interpolateWarpSamples(const WarpCells& cells, const WarpAxis& xs, const WarpAxis& ys, int fractionBits,
                           uint8_t* out, int count);

}  // namespace neon
}  // namespace arx
