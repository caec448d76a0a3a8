#include "image/buffer.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "platform/fault_injection.h"
#include "platform/huge_pages.h"

namespace arx::detail {
namespace {

// The sanitizers know a block's exact bounds and lifetime only when it comes from the heap.
#ifdef TARNIK_SANITIZED
constexpr bool kUsesHugePages = false;
#else
constexpr bool kUsesHugePages = true;
#endif

bool belongsInHugePages(size_t bytes) { return kUsesHugePages && bytes >= kHugePageSlotBytes / 2; }

}  // namespace

void* allocateElements(size_t count, size_t elementSize, Fill fill) {
  if (isInjectedFailure(Resource::kMemory) || count > PTRDIFF_MAX / elementSize) return nullptr;
  const size_t bytes = std::max<size_t>(count * elementSize, 1);  // null means failure, never "no elements"
  if (belongsInHugePages(bytes)) return allocateInHugePages(bytes, fill == Fill::kZeros);
  return fill == Fill::kZeros ? std::calloc(bytes, 1) : std::malloc(bytes);
}

void FreeElements::operator()(void* elements) const {
  if (belongsInHugePages(bytes)) return freeInHugePages(elements, bytes);
  std::free(elements);
}

}  // namespace arx::detail
