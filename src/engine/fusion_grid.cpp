#include "engine/fusion_grid.h"

#include <algorithm>

#include "fusion/grid_mapping.h"
#include "image/fixed_point.h"
#include "platform/log.h"
#include "runtime/strip_geometry.h"

namespace arx {
namespace {

constexpr float kMinGridScale = 32.0f / 63;  // below it, the warp's step no longer comes out exact
constexpr Size kGridStep{8, 4};              // the sides are multiples of these
constexpr int kMaxGridSide = 16384;          // keeps the accumulators' size within 32 bits

}  // namespace

FusionGrid planFusionGrid(const arx_vexa_buffer_t& frame, float interScale) {
  const bool roundUp = interScale < frame.zoom;
  const float scale =
      std::max(get_closest_scalefactor(std::min(interScale, frame.zoom), roundUp), kMinGridScale);
  const int step = gridStepOf(scale);
  // Rounded up, so that the grid holds all of the zoom window and the output need not stretch what it holds.
  // A window of less than one multiple is left empty.
  const auto onGrid = [step](int start, int length, int multiple) {
    const int exact = (length + start % 2) * kPositionOne;
    return exact / step < multiple ? 0 : roundUpTo(divideRoundingUp(exact, step), multiple);
  };
  // The frame pixels that a grid side spans. A resampler that takes the step from the two lengths must find
  // this step, not the next: the span stays below that step's. It is even where that allows.
  const auto spanned = [step](int length) {
    const int least = divideRoundingUp(length * step, kPositionOne);
    return evenCeil(least) * kPositionOne < (step + 1) * length ? evenCeil(least) : least;
  };
  const Size size{onGrid(frame.crop_left, frame.crop_width, kGridStep.width),
                  onGrid(frame.crop_top, frame.crop_height, kGridStep.height)};
  return {scale,
          size,
          {evenFloor(frame.crop_left), evenFloor(frame.crop_top), spanned(size.width), spanned(size.height)},
          frame.crop()};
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
