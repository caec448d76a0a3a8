#include "engine/fusion_grid.h"

#include <algorithm>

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
  const auto onGrid = [scale](int start, int length) {
    return static_cast<int>(static_cast<float>(length + start % 2) * scale);
  };
  const auto inFrame = [scale](int length, int limit) {
    return std::min(evenCeil(static_cast<int>(static_cast<float>(length) / scale)), limit);
  };
  const Size size{roundDownTo(onGrid(frame.crop_left, frame.crop_width), kGridStep.width),
                  roundDownTo(onGrid(frame.crop_top, frame.crop_height), kGridStep.height)};
  return {scale,
          size,
          {evenFloor(frame.crop_left), evenFloor(frame.crop_top), inFrame(size.width, frame.width),
           inFrame(size.height, frame.height)}};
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
