/*
 * Smooths 8-bit planes with a symmetric seven-tap kernel while thinning them by a power of two,
 * and convolves with separable float kernels at full size. blurKernelOptimized has computeRow
 * filter source rows into a ring of seven, from which verticalConvolution forms each output row.
 * blurKernel gets each sample straight from its 49 pixels and needs no memory. At the top and
 * bottom the two differ: the first repeats the border row, the second shifts its window inwards.
 */
#include "registration/blur.h"

#include <algorithm>

#include "image/buffer.h"
#include "image/fixed_point.h"
#include "platform/cpu.h"
#include "platform/log.h"

namespace arx {
namespace {

// The rounded sum of taps[n] x valueAt(n), formed in 16 bits.
template <typename ValueAt>
uint8_t applyTaps(BlurTaps taps, ValueAt valueAt) {
  // The kernel is symmetric, so pairs of values share a tap and four multiplications do for seven.
  const int sum = taps[0] * (valueAt(0) + valueAt(6)) + taps[1] * (valueAt(1) + valueAt(5)) +
                  taps[2] * (valueAt(2) + valueAt(4)) + taps[3] * valueAt(3);
  return roundShiftIn<uint16_t>(sum, kBlurTapBits);
}

// Where the taps around `centre` begin when they must stay inside a line of `length`.
int firstTapInside(int centre, int length) { return std::clamp(centre - kBlurRadius, 0, length - kBlurTaps); }

// Near an end the window shifts inwards, so centres 0 to 3 all give the same value. The row needs
// at least seven pixels.
uint8_t blurAcross(std::span<const uint8_t> row, int centre, BlurTaps taps) {
  const uint8_t* first = &row[firstTapInside(centre, static_cast<int>(row.size()))];
  return applyTaps(taps, [first](int n) { return first[n]; });
}

// The step is a constant so that the loop vectorises.
template <int kLevel>
void blurInterior(const uint8_t* __restrict firstTap, uint16_t* __restrict samples, int count) {
  constexpr int kStep = 1 << kLevel;
  int u = 0;
  // The NEON form returns how many samples it has done; the loop below finishes the rest.
  if constexpr (kHasNeon) u = neon::computeRow(firstTap, kLevel, samples, count);
  for (; u < count; ++u) {
    samples[u] = applyTaps(blurTapsFor(kLevel), [=](int n) { return firstTap[u * kStep + n]; });
  }
}

// The kernel's taps in reverse order against `values`, which are `step` apart.
template <typename T>
float convolveAt(const T* values, int step, std::span<const float> kernel) {
  float sum = 0;
  for (auto tap = kernel.rbegin(); tap != kernel.rend(); ++tap) {
    sum += values[(tap - kernel.rbegin()) * step] * *tap;
  }
  return sum;
}

}  // namespace

void computeRow(std::span<const uint8_t> row, int left, int level, std::span<uint16_t> samples) {
  const BlurTaps taps = blurTapsFor(level);
  const int count = static_cast<int>(samples.size());
  const auto centreOf = [=](int u) { return left + (u << level); };

  int u = 0;
  for (; u < count && centreOf(u) < kBlurRadius; ++u) samples[u] = blurAcross(row, centreOf(u), taps);

  const int lastCentre = static_cast<int>(row.size()) - 1 - kBlurRadius;
  // The centres that are left whose taps all lie inside the row. With 20 pixels, `left` 0 and
  // level 2, the last such centre is 16, which makes five from 0 on; the loop above has done
  // centre 0, so four remain. The result can be zero or negative in a narrow row.
  const int interior = std::min(count, ((lastCentre - left) >> level) + 1) - u;
  if (interior > 0 && (level == 2 || level == 3)) {
    (level == 2 ? blurInterior<2> : blurInterior<3>)(&row[centreOf(u) - kBlurRadius], &samples[u], interior);
    u += interior;
  }
  // The right end, or at levels other than 2 and 3 everything after the left end.
  for (; u < count; ++u) samples[u] = blurAcross(row, centreOf(u), taps);
}

void verticalConvolution(const BlurRows& rows, int level, std::span<uint8_t> destination) {
  const BlurTaps taps = blurTapsFor(level);
  const BlurRows window = rows;
  const int count = static_cast<int>(destination.size());
  uint8_t* __restrict out = destination.data();
  int u = 0;
  if constexpr (kHasNeon) u = neon::verticalConvolution(rows, level, out, count);
  for (; u < count; ++u) out[u] = applyTaps(taps, [&](int m) { return window[m][u]; });
}

Status blurKernelOptimized(ConstPlane<uint8_t> source, Plane<uint8_t> destination, Rect band, int level) {
  band = intersection(band, source.bounds());
  // Width rounds down but height rounds up: a band of 10 x 10 at level 2 gives 2 x 3 samples.
  const Size samples{std::min(band.width >> level, destination.width),
                     std::min(divideRoundingUp(band.height, 1 << level), destination.height)};
  if (samples.empty()) return Status::kOk;

  // Source row y is filtered once, when a window first needs it, into slot y mod 7.
  PlaneBuffer<uint16_t> ring;
  RETURN_IF_FAILED(ring.allocate({samples.width, kBlurTaps}));
  int lastFiltered = -1;
  for (int j = 0; j < samples.height; ++j) {
    BlurRows window;
    for (int m = 0; m < kBlurTaps; ++m) {
      // At level 2 from the top of the plane, the first window asks for rows 0, 0, 0, 0, 1, 2, 3
      // and the second for 1 to 7. Only 4 to 7 are then filtered, and row 7 takes the slot of row
      // 0, which no later window needs. This relies on y never falling from one window to the
      // next.
      const int y = std::clamp(band.top + (j << level) - kBlurRadius + m, 0, source.height - 1);
      uint16_t* slot = ring.row(y % kBlurTaps);
      if (y > lastFiltered) {
        computeRow(std::span(source.row(y), source.width), band.left, level, std::span(slot, samples.width));
        lastFiltered = y;
      }
      window[m] = slot;
    }
    verticalConvolution(window, level, std::span(destination.row(j), samples.width));
  }
  return Status::kOk;
}

// Nothing is clipped here: the destination must hold a sample for each started step of 4, so a
// band 10 wide needs three columns. The source must measure at least seven pixels both ways.
void blurKernel(ConstPlane<uint8_t> source, Plane<uint8_t> destination, Rect band) {
  constexpr int kLevel = 2;
  constexpr BlurTaps kTaps = blurTapsFor(kLevel);
  for (int y = 0; y < band.height; y += 1 << kLevel) {
    const int top = firstTapInside(band.top + y, source.height);
    for (int x = 0; x < band.width; x += 1 << kLevel) {
      destination.at(x >> kLevel, y >> kLevel) = applyTaps(kTaps, [&](int m) {
        return blurAcross(std::span(source.row(top + m), source.width), band.left + x, kTaps);
      });
    }
  }
}

Status conv2DSeperable(ConstPlane<uint8_t> source, std::span<const float> horizontal,
                       std::span<const float> vertical, Plane<float> output) {
  PlaneBuffer<float> across;
  // The zeros matter: the first pass skips `half` columns at either side, yet the second reads
  // them.
  if (failed(across.allocate(source.size(), Fill::kZeros))) {
    VEXA_LOG(kError, kTagVexa, "Error: conv2DSeperable(): Cannot allocate memory for tempMem");
    return Status::kFailed;
  }
  // Places both kernels, so `vertical` has to be as long as `horizontal` to be centred.
  const int half = static_cast<int>(horizontal.size() / 2);
  for (int y = 0; y < source.height; ++y) {
    for (int x = half; x < source.width - half; ++x) {
      across.at(x, y) = convolveAt(&source.at(x - half, y), 1, horizontal);
    }
  }
  // Rows within `half` of the top and bottom keep this zero. A source smaller than the kernel
  // gives zeros throughout.
  fillPlane(output, 0);
  for (int y = half; y < source.height - half; ++y) {
    for (int x = 0; x < source.width; ++x) {
      // A step of one stride walks down a column.
      output.at(x, y) = convolveAt(&across.at(x, y - half), across.stride, vertical);
    }
  }
  return Status::kOk;
}

}  // namespace arx
