// The up-scaled grid on which both engines fuse, and the image that they fuse into.
#pragma once

#include "image/buffer.h"
#include "image/frame.h"
#include "platform/status.h"

namespace arx {

struct FusionGrid {
  float scale = 0;  // grid pixels per frame pixel, of the form 32 / n
  Size size;        // the width a multiple of 8 and the height of 4; empty for a tiny zoom window
  Rect covered;     // the part of the zoom window that this size spans, with even edges
};

// The scale is near the smaller of the frame's zoom and `interScale`; the output interpolator does the rest.
FusionGrid planFusionGrid(const arx_vexa_buffer_t& firstFrame, float interScale);

// The fused image with the record that describes it to the stages.
struct FusedImage {
  // Fails for a grid that is empty or absurdly large, and for want of memory.
  Status allocate(Size size);

  Nv21Buffer pixels;
  arx_vexa_buffer_t record;
};

}  // namespace arx
