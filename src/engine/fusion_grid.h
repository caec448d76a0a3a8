// The up-scaled grid on which both engines fuse, and the image that they fuse into.
#pragma once

#include "image/buffer.h"
#include "image/frame.h"
#include "platform/status.h"

namespace arx {

struct FusionGrid {
  float scale = 0;  // grid pixels per frame pixel, of the form 32 / n, from kMinGridScale to kMaxGridScale
  Size size;        // the width a multiple of 8 and the height of 4
  Rect covered;     // the part of the frames that this size spans, from an even frame pixel; it may reach
                    // past their edges
  Rect window;      // the zoom window, in frame pixels

  // The distance between two grid pixels, in Q5 frame pixels.
  int step() const;

  // Where the zoom window lies on a grid whose pixel (0, 0) is at `origin`, in Q5 frame pixels. It is what
  // the client's output shows.
  SubPixelRect windowOnGrid(Point origin) const;
};

// The scale is near the smaller of `zoom` and `interScale`, within the grid's limits; the output interpolator
// does the rest. The grid holds `window` of frames of size `frame`, and what the interpolator reads around it
// where the frames hold that, whether it starts on an even grid point (the grid's pixel (0, 0) at the first
// engine's margin, from fusedStartBefore()) or on the even frame pixel `covered` starts on.
FusionGrid planFusionGrid(Size frame, Rect window, float zoom, float interScale);

// The fused image with the record that describes it to the stages.
struct FusedImage {
  // Fails for a grid that is empty or absurdly large, and for want of memory.
  Status allocate(Size size);

  Nv21Buffer pixels;
  arx_vexa_buffer_t record;
};

}  // namespace arx
