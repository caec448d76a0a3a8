// The last step of a burst: from the fusion grid to the size of the client's output.
#pragma once

#include <algorithm>

#include "image/fixed_point.h"
#include "image/frame.h"
#include "platform/status.h"

namespace arx {

// How many fused pixels the interpolator reads before a window and after it: one tap before a position and
// two after, and one more for the rounding of the positions. Where the fused image holds these, no tap at the
// window's edges takes the fused image's edge pixel in place of one beyond it.
inline constexpr int kInterpolatorReachBefore = 1;
inline constexpr int kInterpolatorReachAfter = 3;

// Where a fused image whose pixels are `step` apart must start so that the interpolator finds its reach
// before a window that starts at `windowStart`: an even number of `unit`s, or 0 where the frame ends first.
// All three in Q5 frame pixels.
constexpr int fusedStartBefore(int windowStart, int step, int unit) {
  return evenFloor(std::max(windowStart - kInterpolatorReachBefore * step, 0) / unit);
}

// Scales `window` of `fused`, in its pixels, to fill `output`, whose sides may be odd. The window's edges may
// cut through pixels. A window of the output's size that starts on an even pixel is copied.
Status arx_vexa_interpolator(const arx_vexa_buffer_t& fused, SubPixelRect window,
                             const arx_vexa_buffer_t& output);

}  // namespace arx
