#include "registration/select_features.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "image/fixed_point.h"
#include "platform/log.h"

namespace arx {
namespace {

constexpr size_t kMinRegionPoints = 4;  // for an affine map of a region
constexpr size_t kMinJudgedRegionPoints = 2;
constexpr size_t kMinRegionsForVariance = 9;
constexpr double kMaxTranslationVariance = 100;
constexpr double kMaxDeviations = 2;
// Tracking leaves a point a few tenths of a pixel from where it belongs. Where a frame's points agree that
// closely, two deviations are less than that, and a point so near the mean is no outlier.
constexpr double kMinOutlierDistance = 0.5;  // pixels

using Region = std::vector<int>;  // the indices of its corners

// How well one frame fits in one region.
struct HeapElem {
  int frame;
  double sum;  // of the squared residuals
  int pairs;
};

// The translation of one region in one frame.
struct RgnAffineResult {
  double tx, ty;
  int region;
};

// A binary heap with the smallest sum on top. Equal sums are common and their order shows in the region
// errors, so it is not left to the standard library.
class Ranking {
 public:
  bool empty() const { return mHeap.empty(); }

  void push(HeapElem entry) {
    mHeap.push_back(entry);
    for (size_t i = mHeap.size() - 1; i > 0 && !isBetter((i - 1) / 2, i); i = (i - 1) / 2) {
      std::swap(mHeap[i], mHeap[(i - 1) / 2]);
    }
  }

  HeapElem pop() {
    const HeapElem top = std::exchange(mHeap.front(), HeapElem(mHeap.back()));
    mHeap.pop_back();
    for (size_t i = 0, child = 1; child < mHeap.size(); i = child, child = 2 * i + 1) {
      if (child + 1 < mHeap.size() && !isBetter(child, child + 1)) ++child;
      if (!isBetter(child, i)) break;
      std::swap(mHeap[i], mHeap[child]);
    }
    return top;
  }

 private:
  bool isBetter(size_t first, size_t second) const { return mHeap[first].sum < mHeap[second].sum; }

  std::vector<HeapElem> mHeap;
};

// Mean and sample variance. With a single value the variance is not a number, and exceeds no limit.
class Statistics {
 public:
  void add(double value) { change(value, 1); }
  void remove(double value) { change(value, -1); }

  double mean() const { return mSum / mCount; }
  double variance() const { return (mSquares - mSum * mSum / mCount) / (mCount - 1); }
  bool isOutlier(double value) const {
    const double distance = std::abs(value - mean());
    return distance > kMinOutlierDistance && distance > kMaxDeviations * std::sqrt(variance());
  }

 private:
  void change(double value, int sign) {
    mCount += sign;
    mSum += sign * value;
    mSquares += sign * value * value;
  }

