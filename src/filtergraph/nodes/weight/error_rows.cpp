/*
 * Reduces pairs of input columns to block means and chroma squares. Each public row function lets
 * the NEON form do the leading columns and resumes at the column it returns, so the two forms must
 * agree to the bit or results would depend on a pixel's position in the range.
 */
#include "filtergraph/nodes/weight/error_rows.h"

#include "image/fixed_point.h"
#include "platform/cpu.h"

namespace arx::FilterGraph {
namespace {

template <typename T>
int blockSum(BlockRows<T> rows, int x) {
  return rows.upper[2 * x] + rows.upper[2 * x + 1] + rows.lower[2 * x] + rows.lower[2 * x + 1];
}

// Any four 16-bit values have a mean that fits 16 bits, when it is taken of their whole sum.
int16_t meanOfFour(int sum) { return static_cast<int16_t>((sum + 2) >> 2); }

// The cap keeps a square at 16384 or less; 255 squared would be 65025, beyond int16_t.
int16_t chromaSquare(uint8_t frame, uint8_t reference) {
  const uint8_t difference = std::min(absDifference(frame, reference), kMaxChromaDifference);
  return static_cast<int16_t>(difference * difference);
}

}  // namespace

void blockMeanRow(BlockRows<int16_t> in, int16_t* __restrict out, int count) {
  int x = 0;
  if constexpr (kHasNeon) x = neon::blockMeanRow(in, out, count);
  for (; x < count; ++x) out[x] = meanOfFour(blockSum(in, x));
}

void blockMeanDifferenceRow(BlockRows<uint8_t> frame, BlockRows<uint8_t> reference, int16_t* __restrict out,
                            int count) {
  int x = 0;
  if constexpr (kHasNeon) x = neon::blockMeanDifferenceRow(frame, reference, out, count);
  // The sums are subtracted before the only rounding. Sums of 5 and 3 give (2 + 2) >> 2 = 1, while
  // the difference of their separately rounded means would be 0.
  for (; x < count; ++x) out[x] = meanOfFour(blockSum(frame, x) - blockSum(reference, x));
}

void chromaSquaresRow(const uint8_t* frame, const uint8_t* reference, int16_t* __restrict first,
                      int16_t* __restrict second, int count) {
  int x = 0;
  if constexpr (kHasNeon) x = neon::chromaSquaresRow(frame, reference, first, second, count);
  for (; x < count; ++x) {
    first[x] = chromaSquare(frame[2 * x], reference[2 * x]);
    second[x] = chromaSquare(frame[2 * x + 1], reference[2 * x + 1]);
  }
}

}  // namespace arx::FilterGraph
