/*
 * Turns an error map into blend weights with two box filters, each run in column tiles.
 * vkt_errorFilter sums the errors in large boxes and reduces each sum to a small class.
 * vkt_computeBlendWeight replaces the classes by their weights, sums those in smaller boxes, and
 * stores the capped results while adding them to the running weight sum.
 */
#include "fusion/blend_weights.h"

#include <algorithm>

#include "fusion/box_sums.h"
#include "fusion/weights_neon.h"
#include "image/fixed_point.h"
#include "platform/cpu.h"

namespace arx {
namespace {

constexpr int kErrorBoxSide = 32;
constexpr int kWeightBoxSide = 8;

// Wide enough for the prefetcher; the larger box then takes 72 KB of stack.
constexpr int kBoxTileWidth = 1024 - kErrorBoxSide;

// Slides the box down one column tile after the other. `emit` is also told the tile's first column.
template <int kSide, typename Load, typename Emit>
void slideBoxInTiles(Size map, Rect rect, Load load, Emit emit) {
  // The part outside the map is dropped, and when nothing is left nothing is written.
  rect = intersection(rect, Rect::of(map));
  if (rect.empty()) return;
  constexpr Size kLines = BoxScratch::linesFor(kSide, kBoxTileWidth);
  alignas(kCacheLineBytes) uint16_t lines[kLines.area()];
  alignas(kCacheLineBytes) uint32_t sums[kBoxTileWidth];
  // A rectangle 2000 wide gives tiles of 992, 992 and 16, which use the same scratch in turn.
  for (int x = rect.left; x < rect.right(); x += kBoxTileWidth) {
    const Rect tile{x, rect.top, std::min(kBoxTileWidth, rect.right() - x), rect.height};
    slideBox(kSide, map, tile, {Plane<uint16_t>::packed(lines, kLines), sums}, load,
             [&](int y, BoxRowStep step) { emit(x, y, step); });
  }
}

void classifyRow(BoxRowStep step, int level, uint8_t* __restrict classes) {
  int i = 0;
  if constexpr (kHasNeon) i = neon::classifyErrorRow(step, level, classes);
  for (; i < step.count; ++i) {
    // Compared in 32 bits, because a value of 256 narrowed first would become class 0 instead of
    // the worst one.
    classes[i] = std::min<uint32_t>(roundShift(step.advance(i), level), kWorstErrorClass);
  }
}

// Selecting by the class's two bits vectorises; indexing the table would not.
void lookUpRow(const uint8_t* classes, ClassWeights table, uint16_t* __restrict values, int count) {
  int i = 0;
  if constexpr (kHasNeon) i = neon::lookUpClassWeights(classes, table, values, count);
  const uint8_t w0 = table[0], w1 = table[1], w2 = table[2], w3 = table[3];
  for (; i < count; ++i) {
    // Class 2 has its low bit clear, so `high` is w2, and its second bit then picks `high`.
    const uint8_t low = classes[i] & 1 ? w1 : w0, high = classes[i] & 1 ? w3 : w2;
    values[i] = classes[i] & 2 ? high : low;
  }
}

void storeWeightRow(BoxRowStep step, uint16_t* __restrict weights, uint16_t* __restrict weightSum) {
  int i = 0;
  if constexpr (kHasNeon) i = neon::storeBlendWeightRow(step, weights, weightSum);
  for (; i < step.count; ++i) {
    weights[i] = std::min<uint32_t>(step.advance(i), kMaxBlendWeight);
    // Added, not set: the sum must be cleared before the first frame, and a second call for the
    // same rectangle would count its weights twice. It wraps above 65535, so the capped weights of
    // all frames must fit below that.
    weightSum[i] += weights[i];
  }
}

}  // namespace

void vkt_errorFilter(ConstPlane<uint16_t> error, Plane<uint8_t> classes, Rect rect, int level) {
  slideBoxInTiles<kErrorBoxSide>(error.size(), rect, boxRowsOf(error), [=](int x, int y, BoxRowStep step) {
    classifyRow(step, level, &classes.at(x, y));
  });
}

// The boxes at the border of `rect` reach beyond it, so the classes around it must be written
// before this runs.
void vkt_computeBlendWeight(ConstPlane<uint8_t> classes, Plane<uint16_t> weights, Plane<uint16_t> weightSum,
                            Rect rect, const ClassWeights& classWeights) {
  slideBoxInTiles<kWeightBoxSide>(
      classes.size(), rect,
      [=](int y, int left, int count, uint16_t* values) {
        // Looked up as each line is loaded, so the weights before filtering need no plane of their
        // own.
        lookUpRow(&classes.at(left, y), classWeights, values, count);
      },
      [=](int x, int y, BoxRowStep step) { storeWeightRow(step, &weights.at(x, y), &weightSum.at(x, y)); });
}

}  // namespace arx