  double mCount = 0, mSum = 0, mSquares = 0;
};

// The column and row of the grid cell that a point lies in; they may be beyond the grid.
Point cellOf(Point2f point, Size area, Size grid) {
  const Size cell{area.width / grid.width, area.height / grid.height};
  return {truncateSaturated(point.x / static_cast<float>(cell.width)),
          truncateSaturated(point.y / static_cast<float>(cell.height))};
}

void loseRegion(const Region& region, std::span<Point2f> points) {
  for (const int i : region) points[i] = kLostPoint;
}

// A corner outside all regions takes part only in the test of single displacements.
std::vector<Region> sortIntoRegions(const PointLists& lists, Size window, Size grid) {
  std::vector<Region> regions(grid.area());
  for (int i = 0; i < lists.nPts; ++i) {
    const Point2f corner = lists.of(lists.reference)[i];
    if (corner.lost()) {
      for (int frame = 0; frame < lists.nFrames; ++frame) lists.of(frame)[i] = kLostPoint;
      continue;
    }
    const Point cell = cellOf(corner, window, grid);
    const int64_t region = int64_t{cell.y} * grid.width + cell.x;
    if (region < 0 || region >= kRegionCount) VEXA_LOG(kError, kTagVexa, "Region computation error");
    if (region >= 0 && region < std::ssize(regions)) regions[region].push_back(i);
  }
  return regions;
}

// Too few pairs for an affine map, or pairs on one line, are judged by their mean displacement.
MotionFit fitRegion(const PointPairs& pairs) {
  MotionFit fit;
  if (pairs.size() >= kMinRegionPoints && !failed(getAffineMatrix(pairs, fit))) return fit;
  Statistics dx, dy;
  for (const auto& [source, destination] : pairs) {
    dx.add(destination.x - source.x);
    dy.add(destination.y - source.y);
  }
  return {1, 0, dx.mean(), 0, 1, dy.mean()};
}

double residualSum(const PointPairs& pairs, const MotionFit& fit) {
  double sum = 0;
  for (const auto& [source, destination] : pairs) {
    const Point2f predicted = fit.map(source);
    const float dx = predicted.x - static_cast<float>(destination.x);
    const float dy = predicted.y - static_cast<float>(destination.y);
    sum += dx * dx;
    sum += dy * dy;
  }
  return sum;
}

// Fits one region in every frame, and appends its translation to the list of each frame with enough pairs.
std::vector<HeapElem> fitFrames(const PointLists& lists, const Region& region, int regionIndex,
                                std::span<std::vector<RgnAffineResult>> translations) {
  const std::span<const Point2f> corners = lists.of(lists.reference);
  std::vector<HeapElem> fits;
  for (int frame = 0; frame < lists.nFrames; ++frame) {
    const std::span<Point2f> points = lists.of(frame);
    PointPairs pairs;
    for (const int i : region) {
      if (!points[i].lost()) pairs.emplace_back(corners[i], points[i]);
    }
    // A lone pair fits however wild it is, and where tracking lost all its neighbours it often is wild.
    if (pairs.size() == 1) loseRegion(region, points);
    const MotionFit fit = fitRegion(pairs);
    if (pairs.size() >= kMinRegionPoints) translations[frame].push_back({fit.tx, fit.ty, regionIndex});
    fits.push_back({frame, residualSum(pairs, fit), static_cast<int>(pairs.size())});
  }
  return fits;
}

// Takes the frames from the best fit on, and removes the region from all once their mean residual fails.
void keepConsistentFrames(const PointLists& lists, const Region& region, std::span<const HeapElem> fits,
                          float threshold, std::span<float> errors) {
  Ranking ranking;
  for (const HeapElem& fit : fits) ranking.push(fit);

  double sum = 0;
  int pairs = 0;
  bool consistent = true;
  while (!ranking.empty()) {
    // Every frame counts for its own pairs, so that points lost in one frame cannot take the region from
    // the others. A frame with none has nothing to judge.
    const HeapElem entry = ranking.pop();
    if (entry.pairs == 0) continue;
    sum += entry.sum;
    pairs += entry.pairs;
    errors[entry.frame] = static_cast<float>(sum / pairs);
    consistent = consistent && sum < double{threshold} * pairs;
    if (!consistent) loseRegion(region, lists.of(entry.frame));
  }
}

void removeStrayRegions(std::vector<RgnAffineResult>& translations, std::span<const Region> regions,
                        std::span<Point2f> points) {
  Statistics tx, ty;
  for (const RgnAffineResult& entry : translations) {
    tx.add(entry.tx);
    ty.add(entry.ty);
  }
  while (translations.size() >= kMinRegionsForVariance &&
         (tx.variance() > kMaxTranslationVariance || ty.variance() > kMaxTranslationVariance)) {
    const auto farthest = std::ranges::max_element(translations, {}, [](const RgnAffineResult& entry) {
      return entry.tx * entry.tx + entry.ty * entry.ty;
    });
    loseRegion(regions[farthest->region], points);
    tx.remove(farthest->tx);
    ty.remove(farthest->ty);
    translations.erase(farthest);
  }
}

void removeStrayPoints(std::span<const Point2f> corners, std::span<Point2f> points) {
  Statistics dx, dy;
  for (size_t i = 0; i < points.size(); ++i) {
    if (points[i].lost()) continue;
    dx.add(points[i].x - corners[i].x);
    dy.add(points[i].y - corners[i].y);
  }
  for (size_t i = 0; i < points.size(); ++i) {
    if (points[i].lost()) continue;
    if (dx.isOutlier(points[i].x - corners[i].x) || dy.isOutlier(points[i].y - corners[i].y)) {
      points[i] = kLostPoint;
    }
  }
}

}  // namespace

int SelectFeatures(const PointLists& lists, Size window, std::span<float> regionErrors, Size grid,
                   float threshold) {
  const std::vector<Region> regions = sortIntoRegions(lists, window, grid);
  std::vector<std::vector<RgnAffineResult>> translations(lists.nFrames);

  for (int index = 0; index < std::ssize(regions); ++index) {
    const Region& region = regions[index];
    const std::span<float> errors = regionErrors.subspan(index * lists.nFrames, lists.nFrames);
    std::ranges::fill(errors, kNoFitError);
    // Small windows have few corners in each region, so a region too small for an affine map is still
    // judged, by its mean displacement. A lone corner cannot be judged at all.
    if (region.size() >= kMinJudgedRegionPoints) {
      keepConsistentFrames(lists, region, fitFrames(lists, region, index, translations), threshold, errors);
      continue;
    }
    for (int frame = 0; frame < lists.nFrames; ++frame) {
      if (frame != lists.reference) loseRegion(region, lists.of(frame));
    }
  }

  for (int frame = 0; frame < lists.nFrames; ++frame) {
    removeStrayRegions(translations[frame], regions, lists.of(frame));
    removeStrayPoints(lists.of(lists.reference), lists.of(frame));
  }
  return lists.nPts;
}

int SelectRegionFeatures(std::span<Point2f> points, Size imageSize, int limit) {
  constexpr int kLastCell = kRegionGridSide - 1;
  std::array<int, kRegionCount> keptInCell{};
  int kept = 0;
  for (Point2f& point : points) {
    if (point.lost()) continue;
    const Point cell = cellOf(point, imageSize, {kRegionGridSide, kRegionGridSide});
    int& inCell =
        keptInCell[std::clamp(cell.y, 0, kLastCell) * kRegionGridSide + std::clamp(cell.x, 0, kLastCell)];
    if (inCell < limit) {
      ++inCell;
      ++kept;
    } else {
      point = kLostPoint;
    }
  }
  return kept;
}

}  // namespace arx
