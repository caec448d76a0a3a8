/*
 * Turns pixels into Sobel gradients and gradients into a corner score per pixel. The score comes
 * from running column sums over three rows, of which three neighbours are added to make a block.
 * The sums are integers, so taking a row out again leaves no rounding error behind. Separate
 * functions for float gradients add up each block afresh instead.
 */
#include "registration/corner_response.h"

#include <algorithm>
#include <limits>

#include "image/buffer.h"
#include "platform/cpu.h"
#include "platform/log.h"

namespace arx {
namespace {

// Gradient x comes from columns x to x + 2 of the three rows.
void sobelRow(const uint8_t* above, const uint8_t* row, const uint8_t* below, int16_t* __restrict gx,
              int16_t* __restrict gy, int count) {
  int x = 0;
  // The vector version returns how many columns it finished, and the loop below goes on from
  // there.
  if constexpr (kHasNeon) x = neon::sobelRow(above, row, below, gx, gy, count);
  for (; x < count; ++x) {
    const auto difference = [x](const uint8_t* pixels) { return pixels[x + 2] - pixels[x]; };
    const auto smooth = [x](const uint8_t* pixels) { return pixels[x] + 2 * pixels[x + 1] + pixels[x + 2]; };
    gx[x] = static_cast<int16_t>(difference(above) + 2 * difference(row) + difference(below));
    gy[x] = static_cast<int16_t>(smooth(below) - smooth(above));
  }
}

// Adds one row's gradient products to the column sums, or takes them out again.
template <int kSign>
void addProducts(const int16_t* gx, const int16_t* gy, int32_t* __restrict xx, int32_t* __restrict xy,
                 int32_t* __restrict yy, int width) {
  // Gradients from conv2DSeperable are at most 4 * 255 = 1020 in size, so nine squares add up to
  // at most 9363600. That fits 32 bits, and also converts to float exactly.
  for (int x = 0; x < width; ++x) {
    xx[x] += kSign * (gx[x] * gx[x]);
    xy[x] += kSign * (gx[x] * gy[x]);
    yy[x] += kSign * (gy[x] * gy[x]);
  }
}

// Reads one column sum beyond each end of the row.
void eigenvalueRow(const int32_t* xx, const int32_t* xy, const int32_t* yy, float* __restrict eigenvalues,
                   int width) {
  for (int x = 0; x < width; ++x) {
    const auto block = [x](const int32_t* sums) {
      return static_cast<float>(sums[x - 1] + sums[x] + sums[x + 1]);
    };
    eigenvalues[x] = getMinEigenVal({block(xx), block(xy), block(xy), block(yy)});
  }
}

float blockProductSum(ConstPlane<float> first, ConstPlane<float> second, Point centre, int blockSize) {
  // The side is 2 * half + 1, so an even size grows by one: 4 gives a block of 5. The block is cut
  // to the bounds of `first`, so `second` must be at least as large.
  const int half = blockSize / 2;
  const Rect block =
      intersection({centre.x - half, centre.y - half, 2 * half + 1, 2 * half + 1}, first.bounds());
  float sum = 0;
  for (int y = block.top; y < block.bottom(); ++y) {
    for (int x = block.left; x < block.right(); ++x) sum += first.at(x, y) * second.at(x, y);
  }
  return sum;
}

}  // namespace

void conv2DSeperable(ConstPlane<uint8_t> image, Plane<int16_t> gx, Plane<int16_t> gy) {
  const int width = image.width;
  for (int y = 0; y < image.height; ++y) {
    int16_t *rowX = gx.row(y), *rowY = gy.row(y);
    if (y == 0 || y == image.height - 1 || width < 3) {
      std::fill_n(rowX, width, 0);
      std::fill_n(rowY, width, 0);
      continue;
    }
    rowX[0] = rowY[0] = rowX[width - 1] = rowY[width - 1] = 0;
    // Sample x of sobelRow is centred on column x + 1, hence the shifted outputs. With width - 2
    // samples, the last read is column width - 1.
    sobelRow(image.row(y - 1), image.row(y), image.row(y + 1), rowX + 1, rowY + 1, width - 2);
  }
}

std::optional<float> calcEigenValue(ConstPlane<int16_t> gx, ConstPlane<int16_t> gy,
                                    Plane<float> eigenvalues) {
  const auto [width, height] = gx.size();
  PlaneBuffer<int32_t> columns;  // running sums over three rows, with a zero at each end
  if (failed(columns.allocate({width + 2, 3}, Fill::kZeros))) {
    VEXA_LOG(kError, kTagVexa, "Error: squareBoxFilter(): Cannot allocate memory for prev_sum_row");
    return std::nullopt;
  }
  // Shifted by one so that index -1 and index `width` hit the zeros. addProducts writes only
  // between them, so they stay zero for every row.
  int32_t *xx = columns.row(0) + 1, *xy = columns.row(1) + 1, *yy = columns.row(2) + 1;

  float largest = std::numeric_limits<float>::lowest();
  // Starting at -1 brings in row 0 before the first output. At row y the sums then hold rows y - 1
  // to y + 1: for y = 2, row 3 enters and row 0 leaves. At the first and last row one of the three
  // is simply absent.
  for (int y = -1; y < height; ++y) {
    if (y + 1 < height) addProducts<1>(gx.row(y + 1), gy.row(y + 1), xx, xy, yy, width);
    if (y >= 2) addProducts<-1>(gx.row(y - 2), gy.row(y - 2), xx, xy, yy, width);
    if (y < 0) continue;
    eigenvalueRow(xx, xy, yy, eigenvalues.row(y), width);
    // The order of the arguments matters: std::max keeps `largest` when the second one is not a
    // number.
    for (int x = 0; x < width; ++x) largest = std::max(largest, eigenvalues.at(x, y));
  }
  return largest;
}

MomentMatrix generateMomentMatrix(ConstPlane<float> gx, ConstPlane<float> gy, Point centre, int blockSize) {
  const float mixed = blockProductSum(gx, gy, centre, blockSize);
  return {blockProductSum(gx, gx, centre, blockSize), mixed, mixed,
          blockProductSum(gy, gy, centre, blockSize)};
}

void squareBoxFilter(ConstPlane<float> first, ConstPlane<float> second, Plane<float> sums) {
  for (int y = 0; y < sums.height; ++y) {
    for (int x = 0; x < sums.width; ++x) sums.at(x, y) = blockProductSum(first, second, {x, y}, 3);
  }
}

}  // namespace arx
