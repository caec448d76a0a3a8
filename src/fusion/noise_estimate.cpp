#include "fusion/noise_estimate.h"

#include <algorithm>
#include <cstdlib>

#include "image/buffer.h"
#include "image/fixed_point.h"

namespace arx {
namespace {

constexpr int kSampleBorder = 10;
constexpr int kMarkCellBits = 2;
constexpr int kFirstMarkCell = kSampleBorder >> kMarkCellBits;
constexpr int kMarkWindow = 7;
constexpr int kStaticMajority = 26;  // of the window's 49 marks

// Marks each 4 x 4 cell as static or moving, in raster order, and counts the static ones in the window that
// ends at the cell just marked. The first row and column of cells stand in for those before them.
class StaticMarks {
 public:
  Status allocate(Size area) {
    const Size cells{(area.width >> kMarkCellBits) + kMarkWindow, (area.height >> kMarkCellBits) + 1};
    RETURN_IF_FAILED(mMarks.allocate(cells, Fill::kZeros));
    return mCounts.allocate({cells.width, 2}, Fill::kZeros);
  }

  void startRow(int y) {
    const int row = y >> kMarkCellBits, width = mMarks.width;
    mRow = mMarks.row(row);
    mRowRepeats = row == kFirstMarkCell ? kMarkWindow : 1;
    uint8_t* above = mCounts.row(kAbove);
    std::fill_n(above, width, 0);
    for (int back = 1; back <= kMarkWindow - mRowRepeats; ++back) {
      const uint8_t* marks = mMarks.row(std::max(row - back, kFirstMarkCell));
      for (int x = 0; x < width; ++x) above[x] += marks[x];
    }
  }

  int markAndCount(int x, bool isStatic) {
    const int column = x >> kMarkCellBits;
    mRow[column] = isStatic;
    const auto newest = static_cast<uint8_t>(mCounts.at(column, kAbove) + mRowRepeats * isStatic);
    uint8_t* window = &mCounts.at(column, kWhole);
    if (column == kFirstMarkCell) std::fill_n(window, kMarkWindow - 1, newest);
    window[kMarkWindow - 1] = newest;
    int count = newest;
    for (int i = 0; i < kMarkWindow - 1; ++i) count += window[i];
    return count;
  }

 private:
  // The rows of mCounts: a column's marks in the window's earlier rows, and in all its rows. The latter is
  // shifted right by the window's reach.
  static constexpr int kAbove = 0;
  static constexpr int kWhole = 1;

