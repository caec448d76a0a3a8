/*
 * Checks the resampling with tables of filter taps through cases whose result is known without a
 * filter model: a single tap copies samples, two linear taps match the bilinear warp, and a flat
 * frame stays flat at a scaled level. Tables owns the taps and converts to the view that the
 * resampler and the scaling take.
 */
#include "fusion/polyphase.h"

#include <gtest/gtest.h>

#include <vector>

#include "fusion/warp.h"
#include "support/planes.h"

namespace arx::test {
namespace {

// The same taps in every phase.
struct Tables {
  // Luma takes the leading phases of the chroma table, which therefore needs at least as many
  // phases as luma.
  explicit Tables(const std::vector<int16_t>& taps) {
    for (int phase = 0; phase < kChromaPhases; ++phase) chroma.insert(chroma.end(), taps.begin(), taps.end());
    luma.assign(chroma.begin(), chroma.begin() + kLumaPhases * std::ssize(taps));
  }
  // The result refers to the vectors, so scaling through it changes them in place, and it must not
  // outlive this object.
  operator PolyphaseTables() { return {luma, chroma}; }

  std::vector<int16_t> luma, chroma;
};

Nv21Buffer resample(ConstNv21 frame, Size window, const PolyphaseTables& tables,
                    const GridMapping& mapping = {}) {
  Nv21Buffer warped = randomImage(window, 99);
  AccumulateOutput_process(frame, warped, tables, mapping);
  return warped;
}

TEST(Polyphase, OneTapPicksTheNearestSample) {
  const Nv21Buffer frame = randomImage({12, 10}, 1);
  Tables tables({kPolyphaseOne});
  EXPECT_TRUE(sameImage(resample(frame, frame.size(), tables), frame));
  // In 32nds of a pixel, 48 is 1.5 and rounds up to column 2; 15 is just under half and stays at
  // row 0, to which the origin adds 2.
  EXPECT_TRUE(sameImage(resample(frame, {8, 6}, tables, {{.tx = 48, .ty = 15}, 32, {0, 2}}),
                        frame.window({2, 2, 8, 6})));
}

TEST(Polyphase, LinearTapsAgreeWithTheBilinearWarp) {
  Tables tables({0, 0});
  for (std::vector<int16_t>* table : {&tables.luma, &tables.chroma}) {
    const int phases = static_cast<int>(table->size()) / 2;
    // The first tap is what the second leaves of kPolyphaseOne, so each pair sums to it even where
    // the division truncates.
    for (int phase = 0; phase < phases; ++phase) {
      (*table)[2 * phase + 1] = static_cast<int16_t>(kPolyphaseOne * phase / phases);
      (*table)[2 * phase] = static_cast<int16_t>(kPolyphaseOne - (*table)[2 * phase + 1]);
    }
  }
  const Nv21Buffer frame = randomImage({24, 20}, 2);
  const GridMapping mapping{
      {.tx = 32 + 13, .ty = 5}, 32, {}};  // below half a pixel the nearest is the cell's first
  const Nv21Buffer bilinear = flatImage({16, 12}, 0);
  AccumulateOutput_bilinear_process(frame, bilinear, bilinear.luma.bounds(), mapping);
  EXPECT_TRUE(sameImage(resample(frame, {16, 12}, tables, mapping), bilinear, 1));  // which truncates
}

TEST(Polyphase, ScaledTablesDivideTheLevelAndStayInsideTheFrame) {
  const Nv21Buffer frame = flatImage({10, 6}, 240, 120, 60);
  for (const int divisor : {1, 3, 4}) {
    Tables tables({-200, 500, 1500, 2296, 2296, 1500, 500, -200});
    AccumulateOutput_scaleCoefs(tables, divisor);
    // The taps count twice, across and down, so each is scaled by the root of the divisor: 2 *
    // 2296 = 4592 for 1, 4592 / √3 = 2651 for 3 and 4592 / 2 = 2296 for 4.
    EXPECT_EQ(tables.chroma[3], divisor == 1 ? 4592 : divisor == 3 ? 2651 : 2296);
    const std::vector<int16_t> scaled = tables.luma;
    // A divisor of zero must leave the tables as they are.
    AccumulateOutput_scaleCoefs(tables, 0);
    EXPECT_EQ(tables.luma, scaled);
    EXPECT_TRUE(sameImage(resample(frame, {31, 21}, tables, {{4080, -357, -90, 357, 4080, -70}, 21, {}}),
                          flatImage({31, 21}, 240 / divisor, 120 / divisor, 60 / divisor)));
  }
}

}  // namespace
}  // namespace arx::test
