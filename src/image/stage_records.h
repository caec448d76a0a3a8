// What an engine hands to the pipeline stages, and what they hand back.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "image/frame.h"
#include "image/transform.h"

namespace arx {

// Registration judges a frame in a grid of regions.
inline constexpr int kRegionGridSide = 4;
inline constexpr int kRegionCount = kRegionGridSide * kRegionGridSide;

struct arx_vexa_sr_params_t {
  std::span<Point2f> corners;  // the corner lists of all frames, one after the other
  int32_t points_per_frame = 0;
  PerFrame<arx_vexa_buffer_t*> frames{};       // into the engine's queue
  arx_vexa_buffer_t* denoise_frame = nullptr;  // the engine's copy of the first frame's record
  int32_t count = 0;                           // frames that the stage is to consider
  int32_t reference = 0;
  float zoom = 0;   // of the first frame
  float scale = 0;  // of the fusion grid

  std::span<Point2f> cornersOf(int frame) const {
    return corners.subspan(static_cast<size_t>(frame) * points_per_frame, points_per_frame);
  }
};

struct arx_vexa_sr_result_t {
  arx_vexa_buffer_t* out = nullptr;  // the fused image, on the fusion grid
  PerFrame<AffineTransform> affine{};
  std::array<float, kRegionCount * kMaxFrames> region_error{};  // region r of frame f at r x frames + f
  PerFrame<double> affine_error{};                              // mean squared residual of the fit
  PerFrame<bool> valid{};                                       // whether the frame is fused
};

}  // namespace arx
