// A filter pass on eight columns at a time. For ARM only.
#pragma once

#include <arm_neon.h>

#include <algorithm>
#include <utility>

#include "image/word_lanes_neon.h"
#include "platform/cpu.h"
#include "sharpen/filter_pass.h"

namespace arx::neon {

// Holds the taps in register lanes, four to a register.
template <size_t N>
class FilterPassLanes {
 public:
  // The rounding term is the starting value of each sum. The shift is stored negated because
  // vshlq_s32 shifts to the right when its count is negative, and it takes the count from a
  // register.
  explicit FilterPassLanes(const FilterPass<N>& pass)
      : mRounding(vdupq_n_s32(pass.rounding())), mLeftShift(vdupq_n_s32(-pass.shift)) {
    // Zeros fill up the last register, so that vld1_s16 can load four taps each time without
    // reading past the end: 5 taps occupy 8 places.
    std::array<int16_t, 4 * kRegisters> padded{};
    std::copy(pass.taps.begin(), pass.taps.end(), padded.begin());
    for (size_t i = 0; i < kRegisters; ++i) mTaps[i] = vld1_s16(&padded[4 * i]);
  }

  template <typename T>
  [[gnu::always_inline]] int16x8_t operator()(const TapRows<T, N>& rows, int x) const {
    // The index sequence turns each tap's number into a compile-time constant, which the lane
    // instructions require.
    return weigh(rows, x, std::make_index_sequence<N>{});
  }

 private:
  static constexpr size_t kRegisters = (N + 3) / 4;

  template <typename T, size_t... J>
  [[gnu::always_inline]] int16x8_t weigh(const TapRows<T, N>& rows, int x, std::index_sequence<J...>) const {
    // Columns x to x + 3 are summed in `low` and x + 4 to x + 7 in `high`, with one accumulate
    // call per row.
    int32x4_t low = mRounding, high = mRounding;
    (accumulate<J>(loadSignedWords(rows[J] + x), low, high), ...);
    // Shifts arithmetically and then narrows with saturation, in the same order as the scalar
    // FilterPass, so that both agree on every column.
    return vcombine_s16(vqmovn_s32(vshlq_s32(low, mLeftShift)), vqmovn_s32(vshlq_s32(high, mLeftShift)));
  }

  template <size_t J>
  void accumulate(int16x8_t samples, int32x4_t& low, int32x4_t& high) const {
    // Tap 6 is lane 2 of register 1. The products are 32 bits wide and their sum wraps, as it does
    // in the scalar pass.
    low = vmlal_lane_s16(low, vget_low_s16(samples), mTaps[J / 4], J % 4);
    high = vmlal_lane_s16(high, vget_high_s16(samples), mTaps[J / 4], J % 4);
  }

  int16x4_t mTaps[kRegisters];
  int32x4_t mRounding;
  int32x4_t mLeftShift;
};

// Filters whole groups of eight and returns the number of columns done. Of 21 columns it does 16,
// and the caller must do the other 5.
template <typename T, size_t N>
int filterRows(const TapRows<T, N> rows, const FilterPass<N>& pass, int count, int16_t* out) {
  const FilterPassLanes<N> filter(pass);
  int x = 0;
  for (; x + 8 <= count; x += 8) {
    // A prefetch is a hint that cannot fault, so the address needs no check against the row's end.
    const uintptr_t ahead = reinterpret_cast<uintptr_t>(rows[N - 1] + x) + kCacheLineBytes;
    // NOLINTNEXTLINE(performance-no-int-to-ptr): the address may lie beyond the row, where no pointer may go
    __builtin_prefetch(reinterpret_cast<const void*>(ahead));
    vst1q_s16(out + x, filter(rows, x));
  }
  return x;
}

// Like filterRows, it returns the number of samples done and leaves up to 7 to the caller.
template <typename T>
int addWeighted(int16_t tap, const T* samples, int count, uint32_t* sums) {
  int x = 0;
  for (; x + 8 <= count; x += 8) {
    const int16x8_t group = loadSignedWords(samples + x);
    // Signed and unsigned addition give the same bits, so the unsigned sums can be updated in
    // signed lanes.
    int32_t* lanes = reinterpret_cast<int32_t*>(sums + x);
    vst1q_s32(lanes, vmlal_n_s16(vld1q_s32(lanes), vget_low_s16(group), tap));
    vst1q_s32(lanes + 4, vmlal_n_s16(vld1q_s32(lanes + 4), vget_high_s16(group), tap));
  }
  return x;
}

}  // namespace arx::neon
