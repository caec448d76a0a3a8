#include "engine/pipeline/magnify.h"

#include <algorithm>
#include <cmath>

#include "engine/pipeline/catmull_rom.h"
#include "engine/pipeline/magnify_rows.h"
#include "image/chroma_siting.h"
#include "image/fixed_point.h"
#include "image/transform.h"
#include "platform/cpu.h"
#include "runtime/strip_threads.h"

namespace arx {
namespace {

constexpr int kMagnifyBands = 4;
constexpr int kStepBits = 18;

// Q12 weights of the pixels at -1, 0, 1 and 2 for each Q5 phase; halves round away from 0.
constexpr auto interp4Coefs = [] {
  std::array<CubicWeights, kPositionOne> table{};
  for (int phase = 0; phase < kPositionOne; ++phase) {
    for (int tap = 0; tap < kCubicTaps; ++tap) {
      const double weight = kLinearOne * catmullRom(tap - 1 - static_cast<double>(phase) / kPositionOne);
      table[phase][tap] = static_cast<int16_t>(weight + (weight < 0 ? -0.5 : 0.5));
    }
  }
  return table;
}();

// Maps output columns, or rows, to the source. Every position lies on the source, from the centre of its
// first sample to that of its last.
class Axis {
 public:
  Axis(double cropStart, double cropLength, int sourceLength, int outputLength)
      : mStart(std::llround(std::ldexp(cropStart, kStepBits))), mLength(sourceLength) {
    const float ratio = static_cast<float>(outputLength) / static_cast<float>(cropLength);
    mStep = static_cast<int>(1.0 / ratio * (1 << kStepBits) + 0.5);
  }

  // Of luma pixel `index`: Q5 in luma pixels.
  int position(int index) const { return clamped(mStart + int64_t{index} * mStep, mLength - 1); }

  // Of the centre of chroma sample `index`: Q5 in luma pixels, which is also Q6 in chroma samples. It lies on
  // the chroma samples, up to the last, whose first luma pixel is the last but one.
  int chromaPosition(int index) const {
    return clamped(
        mStart + int64_t{2 * index} * mStep + chromaCentring(int64_t{mStep}, int64_t{1} << kStepBits),
        mLength - 2);
  }

 private:
  static int clamped(int64_t exact, int lastPixel) {
    return static_cast<int>(std::clamp<int64_t>(roundShift(exact, kStepBits - kPositionBits), 0,
                                                int64_t{lastPixel} * kPositionOne));
  }

