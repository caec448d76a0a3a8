// Memory straight from the system, with every page faulted in at once.
#pragma once

#include <cstddef>
#include <cstdint>

namespace arx {

// At least `bytes` zeroed bytes, or null. They come from the heap when the system maps none.
[[nodiscard]] void* map_pages(unsigned bytes);

// Releases a block of map_pages; null is ignored.
void unmap_pages(void* block);

// Owns one such block.
class MemPool {
 public:
  explicit MemPool(unsigned bytes)
      : mBase(static_cast<uint8_t*>(map_pages(bytes))), mEnd(mBase ? mBase + bytes : nullptr) {}
  ~MemPool() { unmap_pages(mBase); }
  MemPool(const MemPool&) = delete;
  MemPool& operator=(const MemPool&) = delete;

  uint8_t* data() const { return mBase; }  // null when no memory was obtained
  size_t size() const { return mEnd - mBase; }

 private:
  uint8_t* mBase;
  uint8_t* mEnd;
};

}  // namespace arx
