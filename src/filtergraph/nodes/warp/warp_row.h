// The row kernels of the exact warp, in which every output pixel has a source position of its own.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "filtergraph/nodes/warp/interpolation.h"
#include "filtergraph/nodes/warp/sampling_grid.h"
#include "filtergraph/port.h"

namespace arx::FilterGraph {

// The part of the source that may be read. Beyond it, the nearest pixel stands in.
struct SourceRows {
  LineView<uint8_t> lines;
  Range rows;
  Range columns;  // whole pixels

  // The first readable element of a row, and its position.
  const uint8_t* operator[](int y) const {
    return lines[std::clamp(y, rows.start, rows.end - 1)] + columns.start;
  }
  int firstPosition() const { return columns.start * kPositionOne; }
  int width() const { return columns.end - columns.start; }
};

// Resamples `count` elements of an output row; `pixel` is the one that out[0] begins.
template <int kChannels>
void warpRow(SourceRows source, const SamplingGrid& grid, const AffineTransform& transform, Point pixel,
             uint8_t* out, int count);
template <int kChannels>
void warpRow(SourceRows source, const SamplingGrid& grid, const PerspectiveTransform& transform, Point pixel,
             uint8_t* out, int count);

// A run of kRun output elements whose cells lie in a few rows, in the same 2 kRun bytes of each. Positions
// counted from the corner of that patch fit 16-bit lanes.
template <int kChannels, int kRun>
struct WarpRun {
  using Formula = Interpolation<kChannels>;
  static constexpr int kSpan = 2 * kRun;
  static constexpr int kLastPixel = kRun - kChannels;
  // Only a span at the border has positions outside [0, kLastPosition], so limiting them repeats the border.
  static constexpr int16_t kLastPosition = Formula::lastPosition(kSpan);

  // False for mirroring, for reductions of about 2:1 and more, and for very steep rows.
  static constexpr bool fits(SamplingGrid::Ramps ramps, int sourceWidth) {
    const PositionRamp worst{Formula::kFractionMask, kLinearOne - 1, ramps.x.slope};
    return sourceWidth >= kSpan && ramps.x.slope >= 0 && worst.from(kLastPixel).start <= kLastPosition &&
           std::abs(ramps.y.slope) <= kPositionOne * kLinearOne;
  }

  constexpr WarpRun(SamplingGrid::Ramps ramps, int sourceWidth) : x(ramps.x), y(ramps.y) {
    constexpr int kOutOfReach = 2 * kLastPosition;
    column = std::clamp(Formula::column(x.start), 0, sourceWidth - kSpan);
    x.start = std::clamp(x.start - column * kPositionOne, -kOutOfReach, kOutOfReach);
    const int end = y.at(kLastPixel);
    top = std::min(y.start, end) >> Formula::kShift;
    extraRows = (std::max(y.start, end) >> Formula::kShift) - top;
    y.start -= top * Formula::kOne;
  }

  PositionRamp x, y;  // from the patch's corner
  int column, top;    // that corner in the source
  int extraRows;      // how far below `top` the lowest cell begins
};

namespace neon {

// The ramps count from the first readable column.
template <int kChannels>
int warpRow(SourceRows source, SamplingGrid::Ramps ramps, uint8_t* out, int count);

}  // namespace neon
}  // namespace arx::FilterGraph
