// One worker's memory for lines, tables and scratch rows: carved in order, and rewound after each run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <type_traits>
#include <vector>

#include "image/buffer.h"
#include "runtime/system_thread.h"

namespace arx::FilterGraph {

class LineMemAllocator {
 public:
  // This many bytes before and after every request may be read.
  static constexpr size_t kSlack = 64;

  // Takes its blocks when they are first needed.
  LineMemAllocator() = default;

  // Obtains and clears a first block of some `size` bytes on a thread of its own.
  explicit LineMemAllocator(size_t size);

  // Room for `count` elements, valid until reset() and holding whatever was there. Null on failure.
  template <typename T>
  [[nodiscard]] T* allocate(size_t count) {
    static_assert(std::is_trivially_copyable_v<T>);
    return static_cast<T*>(carve(count, sizeof(T)));
  }

  // Rewinds every request and keeps the blocks.
  void reset();

  // Lets a test fill every request of the process with one byte, to expose reads of stale memory.
  static void poisonRequests(std::optional<uint8_t> byte);

 private:
  Status init();
  Status addBlock(size_t bytes, Fill fill = Fill::kNothing);
  void waitForFirstBlock();
  void* carve(size_t count, size_t elementSize);

  size_t mBlockSize = size_t{1} << 16;
  std::vector<Buffer<uint8_t>> mBlocks;
  size_t mCurrent = 0;  // the block being carved
  size_t mUsed = 0;     // bytes taken from it
  SystemThread mInitThread;
};

}  // namespace arx::FilterGraph
