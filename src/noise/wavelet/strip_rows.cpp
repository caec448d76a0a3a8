/*
 * Holds or locates the rows that a strip reads and writes. A ring maps a row number to one of a
 * few aligned rows, and must be allocated before it is indexed. Source rows come from the plane,
 * or from the copies that preserve() takes before any strip writes.
 */
#include "noise/wavelet/strip_rows.h"

#include <memory>

#include "image/fixed_point.h"
#include "platform/cpu.h"

namespace arx {
namespace {

Status copyRows(ConstPlane<uint8_t> plane, int top, int count, PlaneBuffer<uint8_t>& copy) {
  if (count == 0) return Status::kOk;
  RETURN_IF_FAILED(copy.allocate({plane.width, count}));
  copyPlane(plane.rows(top, count), copy.view());
  return Status::kOk;
}

}  // namespace

// Column 0 of every row starts a cache line, so that no vector store straddles two.
Status SWTRowRing::allocate(Size plane, int rows) {
  const Size ring{roundUpTo(plane.width + 2 * kBorder, kCacheLineElements<int16_t>), rows};
  RETURN_IF_FAILED(mStorage.allocate(ring.area() + kCacheLineElements<int16_t>));
  void* first = mStorage.data() + kBorder;
  size_t slack = kCacheLineBytes;
  // Starting past the border keeps columns -2 and -1 inside the storage, and the extra line of
  // elements makes room for the shift.
  std::align(kCacheLineBytes, 0, first, slack);
  mRing = {static_cast<int16_t*>(first), plane.width, rows, ring.width};
  mLastRow = plane.height - 1;
  return Status::kOk;
}

Status SWTSourceRows::preserve(int above, int below) {
  RETURN_IF_FAILED(copyRows(mInput.src, mInput.firstRow - above, above, mAbove));
  return copyRows(mInput.src, mInput.endRow(), below, mBelow);
}

const uint8_t* SWTSourceRows::operator[](int y) const {
  y = std::clamp(y, 0, mInput.src.height - 1);
  // With the strip at row 64 and seven rows kept, row 60 is row 3 of the copy. An empty copy means
  // that the plane itself is read.
  if (y < mInput.firstRow && !mAbove.empty()) return mAbove.row(y - mInput.firstRow + mAbove.height);
  if (y >= mInput.endRow() && !mBelow.empty()) return mBelow.row(y - mInput.endRow());
  return mInput.src.row(y);
}

}  // namespace arx
