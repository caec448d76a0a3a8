#include "filtergraph/line_memory.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <utility>

#include "image/fixed_point.h"

namespace arx::FilterGraph {
namespace {

constexpr size_t kBlockReserve = 1600;
constexpr int kElementGranule = 16;  // keeps every request as well aligned as its block
constexpr size_t kUsualRunBytes = size_t{1} << 20;
constexpr size_t kLargestRequest = size_t{1} << 30;

constexpr int kNoPoison = -1;
std::atomic<int> gPoison = kNoPoison;

}  // namespace

LineMemAllocator::LineMemAllocator(size_t size) : mBlockSize(size + kBlockReserve) {
  // Only a head start: if it fails, the first request takes a block itself, and reports that.
  static_cast<void>(mInitThread.start([this] { return init(); }));
}

// The system's pages come cleared, so the part of a large block that no graph reaches costs nothing.
Status LineMemAllocator::init() {
  RETURN_IF_FAILED(addBlock(mBlockSize, Fill::kZeros));
  std::memset(mBlocks.front().data(), 0, std::min(mBlockSize, kUsualRunBytes));  // has the pages mapped
  return Status::kOk;
}

Status LineMemAllocator::addBlock(size_t bytes, Fill fill) {
  Buffer<uint8_t> block;
  RETURN_IF_FAILED(block.allocate(bytes, fill));
  return withoutExceptions([&] { mBlocks.push_back(std::move(block)); });
}

void LineMemAllocator::waitForFirstBlock() { static_cast<void>(mInitThread.join()); }

void* LineMemAllocator::carve(size_t count, size_t elementSize) {
  waitForFirstBlock();
  if (count > kLargestRequest / elementSize) return nullptr;
  const size_t bytes = roundUpTo(count, kElementGranule) * elementSize + 2 * kSlack;

  for (; mCurrent < mBlocks.size() && mBlocks[mCurrent].size() - mUsed < bytes; ++mCurrent) mUsed = 0;
  if (mCurrent == mBlocks.size() && failed(addBlock(std::max(bytes, mBlockSize)))) return nullptr;

  uint8_t* request = mBlocks[mCurrent].data() + mUsed;
  mUsed += bytes;
  if (const int poison = gPoison; poison != kNoPoison) std::memset(request, poison, bytes);
  return request + kSlack;
}

void LineMemAllocator::reset() {
  waitForFirstBlock();
  mCurrent = 0;
  mUsed = 0;
}

void LineMemAllocator::poisonRequests(std::optional<uint8_t> byte) { gPoison = byte ? *byte : kNoPoison; }

}  // namespace arx::FilterGraph
