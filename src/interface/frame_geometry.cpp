/*
 * Turns a client's zoom, field-of-view window and faces into even-sized windows and pixel
 * rectangles. zoomCropSize gives the window that is wanted, copySize adds a margin, copyWindow
 * places the copy in the client's frame, and centredCrop finds the zoom window again inside the
 * copy. convertFaces comes last, since it reads the crop's position from the frame record. No
 * state is kept between calls.
 */
#include "interface/frame_geometry.h"

#include <algorithm>
#include <cstdint>

#include "image/fixed_point.h"
#include "platform/log.h"

namespace arx {
namespace {

constexpr int kFaceRange = 1000;  // face edges run from minus to plus this

// A copy's side is a tenth more than the zoom window's, plus a margin, in whole steps.
constexpr int kCopyPercent = 110;
constexpr int kCopyMargin = 30;
constexpr int kCopyStep = 16;

int zoomedSide(int sensorSide, float zoom, int limit) {
  // Adding 1 before truncating rounds a broken quotient up: 4000 / 3 gives 1334. A whole one gains
  // a pixel, as in 4000 / 2 = 2001, which the caller's evenFloor takes off again.
  return std::min(truncateSaturated(static_cast<float>(sensorSide) / zoom + 1.0f), limit);
}

int copySide(int frameSide, int cropSide) {
  // A crop side of 2000 becomes 2200 + 30 = 2230, and 2224 in whole steps. The product is 64-bit
  // because the zoom window may be larger than the frame.
  const int64_t withMargin = roundDownTo(int64_t{cropSide} * kCopyPercent / 100 + kCopyMargin, kCopyStep);
  // It is never smaller than the window of zoom 4 and a fifth more.
  const int64_t least = evenCeil(static_cast<int>(frameSide * 1.2 * 0.25 + 0.5));
  // The frame's limit is applied last, so it wins over both the margin and the least size.
  return static_cast<int>(std::min<int64_t>(std::max(withMargin, least), evenFloor(frameSide)));
}

int copyOrigin(int frameSide, int copySide, int64_t shift) {
  const int slack = frameSide - copySide;
  // A frame side of 4000 and a copy of 2224 leave a slack of 1776, so the unshifted origin is 888
  // + 1, made even: 888. The clamp needs a slack that is not negative, which copySide ensures by
  // its own limit. An even origin keeps the chroma pairs of NV21 whole.
  return evenFloor(static_cast<int>(std::clamp<int64_t>((slack + 1) / 2 + shift + 1, 0, slack)));
}

// 64-bit, because the client's offsets may be so large that the difference would overflow an int.
struct Shift {
  int64_t x = 0, y = 0;
};

// How far the field of view is from the centre of the frame.
Shift checkFOVShift(const __srimage& image) {
  if (!fieldOfViewRatio(image)) return {};
  const int width = std::clamp(image.fov_width, 0, image.width);
  const int height = std::clamp(image.fov_height, 0, image.height);
  const int centredLeft = (image.width - width) / 2, centredTop = (image.height - height) / 2;
  // A window of 2000 in a frame of 4000 would be centred at 1000, so one that starts at 1100 gives
  // a shift of 100.
  const Shift shift{int64_t{image.fov_left} - centredLeft, int64_t{image.fov_top} - centredTop};
  VEXA_LOG(kDebug, kTagInterface, "FOV Shift (%d, %d) (fovWidth %d, fovHeight %d, fovLeft %d, fovTop %d)",
           saturate<int>(shift.x), saturate<int>(shift.y), width, height, centredLeft, centredTop);
  return shift;
}

int faceEdge(int edge, int cropStart, int cropSide, int frameSide) {
  // An edge of 0 is the middle of the crop: for a side of 2000 it maps to 1000, and cropStart is
  // added to that.
  const int64_t inCrop = (int64_t{edge} + kFaceRange) * cropSide / (2 * kFaceRange);
  return static_cast<int>(std::clamp<int64_t>(cropStart + inCrop, 0, frameSide));
}

}  // namespace

std::optional<float> fieldOfViewRatio(const __srimage& image) {
  // The test for zero also guards the division below.
  if (image.fov_width == 0 || image.fov_width == image.sensor_width) return std::nullopt;
  return static_cast<float>(image.sensor_width) / static_cast<float>(image.fov_width);
}

arx_vexa_dimensions_t zoomCropSize(const __srimage& image, Size sensor, float zoom) {
  if (zoom <= 0) return {};
  // A zoom window that differs from the sensor's width is taken as the client gave it, and `zoom`
  // has no further effect.
  if (image.zoom_width != image.sensor_width) {
    return {evenFloor(image.zoom_width), evenFloor(image.zoom_height)};
  }
  return {evenFloor(zoomedSide(sensor.width, zoom, image.zoom_width)),
          evenFloor(zoomedSide(sensor.height, zoom, image.zoom_height))};
}

Size copySize(Size frame, arx_vexa_dimensions_t zoomCrop) {
  return {copySide(frame.width, zoomCrop.width), copySide(frame.height, zoomCrop.height)};
}

arx_vexa_rect_t copyWindow(const __srimage& image, Size copy, bool followFieldOfView) {
  const Shift shift = followFieldOfView ? checkFOVShift(image) : Shift{};
  return {copyOrigin(image.width, copy.width, shift.x), copyOrigin(image.height, copy.height, shift.y),
          copy.width, copy.height};
}

Rect centredCrop(Size image, arx_vexa_dimensions_t zoomCrop) {
  // Cutting the window to the image first keeps both offsets from going negative.
  const int width = std::min(zoomCrop.width, image.width), height = std::min(zoomCrop.height, image.height);
  return {evenFloor((image.width - width) / 2), evenFloor((image.height - height) / 2), width, height};
}

int faceCount(const __srimage& image) {
  // A missing list or a negative count means no faces, and the cap keeps convertFaces inside its
  // array.
  return image.faces && image.faces->entries ? std::clamp(image.faces->count, 0, kMaxFaces) : 0;
}

arx_face_data_t convertFaces(const __srimage& image, arx_vexa_dimensions_t zoomCrop,
                             const arx_vexa_buffer_t& frame) {
  const auto column = [&](int edge) { return faceEdge(edge, frame.crop_left, zoomCrop.width, frame.width); };
  const auto row = [&](int edge) { return faceEdge(edge, frame.crop_top, zoomCrop.height, frame.height); };
  arx_face_data_t faces{.count = faceCount(image)};
  for (int i = 0; i < faces.count; ++i) {
    const __srface& face = image.faces->entries[i];
    const int left = column(face.left), top = row(face.top);
    // Edges in the wrong order give a side of 0, not a negative one.
    const Rect rect{left, top, std::max(column(face.right) - left, 0), std::max(row(face.bottom) - top, 0)};
    VEXA_LOG(kDebug, kTagInterface, "    f[%d]=[%d, %d, %d, %d]", i, rect.left, rect.top, rect.width,
             rect.height);
    faces.rects[i] = rect;
  }
  return faces;
}

}  // namespace arx
