/*
 * Samples a warped NV21 frame at map resolution and either stores the samples as the reference
 * maps or turns their distance from those maps into an error. Both overloads sample through one
 * helper, so with the same `mapStep` a map pixel is compared at the very position where the
 * reference was taken. The reference must therefore be stored over `rect` before errors are
 * measured there.
 */
#include "fusion/frame_error.h"

#include <algorithm>

#include "image/error_term.h"

namespace arx {
namespace {

constexpr int kSampleStepBits = 11;
constexpr int kErrorChunk = 512;

// Takes the samples of `count` map pixels from `start` rightward.
void sampleMapRow(ConstNv21 image, int mapStep, Point start, int count, uint8_t* __restrict luma,
                  uint8_t* __restrict chroma) {
  // Luma pixels per map pixel, rounded, in Q11: a `mapStep` of 16 gives 4096, so index 5 lands on
  // column 10.
  const int64_t step = (2 * (kPositionOne << kSampleStepBits) / mapStep + 1) / 2;
  const auto nearest = [step](int index) {
    return static_cast<int>(roundShift(index * step, kSampleStepBits));
  };

  const uint8_t* lumaRow = image.luma.clampedRow(nearest(start.y));
  const int pairs = image.chroma.width / 2;
  // Pixels with a chroma pair of their own; 0 when `start.x` lies past the last pair, and the last
  // pair is then repeated throughout.
  const int inside = std::clamp(pairs - start.x, 0, count);
  int i = 0;
  if (mapStep == kHalfMapStep) {
    for (; i < inside; ++i) luma[i] = lumaRow[2 * (start.x + i)];
  }
  for (; i < count; ++i) luma[i] = lumaRow[std::min(nearest(start.x + i), image.luma.width - 1)];

  const uint8_t* chromaRow = image.chroma.clampedRow(start.y);
  std::copy_n(chromaRow + 2 * std::min(start.x, pairs), 2 * inside, chroma);
  for (i = inside; i < count; ++i) std::copy_n(chromaRow + 2 * (pairs - 1), 2, chroma + 2 * i);
}

}  // namespace

void vkt_measureFrameError(ConstNv21 warpedReference, ReferenceMaps reference, Rect rect, int mapStep) {
  if (rect.empty()) return;
  for (int y = rect.top; y < rect.bottom(); ++y) {
    sampleMapRow(warpedReference, mapStep, {rect.left, y}, rect.width, &reference.luma.at(rect.left, y),
                 &reference.chroma.at(2 * rect.left, y));
  }
}

void vkt_measureFrameError(ConstNv21 warped, ReferenceMaps reference, Plane<uint16_t> error, Rect rect,
                           int mapStep, const NoiseEstimate& noise) {
  // Widened first, since a multiple of a 32-bit noise sum may not fit 32 bits.
  const ErrorTerm termY(int64_t{2} * noise.noise_sums[0], noise.noise_weights[0]);
  const ErrorTerm termV(int64_t{4} * noise.noise_sums[1], noise.noise_weights[1]);
  const ErrorTerm termU(int64_t{4} * noise.noise_sums[2], noise.noise_weights[2]);

  uint8_t luma[kErrorChunk], chroma[2 * kErrorChunk];
  for (int y = rect.top; y < rect.bottom(); ++y) {
    for (int x = rect.left; x < rect.right(); x += kErrorChunk) {
      const int count = std::min(kErrorChunk, rect.right() - x);
      sampleMapRow(warped, mapStep, {x, y}, count, luma, chroma);
      const uint8_t* referenceLuma = &reference.luma.at(x, y);
      const uint8_t* referenceChroma = &reference.chroma.at(2 * x, y);
      uint16_t* out = &error.at(x, y);
      for (int i = 0; i < count; ++i) {
        const uint32_t sum = termY(referenceLuma[i], luma[i]) + termV(referenceChroma[2 * i], chroma[2 * i]) +
                             termU(referenceChroma[2 * i + 1], chroma[2 * i + 1]);
        // If only luma differs, by 20, with noise sum 50 and weight 255, the sum is (400 - 100) *
        // 255 = 76500 and the error 19.
        out[i] = saturate<uint16_t>(roundShift(sum, ErrorTerm::kBits));
      }
    }
  }
}

}  // namespace arx
