// Brings an NV21 image to a size that is no larger on at least one axis.
#pragma once

#include "image/plane.h"
#include "platform/status.h"

namespace arx {

// Separable Catmull-Rom convolution whose kernel widens with the reduction, so that detail too fine for the
// destination is averaged away instead of aliasing. The destination's edges lie on those of `window`, which
// is in source pixels and may cut through them; taps beyond the source take its edge. A window of the
// destination's size that starts on an even pixel is copied, and must then lie inside. `source` has even
// sides.
Status reduceImage(ConstNv21 source, SubPixelRect window, Nv21 destination);

}  // namespace arx
