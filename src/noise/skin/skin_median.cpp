/*
 * Smooths outliers in the luma of skin, working from coarse cells down to pixels. SkinMedian
 * builds a cell mask from the chroma, groups its cells into blobs and passes over the small ones.
 * The face overlap of a remaining blob picks the threshold with which ThresholdMedian3x3 rewrites
 * its region in place. The mask must be complete before the blobs are found, and is only read from
 * then on.
 */
#include "noise/skin/skin_median.h"

#include <algorithm>
#include <vector>

#include "image/buffer.h"
#include "image/fixed_point.h"
#include "noise/median_row.h"
#include "noise/skin/skin_map.h"

namespace arx {
namespace {

// Six cells and the ring give 6 x 16 + 2 = 98 pixels, seven give up to 114.
constexpr int kSmallestSkinBlobSide = 101;  // pixels; it takes seven cells

// Shares of a blob, out of 256.
constexpr int kWholeBlob = 256;
constexpr int kMostOfBlob = 128;
constexpr int kPartOfBlob = 64;

constexpr Rect pixelsOfCells(ccRect cells) {
  return {cells.left * kSkinCellSide, cells.top * kSkinCellSide, cells.width * kSkinCellSide,
          cells.height * kSkinCellSide};
}

// A blob's pixels and the ring that their windows need. At the top and left edges the ring moves inward.
Rect skinBlobRegion(ccRect blob, Size grid) {
  const Rect pixels = pixelsOfCells(blob);
  // Clipping to whole cells keeps both the windows and the mask lookups inside their planes. A
  // blob at pixel 32 that is 112 wide gives columns 31 to 144, whose inner ones are just the
  // blob's.
  return intersection(
      {std::max(pixels.left - 1, 0), std::max(pixels.top - 1, 0), pixels.width + 2, pixels.height + 2},
      pixelsOfCells(Rect::of(grid)));
}

// Calls work(x, count) for each run of skin among the pixel columns `begin` to end - 1 of a row of cells.
template <typename Work>
void forEachSkinRun(const uint8_t* cells, int begin, int end, Work work) {
  // x jumps from one cell boundary to the next and may overshoot `end`, hence the minimum below.
  // If only cells 2 to 4 are skin and `begin` is 33, the run covers columns 33 to 79, a count of
  // 47.
  for (int x = begin; x < end;) {
    const int start = x;
    const bool isSkin = cells[x / kSkinCellSide] != 0;
    while (x < end && (cells[x / kSkinCellSide] != 0) == isSkin) x = roundUpTo(x + 1, kSkinCellSide);
    if (isSkin) work(start, std::min(x, end) - start);
  }
}

void replaceOutliers(uint8_t* __restrict pixels, const uint8_t* __restrict medians, int count,
                     uint8_t threshold) {
  for (int x = 0; x < count; ++x) {
    const uint8_t pixel = pixels[x], median = medians[x];
    pixels[x] = absDifference(pixel, median) > threshold ? median : pixel;
  }
}

// The skin cells that survive an opening, which removes specks and thin lines.
Status findSkinCells(ConstPlane<uint8_t> chroma, Plane<uint8_t> mask) {
  PlaneBuffer<uint8_t> means, eroded;
  RETURN_IF_FAILED(means.allocate({2 * mask.width, mask.height}));
  RETURN_IF_FAILED(eroded.allocate(mask.size()));
  Downsample(chroma, means);
  SkinMap(means, mask, skinTable);
  Erode3(mask, eroded);
  Dilate3(eroded, mask);
  return Status::kOk;
}

Status findSkinBlobs(ConstPlane<uint8_t> mask, std::vector<ccRect>& blobs) {
  PlaneBuffer<ConnectedComponents::Label> labels;
  RETURN_IF_FAILED(labels.allocate(mask.size()));
  return withoutExceptions([&] {
    ConnectedComponents components;
    components.label_image(mask, labels, /*eight=*/true);
    components.numberBlobs(labels);
    blobs = components.getBlobRects(labels);
  });
}

}  // namespace

// Takes the maximum over the faces, not their sum. Of a blob of 112x112 = 12544 pixels, 6272
// covered give 6272 x 256 / 12544 = 128, so kMostlyFace; 3135 give 63, so kHardlyFace. An empty
// blob has share 0.
FaceClass FaceIntersectTest(ccRect blob, const arx_face_data_t* faces) {
  if (faces == nullptr) return kMostlyFace;
  const Rect pixels = pixelsOfCells(blob);
  uint64_t covered = 0;
  for (const Rect& face : faces->list()) {
    covered = std::max<uint64_t>(covered, intersection(pixels, face).size().area());
  }
  const uint64_t area = pixels.size().area();
  const uint64_t share = area == 0 ? 0 : covered * kWholeBlob / area;
  return share >= kMostOfBlob ? kMostlyFace : share >= kPartOfBlob ? kPartlyFace : kHardlyFace;
}

Status ThresholdMedian3x3(Plane<uint8_t> luma, ConstPlane<uint8_t> skinMask, Rect region, int threshold) {
  const Rect centres{region.left + 1, region.top + 1, region.width - 2, region.height - 2};
  if (centres.empty()) return Status::kOk;
  PlaneBuffer<uint8_t> medians;
  RETURN_IF_FAILED(medians.allocate({centres.width, 2}));
  // Two rows suffice: the medians of row y are written while those of row y - 1 still wait, and
  // the parity of y keeps them apart.
  const auto mediansAt = [&](int x, int y) { return &medians.at(x - centres.left, y % 2); };
  const auto forEachRunOfRow = [&](int y, auto work) {
    // The first pass has no row above it to rewrite, and the last, at bottom(), has no medians to
    // compute.
    if (y < centres.top || y >= centres.bottom()) return;
    forEachSkinRun(skinMask.row(y / kSkinCellSide), centres.left, centres.right(), work);
  };

  // A row is rewritten once the row below it, the last to read it, has its medians.
  for (int y = centres.top; y <= centres.bottom(); ++y) {
    forEachRunOfRow(y, [&](int x, int count) {
      medianRow3x3<1>({&luma.at(x, y - 1), &luma.at(x, y), &luma.at(x, y + 1)}, mediansAt(x, y), count);
    });
    forEachRunOfRow(y - 1, [&](int x, int count) {
      replaceOutliers(&luma.at(x, y - 1), mediansAt(x, y - 1), count, saturate<uint8_t>(threshold));
    });
  }
  return Status::kOk;
}

Status SkinMedian(Nv21 image, std::span<const int32_t, kFaceClassCount> thresholds,
                  const arx_face_data_t* faces) {
  const Size grid{image.luma.width / kSkinCellSide, image.luma.height / kSkinCellSide};
  if (grid.empty()) return Status::kOk;
  PlaneBuffer<uint8_t> mask;
  std::vector<ccRect> blobs;
  RETURN_IF_FAILED(mask.allocate(grid));
  RETURN_IF_FAILED(findSkinCells(image.window(pixelsOfCells(Rect::of(grid))).chroma, mask));
  RETURN_IF_FAILED(findSkinBlobs(mask, blobs));

  for (const ccRect& blob : blobs) {
    const Rect region = skinBlobRegion(blob, grid);
    // This also drops the background, whose empty rectangle has grown to two pixels at most.
    if (std::min(region.width, region.height) < kSmallestSkinBlobSide) continue;
    RETURN_IF_FAILED(
        ThresholdMedian3x3(image.luma, mask, region, thresholds[FaceIntersectTest(blob, faces)]));
  }
  return Status::kOk;
}

}  // namespace arx
