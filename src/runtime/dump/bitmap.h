// BMP files of the dumped images, for any viewer.
#pragma once

#include <string>

#include "image/plane.h"

namespace arx {

// Writes 24-bit colour (full-range BT.601), or 8-bit grey when the image's chroma plane is null.
bool dump_yuv_as_rgb_bmp(const std::string& path, ConstNv21 image);

}  // namespace arx
