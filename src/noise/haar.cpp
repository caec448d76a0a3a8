/*
 * Smooths luma by splitting each pixel's 2x2 block into a sum and three differences, shrinking the
 * differences and adding all up again. HaarNSF brings the settings into range and runs the plain
 * or the soft row kernel on each row of the region. Each kernel lets its NEON form do the leading
 * pixels, where it is built in, and goes on from the column that returns, so the two must agree to
 * the bit.
 */
#include "noise/haar.h"

#include <algorithm>

#include "image/fixed_point.h"
#include "platform/cpu.h"

namespace arx {
namespace {

constexpr int kHaarFullStrength = 1 << kHaarStrengthBits;
// The largest detail is 255 + 255 - 0 - 0 = 510, so a threshold of 511 already has every detail
// below it, and a higher one would change nothing.
constexpr int kAboveEveryHaarDetail = 2 * 255 + 1;

// Every value here fits 16 bits; saying so lets the compiler use lanes of that width.
constexpr int16_t lane(int value) { return static_cast<int16_t>(value); }

// Finishes a row from column x with pixel(a, b, c, d).
template <typename Pixel>
void forEachHaarBlock(HaarRow row, int x, Pixel pixel) {
  const uint8_t* upper = row.source;
  const uint8_t* lower = row.source + row.nextRow;
  uint8_t* __restrict out = row.destination;
  for (; x < row.count; ++x) out[x] = pixel(upper[x], upper[x + 1], lower[x], lower[x + 1]);
}

template <typename Shrink>
void shrinkHaarDetails(HaarRow row, int x, Shrink shrink) {
  forEachHaarBlock(row, x, [shrink](int a, int b, int c, int d) {
    const int16_t details =
        lane(shrink(lane(a + b - c - d)) + shrink(lane(a - b + c - d)) + shrink(lane(a - b - c + d)));
    // With nothing shrunk the four terms add up to 4a, and (4a + 2) >> 2 gives a back.
    return saturate<uint8_t>(lane(lane(a + b + c + d + details + 2) >> 2));
  });
}

// Takes away the part of the detail that lies within the threshold: at 4, a detail of 10 becomes
// 6, and -3 becomes 0.
int16_t shrinkHaarDetail(int16_t detail, int16_t threshold) {
  return lane(detail - std::min(std::max(detail, lane(-threshold)), threshold));
}

constexpr int halvedSum(int a, int b) { return (a + b) >> 1; }
constexpr int halvedDifference(int a, int b) { return (a - b) >> 1; }

}  // namespace

void Haar_filter_horizontal_loop(HaarRow row, int16_t threshold) {
  int x = 0;
  if constexpr (kHasNeon) x = neon::haarPlainRow(row, threshold);
  shrinkHaarDetails(row, x, [threshold](int16_t detail) { return shrinkHaarDetail(detail, threshold); });
}

void Haar_filter_horizontal_loop_soft_thr(HaarRow row, int16_t threshold, int16_t strength,
                                          int16_t reduction) {
  int x = 0;
  if constexpr (kHasNeon) x = neon::haarSoftRow(row, threshold, strength, reduction);
  shrinkHaarDetails(row, x, [=](int16_t detail) {
    const int16_t magnitude = std::max(detail, lane(-detail));
    // With threshold 20 and strength 8, HaarNSF passes the reduction (20 x 24) >> 5 = 15, so 19
    // becomes 152 >> 5 = 4 and 20 becomes 5. At full strength the product reaches 510 x 32 =
    // 16320, which still fits 16 bits.
    const int16_t shrunk = magnitude < threshold ? lane(lane(magnitude * strength) >> kHaarStrengthBits)
                                                 : lane(magnitude - reduction);
    return detail < 0 ? lane(-shrunk) : shrunk;
  });
}

void Haar_filter_horizontal_loop_8bit(HaarRow row, uint8_t threshold) {
  int x = 0;
  if constexpr (kHasNeon) x = neon::haarHalvedRow(row, threshold);
  forEachHaarBlock(row, x, [threshold](int a, int b, int c, int d) {
    const int upperSum = halvedSum(a, b), lowerSum = halvedSum(c, d);
    const int upperDifference = halvedDifference(a, b), lowerDifference = halvedDifference(c, d);
    const auto shrink = [threshold](int detail) { return shrinkHaarDetail(lane(detail), threshold); };
    // Rounding down at each halving can take the sum below 0, hence the saturation: at threshold 0
    // the block 0 1 0 0 gives 0 + 0 - 1 - 1 = -2, written as 0.
    return saturate<uint8_t>(halvedSum(upperSum, lowerSum) + shrink(halvedDifference(upperSum, lowerSum)) +
                             shrink(halvedSum(upperDifference, lowerDifference)) +
                             shrink(halvedDifference(upperDifference, lowerDifference)));
  });
}

void Haar_filter_horizontal_loop_average(HaarRow row) {
  int x = 0;
  if constexpr (kHasNeon) x = neon::haarAverageRow(row);
  forEachHaarBlock(row, x, [](int a, int b, int c, int d) {
    return static_cast<uint8_t>(halvedSum(halvedSum(a, b), halvedSum(c, d)));
  });
}

void HaarNSF(ConstPlane<uint8_t> source, Rect region, Plane<uint8_t> destination,
             const HaarShrinkage& params) {
  if (region.empty()) return;
  const int16_t threshold = lane(std::clamp(params.threshold, 0, kAboveEveryHaarDetail));
  const int16_t strength = lane(std::clamp(params.strength, 0, kHaarFullStrength));
  // What the soft curve has taken away when it reaches the threshold, so that it has no step there.
  const int16_t reduction = lane((threshold * (kHaarFullStrength - strength)) >> kHaarStrengthBits);
  const auto filter = [&](HaarRow row) {
    if (params.mode == kHaarPlainShrink) {
      Haar_filter_horizontal_loop(row, threshold);
    } else {
      Haar_filter_horizontal_loop_soft_thr(row, threshold, strength, reduction);
    }
  };

  // The source's last row and last column are their own neighbours.
  const int inner = std::min(region.right(), source.width - 1) - region.left;
  for (int y = region.top; y < region.bottom(); ++y) {
    const uint8_t* in = source.row(y) + region.left;
    uint8_t* out = destination.row(y - region.top);
    // A step of 0 makes the lower row the upper one, so the details that compare the rows are 0
    // and nothing is read past the plane.
    const int nextRow = y + 1 < source.height ? source.stride : 0;
    filter({in, out, nextRow, inner});
    if (inner < region.width) {
      // The block a, a, c, c, whose lower pair lies 2 bytes on, serves the one column left over.
      // Both details that compare its columns are 0.
      const uint8_t block[] = {in[inner], in[inner], in[nextRow + inner], in[nextRow + inner]};
      filter({block, out + inner, 2, 1});
    }
  }
}

}  // namespace arx
