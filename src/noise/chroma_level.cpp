// One level of the chroma pyramid. In each direction, a sample that the next level keeps is predicted by the
// taps [1 2 1] / 4, and a dropped one by the mean of its two neighbours' predictions, [1 2 2 2 1] / 8.
#include <algorithm>
#include <cstring>

#include "image/buffer.h"
#include "image/fixed_point.h"
#include "noise/chroma_pyramid.h"
#include "noise/chroma_pyramid_neon.h"
#include "noise/chroma_row.h"
#include "platform/cpu.h"

namespace arx {
namespace {

constexpr int kChromaTaps = 5;
constexpr int kChromaReach = kChromaTaps / 2;    // rows to each side
constexpr int kChromaMargin = 2 * kChromaReach;  // bytes to each side

// The horizontal sums. A kept pair's are doubled, so that all weigh 8 and later steps treat them alike.
void sumChromaRow(const uint8_t* __restrict samples, uint16_t* __restrict sums, int width) {
  int x = 0;
  if constexpr (kHasNeon) x = neon::sumChromaRow(samples, sums, width);
  for (auto phase = static_cast<uint16_t>(x); x < width; ++x, ++phase) {
    const auto outer = static_cast<uint16_t>(samples[x - 4] + samples[x + 4]);
    const auto centre = static_cast<uint16_t>(2 * samples[x]);
    sums[x] =
        static_cast<uint16_t>(2 * (samples[x - 2] + samples[x + 2]) + centre + (phase & 2 ? outer : centre));
  }
}

void predictKeptChromaRow(ChromaSumRows sums, uint8_t* __restrict prediction, int width) {
  int x = 0;
  if constexpr (kHasNeon) x = neon::predictKeptChromaRow(sums, prediction, width);
  for (; x < width; ++x) {
    prediction[x] = static_cast<uint8_t>(roundShiftIn<uint16_t>(sums[1][x] + 2 * sums[2][x] + sums[3][x], 5));
  }
}

void predictDroppedChromaRow(ChromaSumRows sums, uint8_t* __restrict prediction, int width) {
  int x = 0;
  if constexpr (kHasNeon) x = neon::predictDroppedChromaRow(sums, prediction, width);
  for (; x < width; ++x) {
    const int sum = sums[0][x] + 2 * (sums[1][x] + sums[2][x] + sums[3][x]) + sums[4][x];
    prediction[x] = static_cast<uint8_t>(roundShiftIn<uint16_t>(sum, 6));
  }
}

// Replaces a sample by its prediction when the two are nearer than the threshold. The last level stores the
// result, the others its difference from the prediction, saturated to a signed byte.
void chromaDetailRow(const uint8_t* __restrict samples, const uint8_t* __restrict prediction,
                     uint8_t* __restrict out, int width, uint8_t threshold, bool last) {
  int x = 0;
  if constexpr (kHasNeon) x = neon::chromaDetailRow(samples, prediction, out, width, threshold, last);
  for (; x < width; ++x) {
    const uint8_t sample = samples[x], predicted = prediction[x];
    const uint8_t higher = std::max(sample, predicted);
    const auto rise = static_cast<uint8_t>(higher - predicted), fall = static_cast<uint8_t>(higher - sample);
    const bool survives = static_cast<uint8_t>(rise | fall) >= threshold;
    const auto detail = static_cast<uint8_t>(std::min<uint8_t>(rise, 127) - std::min<uint8_t>(fall, 128));
    out[x] = last ? (survives ? sample : predicted) : (survives ? detail : 0);
  }
}

// Keeps every second pair.
void decimateChromaRow(const uint8_t* __restrict samples, uint8_t* __restrict kept, int pairs) {
  ptrdiff_t pair = 0;
  if constexpr (kHasNeon) pair = neon::decimateChromaRow(samples, kept, pairs);
  for (; pair < pairs; ++pair) std::memcpy(kept + 2 * pair, samples + 4 * pair, 2);
}

// The five input rows around the one being filtered, with their borders and their horizontal sums.
class ChromaRowRing {
 public:
  Status allocate(int width) {
    RETURN_IF_FAILED(mSamples.allocate({width + 2 * kChromaMargin, kChromaTaps}));
    RETURN_IF_FAILED(mMirror.allocate(width + 2 * kChromaMargin));
    return mSums.allocate({width, kChromaTaps});
  }

  // Puts row y, from column `left` on, in the place of row y - 5. Before its first pair and row the input is
  // reflected through them, so that a slope keeps its low-pass there; beyond its last they repeat, so that a
  // level may write its details over its input as it goes.
  void load(ConstPlane<uint8_t> input, int left, int y) {
    uint8_t* row = mSamples.row(slot(y));
    const auto copyRow = [&](int from, uint8_t* out) {
      copyChromaColumnsReflectedBefore(input.clampedRow(from), input.width, left - kChromaMargin,
                                       left + mSums.width + kChromaMargin, out);
    };
    copyRow(y, row);
    if (y < 0) {
      copyRow(-y, mMirror.data());
      for (int x = 0; x < mSamples.width; ++x) row[x] = pointReflected(row[x], mMirror[x]);
    }
    sumChromaRow(samples(y), mSums.row(slot(y)), mSums.width);
  }

  const uint8_t* samples(int y) const { return mSamples.row(slot(y)) + kChromaMargin; }

  ChromaSumRows sumsAround(int y) const {
    ChromaSumRows rows;
    for (int tap = 0; tap < kChromaTaps; ++tap) rows[tap] = mSums.row(slot(y - kChromaReach + tap));
    return rows;
  }

 private:
  static int slot(int y) { return (y + kChromaReach) % kChromaTaps; }

  PlaneBuffer<uint8_t> mSamples;
  Buffer<uint8_t> mMirror;  // the row that a row before the first reflects
  PlaneBuffer<uint16_t> mSums;
};

}  // namespace

Status filterLevel(const ChromaLevel& level, Rect region) {
  if (region.empty()) return Status::kOk;
  const int width = region.width;
  ChromaRowRing ring;
  Buffer<uint8_t> prediction;
  RETURN_IF_FAILED(ring.allocate(width));
  RETURN_IF_FAILED(prediction.allocate(roundUpTo(width, 4)));  // the decimation loads whole steps

  for (int y = region.top - kChromaReach; y < region.top + kChromaReach; ++y) {
    ring.load(level.input, region.left, y);
  }
  for (int y = region.top; y < region.bottom(); ++y) {
    ring.load(level.input, region.left, y + kChromaReach);
    if (y % 2 == 0) {
      predictKeptChromaRow(ring.sumsAround(y), prediction.data(), width);
      if (!level.lowPass.empty()) {
        decimateChromaRow(prediction.data(), level.lowPass.row(y / 2), divideRoundingUp(width, 4));
      }
    } else {
      predictDroppedChromaRow(ring.sumsAround(y), prediction.data(), width);
    }
    chromaDetailRow(ring.samples(y), prediction.data(), level.detail.row(y), width,
                    static_cast<uint8_t>(level.threshold), level.last);
  }
  return Status::kOk;
}

Status vkt_cnfpyr_filter_level(const cnf_level_job_t& job, vexa_pthread_arg_t strip) {
  return filterLevel(job.level, job.strips.of(strip));
}

}  // namespace arx
