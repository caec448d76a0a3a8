#include "image/buffer.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "platform/fault_injection.h"

namespace arx::detail {

void* allocateElements(size_t count, size_t elementSize, Fill fill) {
  if (isInjectedFailure(Resource::kMemory) || count > PTRDIFF_MAX / elementSize) return nullptr;
  const size_t bytes = std::max<size_t>(count * elementSize, 1);  // null means failure, never "no elements"
  return fill == Fill::kZeros ? std::calloc(bytes, 1) : std::malloc(bytes);
}

void FreeElements::operator()(void* elements) const { std::free(elements); }

}  // namespace arx::detail
