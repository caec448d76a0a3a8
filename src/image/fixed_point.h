// Rounding and saturation for fixed-point arithmetic. "Qn" is a value times 2^n.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

namespace arx {

// value / 2^bits, rounded to the nearest integer and halves upward. Narrow types are promoted to int first.
constexpr auto roundShift(auto value, int bits) {
  using Wide = decltype(+value);
  return (value + ((Wide{1} << bits) >> 1)) >> bits;
}

// roundShift of a value that fits a Lane together with its rounding. Saying so keeps a loop in such lanes.
template <typename Lane>
constexpr Lane roundShiftIn(int value, int bits) {
  return static_cast<Lane>(static_cast<Lane>(value + (1 << (bits - 1))) >> bits);
}

// roundShift of any 16-bit value, in two steps of which neither leaves its lane.
template <int kBits>
constexpr int16_t roundShiftNarrow(int16_t value) {
  static_assert(kBits > 1);
  const auto halves = static_cast<int16_t>((value >> (kBits - 1)) + 1);
  return static_cast<int16_t>(halves >> 1);
}

// (a x b + 2^14) >> 15, spelt so that the compiler finds the one instruction for it.
constexpr int16_t multiplyQ15(int16_t a, int16_t b) {
  return static_cast<int16_t>((((a * b) >> 14) + 1) >> 1);
}

// The low 16 bits of roundShift(a x b, kBits), from the two halves of the product so that no lane widens.
template <int kBits>
constexpr int16_t multiplyRounded(int16_t a, int16_t b) {
  static_assert(kBits > 1 && kBits < 16);
  const auto high = static_cast<uint16_t>((a * b) >> 16);
  const auto low = static_cast<uint16_t>(unsigned{static_cast<uint16_t>(a)} * static_cast<uint16_t>(b));
  const auto halves = static_cast<uint16_t>((low >> (kBits - 1)) + 1);
  return static_cast<int16_t>((high << (16 - kBits)) + (halves >> 1));
}

// saturate<int16_t>(a + b), without a wider lane.
constexpr int16_t addSaturated(int16_t a, int16_t b) {
  const auto least = static_cast<int16_t>(INT16_MIN - std::min<int16_t>(a, 0));
  const auto most = static_cast<int16_t>(INT16_MAX - std::max<int16_t>(a, 0));
  return static_cast<int16_t>(a + std::min(std::max(b, least), most));
}

// The value of type To that is nearest to the integer `value`.
template <typename To>
constexpr To saturate(auto value) {
  using Wide = decltype(+value);
  using ToLimits = std::numeric_limits<To>;
  Wide wide = value;
  if constexpr (ToLimits::digits < std::numeric_limits<Wide>::digits) {
    wide = std::min<Wide>(wide, ToLimits::max());
  }
  if constexpr (std::numeric_limits<Wide>::is_signed && (!ToLimits::is_signed || sizeof(To) < sizeof(Wide))) {
    wide = std::max<Wide>(wide, ToLimits::min());
  }
  return static_cast<To>(wide);
}

// A float or double truncated toward 0, saturating where the plain cast is undefined; a NaN gives 0.
template <typename To = int>
constexpr To truncateSaturated(double value) {
  using Limits = std::numeric_limits<To>;
  if (value != value) return 0;
  if (value <= static_cast<double>(Limits::min())) return Limits::min();
  if (value >= static_cast<double>(Limits::max())) return Limits::max();
  return static_cast<To>(value);
}

// |a - b| without leaving 8 bits, so that a vector holds as many as it can.
constexpr uint8_t absDifference(uint8_t a, uint8_t b) { return std::max(a, b) - std::min(a, b); }

// For values of 0 or more and a positive step.
constexpr auto divideRoundingUp(auto value, int step) { return (value + step - 1) / step; }
constexpr auto roundUpTo(auto value, int step) { return divideRoundingUp(value, step) * step; }
constexpr auto roundDownTo(auto value, int step) { return value / step * step; }

// Chroma comes in pairs and serves two rows, so most positions and sizes are even.
constexpr int evenFloor(int value) { return value & ~1; }
constexpr int evenCeil(int value) { return evenFloor(value + 1); }

}  // namespace arx
