// Rebuilds a plane from its pyramid. Each level is interpolated and rounded on its own, then all are added.
#include <algorithm>

#include "image/buffer.h"
#include "image/fixed_point.h"
#include "noise/chroma_pyramid.h"
#include "noise/chroma_pyramid_neon.h"
#include "platform/cpu.h"

namespace arx {
namespace {

template <typename Sample>
const Sample* levelRow(ConstPlane<uint8_t> level, int y) {
  return reinterpret_cast<const Sample*>(level.clampedRow(y));
}

// What a level that has been halved `halvings` times adds to byte (x, y) of the output.
template <typename Sample>
int interpolateLevel(ConstPlane<uint8_t> level, int halvings, int x, int y) {
  const int scale = 1 << halvings;
  const int pair = (x / 2) >> halvings, fx = (x / 2) % scale, fy = y % scale;
  const int left = 2 * pair + (x & 1), right = 2 * std::min(pair + 1, level.width / 2 - 1) + (x & 1);
  const auto alongRow = [&](int offset) {
    const Sample* row = levelRow<Sample>(level, (y >> halvings) + offset);
    return (scale - fx) * row[left] + fx * row[right];
  };
  return roundShift((scale - fy) * alongRow(0) + fy * alongRow(1), 2 * halvings);
}

// Scales a row up by kScale, and its values too. The last pair is its own right neighbour.
template <typename Sample, int kScale>
void upscaleChromaRow(const Sample* __restrict in, int16_t* __restrict out, int pairs) {
  const auto fillBetween = [&](ptrdiff_t pair, ptrdiff_t next) {
    for (int i = 0; i < 2 * kScale; ++i) {
      const int channel = i % 2, fx = i / 2;
      out[2 * kScale * pair + i] =
          static_cast<int16_t>((kScale - fx) * in[2 * pair + channel] + fx * in[2 * next + channel]);
    }
  };
  ptrdiff_t pair = 0;
  if constexpr (kHasNeon) pair = neon::upscaleChromaRow(in, out, pairs - 1);
  for (; pair < pairs - 1; ++pair) fillBetween(pair, pair + 1);
  fillBetween(pair, pair);
}

// Walks down a coarser level. Each of its rows is scaled up once, for all the output rows that it touches.
template <typename Sample, int kScale>
class UpscaledLevel {
 public:
  explicit UpscaledLevel(ConstPlane<uint8_t> level) : mLevel(level) {}

  Status allocate() { return mRows.allocate({mLevel.width * kScale, 2}); }

  // For output row y from column `left` on. Rows must be asked for from the top down.
  ChromaRowBlend blendFor(int left, int y) {
    const int upper = y / kScale, fy = y % kScale;
    for (mNextRow = std::max(mNextRow, upper); mNextRow <= upper + 1; ++mNextRow) {
      upscaleChromaRow<Sample, kScale>(levelRow<Sample>(mLevel, mNextRow), mRows.row(mNextRow % 2),
                                       mLevel.width / 2);
    }
    return {mRows.row(upper % 2) + left, mRows.row((upper + 1) % 2) + left, static_cast<int16_t>(kScale - fy),
            static_cast<int16_t>(fy)};
  }

 private:
  ConstPlane<uint8_t> mLevel;
  PlaneBuffer<int16_t> mRows;
  int mNextRow = 0;
};

template <int kBits>
int16_t blendChromaRows(ChromaRowBlend rows, int x) {
  const int sum = rows.upper[x] * rows.upperWeight + rows.lower[x] * rows.lowerWeight;
  return roundShiftIn<int16_t>(sum, kBits);
}

void combineChromaRow(const int8_t* detail, ChromaRowBlend half, ChromaRowBlend quarter,
                      uint8_t* __restrict out, int width) {
  int x = 0;
  if constexpr (kHasNeon) x = neon::combineChromaRow(detail, half, quarter, out, width);
  for (; x < width; ++x) {
    out[x] = saturate<uint8_t>(
        static_cast<int16_t>(detail[x] + blendChromaRows<2>(half, x) + blendChromaRows<4>(quarter, x)));
  }
}

}  // namespace

Status pyramidCombine_3L(std::span<const ConstPlane<uint8_t>, kChromaPyramidLevels> levels,
                         Plane<uint8_t> destination, Rect region) {
  if (region.empty()) return Status::kOk;
  UpscaledLevel<int8_t, 2> half(levels[1]);
  UpscaledLevel<uint8_t, 4> quarter(levels[2]);
  RETURN_IF_FAILED(half.allocate());
  RETURN_IF_FAILED(quarter.allocate());
  for (int y = region.top; y < region.bottom(); ++y) {
    combineChromaRow(levelRow<int8_t>(levels[0], y) + region.left, half.blendFor(region.left, y),
                     quarter.blendFor(region.left, y), destination.row(y) + region.left, region.width);
  }
  return Status::kOk;
}

Status pyramidCombine(std::span<const ConstPlane<uint8_t>> levels, Plane<uint8_t> destination, Rect region) {
  if (levels.size() == kChromaPyramidLevels) {
    return pyramidCombine_3L(levels.first<kChromaPyramidLevels>(), destination, region);
  }
  const int base = static_cast<int>(levels.size()) - 1;
  for (int y = region.top; y < region.bottom(); ++y) {
    for (int x = region.left; x < region.right(); ++x) {
      int sum = interpolateLevel<uint8_t>(levels[base], base, x, y);
      for (int level = 0; level < base; ++level) sum += interpolateLevel<int8_t>(levels[level], level, x, y);
      destination.at(x, y) = saturate<uint8_t>(sum);
    }
  }
  return Status::kOk;
}

Status vkt_cnfpyr_combine(const cnf_combine_job_t& job, vexa_pthread_arg_t strip) {
  return pyramidCombine(job.levels, job.destination, job.strips.of(strip));
}

}  // namespace arx
