/*
 * Hands out zeroed memory in whole pages, from mmap or, when that fails, from the heap. A header
 * page before each block tells unmap_pages which of the two to release it to.
 */
#include "runtime/page_pool.h"

#include <sys/mman.h>

#include <cstdlib>

#include "image/fixed_point.h"
#include "platform/fault_injection.h"

namespace arx {
namespace {

constexpr int kPageSize = 4096;

// Opens the page before the caller's bytes.
struct BlockHeader {
  uint32_t mappedLength;  // 0 for a block from the heap
};

}  // namespace

void* map_pages(unsigned bytes) {
  // Computed in 64 bits so that large requests cannot wrap. 5000 bytes take 4096 + 8192 = 12288.
  const uint64_t length = kPageSize + roundUpTo(uint64_t{bytes}, kPageSize);
  if (length > INT32_MAX) return nullptr;

  void* start = MAP_FAILED;
  if (!isInjectedFailure(Resource::kMemory)) {
    start = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
  }
  if (start != MAP_FAILED) {
    static_cast<BlockHeader*>(start)->mappedLength = static_cast<uint32_t>(length);
  } else {
    // calloc leaves mappedLength at 0, which marks the block as the heap's.
    start = std::calloc(length, 1);
  }
  return start ? static_cast<uint8_t*>(start) + kPageSize : nullptr;
}

void unmap_pages(void* block) {
  if (!block) return;
  // Valid only for pointers that map_pages returned.
  void* start = static_cast<uint8_t*>(block) - kPageSize;
  if (const uint32_t length = static_cast<BlockHeader*>(start)->mappedLength; length != 0) {
    munmap(start, length);
  } else {
    std::free(start);
  }
}

}  // namespace arx
