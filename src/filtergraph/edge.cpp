#include "filtergraph/edge.h"

#include <cstring>

#include "filtergraph/node.h"
#include "image/buffer.h"
#include "image/fixed_point.h"
#include "platform/log.h"

namespace arx::FilterGraph {
namespace {

constexpr int kPrefetchRows = 2;  // how far a root looks ahead of the line that it pushes
constexpr int kKeepInOuterCaches = 2;

// Lines in line memory, each starting a cache line, and addressed by image column.
class LineBlock {
 public:
  Status allocate(LineMemAllocator& memory, Range columns, int elementSize, int count) {
    // The lead-in keeps column 0 of the first line inside the block, though nothing is stored there.
    const int64_t start = int64_t{columns.start} * elementSize;
    const int64_t leadIn = roundUpTo(std::max<int64_t>(start, 0), kCacheLineBytes);
    const int64_t stride = roundUpTo(int64_t{columns.size()} * elementSize, kCacheLineBytes);
    const int64_t bytes = leadIn + stride * count + kCacheLineBytes;
    uint8_t* block = bytes <= INT32_MAX ? memory.allocate<uint8_t>(bytes) : nullptr;
    if (!block) return Status::kFailed;

    mFirst = block + leadIn + (-reinterpret_cast<uintptr_t>(block) % kCacheLineBytes);
    mStart = start;
    mStride = stride;
    mCount = count;
    return Status::kOk;
  }

  void clear() { std::memset(mFirst, 0, mStride * mCount); }

  // The lines in turn, over and over.
  uint8_t* next() {
    uint8_t* line = mFirst + mSlot * mStride - mStart;
    if (++mSlot == mCount) mSlot = 0;
    return line;
  }

