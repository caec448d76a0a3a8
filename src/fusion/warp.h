// Bilinear resampling of a frame into the window of the fusion grid.
#pragma once

#include "fusion/grid_mapping.h"
#include "image/plane.h"

namespace arx {

// Writes `region` of `warped`, which is the whole window. The region is in window pixels, with even left, top
// and width; disjoint regions may run at the same time, and the pixels do not depend on the split.
//
// Luma has Q5 and chroma Q6 fractions, and the result is truncated. A chroma pair is sampled at its centre,
// between its first two luma pixels, as they are at theirs. A position outside the frame takes the
// nearest 2 x 2 cell inside it and keeps its own fractions. A frame below 4 x 4 has no chroma cell and comes
// out flat grey. Allocates nothing.
void AccumulateOutput_process_bilinear(ConstNv21 frame, Nv21 warped, Rect region, const GridMapping& mapping);

// The same pixels without the split into centre and borders: every position is clamped.
void AccumulateOutput_bilinear_process(ConstNv21 frame, Nv21 warped, Rect region, const GridMapping& mapping);

// The part of the window that shows the frame rather than its repeated border, in window pixels: each corner
// of the window, walked until it maps into the frame. kEmptyQuadrilateral when one of them never gets there.
Quadrilateral findValidRegion(Size frameSize, Size windowSize, const GridMapping& mapping);

}  // namespace arx
