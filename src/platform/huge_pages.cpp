#include "platform/huge_pages.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstring>
#include <mutex>
#include <new>

namespace arx {
namespace {

constexpr size_t kSlotsPerPage = kHugePageBytes / kHugePageSlotBytes;

// Lies in the first slot of the page that it describes.
struct SharedPage {
  SharedPage* next = nullptr;
  uint64_t takenSlots = 1;  // a bit for each
  uint64_t usedSlots = 1;   // taken now or earlier; the others still hold zeros
};

constexpr size_t kLargestSharedBlock = kHugePageBytes - kHugePageSlotBytes;

std::mutex gSharedPagesLock;
SharedPage* gSharedPages = nullptr;  // the oldest first

size_t unitsFor(size_t bytes, size_t unit) { return (bytes + unit - 1) / unit; }

size_t offsetInPage(const void* address) { return reinterpret_cast<uintptr_t>(address) % kHugePageBytes; }

// Only an aligned range can be a huge page, so one page more is mapped and the ends are cut off.
uint8_t* mapPages(size_t count) {
  const size_t length = count * kHugePageBytes;
  void* const mapping =
      mmap(nullptr, length + kHugePageBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapping == MAP_FAILED) return nullptr;
  const size_t lead = kHugePageBytes - offsetInPage(mapping);
  uint8_t* const pages = static_cast<uint8_t*>(mapping) + lead;
  munmap(mapping, lead);
  if (lead < kHugePageBytes) munmap(pages + length, kHugePageBytes - lead);
  madvise(pages, length, MADV_HUGEPAGE);
  return pages;
}

// The bits of the slots that a block covers.
uint64_t slotsOf(size_t firstSlot, size_t bytes) {
  return ((uint64_t{1} << unitsFor(bytes, kHugePageSlotBytes)) - 1) << firstSlot;
}

struct Slots {
  void* start = nullptr;
  bool wereUsed = false;
};

// Takes the first gap that is long enough, at the latest in a new page.
Slots takeSlots(size_t bytes) {
  const size_t lastStart = kSlotsPerPage - unitsFor(bytes, kHugePageSlotBytes);
  const std::lock_guard lock(gSharedPagesLock);
  for (SharedPage** link = &gSharedPages;; link = &(*link)->next) {
    if (!*link) {
      void* const fresh = mapPages(1);
      if (!fresh) return {};
      *link = new (fresh) SharedPage;
    }
    SharedPage* const page = *link;
    for (size_t slot = 1; slot <= lastStart; ++slot) {
      const uint64_t slots = slotsOf(slot, bytes);
      if (page->takenSlots & slots) continue;
      const bool wereUsed = page->usedSlots & slots;
      page->takenSlots |= slots;
      page->usedSlots |= slots;
      return {reinterpret_cast<uint8_t*>(page) + slot * kHugePageSlotBytes, wereUsed};
    }
  }
}

void returnSlots(void* block, size_t bytes) {
  auto* const page = reinterpret_cast<SharedPage*>(static_cast<uint8_t*>(block) - offsetInPage(block));
  const std::lock_guard lock(gSharedPagesLock);
  page->takenSlots &= ~slotsOf(offsetInPage(block) / kHugePageSlotBytes, bytes);
  if (page->takenSlots != SharedPage().takenSlots) return;
  SharedPage** link = &gSharedPages;
  while (*link != page) link = &(*link)->next;
  *link = page->next;
  munmap(page, kHugePageBytes);
}

}  // namespace

void* allocateInHugePages(size_t bytes, bool zeroed) {
  if (bytes > kLargestSharedBlock) return mapPages(unitsFor(bytes, kHugePageBytes));  // fresh pages are zero
  const auto [block, wasUsed] = takeSlots(bytes);
  if (zeroed && wasUsed) std::memset(block, 0, bytes);
  return block;
}

void freeInHugePages(void* block, size_t bytes) {
  if (bytes <= kLargestSharedBlock) return returnSlots(block, bytes);
  munmap(block, unitsFor(bytes, kHugePageBytes) * kHugePageBytes);
}

}  // namespace arx
