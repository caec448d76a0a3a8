// The dither and the Haar filter.
#include "noise/dither.h"
#include "noise/haar.h"
#include "support/noise_model.h"
#include "support/status.h"

namespace arx::test {
namespace {

TEST(Dither, FullGainRestoresWhatWasRemoved) {
  for (const Size size : {Size{1, 1}, Size{7, 7}, Size{63, 13}, Size{96, 35}}) {
    // Values from 60 to 187 differ by at most 127, so no difference wraps. A gain of 4096 is one
    // and a maximum of 255 limits nothing, so adding the noise gives back the earlier plane.
    const auto before = randomPlane(size, 1, 60, 187);
    const auto frame = randomPlane({size.width + 5, size.height + 2}, 2, 60, 187);
    const auto after = frame.window({3, 1, size.width, size.height});
    const auto noise = flatPlane(size, 0);
    // The second thread start fails, yet both calls must succeed with the full result.
    ScopedFailure noThread(Resource::kThread, 2);
    ASSERT_OK(DitherMeasureNoise(before, after, noise));
    ASSERT_OK(DitherProcess(noise, after, 4096, 255));
    EXPECT_TRUE(samePlane(after, before));
  }
}

TEST(Dither, LargeDifferencesWrap) {
  const Size size{19, 1};
  const auto noise = flatPlane(size, 0);
  // The difference 240 does not fit a signed byte and wraps to -16, which is stored around 128 as
  // 112.
  DitherDiff(flatPlane(size, 250), flatPlane(size, 10), noise);
  EXPECT_TRUE(samePlane(noise, flatPlane(size, 112)));
}

TEST(Dither, RoundsThenLimitsThenSaturates) {
  const struct {
    uint8_t noise, luma;
    uint16_t gain;
    uint8_t maximum, expected;
  } kCases[] = {
      {129, 50, 2048, 255, 51},  {127, 50, 2048, 255, 50},  {168, 50, 4096, 3, 53},
      {88, 50, 4096, 3, 47},     {138, 250, 4096, 99, 255}, {118, 5, 4096, 99, 0},
      {255, 50, 0, 255, 50},     {255, 50, 4096, 0, 50},    {0, 200, 4096, 255, 72},
      {130, 50, 65535, 255, 82}, {0, 255, 65535, 250, 5},   {255, 0, 32767, 254, 254},
  };
  const Size size{43, 1};
  // At half gain, noise 129 is +0.5 and rounds up to 1, while 127 is -0.5 and gives 0. Noise 168
  // is +40, limited to 3. Noise 138 adds 10 to 250 and stops at 255.
  for (const auto& c : kCases) {
    const auto luma = flatPlane(size, c.luma);
    Dither(flatPlane(size, c.noise), luma, c.gain, c.maximum);
    EXPECT_TRUE(samePlane(luma, flatPlane(size, c.expected))) << int{c.noise} << " x " << c.gain;
  }
}

PlaneBuffer<uint8_t> haarOf(ConstPlane<uint8_t> source, Rect region, HaarShrinkage params) {
  auto filtered = flatPlane(region.size(), 0);
  HaarNSF(source, region, filtered, params);
  return filtered;
}

TEST(Haar, EqualsTheModelInAnyRegion) {
  for (const Size size : {Size{1, 1}, Size{2, 5}, Size{16, 3}, Size{17, 4}, Size{131, 9}}) {
    const auto source = randomPlane(size, 3);
    for (const HaarShrinkage params :
         {HaarShrinkage{40, 9, 1}, {150, 11, 0}, {33, 0, 2}, {70000, 31, 0}, {70000, 0, 1}}) {
      const auto expected = modelHaar(source, params.threshold, params.strength, params.mode);
      // For the 1 by 1 source the second region has width 0, so an empty region must be accepted.
      for (const Rect region : {source.bounds(), Rect{size.width / 5, size.height / 3, size.width / 2, 1}}) {
        EXPECT_TRUE(samePlane(haarOf(source, region, params), expected.window(region))) << params.threshold;
      }
    }
  }
}

TEST(Haar, WithoutShrinkageChangesNothing) {
  const auto source = randomPlane({50, 6}, 4);
  // The first two have a zero threshold; in the third, strength 32 in mode 0 keeps the details
  // whole despite a threshold of 90.
  for (const HaarShrinkage params : {HaarShrinkage{0, 0, 1}, {0, 7, 0}, {90, 32, 0}}) {
    EXPECT_TRUE(samePlane(haarOf(source, source.bounds(), params), source));
  }
}

TEST(Haar, HalvedKernelsRoundDownAtEachStep) {
  constexpr int kCount = 300, kThreshold = 20;
  // Each output takes a 2 by 2 block, so 300 outputs need 301 columns.
  const auto source = randomPlane({kCount + 1, 2}, 5);
  source.at(0, 0) = source.at(1, 0) = 0;  // a detail of -128
  // (0 - 255) >> 1 is -128, whose magnitude no longer fits a signed byte.
  source.at(0, 1) = source.at(1, 1) = 255;
  const auto out = flatPlane({kCount, 1}, 0);
  const HaarRow row{source.data, out.data, source.stride, kCount};
  // Halving in stages differs from one division: 1, 0, 1, 2 gives (0 + 1) >> 1 = 0, although their
  // sum over 4 is 1.
  const auto mean = [](int a, int b, int c, int d) { return (((a + b) >> 1) + ((c + d) >> 1)) >> 1; };

  Haar_filter_horizontal_loop_average(row);
  EXPECT_TRUE(samePlane(out, modelBlocks2x2(source, mean).window(out.bounds())));

  Haar_filter_horizontal_loop_8bit(row, kThreshold);
  const auto expected = modelBlocks2x2(source, [&](int a, int b, int c, int d) {
    const int upper = (a - b) >> 1, lower = (c - d) >> 1;
    return mean(a, b, c, d) + modelHaarShrink((((a + b) >> 1) - ((c + d) >> 1)) >> 1, kThreshold) +
           modelHaarShrink((upper + lower) >> 1, kThreshold) +
           modelHaarShrink((upper - lower) >> 1, kThreshold);
  });
  EXPECT_TRUE(samePlane(out, expected.window(out.bounds())));
}

}  // namespace
}  // namespace arx::test
