// The NEON forms of error_rows.h that are not members. Each returns the column it reached.
#pragma once

#include <cstdint>

namespace arx {

// The two rows of a line of 2 x 2 blocks.
template <typename T>
struct BlockRows {
  const T* upper;
  const T* lower;
};

namespace neon {

struct BlockErrorRows {
  const int16_t* luma;
  const int16_t* secondSquare;
  const int16_t* firstSquare;
  const uint16_t* denominator;
};

int blockMeanRow(BlockRows<int16_t> in, int16_t* out, int count);
int blockMeanDifferenceRow(BlockRows<uint8_t> frame, BlockRows<uint8_t> reference, int16_t* out, int count);
int chromaSquaresRow(const uint8_t* frame, const uint8_t* reference, int16_t* first, int16_t* second,
                     int count);
int blockErrorRow(BlockErrorRows in, int chromaShift, uint16_t limit, uint16_t* out, int count);

}  // namespace neon
}  // namespace arx
