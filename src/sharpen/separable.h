// Separable filters that stream: each source row is filtered once, into a ring of N rows.
#pragma once

#include <algorithm>
#include <span>

#include "platform/cpu.h"
#include "sharpen/filter_pass.h"
#include "sharpen/row_ring.h"

#if TARNIK_HAS_NEON
#include "sharpen/filter_pass_neon.h"
#endif

namespace arx {

template <typename T, size_t N>
void filterRows(const TapRows<T, N> rows, const FilterPass<N> pass, int count, int16_t* __restrict out) {
  int x = 0;
  if constexpr (kHasNeon) x = neon::filterRows(rows, pass, count, out);
  // g++ would test each row for overlap with `out`, and give up on more than ten.
  TARNIK_INDEPENDENT_ITERATIONS
  for (; x < count; ++x) out[x] = pass(rows, x);
}

// The row pass of the columns [begin, end), one by one, with every read clamped to the row.
template <typename T, size_t N>
void SeperableComputeRowNoVecNoNeon(std::span<const T> row, int begin, int end, const FilterPass<N>& pass,
                                    int16_t* out) {
  const int last = static_cast<int>(row.size()) - 1;
  for (int x = begin; x < end; ++x) {
    TapRows<T, N> samples;
    for (int j = 0; j < int{N}; ++j) samples[j] = &row[std::clamp(x - int{N / 2} + j, 0, last)];
    *out++ = pass(samples, 0);
  }
}

// The row pass of `count` columns from `left` on, which may lie outside the row: its ends repeat.
template <typename T, size_t N>
void SeparableComputeRow(std::span<const T> row, int left, int count, const FilterPass<N>& pass,
                         int16_t* out) {
  constexpr int kReach = N / 2;
  const int right = left + count;
  const int bodyLeft = std::min(std::max(left, kReach), right);
  const int bodyRight = std::max(std::min(right, static_cast<int>(row.size()) - kReach), bodyLeft);

  SeperableComputeRowNoVecNoNeon(row, left, bodyLeft, pass, out);
  if (bodyLeft < bodyRight) {
    TapRows<T, N> shifted;
    for (int j = 0; j < int{N}; ++j) shifted[j] = &row[bodyLeft - kReach + j];
    filterRows(shifted, pass, bodyRight - bodyLeft, out + (bodyLeft - left));
  }
  SeperableComputeRowNoVecNoNeon(row, bodyRight, right, pass, out + (bodyRight - left));
}

// The row pass of the 5x5 unsharp masks.
inline constexpr auto SeparableComputeRow5 = SeparableComputeRow<uint8_t, 5>;

// Slides down `region`, holding the row passes of the N source rows around the current one. Outside its
// bounds the source repeats its edges. Once around(y) has returned, source row y is not read again, so the
// caller may overwrite it.
template <typename T, size_t N>
class RowPassWindow {
 public:
  // `scratch` has N rows; its column 0 belongs to the region's first column.
  RowPassWindow(RowRing<const T> source, Rect region, const FilterPass<N>& pass, Plane<int16_t> scratch)
      : mSource(source),
        mPass(pass),
        mPasses{scratch.rows(0, N),
                {region.left, region.top - kReach, region.width, region.height + 2 * kReach}},
        mNextRow(mPasses.bounds.top) {}

  // The row passes of the rows around y, top first. Calls go downward.
  TapRows<int16_t, N> around(int y) {
    for (; mNextRow <= y + kReach; ++mNextRow) {
      SeparableComputeRow(std::span(mSource.clampedRow(mNextRow), mSource.bounds.width),
                          mPasses.bounds.left - mSource.bounds.left, mPasses.bounds.width, mPass,
                          mPasses.row(mNextRow));
    }
    return mPasses.template rowsAround<N>(y);
  }

 private:
  static constexpr int kReach = N / 2;

  RowRing<const T> mSource;
  FilterPass<N> mPass;
  RowRing<int16_t> mPasses;
  int mNextRow;
};

// Convolves a source into the bounds of a 16-bit destination, as far down as it is asked to. Each pass rounds
// and saturates on its own.
template <typename T, size_t N>
class ConvSep16 {
 public:
  // `scratch` has N rows as wide as the destination.
  ConvSep16(RowRing<const T> source, RowRing<int16_t> destination, const FilterPass<N>& rowPass,
            const FilterPass<N>& columnPass, Plane<int16_t> scratch)
      : mWindow(source, destination.bounds, rowPass, scratch),
        mDestination(destination),
        mColumnPass(columnPass),
        mNextRow(destination.bounds.top) {}

  // Computes the rows up to y that are still missing. The source must by now hold row y + N / 2.
  void computeThrough(int y) {
    for (; mNextRow <= y; ++mNextRow) {
      filterRows(mWindow.around(mNextRow), mColumnPass, mDestination.bounds.width,
                 mDestination.row(mNextRow));
    }
  }

 private:
  RowPassWindow<T, N> mWindow;
  RowRing<int16_t> mDestination;
  FilterPass<N> mColumnPass;
  int mNextRow;
};

template <typename T>
using ConvSep16_3x3 = ConvSep16<T, 3>;
template <typename T>
using ConvSep16_5x5 = ConvSep16<T, 5>;

}  // namespace arx