  PlaneBuffer<uint8_t> mMarks, mCounts;
  uint8_t* mRow = nullptr;
  int mRowRepeats = 1;
};

struct SampleTally {
  std::array<int64_t, 3> squares{};  // of the static samples' differences
  int staticSamples = 0;
  int regionSamples = 0;
  int staticRegionSamples = 0;  // those with a static neighbourhood
};

SampleTally tallySamples(ConstNv21 reference, ConstNv21 frame, NoiseEstimateParams params, Size area,
                         StaticMarks marks) {
  const auto [a, b, tx, c, d, ty] = params.transform;
  const Point offset = params.offset;
  const Rect roi = params.roi;
  const int step = 1 << params.stepShift;
  const auto nearest = [](int position, int start, int side) {
    return std::min(start + std::max(roundShift(position, kPositionBits), 0), side - 1);
  };
  const auto pairAt = [](ConstPlane<uint8_t> chroma, int x, int row) {
    return &chroma.at(evenFloor(std::min(x, chroma.width - 2)), std::min(row, chroma.height - 1));
  };

  SampleTally tally;
  for (int y = kSampleBorder; y < area.height - kSampleBorder; y += step) {
    marks.startRow(y);
    const bool rowInRegion = y >= roi.top && y < roi.bottom();
    for (int x = kSampleBorder; x < area.width - kSampleBorder; x += step) {
      const int frameX = nearest(affine(x, y, a, b, tx, params.scale), offset.x, frame.luma.width);
      const int frameY = nearest(affine(x, y, c, d, ty, params.scale), offset.y, frame.luma.height);
      const uint8_t* expected = pairAt(reference.chroma, offset.x + evenFloor(x), offset.y / 2 + y / 2);
      const uint8_t* found = pairAt(frame.chroma, frameX, frameY / 2);
      const int dY = reference.luma.clampedAt(offset.x + x, offset.y + y) - frame.luma.at(frameX, frameY);
      const int dV = expected[0] - found[0], dU = expected[1] - found[1];

      // Noise makes this test unpredictable, so it enters as a factor instead of a branch.
      const bool isStatic =
          (std::abs(dY) <= params.thrLuma) & (std::max(std::abs(dV), std::abs(dU)) <= params.thrChroma);
      tally.staticSamples += isStatic;
      tally.squares[0] += isStatic * dY * dY;
      tally.squares[1] += isStatic * dV * dV;
      tally.squares[2] += isStatic * dU * dU;

      const int staticMarks = marks.markAndCount(x, isStatic);
      if (rowInRegion && x >= roi.left && x < roi.right()) {
        ++tally.regionSamples;
        tally.staticRegionSamples += staticMarks >= kStaticMajority;
      }
    }
  }
  return tally;
}

constexpr double kStillShare = 0.0005;
constexpr double kCalmShare = 0.05;
constexpr double kBusyShare = 0.5;
constexpr int kMovingFaceScore = 1024;

// The share of the region that moves. A moving face makes the scene count as no longer calm.
float movingShare(const SampleTally& tally, int faceScore) {
  const float least = faceScore > kMovingFaceScore ? static_cast<float>(kCalmShare) : 0.0f;
  if (tally.regionSamples == 0) return least > 0 ? least : 1.0f;
  const auto moving = static_cast<float>(tally.regionSamples - tally.staticRegionSamples);
  return std::max(moving / static_cast<float>(tally.regionSamples), least);
}

struct ErrorSensitivity {
  int64_t luma, v, u;
  int level;
};

// The more of the scene moves, the smaller the error that counts against a frame. A chroma channel weighs by
// how much quieter than luma it is.
ErrorSensitivity sensitivityFor(float share, int64_t quietV, int64_t quietU) {
  constexpr ErrorSensitivity kEvenChannels{255, 255, 255, 10};
  const int64_t v = 32 * quietV, u = 32 * quietU;
  if (share < kStillShare) return {64, v, u, 12};
  if (share < kCalmShare) return std::max(v, u) > 600 ? kEvenChannels : ErrorSensitivity{32, v / 2, u / 2, 9};
  if (share < kBusyShare) return std::max(v, u) > 255 ? kEvenChannels : ErrorSensitivity{32, v, u, 8};
  return {32, v, u, 2};
}

}  // namespace

Status Estimate_Noise(ConstNv21 reference, ConstNv21 frame, const NoiseEstimateParams& params,
                      NoiseEstimate& estimate) {
  const Size area = params.sampleSize.value_or(reference.size());
  StaticMarks marks;
  RETURN_IF_FAILED(marks.allocate(area));
  const SampleTally tally = tallySamples(reference, frame, params, area, std::move(marks));

  const auto [squaresY, squaresV, squaresU] = tally.squares;
  const ErrorSensitivity sensitivity = sensitivityFor(movingShare(tally, params.faceScore),
                                                      squaresY / (squaresV + 1), squaresY / (squaresU + 1));
  estimate.noise_weights = {saturate<int32_t>((sensitivity.luma * params.faceScore) >> 8),
                            saturate<int32_t>(sensitivity.v), saturate<int32_t>(sensitivity.u)};
  estimate.noise_level = sensitivity.level;
  for (size_t i = 0; i < tally.squares.size(); ++i) {
    estimate.noise_sums[i] = static_cast<int32_t>(tally.squares[i] / (tally.staticSamples + 1));
  }
  return Status::kOk;
}

}  // namespace arx
