#include "fusion/warp.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "fusion/warp_rows.h"
#include "platform/log.h"

namespace arx {
namespace {

// The luma pixels that a cell spans on each axis.
constexpr int kLumaCellSide = 2;
constexpr int kChromaCellSide = 4;

// Longer than any grid is wide. A mirrored or collapsed transform would walk for ever.
constexpr int kMaxWalkSteps = 1 << 16;

Point lastCellOf(Size frame, int cellSide) { return {frame.width - cellSide, frame.height - cellSide}; }

bool hasChromaCell(Size frame) { return std::min(frame.width, frame.height) >= kChromaCellSide; }

// The grid step that leads toward the cells from 0 to `last`; (0, 0) for a cell among them.
Point stepToward(Point cell, Point last) {
  const auto along = [](int value, int limit) { return value < 0 ? 1 : value > limit ? -1 : 0; };
  return {along(cell.x, last.x), along(cell.y, last.y)};
}

// Moves each corner pixel by pixel until it maps to a cell from 0 to `last`.
std::optional<Quadrilateral> walkIntoFrame(Quadrilateral corners, Point last, const GridMapping& mapping) {
  for (Point& corner : corners) {
    for (int steps = 0;; ++steps) {
      const Point step = stepToward(mapping.calcAffineXY(corner), last);
      if (step == Point{}) break;
      if (steps == kMaxWalkSteps) return std::nullopt;
      corner = {corner.x + step.x, corner.y + step.y};
    }
  }
  return corners;
}

// How far the unclamped centre stays from the walked corners along one axis. `probes` are the two ends of
// the grid's far side across that axis, and `inward` leads from them to the row or column before.
int safetyMargin(std::array<Point, 2> probes, Point inward, int Point::*axis, Size frame,
                 const GridMapping& mapping) {
  const Point last = lastCellOf(frame, kChromaCellSide);
  bool outside = false;
  std::array<int, 2> before{};
  std::optional<int> farthest;  // of the probes beyond the frame's far side
  for (size_t i = 0; i < probes.size(); ++i) {
    const Point cell = mapping.calcAffineXY(probes[i]);
    outside |= stepToward(cell, last) != Point{};
    before[i] = std::max(mapping.calcAffineXY({probes[i].x + inward.x, probes[i].y + inward.y}).*axis, 0);
    if (cell.*axis > last.*axis) farthest = std::max(farthest.value_or(0), before[i]);
  }
  if (!outside) return 0;
  const int room = farthest ? lastCellOf(frame, 1).*axis - *farthest : 0;
  return std::max(room + std::abs(before[1] - before[0]), 0);
}

// Moves the walked corners of `region` inward, to even grid points that are still in it or on its far sides.
Quadrilateral shrinkCorners(Quadrilateral corners, Rect region, int windowWidth, Size frame,
                            const GridMapping& mapping) {
  const auto [topLeft, bottomLeft, topRight, bottomRight] =
      cornersOf({0, region.top, windowWidth, region.height});
  const int marginX = safetyMargin({topRight, bottomRight}, {-1, 0}, &Point::x, frame, mapping);
  const int marginY = safetyMargin({bottomLeft, bottomRight}, {0, -1}, &Point::y, frame, mapping);

  const Quadrilateral original = cornersOf(region);
  for (size_t i = 0; i < corners.size(); ++i) {
    const bool walked = corners[i] != original[i];
    const auto shrink = [walked](int value, bool near, int margin, int side) {
      if (walked) value = near ? evenCeil(value) : evenFloor(value);
      return near || side == 1 ? evenCeil(value + margin) : evenFloor(value - margin);
    };
    const int x = shrink(corners[i].x, i < 2, marginX, region.width);
    const int y = shrink(corners[i].y, i % 2 == 0, marginY, region.height);
    corners[i] = {std::clamp(x, region.left, region.right()), std::clamp(y, region.top, region.bottom())};
  }
  return corners;
}

// Resamples a region given in grid coordinates.
template <WarpBorder kBorder>
void __AccumulateOutput_process_bilinear(ConstNv21 frame, Nv21 warped, Rect region,
                                         const GridMapping& mapping) {
  if (region.empty()) return;
  const int x = region.left - mapping.origin.x;
  for (int gridY = region.top; gridY < region.bottom(); ++gridY) {
    const int y = gridY - mapping.origin.y;
    const Point start{region.left, gridY};
    warpRow<1, kBorder>(frame.luma, mapping, start, warped.luma.row(y) + x, region.width);
    if (y % 2 == 0 && y / 2 < warped.chroma.height) {
      warpRow<2, kBorder>(frame.chroma, mapping, start, warped.chroma.row(y / 2) + x, region.width);
    }
  }
}

// The border split. The grid points that map into the frame form a convex set, so the rectangle between four
// such corners needs no clamping. Where corners have crossed, bands overlap and write the same values twice.
void __AccumulateOutput_process_bilinear(ConstNv21 frame, Nv21 warped, Rect region,
                                         const GridMapping& mapping, const Quadrilateral& corners) {
  const auto [topLeft, bottomLeft, topRight, bottomRight] = corners;
  const int top = std::max(topLeft.y, topRight.y), bottom = std::min(bottomLeft.y, bottomRight.y);
  const int left = std::max(topLeft.x, bottomLeft.x), right = std::min(topRight.x, bottomRight.x);

  constexpr auto clamped = __AccumulateOutput_process_bilinear<WarpBorder::clamp>;
  constexpr auto unclamped = __AccumulateOutput_process_bilinear<WarpBorder::noop>;
  const struct {
    const char* name;
    Rect rect;
    decltype(clamped) kernel;
  } bands[] = {
      {"Top", {region.left, region.top, region.width, top - region.top}, clamped},
      {"Bottom", {region.left, bottom, region.width, region.bottom() - bottom}, clamped},
      {"Left", {region.left, top, left - region.left, bottom - top}, clamped},
      {"Right", {right, top, region.right() - right, bottom - top}, clamped},
      {"Center", {left, top, right - left, bottom - top}, unclamped},
  };
  for (const auto& [name, rect, kernel] : bands) {
    VEXA_LOG(kInfo, kTagAccumulate, "%s(%d,%d,%d,%d)", name, rect.left, rect.top, rect.width, rect.height);
    kernel(frame, warped, rect, mapping);
  }
}

Rect onGrid(Rect window, const GridMapping& mapping) {
  return {window.left + mapping.origin.x, window.top + mapping.origin.y, window.width, window.height};
}

}  // namespace

void AccumulateOutput_bilinear_process(ConstNv21 frame, Nv21 warped, Rect region,
                                       const GridMapping& mapping) {
  if (region.empty()) return;
  if (hasChromaCell(frame.size())) {
    __AccumulateOutput_process_bilinear<WarpBorder::clamp>(frame, warped, onGrid(region, mapping), mapping);
  } else {
    fillPlane(warped.window(region).luma, kNeutralChroma);
    fillPlane(warped.window(region).chroma, kNeutralChroma);
  }
}

void AccumulateOutput_process_bilinear(ConstNv21 frame, Nv21 warped, Rect region,
                                       const GridMapping& mapping) {
  if (region.empty()) return;
  const Rect gridRegion = onGrid(region, mapping);
  std::optional<Quadrilateral> walked;
  if (hasChromaCell(frame.size())) {
    walked = walkIntoFrame(cornersOf(gridRegion), lastCellOf(frame.size(), kChromaCellSide), mapping);
  }
  if (!walked) return AccumulateOutput_bilinear_process(frame, warped, region, mapping);

  const Quadrilateral corners = shrinkCorners(*walked, gridRegion, warped.luma.width, frame.size(), mapping);
  for (int i = 0; i < std::ssize(corners); ++i) {
    VEXA_LOG(kInfo, kTagAccumulate, "inbounds[%d]:(%d,%d)\n", i, corners[i].x, corners[i].y);
  }
  if (*walked == cornersOf(gridRegion)) {
    __AccumulateOutput_process_bilinear<WarpBorder::noop>(frame, warped, gridRegion, mapping);
  } else {
    __AccumulateOutput_process_bilinear(frame, warped, gridRegion, mapping, corners);
  }
}

Quadrilateral findValidRegion(Size frameSize, Size windowSize, const GridMapping& mapping) {
  std::optional<Quadrilateral> corners = walkIntoFrame(cornersOf(onGrid(Rect::of(windowSize), mapping)),
                                                       lastCellOf(frameSize, kLumaCellSide), mapping);
  if (!corners) return kEmptyQuadrilateral;
  for (Point& corner : *corners) corner = {corner.x - mapping.origin.x, corner.y - mapping.origin.y};
  return *corners;
}

}  // namespace arx
