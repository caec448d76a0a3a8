#include "filtergraph/failing_allocation.h"

#include <sanitizer/asan_interface.h>

#include <algorithm>
#include <cstdlib>
#include <new>

namespace {

// The nth operator new of this thread from now fails; 0 makes none fail.
thread_local int gAllocationsToGo = 0;

// The address sanitizer's marks of the frames that an exception has left stay as their cleanups set them, and
// g++ for ARM checks some temporaries before it marks them live again. This frame lies over them, and clears
// them once the exception has been caught.
[[gnu::noinline]] void clearLeftFrames() {
  char frames[1 << 15];
  ASAN_UNPOISON_MEMORY_REGION(frames, sizeof(frames));
}

}  // namespace

// Replaced for the whole binary; it refuses only what a FailingAllocation of the same thread asks for. The
// array and aligned forms keep the toolchain's own pairs.
void* operator new(std::size_t size) {
  if (gAllocationsToGo > 0 && --gAllocationsToGo == 0) throw std::bad_alloc();
  if (void* memory = std::malloc(std::max<std::size_t>(size, 1))) return memory;
  throw std::bad_alloc();
}

void* operator new(std::size_t size, const std::nothrow_t& /*unused*/) noexcept {
  try {
    return operator new(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t /*size*/) noexcept { std::free(memory); }
void operator delete(void* memory, const std::nothrow_t& /*unused*/) noexcept { std::free(memory); }

namespace arx::test {

FailingAllocation::FailingAllocation(int nth) { gAllocationsToGo = nth; }

FailingAllocation::~FailingAllocation() {
  gAllocationsToGo = 0;
  clearLeftFrames();
}

bool FailingAllocation::happened() const { return gAllocationsToGo == 0; }

}  // namespace arx::test
