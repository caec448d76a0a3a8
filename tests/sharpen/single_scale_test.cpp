/*
 * Tests the 5x5 unsharp mask in its plain form and in the form that adapts to weight sum and
 * chroma. sharpened() and adaptivelySharpened() run a kernel into a prefilled plane with a used
 * scratch, and most results are compared with the sharpening model. Other tests pin down the gain
 * curve and the order of the adaptive steps with worked numbers. The rest deal with windows: the
 * plain kernel keeps to its window and may write over its source, while the adaptive one ignores
 * the strip's height.
 */
#include <gtest/gtest.h>

#include "fused_frame.h"
#include "runtime/strip_threads.h"
#include "sharpen/single_scale/strip.h"
#include "sharpen/single_scale/unsharp_mask.h"
#include "support/status.h"

namespace arx::test {
namespace {

// Both sets of taps add up to 512, so blurring a flat area gives back its value.
constexpr std::array<int16_t, 5> kWideBlur{24, 128, 208, 128, 24};
constexpr std::array<int16_t, 5> kTightBlur{16, 112, 256, 112, 16};
constexpr uint8_t kUntouched = 77;

struct Setting {
  arx_vexa_sharpen_params_t params;
  LumaThresholds dark{};
};

constexpr Setting kStrongest{{kWideBlur, 0, 44}};

// Together they cover dark thresholds in order, out of order and beyond any 8-bit value, negative
// taps, and levels on both sides of the narrow limit.
constexpr Setting kSettings[] = {
    kStrongest,
    {{kTightBlur, 3, 30}, {50, 100, 150}},
    {{{3, 50, 301, 140, 18}, 1, 92}, {100, 50, 65535}},  // lopsided taps; the last level for narrow lanes
    {{{-40, 90, 400, 80, -18}, 2, 93}},
    {{kWideBlur, 0, 9}},
    {{kTightBlur, 0, INT16_MAX}, {128, 128, 128}},
};

// Random numbers in place of zeros, so that a kernel relying on a cleared scratch is caught.
PlaneBuffer<int16_t> staleScratch(int width, int rows) { return randomPlane<int16_t>({width, rows}, 9); }

void sharpenInto(Plane<uint8_t> out, ConstPlane<uint8_t> source, Rect strip, const Setting& setting) {
  // The scratch is as wide as the whole plane, even when the strip is narrower.
  EdgeSharpen_Sep_process_5x5(source, out, strip, staleScratch(out.width, kUnsharpScratchRows),
                              setting.params, setting.dark);
}

PlaneBuffer<uint8_t> sharpened(ConstPlane<uint8_t> source, const Setting& setting) {
  auto out = flatPlane(source.size(), kUntouched);
  sharpenInto(out, source, source.bounds(), setting);
  return out;
}

PlaneBuffer<uint8_t> adaptivelySharpened(const FusedFrame& frame, Rect strip, const Setting& setting) {
  auto out = flatPlane(frame.luma.size(), kUntouched);
  EdgeSharpenSep_process_5x5_MA_SF16(frame.image(), out, strip,
                                     staleScratch(out.width, kAdaptiveUnsharpScratchRows), frame.table,
                                     frame.weightSum, setting.params, setting.dark);
  return out;
}

PlaneBuffer<uint8_t> adaptiveModel(const FusedFrame& frame, const Setting& setting) {
  // Kept in a variable because the model takes it by address.
  const auto adaptation = frame.adaptation();
  return sharpen_model::unsharpMask(frame.luma, setting.params, setting.dark, &adaptation);
}

TEST(UnsharpMask, EqualsTheModel) {
  constexpr Size kSizes[] = {{1, 1},  {2, 2},  {3, 9},  {12, 3}, {13, 8},  {22, 7},
                             {23, 6}, {32, 6}, {33, 5}, {42, 9}, {59, 12}, {148, 16}};
  for (const Size size : kSizes) {
    const FusedFrame frame(size, size.width);
    for (const Setting& setting : kSettings) {
      SCOPED_TRACE(setting.params.level);
      EXPECT_TRUE(samePlane(sharpened(frame.luma, setting),
                            sharpen_model::unsharpMask(frame.luma, setting.params, setting.dark)));
      EXPECT_TRUE(
          samePlane(adaptivelySharpened(frame, Rect::of(size), setting), adaptiveModel(frame, setting)));
    }
  }
}

TEST(UnsharpMask, FollowsTheGainCurveOnBothSides) {
  // These taps take the left neighbour for the blurred value.
  const Setting setting{{{0, 512, 0, 0, 0}, 0, 44}};
  constexpr int kGains[] = {0, 2, 6, 9, 11, 14, 17, 18, 20, 22, 24, 25, 26, 27, 27, 27, 28, 28, 28};
  for (int detail = -18; detail <= 18; ++detail) {
    // Column 4 is 100 and its left neighbour 100 - detail, so the difference from the blur is
    // exactly the detail.
    const auto step = makePlane({16, 1}, [&](int x, int) { return x < 4 ? 100 - detail : 100; });
    // The table is indexed by the size of the detail. A detail of 5 gives 114 and -5 gives 86, and
    // the curve levels off at 28 from 16 on.
    EXPECT_EQ(sharpened(step, setting).at(4, 0), detail < 0 ? 100 - kGains[-detail] : 100 + kGains[detail]);
  }
}

TEST(UnsharpMask, LeavesFlatPlanesAloneAtEveryLevel) {
  const auto flat = flatPlane({21, 5}, 100);
  // Includes a negative level and the neighbours 92 and 93, between which the lanes change. With
  // no detail there must be no correction, whichever path is taken.
  for (const int16_t level : {-44, 44, 66, 67, 92, 93, 200, 12000}) {
    EXPECT_TRUE(samePlane(sharpened(flat, {{kWideBlur, 0, level}}), flat)) << level;
  }
}

TEST(UnsharpMask, CopiesAtLevelZero) {
  const auto source = randomPlane({21, 5}, 1);
  EXPECT_TRUE(samePlane(sharpened(source, {{kWideBlur, 0, 0}}), source));
}

TEST(UnsharpMask, WritesOnlyItsWindowAndMayWorkInPlace) {
  const FusedFrame frame({45, 20}, 2);
  const auto whole = sharpened(frame.luma, kStrongest);
  // The whole plane, a window with margins on every side, one in the bottom right corner, and one
  // without rows, which must write nothing.
  for (const Rect window : {frame.luma.bounds(), Rect{3, 1, 29, 17}, Rect{20, 18, 25, 2}, Rect{5, 5, 9, 0}}) {
    auto expected = copyOf(frame.luma.view());
    copyPlane(whole.window(window), expected.window(window));

    auto apart = copyOf(frame.luma.view()), inPlace = copyOf(frame.luma.view());
    // Blanked so that a pixel the kernel skips is not hidden by the luma already there.
    fillPlane(apart.window(window), kUntouched);
    sharpenInto(apart, frame.luma, window, kStrongest);
    // Source and output are the same plane here, so the kernel must not read a row again once it
    // has overwritten it.
    sharpenInto(inPlace, inPlace, window, kStrongest);
    EXPECT_TRUE(samePlane(apart, expected)) << window;
    EXPECT_TRUE(samePlane(inPlace, expected)) << window;
  }
}

TEST(AdaptiveUnsharpMask, EqualsThePlainOneWhenNeutral) {
  // Neutral frames have a weight sum of 2047, well above the 512 below which the gain is halved,
  // and table entries that leave the gain as it is.
  FusedFrame frame({70, 12}, 3);
  frame.makeNeutral();
  EXPECT_TRUE(samePlane(adaptivelySharpened(frame, frame.luma.bounds(), kSettings[1]),
                        sharpened(frame.luma, kSettings[1])));
}

TEST(AdaptiveUnsharpMask, HalvesBelowAWeightSumOf512AndThenScalesByColour) {
  constexpr uint16_t kWeightSums[] = {512, 511, 300, 600, 600}, kChromaGains[] = {128, 128, 192, 0, 255};
  std::array<int16_t, 5> rowPass;
  SeparableComputeRow5({flatPlane({5, 1}, 100).data, 5}, 0, 5, {kWideBlur, kBlurRowShift}, rowPass.data());
  TapRows<int16_t, 5> rows;
  // The five rows of the column pass all point to the same blurred row, which is enough for a flat
  // source of 100.
  rows.fill(rowPass.data());

  std::array<uint8_t, 5> pixels{120, 120, 120, 120, 120};  // far enough above their blur for the peak of 28
  SeperableVecNoNeonVert_MA<NarrowGain, 5, kChromaLutBits>(
      rows, kWideBlur, kneeRule({0, 44}, {}), {{kWeightSums, kChromaGains}}, 0, 5, pixels.data());
  // The peak of 28 applies in full at 512 and is halved to 14 at 511. At 300 the halved gain is
  // scaled to 14 * 192 / 128 = 21. A chroma gain of 0 leaves 120 unchanged, and 28 * 255 / 128 =
  // 55.8 rounds to 56, so the last pixel becomes 176.
  EXPECT_EQ(pixels, (std::array<uint8_t, 5>{148, 134, 141, 120, 176}));
}

TEST(AdaptiveUnsharpMask, StripsShareTheirScratch) {
  const FusedFrame frame({96, 24}, 4);
  // Gives widths of 26, 2, 36 and 32. The cuts are even, so no chroma pair is split between
  // strips.
  static constexpr int kCuts[] = {0, 26, 28, 64, 96};
  auto out = flatPlane(frame.luma.size(), kUntouched);
  // One scratch serves the four strips at once, which works as long as each keeps to its own
  // columns.
  const auto scratch = staleScratch(out.width, kAdaptiveUnsharpScratchRows);
  ASSERT_OK(vkt_create_threads_and_wait(4, [&](vexa_pthread_arg_t strip) {
    const Rect region{kCuts[strip.index], 0, kCuts[strip.index + 1] - kCuts[strip.index], out.height};
    EdgeSharpenSep_process_5x5_MA_SF16(frame.image(), out, region, scratch, frame.table, frame.weightSum,
                                       kStrongest.params, kStrongest.dark);
  }));
  EXPECT_TRUE(samePlane(out, adaptiveModel(frame, kStrongest)));
}

TEST(AdaptiveUnsharpMask, CarriesOnToTheBottom) {
  const FusedFrame frame({30, 12}, 5);
  // Nine rows from row 3 reach the bottom at 12, although the strip passed below asks for seven.
  const Rect written{4, 3, 19, 9};
  auto expected = flatPlane(frame.luma.size(), kUntouched);
  copyPlane(adaptiveModel(frame, kStrongest).window(written), expected.window(written));
  EXPECT_TRUE(samePlane(adaptivelySharpened(frame, {4, 3, 19, 7}, kStrongest), expected));
}

}  // namespace
}  // namespace arx::test
