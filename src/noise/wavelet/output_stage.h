// The output stage of one strip: it collects the noise rows of all levels and writes the source minus them.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

#include "noise/wavelet/level_geometry.h"
#include "noise/wavelet/output_kernels.h"
#include "noise/wavelet/strip_rows.h"

namespace arx {

// Coarser levels deliver a row's noise later, so the row waits as a residual from level 0 to the last level.
template <int levels>
class NoiseFilter {
 public:
  NoiseFilter(const SWTInput& input, Plane<uint8_t> dst) : mInput(input), mDst(dst) {
    mNoiseRead.fill(input.firstRow);
  }

  Status allocate() {
    for (int level = 0; level < levels; ++level) {
      RETURN_IF_FAILED(mNoiseRows[level].allocate(mDst.size(), kSWTGeometry[level].boxRows()));
    }
    if constexpr (levels == 3) RETURN_IF_FAILED(mColumnSums.allocate(mDst.width + kBox2.boxRows() - 1));
    return mResidualRows.allocate(mDst.size(), kResidualRingRows);
  }

  // Where a level is to write its noise row y.
  int16_t* noiseRow(int level, int y) const { return mNoiseRows[level][y]; }

  // Takes the noise row y, and applies the level to the rows whose box that completes.
  template <int level>
  void enqueueNoiseRow(int y) {
    if constexpr (level == 1) padSWTRow(noiseRow(1, y), mDst.width, kSWTGeometry[1].boxBefore, 0);
    const int lastComplete = y == mDst.height - 1 ? y : y - kSWTGeometry[level].boxAfter;
    const int end = std::min(lastComplete + 1, mInput.endRow());
    while (mNoiseRead[level] < end) processLine<level>(mNoiseRead[level]++);
  }

 private:
  static constexpr SWTGeometry kBox2 = kSWTGeometry[2];
  // The last level finishes row y when source row y + 7 arrives (y + 3 with two levels), by which time level
  // 0 has reached the row before that one.
  static constexpr int kResidualRingRows = levels == 3 ? 7 : 3;

  // Starts the residual of row y.
  void processLine0(int y) {
    subtractLevel0Noise(mInput.src.row(y), mNoiseRows[0][y], mResidualRows[y], mDst.width);
  }

  template <int level>
  void processLine(int y) {
    const SWTRowRing& noise = mNoiseRows[level];
    int16_t* residual = mResidualRows[y];
    const int width = mDst.width;
    if constexpr (level == 0) {
      processLine0(y);
    } else if constexpr (level == 1) {
      subtractLevel1Noise(noise[y - 1], noise[y], residual, width);
    } else {
      int32_t* sums = mColumnSums.data() + kBox2.boxBefore;
      sumLevel2Columns({noise[y - 2], noise[y - 1], noise[y], noise[y + 1]}, sums, width);
      padSWTRow(sums, width, kBox2.boxBefore, kBox2.boxAfter);
      subtractLevel2Noise(sums, residual, width);
    }
    if constexpr (level == levels - 1) residualToPixels(residual, mDst.row(y), width);
  }

  SWTInput mInput;
  Plane<uint8_t> mDst;  // the whole plane
  std::array<SWTRowRing, levels> mNoiseRows;
  std::array<int, levels> mNoiseRead;  // the next row that each level is applied to
  SWTRowRing mResidualRows;
  Buffer<int32_t> mColumnSums;
};

}  // namespace arx
