// Which part of a client's frame the library works on, and where its faces lie in that part.
#pragma once

#include <optional>

#include "image/frame.h"
#include "tarnik/tarnik.h"

namespace arx {

// The zoom that a dual camera's field-of-view window amounts to; nothing when the frame has no such window.
std::optional<float> fieldOfViewRatio(const __srimage& image);

// The even size of the zoom window, which may exceed the frame. It is empty when the frame's values make no
// sense. `sensor` is the sensor size of the burst's first frame.
arx_vexa_dimensions_t zoomCropSize(const __srimage& image, Size sensor, float zoom);

// The even size of a frame's copy: the zoom window, and a margin for the hand's shake and for registration.
Size copySize(Size frame, arx_vexa_dimensions_t zoomCrop);

// Where that copy is taken: centred, or on the field of view if it is followed, and inside the frame.
arx_vexa_rect_t copyWindow(const __srimage& image, Size copy, bool followFieldOfView);

// The zoom window, centred in an image of even size.
Rect centredCrop(Size image, arx_vexa_dimensions_t zoomCrop);

int faceCount(const __srimage& image);

// The faces of `image` in pixels of `frame`, clipped to it.
arx_face_data_t convertFaces(const __srimage& image, arx_vexa_dimensions_t zoomCrop,
                             const arx_vexa_buffer_t& frame);

}  // namespace arx
