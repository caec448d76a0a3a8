// The decisions of a generated test case. They follow from a seed, and a fuzzer steers them with its input.
#pragma once

#include <climits>
#include <cstdint>
#include <initializer_list>
#include <span>

#include "support/random.h"

namespace arx::test {

class Choices {
 public:
  // Every two bytes of `steering` change one decision, in order, and leave the others as they are.
  explicit Choices(uint32_t seed, std::span<const uint8_t> steering = {})
      : mRandom(seed), mSteering(steering) {}

  // From `low` to `high`, both included.
  int between(int low, int high) {
    uint32_t bits = mRandom.next();
    if (mSteering.size() >= 2) {
      bits ^= uint32_t{mSteering[0]} << 24 | uint32_t{mSteering[1]} << 16;
      mSteering = mSteering.subspan(2);
    }
    return Random::scaled(bits, low, high);
  }

  bool oneIn(int cases) { return between(1, cases) == 1; }

  template <typename T>
  T oneOf(std::initializer_list<T> values) {
    return values.begin()[between(0, static_cast<int>(values.size()) - 1)];
  }

  // Any integer, with a taste for those at which arithmetic goes wrong: at and beside the powers of two.
  int wild() {
    if (oneIn(4)) return between(INT_MIN, INT_MAX);
    const uint32_t power = 1u << between(0, 31);
    const uint32_t near = power + between(-1, 1);
    return static_cast<int>(oneIn(3) ? -near : near);
  }

 private:
  Random mRandom;
  std::span<const uint8_t> mSteering;
};

}  // namespace arx::test
