#include "fusion/border_fade.h"

#include <algorithm>
#include <type_traits>

#include "fusion/box_sums.h"
#include "fusion/weights_neon.h"
#include "image/buffer.h"
#include "platform/cpu.h"

namespace arx {
namespace {

constexpr int kFadeBoxSide = 8;
constexpr int kFadeBandDepth = 8;  // how far a band reaches past the innermost corner of its side

// The column at which the line through two corners meets row y.
int64_t edgeColumn(Point from, Point to, int y) {
  if (from.y == to.y) return from.x;
  return from.x + int64_t{to.x - from.x} * (y - from.y) / (to.y - from.y);
}

template <typename T>
void clearColumns(Plane<T> weights, Plane<uint16_t> weightSum, int y, int64_t begin, int64_t end) {
  const int left = static_cast<int>(std::clamp<int64_t>(begin, 0, weights.width));
  const int count = static_cast<int>(std::clamp<int64_t>(end, left, weights.width)) - left;
  T* row = weights.row(y) + left;
  if (!weightSum.empty()) {
    uint16_t* sums = weightSum.row(y) + left;
    int i = 0;
    if constexpr (kHasNeon && std::is_same_v<T, uint16_t>) i = neon::withdrawWeights(row, sums, count);
    for (; i < count; ++i) sums[i] -= row[i];
  }
  std::fill_n(row, count, 0);
}

template <typename T>
void clearOutside(Plane<T> weights, Plane<uint16_t> weightSum, const Quadrilateral& corners) {
  const Point topLeft = corners[0], bottomLeft = corners[1], topRight = corners[2], bottomRight = corners[3];
  for (int y = 0; y < weights.height; ++y) {
    if (y < std::min(topLeft.y, topRight.y) || y > std::max(bottomLeft.y, bottomRight.y)) {
      clearColumns(weights, weightSum, y, 0, weights.width);
      continue;
    }
    // Above or below a side's own corners, the slanted top or bottom edge is the limit.
    const auto limit = [&](Point top, Point bottom) {
      if (y < top.y) return edgeColumn(topLeft, topRight, y);
      return y <= bottom.y ? edgeColumn(top, bottom, y) : edgeColumn(bottomLeft, bottomRight, y);
    };
    clearColumns(weights, weightSum, y, 0, limit(topLeft, bottomLeft));
    clearColumns(weights, weightSum, y, limit(topRight, bottomRight) + 1, weights.width);
  }
}

// The top, bottom, left and right band; empty along a side of the map that the frame reaches.
std::array<Rect, 4> fadeBands(Size map, const Quadrilateral& corners) {
  const auto [topLeft, bottomLeft, topRight, bottomRight] = corners;
  const auto nearEnd = [](int inner, int side) {
    return inner > 0 ? std::min(inner + kFadeBandDepth, side) : 0;
  };
  const auto farStart = [](int inner, int side) {
    return inner < side - 1 ? std::max(inner - kFadeBandDepth, 0) : side;
  };
  const int top = nearEnd(std::max(topLeft.y, topRight.y), map.height);
  const int bottom = farStart(std::min(bottomLeft.y, bottomRight.y), map.height);
  const int left = nearEnd(std::max(topLeft.x, bottomLeft.x), map.width);
  const int right = farStart(std::min(topRight.x, bottomRight.x), map.width);
  return {{{0, 0, map.width, top},
           {0, bottom, map.width, map.height - bottom},
           {0, top, left, bottom - top},
           {right, top, map.width - right, bottom - top}}};
}

// Replaces the band's weights by the truncated mean of those that the map held before the call.
template <typename T>
void boxBlur(Plane<T> weights, Plane<uint16_t> weightSum, Rect band, BoxScratch scratch) {
  if (band.empty()) return;
  slideBox(kFadeBoxSide, weights.size(), band, scratch, boxRowsOf(weights), [=](int y, BoxRowStep step) {
    T* row = &weights.at(band.left, y);
    uint16_t* sums = weightSum.empty() ? nullptr : &weightSum.at(band.left, y);
    for (int i = 0; i < step.count; ++i) {
      const auto mean = static_cast<T>(step.advance(i) / (kFadeBoxSide * kFadeBoxSide));
      if (sums) sums[i] += mean - row[i];
      row[i] = mean;
    }
  });
}

template <typename T>
Status blurEdges(Plane<T> weights, Plane<uint16_t> weightSum, Quadrilateral corners, int mapStep) {
  for (Point& corner : corners) {
    corner = {(corner.x * mapStep) >> kPositionBits, (corner.y * mapStep) >> kPositionBits};
  }
  clearOutside(weights, weightSum, corners);

  // A band is rewritten in place, so it goes through in one piece and the scratch is as wide as the map.
  PlaneBuffer<uint16_t> lines;
  Buffer<uint32_t> sums;
  RETURN_IF_FAILED(lines.allocate(BoxScratch::linesFor(kFadeBoxSide, weights.width)));
  RETURN_IF_FAILED(sums.allocate(weights.width));
  for (const Rect band : fadeBands(weights.size(), corners)) {
    boxBlur(weights, weightSum, band, {lines, sums.data()});
  }
  return Status::kOk;
}

}  // namespace

Status vkt_blurEdges(Plane<uint16_t> weights, Plane<uint16_t> weightSum, const Quadrilateral& valid,
                     int mapStep) {
  return blurEdges(weights, weightSum, valid, mapStep);
}

Status vkt_blurEdges_8bit(Plane<uint8_t> weights, const Quadrilateral& valid) {
  return blurEdges(weights, {}, valid, kHalfMapStep);
}

}  // namespace arx
