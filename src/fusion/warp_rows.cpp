#include "fusion/warp_rows.h"

#include <algorithm>

#include "image/gather.h"
#include "platform/cpu.h"

namespace arx {
namespace {

constexpr int kWidestVector = 64;  // bytes

template <int kChannels, WarpAxisKind kAxis, WarpBorder kBorder>
void locateSamples(PositionRamp ramp, int lastSample, int count, WarpAxis& axis) {
  constexpr int kBits = kWarpFractionBits<kChannels>;
  constexpr int kCellBytes = warpCellBytes(kAxis, kChannels);
  const int lastCell = lastWarpCell(kAxis, lastSample);
  int i = 0;
  if constexpr (kHasNeon) i = neon::locateWarpSamples(ramp, kChannels, kAxis, lastSample, count, axis);
  for (; i < count; ++i) {
    int position = ramp.at(i & ~(kChannels - 1));
    // A chroma pair is sampled at its centre, up to half a pixel from its first luma pixel, so it can reach
    // beyond the frame where luma does not.
    if constexpr (kBorder == WarpBorder::clamp || kChannels == 2)
      position = std::clamp(position, 0, lastSample << kBits);
    const int cell = std::min(position >> kBits, lastCell);
    axis.cells[i] = static_cast<uint16_t>(cell * kCellBytes + (i & (kCellBytes - 1)));
    axis.fractions[i] = static_cast<uint16_t>(position - (cell << kBits));
  }
}

// ((one - fy) top + fy bottom) >> 2 kBits, arranged to stay in 16-bit lanes: the first shift by kBits is
// the upper half of a product, and truncating twice is the same as truncating once.
template <int kBits>
void interpolateSamples(const WarpCells& cells, const WarpAxis& xs, const WarpAxis& ys,
                        uint8_t* __restrict out, int count) {
  const auto across = [](uint16_t pair, uint16_t fraction) {
    const int left = pair & 0xFF, right = pair >> 8;
    return static_cast<int16_t>((left << kBits) + (right - left) * fraction);
  };
  int i = 0;
  if constexpr (kHasNeon) i = neon::interpolateWarpSamples(cells, xs, ys, kBits, out, count);
  for (; i < count; ++i) {
    const int16_t top = across(cells.upper[i], xs.fractions[i]);
    const int16_t bottom = across(cells.lower[i], xs.fractions[i]);
    const auto rise = static_cast<int16_t>(2 * (bottom - top));
    const auto share = static_cast<int16_t>(ys.fractions[i] << (15 - kBits));
    out[i] = static_cast<uint8_t>(static_cast<uint16_t>(top + ((rise * share) >> 16)) >> kBits);
  }
}

}  // namespace

template <int kChannels, WarpBorder kBorder>
void warpRow(ConstPlane<uint8_t> source, const GridMapping& mapping, Point grid, uint8_t* out, int count) {
  WarpAxis xs, ys;
  WarpCells cells;
  for (int next = 0; next < count; next += kWarpChunk) {
    // The last chunk starts early, so that it is whole vectors too; repeating pixels is cheaper than a tail.
    const int end = std::min(next + kWarpChunk, count);
    const int length = std::min(roundUpTo(end - next, kWidestVector), end), x = end - length;
    const Point start{grid.x + x, grid.y};
    constexpr bool chroma = kChannels == 2;
    locateSamples<kChannels, WarpAxisKind::across, kBorder>(
        chroma ? mapping.chromaRampX(start) : mapping.rampX(start), source.width / kChannels - 1, length, xs);
    locateSamples<kChannels, WarpAxisKind::down, kBorder>(
        chroma ? mapping.chromaRampY(start) : mapping.rampY(start), source.height - 1, length, ys);
    const auto rowAt = [source](int y) { return source.row(std::min(y, source.height - 1)); };
    gatherCells<kChannels>(rowAt, source.width, xs.cells, ys.cells, length, cells.upper, cells.lower);
    interpolateSamples<kWarpFractionBits<kChannels>>(cells, xs, ys, out + x, length);
  }
}

template void warpRow<1, WarpBorder::clamp>(ConstPlane<uint8_t>, const GridMapping&, Point, uint8_t*, int);
template void warpRow<2, WarpBorder::clamp>(ConstPlane<uint8_t>, const GridMapping&, Point, uint8_t*, int);
template void warpRow<1, WarpBorder::noop>(ConstPlane<uint8_t>, const GridMapping&, Point, uint8_t*, int);
template void warpRow<2, WarpBorder::noop>(ConstPlane<uint8_t>, const GridMapping&, Point, uint8_t*, int);

}  // namespace arx
