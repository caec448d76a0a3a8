/*
 * Tests the multi-scale sharpener from its parts to the whole: the separable convolution, the gain
 * ramps, and then EdgeMultiScale() against a model of the same arithmetic. enhanced() runs the
 * kernel into a prefilled plane, and matchesModel() compares that plane with the model for the
 * same frame, tuning and map step. Three tunings cover usual, gentle and extreme values, and one
 * test draws random ones. The last tests take away memory and threads, where the first must fail
 * without a write and the second must not change the result.
 */
#include <gtest/gtest.h>

#include "fused_frame.h"
#include "sharpen/multi_scale/band_kernel.h"
#include "sharpen/multi_scale/edge_multi_scale.h"
#include "sharpen/multi_scale/gain_rows.h"
#include "sharpen/separable.h"
#include "support/status.h"

namespace arx::test {
namespace {

constexpr uint8_t kUntouched = 77;

constexpr MultiScaleSharpenParams kTypical{
    .bright{20, 77, 0},
    .coring{2, 100, 16, 400},
    .halo{12, 52, 12, 52, 80, 120, 200, 250},
    .gain{900, 400},
    .motion{448, 449, 16},
    .contrast{0, 256, 0},
    .saturation{200, 200},
    .ms_coefs5{32, 128, 192, 128, 32},
    .ms_coefs3{128, 256, 128},
};

// Gentle ramps and lopsided taps, so that every value and every tap shows in the output.
constexpr MultiScaleSharpenParams kGentle{
    .bright{60, 3, 9},
    .coring{5, 7, 30, 3},
    .halo{4, 5, 9, 3, 20, 60, 100, 10},
    .gain{300, 1500},
    .motion{256, 768, 5},
    .contrast{10, 262, 90},
    .saturation{150, 61},
    .ms_coefs5{11, 100, 203, 150, 48},
    .ms_coefs3{90, 281, 141},
};

// The ends of the supported ranges.
constexpr MultiScaleSharpenParams kExtreme{
    .bright{100, 100000, 127},
    .coring{-3, 40, 0, INT32_MAX},
    .halo{-5, 9, 0, 0, 511, 511, 0, 300},
    .gain{4095, -4095},
    .motion{-20000, 30000, -20},
    .contrast{128, 1024, 256},
    .saturation{180, 9000},
    .ms_coefs5{0, 0, 512, 0, 0},
    .ms_coefs3{171, 170, 171},
};

PlaneBuffer<uint8_t> enhanced(const FusedFrame& frame, const MultiScaleSharpenParams& params,
                              int mapStep = 16) {
  auto out = flatPlane(frame.luma.size(), kUntouched);
  EXPECT_OK(EdgeMultiScale(frame.image(), out, {frame.weightSum, mapStep}, frame.table, params));
  return out;
}

testing::AssertionResult matchesModel(const FusedFrame& frame, const MultiScaleSharpenParams& params,
                                      int mapStep = 16) {
  return samePlane(enhanced(frame, params, mapStep),
                   sharpen_model::multiScale(frame.luma, frame.adaptation(mapStep), params));
}

// Convolves a random source that does not start at the origin, for regions that lie inside it,
// around it and beside it.
template <typename T, size_t N>
void expectConvolutionEqualsModel(const FilterPass<N>& rowPass, const FilterPass<N>& columnPass) {
  // Covers columns -2 to 34 and rows 5 to 10. Offsets that are mixed up between plane and image
  // coordinates therefore give wrong samples.
  const Rect sourceBounds{-2, 5, 37, 6};
  const auto source = randomPlane<T>(sourceBounds.size(), N);
  // Turns image coordinates into plane coordinates; clamping repeats the border samples outside
  // the source.
  const auto sampleAt = [&](int x, int y) {
    return source.clampedAt(x - sourceBounds.left, y - sourceBounds.top);
  };
  // In order: a region that surrounds the source, one well inside, one wholly beyond its top left
  // corner, and one to its right that also runs past the bottom.
  for (const Rect region : {Rect{-9, 1, 50, 14}, Rect{4, 7, 19, 2}, Rect{-8, 0, 3, 1}, Rect{40, 9, 9, 4}}) {
    auto out = flatPlane<int16_t>(region.size(), 0);
    // One row per tap is enough for any height, so the filter has to reuse rows as it moves down.
    // The random contents reveal a row that is read before it is filled.
    const auto scratch = randomPlane<int16_t>({region.width, N}, 1);
    ConvSep16<T, N> filter({source, sourceBounds}, {out, region}, rowPass, columnPass, scratch);
    // Takes the last row itself in image coordinates, not the row after it.
    filter.computeThrough(region.bottom() - 1);
    const auto expected = makePlane<int16_t>(region.size(), [&](int x, int y) {
      return sharpen_model::convolved(sampleAt, region.left + x, region.top + y, rowPass.taps,
                                      columnPass.taps, rowPass.shift, columnPass.shift);
    });
    EXPECT_TRUE(samePlane(out, expected)) << region;
  }
}

TEST(ConvSep16, RoundsSaturatesAndRepeatsTheEdges) {
  // Without a shift, 300 * 255 = 76500 is beyond 16 bits, so the row pass has to saturate before
  // the column pass reads its result.
  expectConvolutionEqualsModel<uint8_t, 3>({{300, -7, -200}, 0}, {{1, 2, -1}, 0});
  // The row taps give 512 / 64 = 8 and the column taps 512 / 256 = 2, so the output is the blur in
  // sixteenths of a grey level.
  expectConvolutionEqualsModel<uint8_t, 3>({{128, 256, 128}, 6}, {{100, 256, 156}, 8});
  expectConvolutionEqualsModel<int16_t, 3>({{30, -70, 11}, 6}, {{128, 256, 128}, 9});
  expectConvolutionEqualsModel<int16_t, 5>({{1, 20, -30, 40, 5}, 6}, {{-500, 4000, 300, 20, 1}, 12});
}

TEST(BandGainRule, TypicalRampsPassThroughKnownValues) {
  const BandGainRule rule(kTypical);
  using Cases = std::initializer_list<std::pair<int16_t, int>>;
  // The gain rises by 100 for each step beyond 2 and stops at 256: a detail of 5 would give 300.
  // The sign of the detail does not matter.
  for (const auto& [detail, gain] : Cases{{2, 0}, {3, 100}, {-4, 200}, {5, 256}})
    EXPECT_EQ(rule.coring.m(detail), gain) << detail;
  // The gain is full up to 12 and then falls by 52 a step: 13 gives 204 and -14 gives 152. The
  // floor depends on the sign, so 16 stops at 80 where the ramp says 48, and -900 stops at 120.
  for (const auto& [signal, gain] : Cases{{12, 256}, {13, 204}, {15, 100}, {16, 80}, {-14, 152}, {-900, 120}})
    EXPECT_EQ(rule.halo.m(signal), gain) << signal;
  // Takes the brightness in sixteenths. Above 200 each grey level costs 6.25 of the 256: 210 gives
  // 193.5, rounded to 194, and 241 would fall just below zero.
  for (const auto& [grey, gain] : Cases{{200, 256}, {201, 250}, {210, 194}, {240, 6}, {241, 0}})
    EXPECT_EQ(rule.brightness(16 * grey), gain) << grey;
}

TEST(EdgeMultiScale, EqualsTheModel) {
  constexpr Size kSizes[] = {{1, 1},  {2, 2},   {11, 7},  {20, 8},  {21, 15},
                             {30, 9}, {31, 17}, {40, 26}, {17, 99}, {138, 12}};
  for (const Size size : kSizes) {
    const FusedFrame frame(size, size.width);
    for (MultiScaleSharpenParams params : {kTypical, kGentle, kExtreme}) {
      for (const int variant : {1, 2}) {
        params.variant = variant;
        EXPECT_TRUE(matchesModel(frame, params)) << "gain " << params.gain[0] << ", variant " << variant;
      }
    }
  }
}

TEST(EdgeMultiScale, TakesAnyMotionRampAndMapStep) {
  const FusedFrame frame({36, 14}, 1);
  MultiScaleSharpenParams params = kTypical;
  // The first two ramps begin and end at the same weight, and the last two have their limits in
  // falling order. Neither may upset the kernel.
  constexpr std::array<int16_t, 3> kRamps[] = {{448, 448, 16}, {448, 448, 32}, {600, 300, 8}, {600, 300, 90}};
  for (const auto& motion : kRamps) {
    params.motion = motion;
    EXPECT_TRUE(matchesModel(frame, params)) << motion[1] << ", " << motion[2];
  }
  for (const int mapStep : {8, 32}) EXPECT_TRUE(matchesModel(frame, kGentle, mapStep)) << mapStep;
}

TEST(EdgeMultiScale, ChangesNothingWithoutDetailOrGain) {
  FusedFrame frame({26, 18}, 2);
  MultiScaleSharpenParams noGain = kTypical;
  noGain.gain = {0, 0};
  EXPECT_TRUE(samePlane(enhanced(frame, noGain), frame.luma));
  for (const uint8_t value : {0, 100, 255}) {
    // A flat plane has no detail at any scale, so even black and white must come out exactly,
    // without a rounding error.
    fillPlane(frame.luma.view(), value);
    EXPECT_TRUE(samePlane(enhanced(frame, kTypical), frame.luma));
  }
}

TEST(EdgeMultiScale, MovesAPixelBy50TimesItsChromaGainAtMost) {
  FusedFrame frame({24, 16}, 3);
  frame.makeNeutral();
  fillPlane(frame.luma.view(), 20);
  frame.luma.at(10, 8) = 120;
  MultiScaleSharpenParams params = kTypical;
  params.gain = {4000, 4000};
  // The gain of 4000 would move the spot much further, but the limit stops it at 120 + 50.
  EXPECT_EQ(enhanced(frame, params).at(10, 8), 170);

  fillPlane(frame.chroma.view(), 255);  // beyond the middle of the table's last cell
  frame.table.back() = 255;
  // The limit comes before the chroma gain, so that gain can go beyond it: 50 * 255 / 128 = 99.6,
  // rounded to 100, gives 220.
  EXPECT_EQ(enhanced(frame, params).at(10, 8), 220);
}

TEST(EdgeMultiScale, EightBandsEqualOneAndABandWritesOnlyItsRows) {
  const FusedFrame frame({44, 29}, 4);
  const auto whole = enhanced(frame, kGentle);
  // The second band starts and ends inside the plane. Its rows must equal those of the whole
  // picture, so it has to read the source above and below itself.
  for (const Rect band : {frame.luma.bounds(), Rect{0, 11, 44, 3}}) {
    auto out = flatPlane(frame.luma.size(), kUntouched), expected = copyOf(out.view());
    const auto scratch = randomPlane<int16_t>(bandScratchSize(out.width), 1);
    EdgeSharpenSepMultiScale_process_MA<-1, 4, 2, 2>(
        {frame.image(), out, {frame.weightSum}, frame.table, kGentle, scratch, band.top, band.height});
    copyPlane(whole.window(band), expected.window(band));
    EXPECT_TRUE(samePlane(out, expected));
  }
}

// The first columns go through the vector forms and the last through the plain ones. With every column alike,
// they must agree, whatever an override file has put into the tuning.
TEST(EdgeMultiScale, AllFormsAgreeOnAnyTuning) {
  FusedFrame frame({21, 16}, 5);
  frame.makeNeutral();
  // Spreads the first pixel of a row over the whole row. Together with the neutral weight and
  // chroma, nothing then differs from column to column.
  for (int y = 0; y < frame.luma.height; ++y) fillPlane(frame.luma.rows(y, 1), frame.luma.at(0, y));
  Random random(6);
  const auto scramble = [&random](auto&... groups) {
    // The arithmetic shift spreads the magnitudes: without it the full 32 bits stay, and a shift
    // of 28 leaves -8 to 7. Plain random numbers would nearly always be huge.
    const auto any = [&random] { return static_cast<int32_t>(random.next()) >> random.between(0, 28); };
    (std::generate(groups.begin(), groups.end(), any), ...);
  };
  for (int round = 0; round < 40; ++round) {
    MultiScaleSharpenParams p = kTypical;
    scramble(p.bright, p.coring, p.halo, p.gain, p.motion, p.saturation);
    // Taps and contrast are scrambled in some rounds only, so that wild ramps also meet ordinary
    // ones.
    if (round % 2) scramble(p.ms_coefs3, p.ms_coefs5);
    if (round % 3 == 0) scramble(p.contrast);
    const auto out = enhanced(frame, p);
    EXPECT_TRUE(samePlane(out.window({0, 0, 1, 16}), out.window({20, 0, 1, 16}))) << round;
  }
}

TEST(EdgeMultiScale, FailsUntouchedWithoutMemory) {
  const FusedFrame frame({20, 16}, 7);
  auto out = flatPlane(frame.luma.size(), kUntouched);
  const ScopedFailure failure(Resource::kMemory, 1);
  EXPECT_EQ(EdgeMultiScale(frame.image(), out, {frame.weightSum}, frame.table, kTypical), Status::kFailed);
  EXPECT_TRUE(samePlane(out, flatPlane(out.size(), kUntouched)));
}

TEST(EdgeMultiScale, DoesWithoutAnyOneThread) {
  const FusedFrame frame({20, 16}, 8);
  const auto expected = enhanced(frame, kTypical);
  for (int nth = 1; nth <= 7; ++nth) {  // three in each pass, and the one that frees the scratch
    const ScopedFailure failure(Resource::kThread, nth);
    EXPECT_TRUE(samePlane(enhanced(frame, kTypical), expected)) << nth;
    // Proves that an nth start was attempted at all; otherwise the comparison would pass without
    // testing anything.
    EXPECT_TRUE(failure.happened());
  }
}

}  // namespace
}  // namespace arx::test
