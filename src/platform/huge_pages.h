// Memory in huge pages. A burst writes a few hundred megabytes of fresh memory, and taking that from the
// system in ordinary pages, one fault for every 4 KiB, can cost more than all the arithmetic.
//
// A large block has huge pages of its own. Smaller ones share a range of pages, which goes back to the system
// with its last block, so nothing is kept from one burst to the next. A system without huge pages backs the
// same addresses with ordinary ones, as they are touched.
#pragma once

#include <cstddef>

namespace arx {

inline constexpr size_t kHugePageBytes = 2 << 20;

// Blocks are made of whole slots.
inline constexpr size_t kHugePageSlotBytes = kHugePageBytes / 64;

// A block of 1 to PTRDIFF_MAX bytes that is aligned to a slot, or null. Any thread may call these.
[[nodiscard]] void* allocateInHugePages(size_t bytes, bool zeroed);
void freeInHugePages(void* block, size_t bytes);

}  // namespace arx
