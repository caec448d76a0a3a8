#include "platform/huge_pages.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstring>
#include <mutex>
#include <new>

namespace arx {
namespace {

size_t unitsFor(size_t bytes, size_t unit) { return (bytes + unit - 1) / unit; }

size_t wholePages(size_t bytes) { return unitsFor(bytes, kHugePageBytes) * kHugePageBytes; }

size_t misalignment(const void* address, size_t alignment) {
  return reinterpret_cast<uintptr_t>(address) % alignment;
}

// To align the pages, more is mapped and the ends are cut off.
uint8_t* mapHugePages(size_t length, size_t alignment) {
  void* const mapping =
      mmap(nullptr, length + alignment, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapping == MAP_FAILED) return nullptr;
  const size_t lead = alignment - misalignment(mapping, alignment);
  uint8_t* const pages = static_cast<uint8_t*>(mapping) + lead;
  munmap(mapping, lead);
  if (lead < alignment) munmap(pages + length, alignment - lead);
  madvise(pages, length, MADV_HUGEPAGE);
  return pages;
}

// Ranges of one size, each aligned to that size and handed out in 64 slots.
class SharedRanges {
 public:
  explicit constexpr SharedRanges(size_t slotBytes) : mSlotBytes(slotBytes) {}

  // Sharing pays when a range has room for two such blocks.
  bool suits(size_t bytes) const { return bytes <= (kSlots - 1) / 2 * mSlotBytes; }

  // Takes the first gap that is long enough, at the latest in a new range.
  void* take(size_t bytes, bool zeroed) {
    std::unique_lock lock(mLock);
    for (Range** link = &mOldest;; link = &(*link)->next) {
      if (!*link) {
        void* const fresh = mapHugePages(rangeBytes(), rangeBytes());
        if (!fresh) return nullptr;
        *link = new (fresh) Range;
      }
      Range* const range = *link;
      for (size_t first = 1; first + unitsFor(bytes, mSlotBytes) <= kSlots; ++first) {
        const uint64_t slots = slotsOf(first, bytes);
        if (range->taken & slots) continue;
        const bool needsClearing = zeroed && (range->used & slots);
        range->taken |= slots;
        range->used |= slots;
        lock.unlock();
        void* const block = reinterpret_cast<uint8_t*>(range) + first * mSlotBytes;
        return needsClearing ? std::memset(block, 0, bytes) : block;
      }
    }
  }

  void giveBack(void* block, size_t bytes) {
    const size_t offset = misalignment(block, rangeBytes());
    auto* const range = reinterpret_cast<Range*>(static_cast<uint8_t*>(block) - offset);
    const std::lock_guard lock(mLock);
    range->taken &= ~slotsOf(offset / mSlotBytes, bytes);
    if (range->taken != Range().taken) return;
    Range** link = &mOldest;
    while (*link != range) link = &(*link)->next;
    *link = range->next;
    munmap(range, rangeBytes());
  }

 private:
  static constexpr size_t kSlots = 64;

  // Lies in the first slot of the range that it describes. The masks have a bit for each slot.
  struct Range {
    Range* next = nullptr;
    uint64_t taken = 1;
    uint64_t used = 1;  // taken now or earlier; the others still hold zeros
  };

  size_t rangeBytes() const { return kSlots * mSlotBytes; }
  uint64_t slotsOf(size_t first, size_t bytes) const {
    return ((uint64_t{1} << unitsFor(bytes, mSlotBytes)) - 1) << first;
  }

  const size_t mSlotBytes;
  std::mutex mLock;
  Range* mOldest = nullptr;
};

// For rows and small maps, and for planes of a few megabytes.
constinit SharedRanges gSingleHugePages(kHugePageSlotBytes), gEightHugePages(8 * kHugePageSlotBytes);

SharedRanges* rangesFor(size_t bytes) {
  if (gSingleHugePages.suits(bytes)) return &gSingleHugePages;
  return gEightHugePages.suits(bytes) ? &gEightHugePages : nullptr;
}

}  // namespace

void* allocateInHugePages(size_t bytes, bool zeroed) {
  if (SharedRanges* const ranges = rangesFor(bytes)) return ranges->take(bytes, zeroed);
  return mapHugePages(wholePages(bytes), kHugePageBytes);  // fresh pages are zero
}

void freeInHugePages(void* block, size_t bytes) {
  if (SharedRanges* const ranges = rangesFor(bytes)) return ranges->giveBack(block, bytes);
  munmap(block, wholePages(bytes));
}

}  // namespace arx
