/*
 * Checks the choice of a reference frame in its two stages: createBlurMap turns a luma plane into
 * a map of edge strengths, and RefFrame scores one map per frame and returns the index of the
 * best. The maps are compared with a slow model made of blurOfSeven, blurAt and modelEdgeStrength.
 * The scoring tests paint rectangles into flat maps with mapWith, so that the expected scores can
 * be worked out by hand.
 */
#include "engine/v2/reference_choice.h"

#include <gtest/gtest.h>

#include <vector>

#include "runtime/dump/image_dumps.h"
#include "support/environment.h"
#include "support/scene.h"
#include "support/status.h"
#include "support/weight_model.h"

namespace arx::test {
namespace {

template <typename ValueAt>
int blurOfSeven(ValueAt valueAt) {
  // The taps sum to 256, so adding 128 and shifting by 8 gives a rounded mean, and a flat area
  // keeps its value: for 10s, (2560 + 128) >> 8 is 10.
  constexpr int kTaps[] = {26, 36, 43, 46, 43, 36, 26};
  int sum = 128;
  for (int k = 0; k < 7; ++k) sum += kTaps[k] * valueAt(k - 3);
  return sum >> 8;
}

int blurAt(ConstPlane<uint8_t> luma, int x, int y) {
  return blurOfSeven(
      [&](int dy) { return blurOfSeven([&](int dx) { return luma.clampedAt(x + dx, y + dy); }); });
}

TEST(BlurMap, IsTheEdgeStrengthOfTheBlurredSamples) {
  EXPECT_EQ(blurMapSize({1920, 1080}), (Size{232, 127}));
  // The sizes fit (extent - 42) / 8 - 2, with the width then cut to a multiple of 8: a width of
  // 130 gives 9 and so 8, while 121 gives 7 and so an empty map.
  constexpr std::pair<Size, Size> kSizes[] = {{{122, 66}, {8, 1}}, {{130, 81}, {8, 2}}, {{255, 131}, {24, 9}},
                                              {{121, 200}, {}},    {{200, 65}, {}},     {{16, 16}, {}}};
  for (const auto& [frameSize, mapSize] : kSizes) {
    const auto luma = randomPlane(frameSize, 1);
    BlurMap map = flatPlane<uint16_t>({3, 3}, 1);
    ASSERT_OK(createBlurMap(luma, map));

    // One more ring of samples than the map has cells leaves room for the neighbours, so cell (x,
    // y) is sample (x + 1, y + 1).
    const auto samples = makePlane({mapSize.width + 2, mapSize.height + 2},
                                   [&](int i, int j) { return blurAt(luma, 21 + 8 * i, 21 + 8 * j); });
    EXPECT_TRUE(samePlane(map, makePlane<uint16_t>(mapSize, [&](int x, int y) {
                            return modelEdgeStrength(samples, x + 1, y + 1);
                          })));
  }
}

TEST(BlurMap, IsEmptyAfterAFailure) {
  const auto luma = randomPlane({130, 81}, 1);
  // Each round refuses a later allocation, until a round ends with none refused.
  for (int nth = 1;; ++nth) {
    BlurMap map;
    const ScopedFailure failure(Resource::kMemory, nth);
    const Status status = createBlurMap(luma, map);
    EXPECT_EQ(failed(status), failure.happened());
    EXPECT_EQ(map.empty(), failure.happened());
    if (!failure.happened()) break;
  }
}

TEST(BlurMap, IsDumpedUnderItsIndexAndSize) {
  const ScopedDeviceRoot root;
  const ScopedProperty level("persist.vexa.debug", "3");
  ASSERT_TRUE(dump_init_directory("/sdcard/Vexa", OperationMode::kZoom));
  // Both bytes of a value are 'a', so byte order does not matter, and 8 x 2 values of two bytes
  // make 32 characters.
  dumpBlurMap(flatPlane<uint16_t>({8, 2}, 'a' | 'a' << 8), 7);
  dump_deinit();
  EXPECT_EQ(readFile(dump_get_file_path("artifacts/blurmap_007_8x2_u16bit.dat")), std::string(32, 'a'));
}

TEST(RefFrame, PicksTheOnlySharpFrame) {
  const Nv21Buffer sharp = Scene({200, 160}).shoot({}, 4);
  const auto shaken = makePlane(sharp.size(), [&](int x, int y) {
    return blurOfSeven([&](int dx) { return sharp.luma.clampedAt(x + 2 * dx, y); });
  });
  for (const int sharpIndex : {0, 7, kMaxFrames - 1}) {
    PerFrame<BlurMap> maps;
    for (int i = 0; i < kMaxFrames; ++i)
      ASSERT_OK(createBlurMap(i == sharpIndex ? sharp.luma : shaken, maps[i]));
    PerFrame<int> scores;
    EXPECT_EQ(RefFrame(maps, scores), sharpIndex);
  }
}

// 100 x 40 values, all 0 but for `area`. Its centre, at (25, 10), is 50 x 20, so the weights sum to 9000.
BlurMap mapWith(Rect area, uint16_t value, Size size = {100, 40}) {
  BlurMap map = flatPlane<uint16_t>(size, 0);
  fillPlane(map.window(area), value);
  return map;
}

TEST(RefFrame, WeighsTheCentreMoreAndKeepsTheFirstOfEquals) {
  // A score is 10000 times the weighted mean, with weight 3 in the centre and 2 elsewhere: 100
  // cells of 90 outside it give 100 x 90 x 2 / 9000 = 2, hence 20000.
  const BlurMap maps[] = {mapWith({0, 0, 10, 10}, 90), mapWith({25, 10, 10, 10}, 90),
                          mapWith({65, 20, 10, 10}, 90), mapWith({75, 20, 10, 10}, 90), BlurMap(),
                          // The centre ends at three times a quarter: the weights sum to 9446.
                          mapWith({75, 10, 1, 1}, 598, {103, 41})};
  std::vector<int> scores(std::size(maps), -1);
  EXPECT_EQ(RefFrame(maps, scores), 1);
  EXPECT_EQ(scores, (std::vector{20000, 30000, 30000, 20000, 0, 1266}));
  EXPECT_EQ(RefFrame({}, {}), 0);
}

TEST(RefFrame, FavoursSharpFaces) {
  // Both patches lie outside the centre: 500 x 90 x 2 / 9000 is 10, and 64 x 90 x 2 / 9000 is
  // 1.28, so the first wins until faces count.
  const BlurMap maps[] = {mapWith({50, 0, 50, 10}, 90), mapWith({1, 1, 8, 8}, 90)};
  std::vector<int> scores(2);
  __faceinfo faces;
  EXPECT_EQ(RefFrame(maps, scores, &faces), 0);

  faces.count = 1;
  faces.rects[0][0] = {16, 0, 80, 64};
  faces.rects[1][0] = {0, 24, 72, 80};
  EXPECT_EQ(RefFrame(maps, scores, &faces), 1);
  EXPECT_EQ(faces.rects[0][0], (Rect{1, 1, 8, 8}));
  EXPECT_EQ(scores, (std::vector{30000, 633840}));  // 0.3 x 10, and 0.3 x 1.28 + 0.7 x 90
}

TEST(RefFrame, StaysInsideTheMapsAndTheFaceRecord) {
  std::vector<BlurMap> maps;
  for (int i = 0; i < 7; ++i) maps.push_back(flatPlane<uint16_t>({16, 8}, 10 + i));
  for (const Rect box : {Rect{-80, -80, 800, 800}, Rect{900, 900, 80, 80}, Rect{}}) {
    __faceinfo faces{.count = kMaxFaces + 3};
    for (auto& frame : faces.rects) frame.fill(box);
    std::vector<int> scores(maps.size());
    EXPECT_EQ(RefFrame(maps, scores, &faces), 6) << box;
    // The map is flat at 10, so its mean is 10 whether or not a box leaves cells to weigh.
    EXPECT_EQ(scores[0], 100000) << box;
  }
}

}  // namespace
}  // namespace arx::test
