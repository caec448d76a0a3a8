/*
 * Finds corners in a band of grid cells. The band is blurred into a reduced copy, and each cell is
 * searched there on its own: gradients, scores, a threshold relative to the cell's best, a sort,
 * and suppression of close neighbours. Positions go from cell to band to region of interest, and
 * are refined last on the full-size image. One workspace serves all cells of a band, which works
 * because they have the same size.
 */
#include "registration/corners.h"

#include "platform/log.h"
#include "registration/blur.h"
#include "registration/corner_refine.h"
#include "registration/corner_response.h"

namespace arx {
namespace {

constexpr int kMinSearchLevel = 2;
constexpr size_t kMaxSearchedPixels = 498 * 498;
constexpr int kCellBlockSize = 3;
constexpr int kSuppressionRadius = 5;

// The share of `area` that a rectangle of grid cells takes.
Rect shareOf(Size area, const CornerGrid& grid, Rect cells) {
  // Position and size are rounded down separately. Cells therefore never overlap but can leave a
  // gap: with a width of 250 and 4 columns, cell 1 covers 62 to 123 and cell 2 starts at 125. In
  // return, every single cell has the same size.
  return {cells.left * area.width / grid.gridCols, cells.top * area.height / grid.gridRows,
          cells.width * area.width / grid.gridCols, cells.height * area.height / grid.gridRows};
}

// The band's pixels in the reduced copy. They end where those of the next band begin.
Rect reducedBand(Size roiSize, const CornerGrid& grid, Rect band, int level) {
  // The width is the difference of two reduced starts, not a reduced width. For 1000 pixels, 4
  // columns and level 2, column 1 starts at 250 >> 2 = 62 and column 2 at 500 >> 2 = 125, which
  // makes it 63 wide, while 250 >> 2 would give 62.
  const Rect start = shareOf(roiSize, grid, band);
  const Rect next = shareOf(roiSize, grid, {band.right(), band.bottom()});
  const int left = start.left >> level, top = start.top >> level;
  return {left, top, (next.left >> level) - left, (next.top >> level) - top};
}

// The pixels at least `margin` from the edge whose score exceeds `threshold`, row by row.
std::span<CornerCandidate<float>> collectCandidates(CornerWorkspace& workspace, int margin, float threshold) {
  const ConstPlane<float> scores = workspace.eigenvalues;
  size_t count = 0;
  for (int y = margin; y < scores.height - margin; ++y) {
    for (int x = margin; x < scores.width - margin; ++x) {
      const float score = scores.at(x, y);
      // The comparison is strict, so a flat cell, whose best score and threshold are both 0, gives
      // no candidates. A score that is not a number fails it too.
      if (score > threshold) {
        workspace.candidates[count++] = {static_cast<float>(x), static_cast<float>(y), score};
      }
    }
  }
  return workspace.candidates.span().first(count);
}

// Searches the cells of a band, whose reduced pixels are `blurred`. The corners are in those pixels; the
// whole reduced copy has `reducedSize`.
Status searchCells(ConstPlane<uint8_t> blurred, Size reducedSize, const CornerGrid& grid, Rect band,
                   std::span<Point2f> corners, int& total) {
  const Size cellSize = shareOf(reducedSize, grid, {0, 0, 1, 1}).size();
  // Cells too small to have a reduced pixel are no error: the band just has no corners.
  if (cellSize.empty()) return Status::kOk;
  CornerWorkspace workspace;
  RETURN_IF_FAILED(workspace.allocate(cellSize));

  for (int row = band.top; row < band.bottom(); ++row) {
    for (int column = band.left; column < band.right(); ++column) {
      // `blurred` begins at the band's first cell, so cells are counted from there and not from
      // the grid's origin.
      const Rect cell = shareOf(reducedSize, grid, {column - band.left, row - band.top, 1, 1});
      int count = 0;
      RETURN_IF_FAILED(goodFeaturesToTrack_P(blurred.window(cell), corners.subspan(total, grid.perCellLimit),
                                             count, static_cast<float>(grid.qualityLevel), kCellBlockSize,
                                             workspace));
      for (Point2f& corner : corners.subspan(total, count)) {
        corner = {corner.x + static_cast<float>(cell.left), corner.y + static_cast<float>(cell.top)};
      }
      total += count;
    }
  }
  return Status::kOk;
}

}  // namespace

int cornerSearchLevel(Size imageSize) {
  // 4000 x 3000 pixels give 750000 at level 2, which is too many, and 187500 at level 3, which is
  // the result.
  int level = kMinSearchLevel;
  while (imageSize.area() >> (2 * level) > kMaxSearchedPixels) ++level;
  return level;
}

Size cornerBlurSize(Size imageSize, Size roiSize) {
  const int level = cornerSearchLevel(imageSize);
  return {roiSize.width >> level, roiSize.height >> level};
}

int FindCorners_process(ConstPlane<uint8_t> image, Plane<uint8_t> blur, Rect roi, const CornerGrid& grid,
                        Rect band, std::span<Point2f> corners) {
  if (band.empty()) return 0;
  const int level = cornerSearchLevel(image.size());
  const Rect share = shareOf(roi.size(), grid, band);
  const Plane<uint8_t> blurred = blur.window(reducedBand(roi.size(), grid, band, level));

  int total = 0;
  Status status = blurKernelOptimized(
      image, blurred, {roi.left + share.left, roi.top + share.top, share.width, share.height}, level);
  // A limit of zero or less must not reach the search, where it would become the length of a
  // subspan.
  if (!failed(status) && grid.perCellLimit > 0) {
    status = searchCells(blurred, cornerBlurSize(image.size(), roi.size()), grid, band, corners, total);
  }
  if (failed(status)) {
    VEXA_LOG(kError, kTagVexa, "Error: goodFeaturesToTrack_P(): Cannot allocate memory");
    return kCornerSearchFailed;
  }

  // The band's reduced pixel (u, j) is centred on pixel (left + u S, top + j S) of the region, with (left,
  // top) the band's first pixel, which need not lie on a multiple of S.
  const float scale = static_cast<float>(1 << level);
  for (Point2f& corner : corners.first(total)) {
    corner = {static_cast<float>(share.left) + scale * corner.x,
              static_cast<float>(share.top) + scale * corner.y};
  }
  // Refinement needs the full-size image and positions in its scale, so it has to follow the loop
  // above. The origin turns positions within the region into image positions and back.
  FindCorners_refine(image, corners.first(total), {roi.left, roi.top});
  return total;
}

Status CornerWorkspace::allocate(Size cellSize) {
  RETURN_IF_FAILED(gx.allocate(cellSize));
  RETURN_IF_FAILED(gy.allocate(cellSize));
  RETURN_IF_FAILED(eigenvalues.allocate(cellSize));
  // One entry per pixel, so collectCandidates can append without checking for room.
  return candidates.allocate(cellSize.area());
}

Status goodFeaturesToTrack_P(ConstPlane<uint8_t> cell, std::span<Point2f> corners, int& count,
                             float qualityLevel, int blockSize, CornerWorkspace& workspace) {
  // The workspace must have been allocated for exactly this cell size, as later steps take their
  // dimensions from its planes.
  conv2DSeperable(cell, workspace.gx, workspace.gy);
  const std::optional<float> best = calcEigenValue(workspace.gx, workspace.gy, workspace.eigenvalues);
  if (!best) return Status::kFailed;

  const auto candidates = collectCandidates(workspace, blockSize / 2, *best * qualityLevel);
  // Suppression takes candidates in the order given, so the sort is what lets the stronger of two
  // close corners win.
  qSortFloat(candidates);
  const Status status = non_maxima_suppression(candidates, cell.size(), corners, count);
  if (failed(status)) VEXA_LOG(kError, kTagVexa, "Error: non_maxima_suppression(): Cannot allocate memory");
  return status;
}

Status non_maxima_suppression(std::span<const CornerCandidate<float>> candidates, Size cellSize,
                              std::span<Point2f> corners, int& count) {
  PlaneBuffer<uint8_t> nmsMap;
  if (failed(nmsMap.allocate(cellSize, Fill::kZeros))) {
    VEXA_LOG(kError, kTagVexa, "Error: non_maxima_suppression(): Cannot allocate memory for nmsMap");
    return Status::kFailed;
  }
  count = 0;
  for (const CornerCandidate<float>& candidate : candidates) {
    if (count == std::ssize(corners)) break;
    const Point pixel{static_cast<int>(candidate.x), static_cast<int>(candidate.y)};
    // Only taken candidates mark the map. One taken at (20, 20) blocks 15 to 25 in both
    // directions, so (26, 20) can still be taken, while a blocked candidate blocks nothing itself.
    if (nmsMap.at(pixel.x, pixel.y)) continue;
    populateNMSMap(nmsMap, pixel, kSuppressionRadius);
    corners[count++] = {candidate.x, candidate.y};
  }
  return Status::kOk;
}

void populateNMSMap(Plane<uint8_t> map, Point centre, int radius) {
  const int side = 2 * radius + 1;
  const Rect square = intersection({centre.x - radius, centre.y - radius, side, side}, map.bounds());
  if (!square.empty()) fillPlane(map.window(square), 1);
}

}  // namespace arx
