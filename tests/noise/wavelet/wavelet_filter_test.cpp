/*
 * Compares NoiseFilterSubtractive with modelWaveletFilter, pixel for pixel, over many sizes,
 * curves, windows and both level counts. Several tests go through filtered(), which runs the
 * filter into a fresh plane. The in-place runs pass one plane as source and destination, so they
 * take the expected result first, before the run overwrites its input. The other tests use inputs
 * whose outcome follows from arithmetic, or force a refusal or a shortage and look at what became
 * of the plane.
 */
#include "noise/wavelet/wavelet_filter.h"

#include <gtest/gtest.h>

#include <utility>

#include "image/wavelet_bands.h"
#include "support/environment.h"
#include "support/planes.h"
#include "support/scene.h"
#include "support/status.h"
#include "support/wavelet_model.h"

namespace arx::test {
namespace {

// The slopes go in pairs, a rise and a fall for each level's threshold, and count in 256ths: 224
// takes 7/8 of a small detail for noise.
constexpr WaveletFilterParams kTypical{{20, 40, 80}, {224, 128, 200, 100, 256, 64}, 3};

WaveletFilterParams withLevels(WaveletFilterParams params, int levels) {
  params.levels = levels;
  return params;
}

PlaneBuffer<uint8_t> filtered(ConstPlane<uint8_t> source, const WaveletFilterParams& params) {
  // The fill makes a pixel that the filter leaves unwritten show up in the comparison.
  auto destination = flatPlane(source.size(), 0xAA);
  EXPECT_OK(NoiseFilterSubtractive(source, destination, params));
  return destination;
}

TEST(NoiseCurve, RisesToTheThresholdAndFallsToZero) {
  // Noise rises by 224/256 per unit up to 20, then falls by 128/256, and halves round away from
  // zero: 20 gives 17.5, so 18; 30 gives 17.5 - 5 = 12.5, so 13; 54 gives 0.5, so 1.
  const NoiseCurve curve = NoiseCurve::of(20, 224, 128);
  const std::pair<int16_t, int> cases[] = {{0, 0},   {5, 4},  {10, 9}, {19, 17}, {20, 18}, {21, 17},
                                           {30, 13}, {40, 8}, {54, 1}, {55, 0},  {100, 0}};
  for (const auto& [detail, noise] : cases) {
    EXPECT_EQ(noisePart(detail, curve), noise) << detail;
    EXPECT_EQ(noisePart(-detail, curve), -noise) << detail;
  }
}

// The heights lie on both sides of the split into strips, the widths on both sides of the vector lengths.
TEST(WaveletFilter, EqualsTheModelInPlaceAndOutOfPlace) {
  const Size sizes[] = {{1, 1},   {2, 2},   {1, 30},  {40, 1},  {3, 3},   {7, 4},   {8, 6},   {9, 8},
                        {10, 11}, {16, 12}, {17, 15}, {18, 27}, {33, 28}, {65, 31}, {131, 45}};
  for (const int levels : {2, 3}) {
    const WaveletFilterParams params = withLevels(kTypical, levels);
    for (const Size size : sizes) {
      SCOPED_TRACE(testing::Message() << levels << " levels");
      // Values between 100 and 140 keep the details small, so that they land on the curves' slopes
      // rather than past their ends.
      const auto plane = randomPlane(size, size.width, 100, 140);
      const auto expected = modelWaveletFilter(plane, params);
      EXPECT_TRUE(samePlane(filtered(plane, params), expected));
      ASSERT_OK(NoiseFilterSubtractive(plane, plane, params));
      EXPECT_TRUE(samePlane(plane, expected));
    }
  }
}

// An override file can hold any 16-bit values.
TEST(WaveletFilter, EqualsTheModelForAnyCurve) {
  Random random(7);
  for (int round = 0; round < 24; ++round) {
    // Rounds 0 to 5 draw from 0 to 700, rounds 6 to 11 from -701 to 700, and the rest from -32768
    // to 32767.
    const int limit = round < 12 ? 700 : INT16_MAX;
    const int lowest = round < 6 ? 0 : -limit - 1;
    WaveletFilterParams params{.levels = 2 + round % 2};
    for (int16_t& threshold : params.thresholds) threshold = random.between(lowest, limit);
    for (int16_t& slope : params.slopes) slope = random.between(lowest, limit);
    const auto source = randomPlane({43, 14}, round);
    EXPECT_TRUE(samePlane(filtered(source, params), modelWaveletFilter(source, params))) << "round " << round;
  }
}

TEST(WaveletFilter, KeepsToItsWindow) {
  // The two windows start at different offsets and have random pixels around them. The model sees
  // the source window alone, so the filter must treat the window's edge as the edge of the image.
  const Rect from{3, 2, 37, 29}, to{5, 4, 37, 29};
  const auto source = randomPlane({44, 35}, 1, 100, 140);
  const auto destination = randomPlane({51, 36}, 2);
  const auto expected = copyOf(destination);
  copyPlane(modelWaveletFilter(source.window(from), kTypical), expected.window(to));

  ASSERT_OK(NoiseFilterSubtractive(source.window(from), destination.window(to), kTypical));
  EXPECT_TRUE(samePlane(destination, expected));
  // A window without columns is a valid request that succeeds and writes nothing.
  EXPECT_OK(
      NoiseFilterSubtractive(source.window({3, 2, 0, 29}), destination.window({5, 4, 0, 29}), kTypical));
  EXPECT_TRUE(samePlane(destination, expected));
}

TEST(WaveletFilter, ZeroThresholdsAndFlatPlanesChangeNothing) {
  const auto busy = randomPlane({35, 30}, 3);
  const auto flat = flatPlane({35, 30}, 255);
  for (const int levels : {2, 3}) {
    // A zero threshold finds no noise in any detail, so taking the bands apart and joining them
    // again must return each pixel exactly.
    EXPECT_TRUE(samePlane(filtered(busy, {{0, 0, 0}, kTypical.slopes, levels}), busy));
    EXPECT_TRUE(samePlane(filtered(flat, withLevels(kTypical, levels)), flat));
  }
}

// With every detail taken for noise, the transform leaves its low-pass: a triangle 15 pixels wide. Level 2
// takes more than eight grey levels off this edge, which a 16-bit box sum could not hold.
TEST(WaveletFilter, RemovingAllDetailLeavesTheLowPass) {
  const auto step = [](int x, int) { return x < 20 ? 30 : 222; };
  // The weights 1 to 8 to 1 add up to 64, and the division truncates. At x = 19, weights of 36 see
  // 30 and weights of 28 see 222: 7296 / 64 = 114.
  const auto expected = makePlane({40, 30}, [&](int x, int y) {
    int sum = 0;
    for (int i = -7; i <= 7; ++i) sum += (8 - std::abs(i)) * step(x + i, y);
    return sum / 64;
  });
  const WaveletFilterParams all{{9000, 9000, 9000}, {256, 0, 256, 0, 256, 0}, 3};
  EXPECT_TRUE(samePlane(filtered(makePlane({40, 30}, step), all), expected));
}

TEST(WaveletFilter, BringsANoisyFrameCloserToTheScene) {
  const Scene scene({96, 64});
  const Nv21Buffer truth = scene.shoot(), noisy = scene.shoot({}, 5);
  // Three decibels more means about half the mean squared error.
  EXPECT_GT(psnr(filtered(noisy.luma, kTypical), truth.luma), psnr(noisy.luma, truth.luma) + 3);
}

TEST(WaveletFilter, RefusesOtherLevelCounts) {
  const auto source = randomPlane({16, 32}, 4, 100, 140);
  const auto plane = copyOf(source);
  const LogCapture log;
  for (const int levels : {0, 1, 4}) {
    EXPECT_EQ(NoiseFilterSubtractive(plane, plane, withLevels(kTypical, levels)), Status::kFailed);
  }
  // The plane is also the destination, so the level count has to be refused before the first
  // write.
  EXPECT_TRUE(samePlane(plane, source));
  EXPECT_EQ(log.count("NoiseFilterSubtractive: Only supporting 2 and 3 level filter"), 3);
}

// Without memory nothing is written. Without a thread its strip runs on the caller's, at once, and so
// overwrites rows before the strips below it have read them.
TEST(WaveletFilter, SurvivesEveryShortage) {
  const auto source = randomPlane({19, 33}, 5, 100, 140);
  const auto expected = modelWaveletFilter(source, kTypical);
  for (const Resource resource : {Resource::kMemory, Resource::kThread}) {
    // Fails the first request for the resource, then the second, and so on, until a run ends
    // without reaching the nth.
    for (int nth = 1;; ++nth) {
      const auto plane = copyOf(source);
      // Set up after the copy, so that the copy's own allocation is not the one that fails.
      const ScopedFailure failure(resource, nth);
      const Status status = NoiseFilterSubtractive(plane, plane, kTypical);
      const bool mustFail = resource == Resource::kMemory && failure.happened();
      EXPECT_EQ(status, mustFail ? Status::kFailed : Status::kOk) << nth;
      EXPECT_TRUE(samePlane(plane, mustFail ? source : expected)) << nth;
      if (failure.happened()) continue;
      // At least four requests must have been failed in turn, or the loop would have proved
      // little.
      EXPECT_GT(nth, 4);
      break;
    }
  }
}

}  // namespace
}  // namespace arx::test
