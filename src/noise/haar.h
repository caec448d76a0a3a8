// A one-level, undecimated Haar noise filter for luma. Each pixel is rebuilt from the 2x2 block
//   a b
//   c d
// of which it is the corner a, after the block's three details have been shrunk toward 0:
//   out = (a+b+c+d + shrink(a+b-c-d) + shrink(a-b+c-d) + shrink(a-b-c+d) + 2) >> 2
#pragma once

#include <cstdint>

#include "image/plane.h"

namespace arx {

inline constexpr int kHaarPlainShrink = 1;   // the mode that subtracts the threshold; every other is soft
inline constexpr int kHaarStrengthBits = 5;  // strengths are in 32nds

// A value outside its range counts as the nearest one inside.
struct HaarShrinkage {
  int threshold = 0;  // 0 or more, at the details' scale of four times a pixel; 0 changes nothing
  int strength = 0;   // soft mode: the part of a detail below the threshold that is kept, 0 to 32
  int mode = kHaarPlainShrink;
};

// Filters `region` of `source` into `destination`, which has the region's size and is another plane. Reads
// one column and row beyond the region, where the source has them.
void HaarNSF(ConstPlane<uint8_t> source, Rect region, Plane<uint8_t> destination,
             const HaarShrinkage& params);

// The row kernels write `count` pixels and read count + 1 of the row and of the row `nextRow` bytes further.
struct HaarRow {
  const uint8_t* source;
  uint8_t* destination;
  int nextRow;
  int count;
};

// |e| becomes max(|e| - threshold, 0).
void Haar_filter_horizontal_loop(HaarRow row, int16_t threshold);

// |e| becomes (|e| x strength) >> 5 below the threshold, and |e| - reduction from there on.
void Haar_filter_horizontal_loop_soft_thr(HaarRow row, int16_t threshold, int16_t strength,
                                          int16_t reduction);

// The plain shrinkage on a block that is halved, rounding down, at each of its two steps. Its details and
// its threshold are therefore at pixel scale.
void Haar_filter_horizontal_loop_8bit(HaarRow row, uint8_t threshold);

// The low-pass of that halved block alone: a 2x2 mean.
void Haar_filter_horizontal_loop_average(HaarRow row);

namespace neon {

int haarPlainRow(HaarRow row, int16_t threshold);
int haarSoftRow(HaarRow row, int16_t threshold, int16_t strength, int16_t reduction);
int haarHalvedRow(HaarRow row, uint8_t threshold);
int haarAverageRow(HaarRow row);

}  // namespace neon
}  // namespace arx
