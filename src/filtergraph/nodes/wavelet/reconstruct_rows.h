// The row kernels of the inverse wavelet steps. Each output is made of the four band values whose own taps
// covered it. Rows are indexed by image column.
#pragma once

#include <cstdint>

#include "filtergraph/nodes/wavelet/corners.h"

namespace arx::FilterGraph {

// How large shrunk details can be, which decides how wide their sums must be.
enum class DetailRange {
  kNatural,  // no larger than those of 8-bit luma: 16-bit lanes hold the sums
  kAny,      // a curve steep enough to amplify them
};

struct DetailCorners {
  Corners<int16_t> hl, lh, hh;
};

// The detail contribution of level 0 or 1: (vert(LH) + horz(HL) + diag(HH) + kAddend) >> kShift.
template <int kAddend, int kShift>
void detailRow(DetailCorners in, DetailRange range, int16_t* out, Range columns);

// That of level 2, a 16th of the sum. Each pattern is quartered first, as the sum would not fit 16 bits.
void coarseDetailRow(DetailCorners in, DetailRange range, int16_t* out, Range columns);

// (sum + kAddend) >> kShift, with the sum of the corners taken as a `Sum`: int16_t for details, and uint16_t
// for the low-pass planes of three levels, whose sums reach 65,280.
template <typename Sum, int kAddend, int kShift>
void cornerSumRow(Corners<int16_t> in, int16_t* out, Range columns);

// The rounded mean of a detail plane's corners, and a rounded quarter of that.
void meanAndEdgeRow(Corners<int16_t> in, int16_t* means, int16_t* edges, Range columns);

// For DetailRange::kNatural. They return the column reached.
namespace neon {
template <int kAddend, int kShift>
int detailRow(DetailCorners in, int16_t* out, Range columns);
int coarseDetailRow(DetailCorners in, int16_t* out, Range columns);
template <typename Sum, int kAddend, int kShift>
int cornerSumRow(Corners<int16_t> in, int16_t* out, Range columns);
int meanAndEdgeRow(Corners<int16_t> in, int16_t* means, int16_t* edges, Range columns);
}  // namespace neon

}  // namespace arx::FilterGraph
