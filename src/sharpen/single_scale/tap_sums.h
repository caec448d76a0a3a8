// A filter whose size is known only at run time, summed one tap at a time over a run of columns.
#pragma once

#include <algorithm>
#include <array>
#include <span>

#include "platform/cpu.h"
#include "sharpen/filter_pass.h"

#if TARNIK_HAS_NEON
#include "sharpen/filter_pass_neon.h"
#endif

namespace arx {

// The tap that lies on the pixel.
constexpr int centreTap(int taps) { return (taps - 1) >> 1; }

// The sums wrap at 32 bits.
class TapSums {
 public:
  static constexpr int kMaxColumns = 256;

  // The result will be the sum over 2^shift, rounded.
  TapSums(int columns, int shift) : mColumns(columns), mShift(shift) {
    std::fill_n(mSums.begin(), columns, (1u << shift) >> 1);
  }

  template <typename T>
  void add(int16_t tap, const T* samples) {
    addWeighted(tap, samples, mColumns, mSums.data());
  }

  // Adds a row of taps, whose first lies on row[first] for the run's first column. The row's ends repeat.
  void addAlong(std::span<const int16_t> taps, std::span<const uint8_t> row, int first) {
    const int columns = mColumns;
    for (const int16_t tap : taps) {
      const int begin = std::clamp(-first, 0, columns);
      const int end = std::clamp(static_cast<int>(row.size()) - first, begin, columns);
      for (int x = 0; x < begin; ++x) mSums[x] += tap * row.front();
      if (begin < end) addWeighted(tap, &row[first + begin], end - begin, &mSums[begin]);
      for (int x = end; x < columns; ++x) mSums[x] += tap * row.back();
      ++first;
    }
  }

  int32_t operator[](int x) const { return static_cast<int32_t>(mSums[x]) >> mShift; }

  // Keeps the low 16 bits of each result.
  void store(int16_t* out) const {
    for (int x = 0; x < mColumns; ++x) out[x] = static_cast<int16_t>((*this)[x]);
  }

 private:
  template <typename T>
  static void addWeighted(int16_t tap, const T* __restrict samples, int count, uint32_t* __restrict sums) {
    int x = 0;
    if constexpr (kHasNeon) x = neon::addWeighted(tap, samples, count, sums);
    for (; x < count; ++x) sums[x] += tap * static_cast<int16_t>(samples[x]);
  }

  int mColumns;
  int mShift;
  std::array<uint32_t, kMaxColumns> mSums;
};

}  // namespace arx
