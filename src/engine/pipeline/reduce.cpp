#include "engine/pipeline/reduce.h"

#include <algorithm>
#include <cmath>

#include "engine/pipeline/catmull_rom.h"
#include "image/buffer.h"
#include "image/fixed_point.h"
#include "runtime/strip_threads.h"

namespace arx {
namespace {

constexpr int kReduceBands = 2;
constexpr int kWeightBits = 14;
constexpr int kIntermediateBits = 6;  // of fraction between the passes
constexpr int kTapBlock = 8;          // taps that one vector multiplication takes

// The weights of one axis. Those of each output sample add up to exactly 1.
class AxisFilter {
 public:
  // `step` is the distance in source samples from one output sample to the next, and `edge` the position of
  // the first one's leading edge, where the centre of source sample i lies at i.
  Status build(int sourceLength, int outputLength, double step, double edge) {
    const double widening = std::max(step, 1.0);
    const double radius = kCatmullRomRadius * widening;
    const int support = static_cast<int>(std::ceil(2 * radius));
    mTaps = std::min(support, sourceLength);
    RETURN_IF_FAILED(mFirst.allocate(outputLength));
    RETURN_IF_FAILED(mWeights.allocate({roundUpTo(mTaps, kTapBlock), outputLength}, Fill::kZeros));

    for (int index = 0; index < outputLength; ++index) {
      const double centre = edge + (index + 0.5) * step;
      const int begin = static_cast<int>(std::floor(centre - radius)) + 1;
      const auto weightOf = [=](int tap) { return catmullRom((begin + tap - centre) / widening); };
      double total = 0;
      for (int tap = 0; tap < support; ++tap) total += weightOf(tap);

      // Rounding the running sum loses nothing. Taps beyond an edge go to the sample on the edge.
      mFirst[index] = std::clamp(begin, 0, sourceLength - mTaps);
      double sum = 0;
      for (int tap = 0, given = 0; tap < support; ++tap) {
        sum += weightOf(tap);
        const int due = static_cast<int>(std::lround(sum / total * (1 << kWeightBits)));
        mWeights.at(std::clamp(begin + tap, 0, sourceLength - 1) - mFirst[index], index) += due - given;
        given = due;
      }
    }
    return Status::kOk;
  }

  int taps() const { return mTaps; }
  int paddedTaps() const { return mWeights.width; }  // whole blocks; the added weights are 0
  int first(int index) const { return mFirst[index]; }
  const int16_t* weights(int index) const { return mWeights.row(index); }

 private:
  int mTaps = 0;
  Buffer<int32_t> mFirst;
  PlaneBuffer<int16_t> mWeights;
};

// The vertical pass for output row y, before its shift.
void sumRows(ConstPlane<uint8_t> source, const AxisFilter& down, int y, int32_t* __restrict sums) {
  const int width = source.width;
  std::fill_n(sums, width, 0);
  for (int tap = 0; tap < down.taps(); ++tap) {
    const uint8_t* __restrict row = source.row(down.first(y) + tap);
    const int16_t weight = down.weights(y)[tap];
    for (int x = 0; x < width; ++x) sums[x] += weight * int16_t{row[x]};
  }
}

inline int weighBlock(const int16_t* samples, const int16_t* weights) {
  int sum = 0;
#pragma GCC unroll 1  // as a loop it becomes one vector multiplication
  for (int tap = 0; tap < kTapBlock; ++tap) sum += samples[tap] * weights[tap];
  return sum;
}

// The horizontal pass over one channel of a row. `line` has room for the channel and a block of padding.
template <int kChannels>
void reduceChannel(const int32_t* __restrict sums, int samples, const AxisFilter& across,
                   int16_t* __restrict line, uint8_t* __restrict output, int count) {
  for (int x = 0; x < samples; ++x) {
    line[x] = static_cast<int16_t>(roundShift(sums[x * kChannels], kWeightBits - kIntermediateBits));
  }
  const int taps = across.paddedTaps();
  for (int x = 0; x < count; ++x) {
    int sum = 0;
    for (int tap = 0; tap < taps; tap += kTapBlock) {
      sum += weighBlock(line + across.first(x) + tap, across.weights(x) + tap);
    }
    output[x * kChannels] = saturate<uint8_t>(roundShift(sum, kWeightBits + kIntermediateBits));
  }
}

// `window` is in luma pixels; a chroma sample stands for two of them each way.
template <int kChannels>
Status reducePlane(ConstPlane<uint8_t> source, SubPixelRect window, Plane<uint8_t> output, double stepX,
                   double stepY) {
  const int samples = source.width / kChannels;
  const auto edgeOf = [](double start) { return kChannels == 1 ? start - 0.5 : (start - 1) / 2; };
  AxisFilter across, down;
  RETURN_IF_FAILED(
      across.build(samples, divideRoundingUp(output.width, kChannels), stepX, edgeOf(window.left)));
  RETURN_IF_FAILED(down.build(source.height, output.height, stepY, edgeOf(window.top)));

  return vkt_create_threads_and_wait(kReduceBands, [&](vexa_pthread_arg_t band) {
    Buffer<int32_t> sums;
    Buffer<int16_t> line;
    RETURN_IF_FAILED(sums.allocate(source.width));
    RETURN_IF_FAILED(line.allocate(samples + kTapBlock, Fill::kZeros));
    const int bottom = output.height * (band.index + 1) / band.count;
    for (int y = output.height * band.index / band.count; y < bottom; ++y) {
      sumRows(source, down, y, sums.data());
      for (int channel = 0; channel < kChannels; ++channel) {
        reduceChannel<kChannels>(sums.data() + channel, samples, across, line.data(), output.row(y) + channel,
                                 divideRoundingUp(output.width - channel, kChannels));
      }
    }
    return Status::kOk;
  });
}

}  // namespace

Status reduceImage(ConstNv21 source, SubPixelRect window, Nv21 destination) {
  const Size to = destination.size();
  const Rect whole{static_cast<int>(window.left), static_cast<int>(window.top), to.width, to.height};
  if (SubPixelRect::of(whole) == window && whole.left % 2 == 0 && whole.top % 2 == 0) {
    source = source.window(whole);
    return vkt_create_threads_and_wait(kReduceBands, [=](vexa_pthread_arg_t band) {
      const int split = evenFloor(to.height / 2);
      const Rect rows =
          band.index == 0 ? Rect{0, 0, to.width, split} : Rect{0, split, to.width, to.height - split};
      copyImage(source.window(rows), destination.window(rows));
    });
  }
  const double stepX = window.width / to.width;
  const double stepY = window.height / to.height;
  RETURN_IF_FAILED(reducePlane<1>(source.luma, window, destination.luma, stepX, stepY));
  return reducePlane<2>(source.chroma, window, destination.chroma, stepX, stepY);
}

}  // namespace arx
