// The square box sum behind the error classes, the blend weights and the border fade.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "image/plane.h"

namespace arx {

// How the box sums of a row follow from those of the row before.
struct BoxRowStep {
  uint32_t* sums;            // one per column, still to be advanced
  const uint16_t* entering;  // row sums
  const uint16_t* leaving;
  int count;

  uint32_t advance(int i) const { return sums[i] += entering[i] - leaving[i]; }
};

// Memory for boxes of one side over rectangles up to some width.
struct BoxScratch {
  static constexpr Size linesFor(int side, int width) { return {width + side, side + 3}; }

  Plane<uint16_t> lines;  // a ring of side + 1 rows of row sums, and two rows to work in
  uint32_t* sums;         // one per column
};

// out[i] = min(values[i] + ... + values[i + side - 1], 65535) for a side that is a power of two. Overwrites
// `values` and `spare`, which hold count + side - 1 elements.
void sumAlongRow(uint16_t* values, uint16_t* spare, int side, uint16_t* out, int count);

// Slides a box down `rect` of a map whose border repeats. On both axes the box reaches from side / 2 before
// to side / 2 - 1 after its pixel.
//   load(y, left, count, values)  fetches that many values of map row y
//   emit(y, step)                 must advance every column's sum, which gives the box sums of row y
// No row is loaded after it has been emitted, so `emit` may overwrite the map.
template <typename Load, typename Emit>
void slideBox(int side, Size map, Rect rect, BoxScratch scratch, Load load, Emit emit) {
  const int before = side / 2, padded = rect.width + side - 1;
  const int left = std::max(rect.left - before, 0), right = std::min(rect.right() + before - 1, map.width);
  const int first = left - (rect.left - before), end = first + right - left;
  const auto ringRow = [&](int index) { return scratch.lines.row(index % (side + 1)); };
  uint16_t* values = scratch.lines.row(side + 1);

  std::fill_n(scratch.sums, rect.width, 0);
  std::fill_n(ringRow(side), rect.width, 0);  // what leaves the box at the first row
  for (int index = 0; index < rect.height + side - 1; ++index) {
    load(std::clamp(rect.top - before + index, 0, map.height - 1), left, right - left, values + first);
    std::fill(values, values + first, uint16_t{values[first]});
    std::fill(values + end, values + padded, uint16_t{values[end - 1]});
    uint16_t* entering = ringRow(index);
    sumAlongRow(values, scratch.lines.row(side + 2), side, entering, rect.width);

    if (index < side - 1) {
      for (int i = 0; i < rect.width; ++i) scratch.sums[i] += entering[i];
    } else {
      emit(rect.top + index - (side - 1), BoxRowStep{scratch.sums, entering, ringRow(index + 1), rect.width});
    }
  }
}

// A `load` for slideBox that takes a map's values as they are.
template <typename T>
auto boxRowsOf(Plane<T> map) {
  return [map](int y, int left, int count, uint16_t* out) { std::copy_n(&map.at(left, y), count, out); };
}

}  // namespace arx
