/*
 * Tests allocateInHugePages and freeInHugePages from outside, through marks written into the
 * blocks and through the kernel's view of their addresses. One test has threads trade blocks at
 * random; the other follows two blocks of equal size until their memory is unmapped.
 */
#include "platform/huge_pages.h"

#include <gtest/gtest.h>
#include <sys/mman.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>
#include <span>
#include <thread>
#include <vector>

namespace arx::test {
namespace {

using Block = std::span<uint8_t>;

// Around the largest blocks that share one page, and eight pages.
constexpr size_t kSlot = kHugePageSlotBytes, kLargestShared = 8 * 31 * kSlot;
constexpr std::array<size_t, 8> kSizes = {1,          kSlot,          kSlot + 1,      5 * kSlot,
                                          31 * kSlot, 31 * kSlot + 1, kLargestShared, kLargestShared + 1};

Block zeroedBlock(size_t bytes) { return {static_cast<uint8_t*>(allocateInHugePages(bytes, true)), bytes}; }

// Replaces the last byte of every slot, and of the block; says whether they all held `expected`.
bool exchangeMarks(Block block, uint8_t expected, uint8_t mark) {
  bool intact = true;
  for (size_t start = 0; start < block.size(); start += kHugePageSlotBytes) {
    // The last slot may be partial: a block of kSlot + 1 bytes is marked at kSlot - 1 and at
    // kSlot. An empty block has no marks and counts as intact.
    uint8_t& byte = block[std::min(start + kHugePageSlotBytes, block.size()) - 1];
    intact &= byte == expected;
    byte = mark;
  }
  return intact;
}

bool isMapped(Block block) {
  unsigned char isResident = 0;
  // mincore fails for unmapped memory, so its return value is the answer and the residency byte is
  // ignored. It also fails for an address that is not page-aligned.
  return mincore(block.data(), 1, &isResident) == 0;
}

TEST(HugePages, BlocksOfSeveralThreadsComeZeroedAndNeverOverlap) {
  constexpr int kThreads = 3, kBlocksPerThread = 6, kRounds = 100;
  std::vector<std::jthread> threads;
  for (int thread = 0; thread < kThreads; ++thread) {
    threads.emplace_back([thread] {
      // Seeds start at 1 because this generator treats 0 like 1, which would give two threads the
      // same sequence.
      std::minstd_rand random(thread + 1);
      std::array<Block, kBlocksPerThread> blocks;
      for (int round = 0; round < kRounds; ++round) {
        const size_t index = random() % blocks.size();
        // Marks run from 1 to 18, one for each thread and index, and so differ from each other and
        // from fresh zeros.
        const auto mark = static_cast<uint8_t>(1 + thread * kBlocksPerThread + index);
        Block& block = blocks[index];
        // A block that overlapped another would have lost its marks by now. They stay in place
        // when it is freed, so reused memory that was not cleared fails the check for zeros below.
        EXPECT_TRUE(exchangeMarks(block, mark, mark));
        if (!block.empty()) freeInHugePages(block.data(), block.size());
        block = zeroedBlock(kSizes[random() % kSizes.size()]);
        EXPECT_TRUE(exchangeMarks(block, 0, mark));
      }
      for (const Block block : blocks) freeInHugePages(block.data(), block.size());
    });
  }
}

TEST(HugePages, ARangeGoesBackWithItsLastBlock) {
  for (const size_t bytes : kSizes) {
    const Block first = zeroedBlock(bytes), second = zeroedBlock(bytes);
    freeInHugePages(first.data(), bytes);
    // Up to kLargestShared the second block keeps the common range mapped; a larger block has a
    // range of its own, which goes at once.
    EXPECT_EQ(isMapped(first), bytes <= kLargestShared) << bytes;
    EXPECT_TRUE(isMapped(second)) << bytes;
    freeInHugePages(second.data(), bytes);
    EXPECT_FALSE(isMapped(first) || isMapped(second)) << bytes;
  }
}

}  // namespace
}  // namespace arx::test
