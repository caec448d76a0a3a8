// The records that describe one frame of a burst.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "image/geometry.h"
#include "image/plane.h"

namespace arx {

inline constexpr int kMaxFrames = 30;
inline constexpr int kMaxFaces = 10;
inline constexpr int kMaxCorners = 1024;

template <typename T>
using PerFrame = std::array<T, kMaxFrames>;  // indexed by the order in which the frames were added

using arx_vexa_rect_t = Rect;
using arx_vexa_dimensions_t = Size;

// Face rectangles, in pixels of the frame that carries them.
struct arx_face_data_t {
  int count = 0;
  std::array<Rect, kMaxFaces> rects{};

  std::span<const Rect> list() const { return {rects.data(), static_cast<size_t>(count)}; }
};

// An input frame, the fused image or the client's output image. It does not own its pixels.
struct arx_vexa_buffer_t {
  int32_t num = 0;    // position in the burst
  int32_t width = 0;  // also the pitch of both planes
  int32_t height = 0;
  int32_t crop_left = 0;  // the zoom window; its origin is even
  int32_t crop_top = 0;
  int32_t crop_width = 0;
  int32_t crop_height = 0;
  // From `data` to the chroma; 0 in the client's output, whose chroma follows its luma.
  int64_t uv_offset = 0;
  uint8_t* data = nullptr;
  arx_face_data_t faces;
  int16_t iso = 0;
  int32_t score = -1;  // for the choice of the reference, lower is better; -1 for none
  float zoom = 0;
  float bv = 0;  // brightness value

  Size size() const { return {width, height}; }
  Rect crop() const { return {crop_left, crop_top, crop_width, crop_height}; }

  void setCrop(Rect crop) {
    crop_left = crop.left;
    crop_top = crop.top;
    crop_width = crop.width;
    crop_height = crop.height;
  }

  Nv21 image() const {
    Nv21 planes = Nv21::packed(data, size());
    if (uv_offset != 0) planes.chroma.data = data + uv_offset;
    return planes;
  }
};

// The reference's corners, or where another frame shows them: entry i always belongs to corner i.
struct arx_vexa_corners_t {
  static constexpr int kNoList = -1;  // the count after a failed detection or tracking

  int32_t count = 0;
  std::array<Point2f, kMaxCorners> points{};

  std::span<Point2f> list() { return {points.data(), listSize()}; }
  std::span<const Point2f> list() const { return {points.data(), listSize()}; }

 private:
  size_t listSize() const { return count > 0 ? count : 0; }
};

}  // namespace arx
