// Rows addressed by their position in the frame, of which only the latest few need be kept.
#pragma once

#include <algorithm>
#include <array>

#include "image/plane.h"

namespace arx {

// Rows as far apart as `slots` is high share their memory. With a slot for every row it is a whole plane.
template <typename T>
struct RowRing {
  Plane<T> slots;
  Rect bounds;  // in frame coordinates; may reach outside the frame

  static RowRing whole(Plane<T> plane) { return {plane, plane.bounds()}; }

  // Column bounds.left of row y.
  T* row(int y) const { return slots.row((y - bounds.top) % slots.height); }
  T* clampedRow(int y) const { return row(std::clamp(y, bounds.top, bounds.bottom() - 1)); }
  T* from(int x, int y) const { return row(y) + (x - bounds.left); }

  // The N rows centred on row y, top first.
  template <size_t N>
  std::array<const T*, N> rowsAround(int y) const {
    std::array<const T*, N> rows;
    for (int j = 0; j < int{N}; ++j) rows[j] = row(y - int{N / 2} + j);
    return rows;
  }

  operator RowRing<const T>() const { return {slots, bounds}; }
};

}  // namespace arx
