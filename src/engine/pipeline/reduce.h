// Brings an NV21 image to a size that is no larger on at least one axis.
#pragma once

#include "image/plane.h"
#include "platform/status.h"

namespace arx {

// Separable Catmull-Rom convolution whose kernel widens with the reduction, so that detail too fine for the
// destination is averaged away instead of aliasing. The edges of both images coincide; equal sizes are
// copied. `source` has even sides.
Status reduceImage(ConstNv21 source, Nv21 destination);

}  // namespace arx
