// Seeded random numbers that are the same on every processor and standard library.
#pragma once

#include <cstdint>

namespace arx::test {

class Random {
 public:
  explicit Random(uint32_t seed) : mState(seed * 0x9E3779B9u) {}

  uint32_t next() {
    uint32_t bits = mState += 0x9E3779B9u;
    bits = (bits ^ (bits >> 16)) * 0x85EBCA6Bu;
    bits = (bits ^ (bits >> 13)) * 0xC2B2AE35u;
    return bits ^ (bits >> 16);
  }

  // From `low` to `high`, both included.
  int between(int low, int high) { return scaled(next(), low, high); }

  // Maps the range of next() evenly onto that of between().
  static int scaled(uint32_t bits, int low, int high) {
    return static_cast<int>(low + static_cast<int64_t>((uint64_t(int64_t{high} - low + 1) * bits) >> 32));
  }

  // From -limit to limit.
  double within(double limit) { return limit * (next() / 2147483648.0 - 1.0); }

  // Nearly Gaussian, with mean 0 and a standard deviation of kBellSigma.
  static constexpr double kBellSigma = 147.8;
  int bell() {
    const uint32_t bits = next();
    return static_cast<int>((bits & 255) + ((bits >> 8) & 255) + ((bits >> 16) & 255) + (bits >> 24)) - 510;
  }

 private:
  uint32_t mState;
};

}  // namespace arx::test
