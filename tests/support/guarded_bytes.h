// Memory between two inaccessible pages, so that an overrun is fatal with or without a sanitizer.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <span>

namespace arx::test {

class GuardedBytes {
 public:
  // The end of the bytes that touches its guard page; only a whole number of pages touches both.
  enum class Tight { kFront, kBack };

  GuardedBytes(size_t size, Tight end) {
    const size_t page = sysconf(_SC_PAGESIZE), inner = (size + page - 1) / page * page;
    void* const start = mmap(nullptr, inner + 2 * page, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (start == MAP_FAILED) std::abort();
    mMapping = {static_cast<uint8_t*>(start), inner + 2 * page};
    mPages = mMapping.subspan(page, inner);
    mBytes = end == Tight::kFront ? mPages.first(size) : mPages.last(size);
    protect(PROT_READ | PROT_WRITE);
  }
  ~GuardedBytes() { munmap(mMapping.data(), mMapping.size()); }
  GuardedBytes(const GuardedBytes&) = delete;
  GuardedBytes& operator=(const GuardedBytes&) = delete;

  std::span<uint8_t> bytes() const { return mBytes; }
  void makeReadOnly() const { protect(PROT_READ); }

 private:
  void protect(int access) const {
    if (mprotect(mPages.data(), mPages.size(), access) != 0) std::abort();
  }

  std::span<uint8_t> mMapping, mPages, mBytes;
};

}  // namespace arx::test
