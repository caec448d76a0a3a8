/*
 * Stores what a filter took out of a plane as a noise plane, and adds a scaled, limited part of
 * such a plane to luma. The row functions let NEON do the leading pixels where it is built in and
 * finish the row one by one, so both ways must give the same bytes. DitherMeasureNoise and
 * DitherProcess run DitherDiff and Dither on one strip of the planes per thread.
 */
#include "noise/dither.h"

#include <algorithm>

#include "image/fixed_point.h"
#include "platform/cpu.h"
#include "runtime/strip_threads.h"

namespace arx {
namespace {

constexpr int kDitherStrips = 4;

// One thread's rows of a plane: an even number, except in the last strip, which takes the rest.
struct DitherStrip {
  vexa_pthread_arg_t strip;

  template <typename T>
  Plane<T> of(Plane<T> plane) const {
    // The share depends on the height alone, so planes of one height are cut at the same rows. Of
    // 1086 rows in four strips, 271 is floored to 270, and the last strip takes 276.
    const StripShare share = stripShareOf(plane.height, evenFloor(plane.height / strip.count), strip);
    return plane.rows(share.offset, share.length);
  }
};

void ditherDiffRow(const uint8_t* before, const uint8_t* after, uint8_t* noise, int width) {
  int x = 0;
  if constexpr (kHasNeon) x = neon::ditherDiffRow(before, after, noise, width);
  for (; x < width; ++x) noise[x] = static_cast<uint8_t>(before[x] - after[x] + kNoDitherNoise);
}

void ditherRow(const uint8_t* __restrict noise, uint8_t* __restrict luma, int width, uint16_t gain,
               uint8_t maximum) {
  int x = 0;
  if constexpr (kHasNeon) x = neon::ditherRow(noise, luma, width, gain, maximum);
  const int16_t highest = maximum;
  const auto lowest = static_cast<int16_t>(-maximum);
  for (; x < width; ++x) {
    // Noise 138 at gain 2048 gives 10 x 2048 / 4096 = 5, which a maximum of 3 cuts to 3. Even the
    // largest gain takes -128 no lower than -2048, so the cast loses nothing.
    const auto scaled = static_cast<int16_t>(roundShift((noise[x] - kNoDitherNoise) * gain, kDitherGainBits));
    luma[x] = saturate<uint8_t>(static_cast<int16_t>(luma[x] + std::min(std::max(scaled, lowest), highest)));
  }
}

}  // namespace

void DitherDiff(ConstPlane<uint8_t> before, ConstPlane<uint8_t> after, Plane<uint8_t> noise) {
  for (int y = 0; y < noise.height; ++y) {
    ditherDiffRow(before.row(y), after.row(y), noise.row(y), noise.width);
  }
}

void Dither(ConstPlane<uint8_t> noise, Plane<uint8_t> luma, uint16_t gain, uint8_t maximum) {
  for (int y = 0; y < luma.height; ++y) ditherRow(noise.row(y), luma.row(y), luma.width, gain, maximum);
}

Status DitherMeasureNoise(ConstPlane<uint8_t> before, ConstPlane<uint8_t> after, Plane<uint8_t> noise) {
  const auto diff_func = [&](vexa_pthread_arg_t arg) {
    const DitherStrip strip{arg};
    DitherDiff(strip.of(before), strip.of(after), strip.of(noise));
  };
  return vkt_create_threads_and_wait(kDitherStrips, diff_func);
}

Status DitherProcess(ConstPlane<uint8_t> noise, Plane<uint8_t> luma, uint16_t gain, uint8_t maximum) {
  const auto process_func = [&](vexa_pthread_arg_t arg) {
    const DitherStrip strip{arg};
    Dither(strip.of(noise), strip.of(luma), gain, maximum);
  };
  return vkt_create_threads_and_wait(kDitherStrips, process_func);
}

}  // namespace arx
