// The bilinear formula of the resize and of both warps, for one plane or for interleaved V, U pairs.
//
// A position is in Q5 luma pixels. Chroma has half the resolution, so it reads the same number as Q6 pairs
// and Q6 rows. Each of a cell's two rows is interpolated and rounded, and then the two results are.
#pragma once

#include <bit>
#include <cstdint>

#include "filtergraph/image_desc.h"
#include "image/gather.h"
#include "image/transform.h"

namespace arx::FilterGraph {

// A sample reads its pixel, the next one, and the two below them.
inline constexpr FilterDesc kCellSupport{.right = 1, .bottom = 1};

template <int kChannels>
struct Interpolation {
  static_assert(kChannels == 1 || kChannels == 2);

  static constexpr int kShift = kPositionBits + kChannels - 1;
  static constexpr int16_t kOne = 1 << kShift;
  static constexpr int16_t kHalf = kOne / 2;
  static constexpr int16_t kFractionMask = kOne - 1;

  // (from (kOne - fraction) + to fraction + kHalf) >> kShift, for integers and for 16-bit lanes of bytes.
  static constexpr auto mix(auto from, auto to, auto fraction) {
    return from + (((to - from) * fraction + kHalf) >> kShift);
  }

  static constexpr auto cell(auto upperLeft, auto upperRight, auto lowerLeft, auto lowerRight, auto fractionX,
                             auto fractionY) {
    return mix(mix(upperLeft, upperRight, fractionX), mix(lowerLeft, lowerRight, fractionX), fractionY);
  }

  // The first element of the pixel that element x belongs to, and which of its channels x is.
  static constexpr int pixelStart(int x) { return x & ~(kChannels - 1); }
  static constexpr int channel(int x) { return x & (kChannels - 1); }

  // The first element of the pixel at or before a position.
  static constexpr auto column(auto position) { return (position >> kShift) << (kChannels - 1); }

  // The position of the last pixel of a row of `width` elements.
  static constexpr int lastPosition(int width) { return (width / kChannels - 1) * kOne; }
};

// Without NEON, 8-bit rows go in runs: one byte shuffle fetches both neighbours for each sample of a run.
inline constexpr int kSampleRun = kGatherSpan / 2;
using SampleLanes [[gnu::vector_size(kGatherSpan)]] = int16_t;

// Picks the left (low byte) and right (high byte) neighbours of a run out of any row's span.
template <int kChannels>
class NeighbourShuffle {
 public:
  // A left neighbour at the span's very end has no right one; its fraction must be 0.
  explicit NeighbourShuffle(SampleLanes left)
      : mOffsets(std::bit_cast<GatherBytes>(left | ((left + int16_t{kChannels}) & int16_t{kGatherSpan - 1})
                                                       << 8)) {}

  GatherWords operator()(const uint8_t* span) const {
    return std::bit_cast<GatherWords>(gatherBytes(span, mOffsets));
  }

 private:
  GatherBytes mOffsets;
};

template <int kChannels>
void interpolateRun(GatherWords upper, GatherWords lower, SampleLanes fractionX, auto fractionY,
                    uint8_t* out) {
  using RunBytes [[gnu::vector_size(kSampleRun)]] = uint8_t;
  const auto left = [](GatherWords pairs) { return std::bit_cast<SampleLanes>(pairs & 0xFF); };
  const auto right = [](GatherWords pairs) { return std::bit_cast<SampleLanes>(pairs >> 8); };
  const SampleLanes samples = Interpolation<kChannels>::cell(left(upper), right(upper), left(lower),
                                                             right(lower), fractionX, fractionY);
  storeLanes(out, __builtin_convertvector(samples, RunBytes));
}

}  // namespace arx::FilterGraph