  int64_t mStart;
  int mLength;  // in luma pixels
  int mStep;
};

// kTaps consecutive source samples from `first`, and the weight of each.
template <typename Weight, size_t kTaps>
struct Taps {
  int first;
  std::array<Weight, kTaps> weights;
};

// The taps of the kernel whose `weights` start at sample `first`, on a source of `length` samples, at least
// kTaps, that repeats its first sample before it and its last after it. The weight of a repeated sample goes
// to the sample on the edge, so every tap lies on the source, wherever `first` is.
template <typename Weight, size_t kTaps>
Taps<Weight, kTaps> tapsOnSource(int first, const std::array<Weight, kTaps>& weights, int length) {
  constexpr int kCount = kTaps;
  Taps<Weight, kTaps> taps{std::clamp(first, 0, length - kCount), {}};
  for (int tap = 0; tap < kCount; ++tap) {
    taps.weights[std::clamp(first + tap, 0, length - 1) - taps.first] += weights[tap];
  }
  return taps;
}

// The cubic's taps at a Q5 position on the source.
Taps<int16_t, kCubicTaps> lumaTaps(int position, int length) {
  return tapsOnSource(position / kPositionOne - 1, interp4Coefs[position % kPositionOne], length);
}

// The bilinear taps at a Q6 position on the chroma samples. The second weight is the fraction of the way to
// the second sample, and kChromaFractionOne on the last.
Taps<uint8_t, 2> chromaTaps(int position, int length) {
  const auto fraction = static_cast<uint8_t>(position % kChromaFractionOne);
  const std::array<uint8_t, 2> weights{static_cast<uint8_t>(kChromaFractionOne - fraction), fraction};
  return tapsOnSource(position / kChromaFractionOne, weights, length);
}

// `firstTap(x)` is the source byte of output byte x's first tap; its last is `span` bytes further.
template <typename FirstTap>
void locateColumns(ColumnSources& columns, int width, int sourceWidth, int span, FirstTap firstTap) {
  const int lastStart = sourceWidth - span - kGatherSpan;  // from which a whole lookup stays inside the row
  columns.width = width;
  columns.groupedWidth = lastStart < 0 ? 0 : roundDownTo(width, kGatherSpan);
  for (int x = 0; x < width; ++x) {
    int32_t& start = columns.groupStart[x / kGatherSpan];
    if (x % kGatherSpan == 0) start = std::max(std::min(firstTap(x), lastStart), 0);
    columns.offset[x] = static_cast<uint8_t>(firstTap(x) - start);
  }
}

// Fetches every column's first tap, from column `x` on. A `source` further along fetches a later tap.
void gatherTap(const uint8_t* __restrict source, const ColumnSources& columns, int x,
               uint8_t* __restrict tap) {
  for (const int end = columns.groupedWidth; x < end; x += kGatherSpan) {
    const uint8_t* group = source + columns.groupStart[x / kGatherSpan];
    storeLanes(tap + x, gatherBytes(group, loadLanes<GatherBytes>(&columns.offset[x])));
  }
  for (; x < columns.width; ++x) tap[x] = source[columns.groupStart[x / kGatherSpan] + columns.offset[x]];
}

// The horizontal pass. The result is Q4 and keeps its overshoot.
void stretchLumaRow(const uint8_t* source, const LumaColumns& columns, int16_t* __restrict stretched) {
  int x = 0;
  if constexpr (kHasNeon) x = neon::stretchLumaRow(source, columns, stretched);
  std::array<PerMagnifiedColumn<uint8_t>, kCubicTaps> taps;
  for (int tap = 0; tap < kCubicTaps; ++tap) gatherTap(source + tap, columns, x, taps[tap].data());
  for (const int width = columns.width; x < width; ++x) {
    int sum = 0;
    for (int tap = 0; tap < kCubicTaps; ++tap) sum += columns.weights[tap][x] * int16_t{taps[tap][x]};
    stretched[x] = static_cast<int16_t>(roundShift(sum, kCubicRowShift));
  }
}

void combineLumaRows(CubicRows rows, CubicWeights weights, uint8_t* __restrict output, int width) {
  int x = 0;
  if constexpr (kHasNeon) x = neon::combineLumaRows(rows, weights, output, width);
  for (; x < width; ++x) {
    int sum = 0;
    for (int tap = 0; tap < kCubicTaps; ++tap) sum += weights[tap] * rows[tap][x];
    output[x] = saturate<uint8_t>(roundShift(sum, kCubicColumnShift));
  }
}

inline uint8_t mixChroma(uint8_t from, uint8_t to, uint8_t fraction) {
  const auto sum =
      static_cast<uint16_t>(from * (kChromaFractionOne - fraction) + to * fraction + kChromaFractionOne / 2);
  return static_cast<uint8_t>(sum >> kChromaFractionBits);
}

void stretchChromaRow(const uint8_t* source, const ChromaColumns& columns, uint8_t* __restrict stretched) {
  int x = 0;
  if constexpr (kHasNeon) x = neon::stretchChromaRow(source, columns, stretched);
  PerMagnifiedColumn<uint8_t> left, right;
  gatherTap(source, columns, x, left.data());
  gatherTap(source + 2, columns, x, right.data());
  for (const int width = columns.width; x < width; ++x) {
    stretched[x] = mixChroma(left[x], right[x], columns.fraction[x]);
  }
}

void combineChromaRows(const uint8_t* upper, const uint8_t* lower, uint8_t fraction,
                       uint8_t* __restrict output, int width) {
  int x = 0;
  if constexpr (kHasNeon) x = neon::combineChromaRows(upper, lower, fraction, output, width);
  for (; x < width; ++x) output[x] = mixChroma(upper[x], lower[x], fraction);
}

// The last few source rows after the horizontal pass, which is so run once for each.
template <typename T, int kRows>
class StretchedRows {
 public:
  // Makes rows `top` to top + kRows - 1 available. `top` never decreases.
  template <typename Stretch>
  void advanceTo(int top, Stretch stretch) {
    for (mNext = std::max(mNext, top); mNext < top + kRows; ++mNext) stretch(mNext, row(mNext));
  }

