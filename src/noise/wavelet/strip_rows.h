// The rows that one strip of the wavelet filter works on. All are addressed by their row in the plane, and a
// row beyond the plane's top or bottom is the nearest one inside it.
#pragma once

#include <algorithm>
#include <cstdint>

#include "image/buffer.h"
#include "image/plane.h"
#include "platform/status.h"

namespace arx {

struct SWTInput {
  ConstPlane<uint8_t> src;  // the whole plane
  int firstRow = 0;         // the strip's output rows
  int numRows = 0;

  int endRow() const { return firstRow + numRows; }
};

// The newest few rows of a 16-bit plane. Each has kBorder spare columns on either side.
class SWTRowRing {
 public:
  static constexpr int kBorder = 2;

  Status allocate(Size plane, int rows);

  int16_t* operator[](int y) const { return mRing.row(std::clamp(y, 0, mLastRow) % mRing.height); }

 private:
  Buffer<int16_t> mStorage;
  Plane<int16_t> mRing;
  int mLastRow = 0;
};

// Replicates the ends of a row into the columns before and after it.
template <typename T>
void padSWTRow(T* row, int width, int before, int after) {
  std::fill_n(row - before, before, row[0]);
  std::fill_n(row + width, after, row[width - 1]);
}

// The unfiltered source rows of a strip and of its surroundings, read where they lie.
class SWTSourceRows {
 public:
  explicit SWTSourceRows(const SWTInput& input) : mInput(input) {}

  // Copies so many rows above and below the strip, for when its neighbours will overwrite them.
  Status preserve(int above, int below);

  const uint8_t* operator[](int y) const;

 private:
  SWTInput mInput;
  PlaneBuffer<uint8_t> mAbove;
  PlaneBuffer<uint8_t> mBelow;
};

}  // namespace arx
