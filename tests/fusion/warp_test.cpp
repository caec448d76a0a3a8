/*
 * Checks the bilinear warp against a plain clamped model, for many transforms and many ways of
 * cutting the window into regions. Two helpers drive the warp: one compares after every region,
 * the other just fills the window strip by strip for tests that look at the finished image or at
 * the log. Further tests cover where chroma lands relative to luma, how a region that leaves the
 * frame is split into bands and a centre, and which part of a window has valid source pixels.
 */
#include "fusion/warp.h"

#include <gtest/gtest.h>

#include "support/chroma_edges.h"
#include "support/environment.h"
#include "support/fusion_model.h"
#include "support/planes.h"

namespace arx::test {
namespace {

// Warps the window part after part, as the threads of the engines do (the first engine's in bands of rows),
// and checks after each part that only its own pixels have changed, to those of the model.
testing::AssertionResult warpsPartByPart(ConstNv21 frame, Size window, const GridMapping& mapping,
                                         Size part) {
  const Nv21Buffer model = modelWarp(frame, window, mapping);
  Nv21Buffer warped = randomImage(window, 99), expected = copyOf(warped);
  for (int y = 0; y < window.height; y += part.height) {
    for (int x = 0; x < window.width; x += part.width) {
      const Rect region = intersection({x, y, part.width, part.height}, Rect::of(window));
      AccumulateOutput_process_bilinear(frame, warped, region, mapping);
      // The model's pixels are copied in one region at a time, so a write outside the current
      // region meets the random fill and fails at once, instead of being hidden when a later part
      // covers it.
      copyImage(model.window(region), expected.window(region));
      if (!sameImage(warped, expected)) return sameImage(warped, expected) << " after " << region;
    }
  }
  return testing::AssertionSuccess();
}

// Strips have the full height of the window, and the last one is cut to fit. The random fill makes
// pixels that were never written stand out.
Nv21Buffer warpInStrips(ConstNv21 frame, Size window, const GridMapping& mapping, int stripWidth) {
  Nv21Buffer warped = randomImage(window, 99);
  for (int x = 0; x < window.width; x += stripWidth) {
    const Rect strip = intersection({x, 0, stripWidth, window.height}, Rect::of(window));
    AccumulateOutput_process_bilinear(frame, warped, strip, mapping);
  }
  return warped;
}

TEST(Warp, EqualsTheClampedFormulaForAnySplit) {
  // In the matrices 4096 stands for 1, while translations and the grid step count 32nds of a
  // pixel. So "reduced" advances 9000 / 4096, about 2.2 frame pixels per window pixel, and "off
  // the frame" shifts by 50 pixels left and down, more than the whole 40 x 16 frame.
  const struct {
    const char* name;
    Size frame, window;
    GridMapping mapping;
  } cases[] = {
      {"identity", {70, 20}, {70, 20}, {}},
      {"inside the frame", {80, 40}, {90, 30}, {{4100, -30, 7, 30, 4100, -9}, 21, {8, 10}}},
      {"longer than a chunk", {400, 12}, {602, 14}, {{4090, 11, -45, -11, 4090, 33}, 21, {}}},
      {"turned left", {90, 40}, {96, 44}, {{4080, -357, 100, 357, 4080, -120}, 32, {}}},
      {"turned right", {60, 30}, {120, 50}, {{3900, 357, -70, -357, 3900, 90}, 16, {2, 4}}},
      {"odd sizes", {51, 23}, {74, 33}, {{4096, 0, 13, 0, 4096, 19}, 22, {}}},
      {"one row", {64, 16}, {64, 1}, {{4096, 0, -1, 0, 4096, -1}, 32, {}}},
      {"narrow frame", {4, 4}, {40, 10}, {{}, 8, {}}},
      {"off the frame", {40, 16}, {40, 16}, {{4096, 0, -1600, 0, 4096, 1600}, 32, {}}},
      {"reduced", {120, 24}, {50, 10}, {{9000, 0, 0, 0, 9000, 0}, 32, {}}},
      {"steep", {60, 60}, {40, 20}, {{2896, -2896, 900, 2896, 2896, 0}, 32, {}}},
      {"mirrored", {48, 12}, {56, 12}, {{-4096, 0, 1400, 0, 4096, 0}, 32, {}}},
      {"collapsed", {48, 12}, {36, 8}, {{0, 0, -50, 0, 0, 70}, 32, {}}},
  };
  for (const auto& [name, frameSize, window, mapping] : cases) {
    const Nv21Buffer frame = randomImage(frameSize, 1);
    // Part sides are even, so no cut falls inside a chroma pair or between the two luma rows of a
    // chroma row.
    const Size parts[] = {
        window, {34, window.height}, {6, window.height}, {window.width, 8}, {window.width, 2}};
    for (const Size part : parts) {
      EXPECT_TRUE(warpsPartByPart(frame, window, mapping, part))
          << name << " in parts of " << part.width << "x" << part.height;
    }
  }
}

TEST(Warp, TheUnclampedCentreNeverLeavesTheFrame) {
  Random random(7);
  // The spreads keep each mapping close to the identity: 200 of 4096 is about 5 percent of scale,
  // 360 a turn of some 5 degrees and 400 a shift of 12.5 pixels. Many windows then lie partly
  // inside the 44 x 28 frame, which is where the clamped bands meet the centre.
  const auto near = [&](int centre, int spread) {
    return static_cast<int16_t>(centre + random.between(-spread, spread));
  };
  const Nv21Buffer frame = randomImage({44, 28}, 2);
  for (int i = 0; i < 150; ++i) {
    const GridMapping mapping{
        {near(4096, 200), near(0, 360), near(0, 400), near(0, 360), near(4096, 200), near(0, 400)},
        random.between(16, 32),
        {2 * random.between(0, 4), 2 * random.between(0, 4)}};
    // Width and origin are even to keep chroma pairs whole, while the height may be odd.
    const Size window{2 * random.between(1, 36), random.between(2, 40)};
    const int side = 2 * random.between(1, 20);
    // Alternates between columns of full height and bands of full width.
    const Size part = i % 2 ? Size{side, window.height} : Size{window.width, side};
    ASSERT_TRUE(warpsPartByPart(frame, window, mapping, part)) << i;
  }
}

TEST(Warp, PutsChromaEdgesOnLumaEdgesOnAnyGrid) {
  constexpr int kSide = 8;
  const Nv21Buffer frame = colouredSquares({64, 48}, kSide);
  for (const int step : {32, 21, 16, 8}) {
    const GridMapping mapping{{.tx = 40, .ty = 24}, step, {}};
    // Covers the same 56 x 40 frame pixels at every step; at 21 the width is 56 * 32 / 21 = 85,
    // made even as 84.
    const Size window{evenFloor(56 * kPositionOne / step), evenFloor(40 * kPositionOne / step)};
    // The middle of the square from (24, 16).
    const Point middle{(28 * kPositionOne - 40) / step, (20 * kPositionOne - 24) / step};
    const ChromaShift shift = chromaShiftThrough(warpInStrips(frame, window, mapping, window.width), middle,
                                                 kSide * kPositionOne / static_cast<double>(step));
    EXPECT_TRUE(liesOnLuma(shift)) << shift << " at a step of " << step;
  }
}

// On a grid 32/21 as fine as the frame that starts at its origin, the first pair's centre lies 5/64 of a pair
// before the frame's first, and the last one's 1/64 beyond the frame's last: both take the frame's own.
TEST(Warp, TakesChromaBeyondTheFrameFromItsOuterPairs) {
  constexpr Size kFrame{32, 32};
  // Ten levels per pair make the position readable from the value: 37/64 of the way gives 65.8,
  // cut to 65, and 15/64 past the second pair gives 72.3, cut to 72.
  const auto ramp = [](int step) { return 60 + 10 * step; };  // V across, U down; the last pair is 210
  Nv21Buffer frame = flatImage(kFrame, 0);
  copyPlane(makePlane<uint8_t>(frame.chroma.size(), [&](int x, int y) { return ramp(x % 2 ? y : x / 2); }),
            frame.chroma);
  const Size window{evenFloor(32 * kFrame.width / 21), evenFloor(32 * kFrame.height / 21)};
  const Nv21Buffer warped = warpInStrips(frame, window, {{}, 21, {}}, window.width);

  const auto firstV = [&](int pair) { return warped.chroma.at(2 * pair, 0); };
  const auto firstU = [&](int row) { return warped.chroma.at(1, row); };
  const int lastPair = warped.chroma.width / 2 - 1, lastRow = warped.chroma.height - 1;
  const std::vector<int> found{firstV(0), firstV(1), firstV(2),        firstU(0),
                               firstU(1), firstU(2), firstV(lastPair), firstU(lastRow)};
  // 5/64 before the first, 37/64 of the way to the second, 15/64 beyond it; 1/64 beyond the last.
  EXPECT_EQ(found, (std::vector<int>{60, 65, 72, 60, 65, 72, 210, 210}));
}

TEST(Warp, SplitsOnlyARegionThatLeavesTheFrame) {
  const Nv21Buffer frame = randomImage({64, 48}, 3);
  LogCapture log;
  warpInStrips(frame, {32, 16}, {}, 32);
  // A region wholly inside the frame is reported as inbounds four times and is not split.
  EXPECT_EQ(log.count("inbounds"), 4);
  EXPECT_FALSE(log.contains("Center"));

  // Shifted by five pixels, window columns 0 to 4 fall left of the frame; the left band is made
  // even and takes 6. The bands and the centre add up to the 32 x 16 window without overlap, and
  // the empty top band is still logged.
  warpInStrips(frame, {32, 16}, {{.tx = -5 * kPositionOne}, 32, {}}, 32);
  for (const char* band :
       {"Top(0,0,32,0)", "Bottom(0,14,32,2)", "Left(0,0,6,14)", "Right(30,0,2,14)", "Center(6,0,24,14)"}) {
    EXPECT_TRUE(log.contains(band)) << band;
  }

  // Of a single row that was walked down by one, the top corners round up and the bottom ones down.
  warpInStrips(frame, {32, 1}, {{.ty = -1}, 32, {}}, 32);
  // A centre of negative height holds no rows, so the window's single row is left to the bands.
  EXPECT_TRUE(log.contains("Center(0,1,30,-1)"));
}

// The frame has a single chroma pair, but interpolating needs a cell of two by two. The whole
// output becomes 128, luma included.
TEST(Warp, AFrameWithoutAChromaCellComesOutGrey) {
  EXPECT_TRUE(sameImage(warpInStrips(randomImage({2, 2}, 4), {8, 4}, {}, 8), flatImage({8, 4}, 128)));
}

TEST(ValidRegion, WalksTheWindowsCornersIntoTheFrame) {
  const Size frame{100, 80}, window{60, 40};
  EXPECT_EQ(findValidRegion(frame, window, {{}, 32, {16, 8}}), cornersOf(Rect::of(window)));
  // Column x lands on x + 16 - 40, so the first valid one is 24. Row y lands on y + 8 + 40, so row
  // 31 meets the frame's last row, 79, and the region ends there.
  EXPECT_EQ(findValidRegion(frame, window, {{.tx = -40 * 32, .ty = 40 * 32}, 32, {16, 8}}),
            cornersOf({24, 0, 36, 31}));
  // Mirrored and not shifted back, the window lies wholly left of the frame, so no valid region is
  // left.
  EXPECT_EQ(findValidRegion(frame, window, {{.a = -4096}, 32, {}}), kEmptyQuadrilateral);
}

}  // namespace
}  // namespace arx::test
