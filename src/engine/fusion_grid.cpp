#include "engine/fusion_grid.h"

#include <algorithm>

#include "engine/pipeline/interpolator.h"
#include "fusion/grid_mapping.h"
#include "image/fixed_point.h"
#include "platform/log.h"
#include "runtime/strip_geometry.h"

namespace arx {
namespace {

constexpr Size kGridStep{8, 4};      // the sides are multiples of these
constexpr int kMaxGridSide = 16384;  // keeps the accumulators' size within 32 bits

}  // namespace

FusionGrid planFusionGrid(Size frame, Rect window, float zoom, float interScale) {
  const bool roundUp = interScale < zoom;
  const float scale =
      std::clamp(get_closest_scalefactor(std::min(interScale, zoom), roundUp), kMinGridScale, kMaxGridScale);
  const int step = gridStepOf(scale);
  struct Side {
    int coveredStart;  // in frame pixels
    int size;          // in grid pixels
  };
  // From the earlier of the two starts to the interpolator's reach past the window, as far as the frame
  // goes, rounded up: the output need not stretch what the grid holds, nor repeat its edges. A window of less
  // than one multiple is left empty.
  const auto side = [step](int start, int length, int frameLength, int multiple) {
    const int windowStart = start * kPositionOne, windowEnd = (start + length) * kPositionOne;
    const int onFramePixel = fusedStartBefore(windowStart, step, kPositionOne);
    const int first = std::min(fusedStartBefore(windowStart, step, step) * step, onFramePixel * kPositionOne);
    const int last =
        std::max(windowEnd, std::min(windowEnd + kInterpolatorReachAfter * step, frameLength * kPositionOne));
    const bool empty = length * kPositionOne / step < multiple;
    return Side{onFramePixel, empty ? 0 : roundUpTo(divideRoundingUp(last - first, step), multiple)};
  };
  // The frame pixels that a grid side spans. A resampler that takes the step from the two lengths must find
  // this step, not the next: the span stays below that step's. It is even where that allows.
  const auto spanned = [step](int length) {
    const int least = divideRoundingUp(length * step, kPositionOne);
    return evenCeil(least) * kPositionOne < (step + 1) * length ? evenCeil(least) : least;
  };
  const Side across = side(window.left, window.width, frame.width, kGridStep.width);
  const Side down = side(window.top, window.height, frame.height, kGridStep.height);
  return {scale,
          {across.size, down.size},
          {across.coveredStart, down.coveredStart, spanned(across.size), spanned(down.size)},
          window};
}

int FusionGrid::step() const { return gridStepOf(scale); }

SubPixelRect FusionGrid::windowOnGrid(Point origin) const {
  const double step = FusionGrid::step();
  return {(window.left * kPositionOne - origin.x) / step, (window.top * kPositionOne - origin.y) / step,
          window.width * kPositionOne / step, window.height * kPositionOne / step};
}

Status FusedImage::allocate(Size size) {
  if (size.empty() || std::max(size.width, size.height) > kMaxGridSide) {
    VEXA_LOG(kError, kTagVexa, "cannot fuse on a grid of %dx%d", size.width, size.height);
    return Status::kFailed;
  }
  RETURN_IF_FAILED(pixels.allocate(size));
  record.width = size.width;
  record.height = size.height;
  record.setCrop(Rect::of(size));
  record.uv_offset = static_cast<int64_t>(size.area());
  record.data = pixels.luma.data;
  return Status::kOk;
}

}  // namespace arx
