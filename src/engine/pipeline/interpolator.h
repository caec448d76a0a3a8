// The last step of a burst: from the fusion grid to the size of the client's output.
#pragma once

#include "image/frame.h"
#include "platform/status.h"

namespace arx {

// Scales `window` of `fused`, in its pixels, to fill `output`, whose sides may be odd. The window's edges may
// cut through pixels. A window of the output's size that starts on an even pixel is copied.
Status arx_vexa_interpolator(const arx_vexa_buffer_t& fused, SubPixelRect window,
                             const arx_vexa_buffer_t& output);

}  // namespace arx