 private:
  uint8_t* mFirst = nullptr;
  ptrdiff_t mStart = 0;
  ptrdiff_t mStride = 0;
  int mCount = 0;
  int mSlot = 0;
};

}  // namespace

EdgeGeometry EdgeGeometry::of(const ImageDesc& desc, int tag) {
  const int height = std::max(desc.input.bottom(), desc.input.height);
  const int width = std::max({desc.input.right(), desc.input.width, desc.stride});
  return {height, width, desc.calc == kWholeImage ? Rect{0, 0, width, height} : desc.calc, tag, desc.stepX};
}

IEdge::IEdge(const EdgeGeometry& geometry, size_t elementSize, Node* producer)
    : mGeometry(geometry), mElementSize(static_cast<int>(elementSize)) {
  replaceProducer(producer);
}

void IEdge::addNode(Node* consumer) {
  if (consumer && std::ranges::count(mConsumers, consumer) == 0) mConsumers.push_back(consumer);
}

void IEdge::removeNode(Node* consumer) { std::erase(mConsumers, consumer); }

void IEdge::replaceProducer(Node* producer) {
  if (producer) producer->registerOutput(this);
  if (mProducer) mProducer->unregisterOutput(this);
  mProducer = producer;
}

Status IEdge::initialize(int id) {
  mId = id;
  mPlane = boundPlane();
  mRequestedColumns = mRequestedRows = mColumns = mRows = mCopiedColumns = mCopiedRows = {};
  mZeroRowsAbove = mStaged = mPadded = false;
  mNumLines = 1;
  if (mPlane.data || !(isRoot() || isBound())) return Status::kOk;
  VEXA_LOG(kError, kTagFilterGraph, "no plane of the edge's type is bound to tag %d", getTag());
  return Status::kInvalid;
}

void IEdge::request(Range columns, Range rows) {
  mRequestedColumns = hull(mRequestedColumns, columns);
  mRequestedRows = hull(mRequestedRows, rows);
}

void IEdge::deliver(Range columns, Range rows) {
  if (columns.empty() || rows.empty()) return;
  mColumns = columns;
  mRows = rows;
}

void IEdge::deliverFromPlane() {
  const int step = std::max(mGeometry.stepX, 1);
  const Range plane{0, mPlane.size.width};
  const Range read = clampedTo(mRequestedColumns, plane);
  deliver(commonRange({roundDownTo(read.start, step), roundUpTo(read.end, step)}, plane),
          clampedTo(mRequestedRows, {0, mPlane.size.height}));
}

Status IEdge::finalize(LineMemAllocator& memory) {
  if (mRows.empty()) return Status::kOk;
  const Range span = hull(mColumns, mRequestedColumns);
  const Range tableRows = hull(mRows, mRequestedRows);

  // What this tile may touch of the plane: nothing, for an internal edge.
  const Rect whole = Rect::of(mPlane.size);
  const Rect own = isRoot() ? whole : intersection(mGeometry.calc, whole);
  const bool padded = span != mColumns;
  const bool rowsServeAsLines = !padded && columnsOf(own).contains(mColumns);
  const Range directRows = rowsServeAsLines ? rowsOf(own) : Range{};
  mCopiedColumns = commonRange(mColumns, columnsOf(own));
  mCopiedRows = rowsOf(own);

  // One entry to spare, for a producer that looks up its next line after the last.
  void** table = memory.allocate<void*>(tableRows.size() + 1);
  if (!table) return Status::kFailed;
  const auto entry = [&](int row) -> void*& { return table[row - tableRows.start]; };
  entry(tableRows.end) = nullptr;

  LineBlock ring;
  if (!directRows.contains(mRows)) {
    RETURN_IF_FAILED(ring.allocate(memory, span, mElementSize, mNumLines));
    // A producer that adds to its line must find defined values outside its tile, too.
    if (mZeroPadding || (isBound() && !isRoot())) ring.clear();
  }
  for (int row = mRows.start; row < mRows.end; ++row) {
    entry(row) = directRows.contains(row) ? planeRow(row) : ring.next();
  }

  void* above = entry(mRows.start);
  if (mZeroRowsAbove) {
    LineBlock zeroRow;
    RETURN_IF_FAILED(zeroRow.allocate(memory, span, mElementSize, 1));
    zeroRow.clear();
    above = zeroRow.next();
  }
  for (int row = tableRows.start; row < mRows.start; ++row) entry(row) = above;
  for (int row = mRows.end; row < tableRows.end; ++row) entry(row) = entry(mRows.end - 1);

  mLineTable = table;
  mFirstTableRow = tableRows.start;
  mPadded = padded && !mZeroPadding;
  mStaged = !rowsServeAsLines && !mCopiedColumns.empty();
  return Status::kOk;
}

uint8_t* IEdge::planeRow(int row) const {
  return static_cast<uint8_t*>(mPlane.data) + static_cast<ptrdiff_t>(row) * mPlane.pitch * mElementSize;
}

void IEdge::copyColumns(const void* from, void* to) const {
  const int offset = mCopiedColumns.start * mElementSize;
  const int bytes = mCopiedColumns.size() * mElementSize;
  std::memcpy(static_cast<uint8_t*>(to) + offset, static_cast<const uint8_t*>(from) + offset, bytes);
}

// The processor foresees neither a strip's jump from row to row nor the slanted path of a warp.
// Inlined by force: g++ drops the call of a function that does nothing but prefetch.
[[gnu::always_inline]] inline void IEdge::prefetchPlaneRow(int row) const {
  if (!mCopiedRows.contains(row) || mCopiedColumns.empty()) return;
  const uint8_t* bytes = planeRow(row);
  const int last = mCopiedColumns.end * mElementSize - 1;
  for (int at = mCopiedColumns.start * mElementSize; at < last + kCacheLineBytes; at += kCacheLineBytes) {
    __builtin_prefetch(bytes + std::min(at, last), /*write=*/0, kKeepInOuterCaches);
  }
}

void IEdge::loadLine() {
  if (mCopiedRows.contains(mHead)) copyColumns(planeRow(mHead), currentLine());
}

void IEdge::finishLine() {
  if (mStaged && !isRoot() && mCopiedRows.contains(mHead)) copyColumns(currentLine(), planeRow(mHead));
  if (!mPadded) return;
  const int step = std::clamp(mGeometry.stepX, 1, mColumns.size());
  replicate(currentLine(), mColumns, hull(mColumns, mRequestedColumns), step);
}

bool IEdge::processCurrent() {
  if (mHead >= mRows.end) return false;
  prefetchPlaneRow(mHead + kPrefetchRows);
  writeBegin();
  writeEnd();
  for (Node* consumer : mConsumers) consumer->enqueue();
  return true;
}

}  // namespace arx::FilterGraph