  T* row(int y) { return mRing[y % kRows].data(); }

 private:
  std::array<PerMagnifiedColumn<T>, kRows> mRing;
  int mNext = 0;
};

void magnifyLuma(ConstPlane<uint8_t> source, Axis across, Axis down, Plane<uint8_t> output, int top,
                 int bottom) {
  LumaColumns columns;
  const auto tapsOf = [&](int x) { return lumaTaps(across.position(x), source.width); };
  locateColumns(columns, output.width, source.width, kCubicTaps - 1, [&](int x) { return tapsOf(x).first; });
  for (int x = 0; x < output.width; ++x) {
    const CubicWeights weights = tapsOf(x).weights;
    for (int tap = 0; tap < kCubicTaps; ++tap) columns.weights[tap][x] = weights[tap];
  }

  StretchedRows<int16_t, kCubicTaps> ring;
  for (int y = top; y < bottom; ++y) {
    const auto [first, weights] = lumaTaps(down.position(y), source.height);
    ring.advanceTo(first, [&](int row, int16_t* slot) { stretchLumaRow(source.row(row), columns, slot); });
    combineLumaRows({ring.row(first), ring.row(first + 1), ring.row(first + 2), ring.row(first + 3)}, weights,
                    output.row(y), output.width);
  }
}

// A pair is sampled at its centre, as its luma pixels are at theirs. An odd row ends with the V of one more
// pair.
void magnifyChroma(ConstPlane<uint8_t> source, Axis across, Axis down, Plane<uint8_t> output, int top,
                   int bottom) {
  ChromaColumns columns;
  const auto tapsOf = [&](int x) { return chromaTaps(across.chromaPosition(x / 2), source.width / 2); };
  locateColumns(columns, output.width, source.width, 2, [&](int x) { return tapsOf(x).first * 2 + x % 2; });
  for (int x = 0; x < output.width; ++x) columns.fraction[x] = tapsOf(x).weights[1];

  StretchedRows<uint8_t, 2> ring;
  for (int y = top; y < bottom; ++y) {
    const auto [upper, weights] = chromaTaps(down.chromaPosition(y), source.height);
    ring.advanceTo(upper, [&](int row, uint8_t* slot) { stretchChromaRow(source.row(row), columns, slot); });
    combineChromaRows(ring.row(upper), ring.row(upper + 1), weights[1], output.row(y), output.width);
  }
}

}  // namespace

void NV12_Interp4_Interpolate(ConstNv21 source, SubPixelRect crop, Nv21 destination, int firstRow, int rows) {
  const Axis across(crop.left, crop.width, source.luma.width, destination.luma.width);
  const Axis down(crop.top, crop.height, source.luma.height, destination.luma.height);
  magnifyLuma(source.luma, across, down, destination.luma, firstRow, firstRow + rows);
  magnifyChroma(source.chroma, across, down, destination.chroma, firstRow / 2, (firstRow + rows) / 2);
}

Status Interp4_process(ConstNv21 source, SubPixelRect crop, Nv21 destination) {
  if (destination.luma.width > kMaxMagnifiedWidth) return Status::kFailed;
  const auto thread_func = [=](vexa_pthread_arg_t band) {
    const int height = destination.luma.height;
    const int rows = height / band.count;
    const int top = band.index * rows;
    NV12_Interp4_Interpolate(source, crop, destination, top,
                             band.index == band.count - 1 ? height - top : rows);
  };
  return vkt_create_threads_and_wait(kMagnifyBands, thread_func, Caller::kTakesLastStrip);
}

}  // namespace arx
