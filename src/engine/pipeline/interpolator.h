// The last step of a burst: from the fusion grid to the size of the client's output.
#pragma once

#include "image/frame.h"
#include "platform/status.h"

namespace arx {

// Scales the crop of `fused` to fill `output`, whose sides may be odd. Equal sizes are copied.
Status arx_vexa_interpolator(const arx_vexa_buffer_t& fused, const arx_vexa_buffer_t& output);

}  // namespace arx
