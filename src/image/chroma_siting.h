// Where a chroma sample is taken when an image is resampled with the first corners of its pixels aligned.
#pragma once

#include "image/fixed_point.h"

namespace arx {

// A chroma sample covers two luma pixels each way and lies between them, half a luma pixel beyond the first,
// in the resampled image as in its source; chroma positions are given as those of that first pixel. Where
// luma pixel x of the resampled image lies at source position origin + x step, the chroma sample whose first
// pixel is x has its centre at the source position of x + 1/2, and so its position is half a source pixel
// less: (step - 1) / 2 beyond that of x. This is that distance, with `one` the source pixel in the units of
// `step`, and in the same units; halves round upward. It is 0 at unit scale.
constexpr auto chromaCentring(auto step, auto one) { return roundShift(step - one, 1); }

}  // namespace arx
