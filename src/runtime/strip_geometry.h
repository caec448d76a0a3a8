// The scale of the fusion grid, and how a plane is shared out among strip threads.
#pragma once

#include <array>

#include "image/geometry.h"
#include "runtime/strip_threads.h"

namespace arx {

// The nearest scale of the form 32 / n above or below `zoom`, so that a warp steps its source by whole
// 1/32 pixels. It is 32 at most, and rounding down stops at 1. A zoom that is not positive gives 1.
float get_closest_scalefactor(float zoom, bool round_up);

inline constexpr int kMaxBlocks = 8;

struct thread_buff_geometry {
  int out_w, out_h;    // of the block
  int tile_w, tile_h;  // divide the block
};

struct BlockGeometry {
  int count = 0;  // also the number of threads that the plane is worth
  std::array<thread_buff_geometry, kMaxBlocks> blocks{};
};

// Cuts a plane into side-by-side blocks, each with the tile size that lies nearest to `startingTile`.
BlockGeometry computeBlockGeometry(Size plane, Size startingTile);

// One thread's share of an output plane, and of an input plane that is scaled against it.
// The shares of a set cover each plane exactly once; on a tiny plane the last ones are empty.
struct thread_geometry {
  int out_w, out_h, out_x, out_y;
  int in_w, in_h, in_x, in_y;

  Rect out() const { return {out_x, out_y, out_w, out_h}; }
  Rect in() const { return {in_x, in_y, in_w, in_h}; }
};

// A vertical strip. It starts on an even output column if there are two columns per strip.
thread_geometry calculate_thread_geometry_width(Size out, Size in, vexa_pthread_arg_t thread);

// A horizontal band. It starts on an even input row if there are three output rows per band.
thread_geometry calculate_thread_geometry_height(Size out, Size in, vexa_pthread_arg_t thread);

}  // namespace arx
