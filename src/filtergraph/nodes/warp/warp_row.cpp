/*
 * Fills one output row of the exact warp by finding each pixel's source position and blending the
 * four neighbours there. Affine positions lie on ramps, so a vector kernel first writes a prefix
 * of the row and returns its length, and the one-pixel loop goes on from that element. A kernel
 * returns 0 to decline a row, which leaves all of it to the loop. Perspective positions need a
 * division each, so the loop does those rows alone.
 */
#include "filtergraph/nodes/warp/warp_row.h"

#include "platform/cpu.h"

namespace arx::FilterGraph {
namespace {

// Resamples the elements from x to count - 1, each at positionAt(its pixel's first element), which counts
// from the first readable column.
template <int kChannels>
void warpSingly(SourceRows source, auto positionAt, uint8_t* out, int x, int count) {
  using Formula = Interpolation<kChannels>;
  const int lastPosition = Formula::lastPosition(source.width());
  for (; x < count; x += kChannels) {
    const Point position = positionAt(x);
    // Only x is limited here, because source[] clamps the rows: off the plane both rows are the
    // same one, and the fraction of y has no effect. For luma, x = 100 gives element 3 and
    // fraction 4; for pairs, element 2 and fraction 36.
    const int inside = std::clamp(position.x, 0, lastPosition), row = position.y >> Formula::kShift;
    const uint8_t* upper = source[row] + Formula::column(inside);
    const uint8_t* lower = source[row + 1] + Formula::column(inside);
    // The last position has fraction 0 and no pixel to its right, so its own pixel is read twice
    // instead of one past the columns.
    const int right = inside < lastPosition ? kChannels : 0;
    for (int c = 0; c < kChannels && x + c < count; ++c) {
      out[x + c] = static_cast<uint8_t>(Formula::cell(upper[c], upper[c + right], lower[c], lower[c + right],
                                                      inside & Formula::kFractionMask,
                                                      position.y & Formula::kFractionMask));
    }
  }
}

// Evaluates ramps of one slope over a run. The slope's multiples are split into Q5 steps and the rest below
// them, so that both fit 16 bits.
template <int kChannels>
class RampLanes {
 public:
  explicit RampLanes(int slope) {
    for (int i = 0; i < kSampleRun; ++i) {
      const int rise = slope * Interpolation<kChannels>::pixelStart(i);
      // The shift rounds down and the mask leaves a remainder of 0 or more, so falling ramps split
      // exactly too: a rise of -1 becomes step -1 and phase kLinearOne - 1.
      mSteps[i] = static_cast<int16_t>(rise >> kLinearBits);
      mPhases[i] = static_cast<int16_t>(rise & (kLinearOne - 1));
    }
  }

  SampleLanes operator()(PositionRamp ramp) const {
    // The two phases can add up to one more Q5 step, which the shift carries over.
    return loadLanes<SampleLanes>(mSteps) + static_cast<int16_t>(ramp.start) +
           ((loadLanes<SampleLanes>(mPhases) + static_cast<int16_t>(ramp.phase)) >> kLinearBits);
  }

 private:
  int16_t mSteps[kSampleRun];
  int16_t mPhases[kSampleRun];
};

template <int kChannels>
int warpRuns(SourceRows source, SamplingGrid::Ramps ramps, uint8_t* out, int count) {
  using Formula = Interpolation<kChannels>;
  using Run = WarpRun<kChannels, kSampleRun>;
  // With an odd count, the lone first half of the last pair is left to warpSingly.
  const int end = Formula::pixelStart(count);
  if (end < kSampleRun || !Run::fits(ramps, source.width())) return 0;

  const RampLanes<kChannels> alongX(ramps.x.slope), alongY(ramps.y.slope);
  SampleLanes channels = {};
  for (int i = 0; i < kSampleRun; ++i) channels[i] = static_cast<int16_t>(Formula::channel(i));

  for (int next = 0; next < end; next += kSampleRun) {
    // The last run starts early; repeating pixels is cheaper than a tail.
    const int x = std::min(next, end - kSampleRun);
    const Run run(ramps.from(x), source.width());
    SampleLanes xs = alongX(run.x);
    xs = xs < 0 ? 0 : xs;
    xs = xs > Run::kLastPosition ? Run::kLastPosition : xs;
    const SampleLanes ys = alongY(run.y);

    const NeighbourShuffle<kChannels> shuffle(Formula::column(xs) + channels);
    const auto pick = [&](int row) { return shuffle(source[run.top + row] + run.column); };
    GatherWords upper = pick(0), lower = pick(1);
    // Each pass moves the lanes that reach `row` down by one row; upper must take the old lower
    // before that is replaced. For luma, ys = 70 passes 32 and 64, and so ends with rows 2 and 3
    // and fraction 6.
    for (int row = 1; row <= run.extraRows; ++row) {
      const auto reached = ys >= static_cast<int16_t>(row * Formula::kOne);
      upper = reached ? lower : upper;
      lower = reached ? pick(row + 1) : lower;
    }
    interpolateRun<kChannels>(upper, lower, xs & Formula::kFractionMask, ys & Formula::kFractionMask,
                              out + x);
  }
  return end;
}

}  // namespace

template <int kChannels>
void warpRow(SourceRows source, const SamplingGrid& grid, const AffineTransform& transform, Point pixel,
             uint8_t* out, int count) {
  SamplingGrid::Ramps ramps = grid.rampsOf(pixel, transform);
  ramps.x.start -= source.firstPosition();
  int x;
  if constexpr (kHasNeon) {
    x = neon::warpRow<kChannels>(source, ramps, out, count);
  } else {
    x = warpRuns<kChannels>(source, ramps, out, count);
  }
  warpSingly<kChannels>(
      source, [ramps](int i) { return ramps.from(i).start(); }, out, x, count);
}

template <int kChannels>
void warpRow(SourceRows source, const SamplingGrid& grid, const PerspectiveTransform& transform, Point pixel,
             uint8_t* out, int count) {
  // No ramp can be used here: the denominator changes from pixel to pixel.
  const auto positionAt = [&](int i) {
    const Point position = grid.positionOf({pixel.x + i, pixel.y}, transform);
    return Point{position.x - source.firstPosition(), position.y};
  };
  warpSingly<kChannels>(source, positionAt, out, 0, count);
}

template void warpRow<1>(SourceRows, const SamplingGrid&, const AffineTransform&, Point, uint8_t*, int);
template void warpRow<2>(SourceRows, const SamplingGrid&, const AffineTransform&, Point, uint8_t*, int);
template void warpRow<1>(SourceRows, const SamplingGrid&, const PerspectiveTransform&, Point, uint8_t*, int);
template void warpRow<2>(SourceRows, const SamplingGrid&, const PerspectiveTransform&, Point, uint8_t*, int);

}  // namespace arx::FilterGraph
