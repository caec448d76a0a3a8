// Magnifies an NV21 image: luma by separable Catmull-Rom convolution, chroma bilinearly.
//
// Output pixel 0 lies on the crop's first pixel, and a chroma pair between its two luma pixels, as in the
// source. Positions are rounded to 1/32 pixel and kept on the source, between the centres of its first and
// last pixels, or pairs, and the filters see its edge pixels repeated beyond it: a position on an edge pixel
// gives that pixel.
#pragma once

#include "image/plane.h"
#include "platform/status.h"

namespace arx {

inline constexpr int kMaxMagnifiedWidth = 8192;

// `source` has even sides of at least 4. `destination` is no smaller than `crop` either way. The crop's
// edges may fall inside pixels, and it may reach past the source.
Status Interp4_process(ConstNv21 source, SubPixelRect crop, Nv21 destination);

// One band of that: `rows` luma rows from `firstRow`, and the chroma rows from half its start to half its
// end. It allocates nothing.
void NV12_Interp4_Interpolate(ConstNv21 source, SubPixelRect crop, Nv21 destination, int firstRow, int rows);

}  // namespace arx
