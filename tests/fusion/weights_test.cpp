// From two frames to a weight map: noise estimate, frame error, classes, weights and the border fade.
#include <gtest/gtest.h>

#include <functional>

#include "fusion/blend_weights.h"
#include "fusion/border_fade.h"
#include "fusion/frame_error.h"
#include "fusion/noise_estimate.h"
#include "support/fusion_model.h"
#include "support/planes.h"
#include "support/status.h"

namespace arx::test {
namespace {

using Channels = std::array<int32_t, 3>;

TEST(NoiseEstimate, ClimbsTheLadderWithTheMovingShare) {
  // 20 x 20 samples. A moving block of n x n samples outvotes the windows near it.
  const Size size{100, 100};
  const Nv21Buffer reference = flatImage(size, 100, 100, 100);
  const Rect whole = Rect::of(size), none{}, small{40, 40, 20, 20}, medium{40, 40, 40, 40};
  const struct {
    // Offsets of the whole frame from the reference, the V one downwards. They play the part of
    // noise, whereas the moving block differs more strongly.
    uint8_t dY, dV, dU;
    Rect moving, roi;
    // Scales the luma weight alone: in the two rows with an empty region, 256 gives 32 and 1280
    // gives 160, while the chroma weights stay at 96 and 64. The level rises from 2 to 8 with it.
    int faceScore;
    Channels weights;
    int level;
  } cases[] = {
      {0, 0, 0, none, whole, 256, {64, 0, 0}, 12},
      {6, 2, 4, none, whole, 512, {128, 256, 64}, 12},
      {6, 2, 4, small, whole, 256, {32, 128, 32}, 9},
      {6, 1, 4, small, whole, 256, {255, 255, 255}, 10},
      {6, 3, 4, medium, whole, 256, {32, 96, 64}, 8},
      {6, 2, 4, medium, whole, 256, {255, 255, 255}, 10},
      {6, 2, 4, medium, {0, 0, 40, 100}, 256, {64, 256, 64}, 12},
      {6, 2, 4, {0, 0, 100, 70}, whole, 256, {32, 256, 64}, 2},
      {6, 3, 4, none, none, 256, {32, 96, 64}, 2},
      {6, 3, 4, none, none, 1280, {160, 96, 64}, 8},
      {6, 3, 4, none, whole, 1280, {160, 96, 64}, 8},
      // Only the first row of samples moves, but it stands in for the six above it.
      {6, 3, 4, {0, 0, 100, 12}, {0, 0, 100, 24}, 256, {32, 96, 64}, 2},
      {6, 3, 4, {0, 0, 12, 100}, {0, 0, 24, 100}, 256, {32, 96, 64}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(&c - cases);
    const Nv21Buffer frame = flatImage(size, 100 + c.dY, 100 - c.dV, 100 + c.dU);
    // Luma 107 is 7 away from the reference, just beyond the threshold of 6 passed below, while an
    // offset dY of 6 still counts as standing still.
    fillPlane(frame.luma.window(c.moving), 107);
    NoiseEstimate estimate;
    ASSERT_OK(Estimate_Noise(reference, frame, {{}, c.roi, c.faceScore, 6, 4}, estimate));
    EXPECT_EQ(estimate.noise_weights, c.weights);
    EXPECT_EQ(estimate.noise_level, c.level);
    // With n samples the quotient is n * d * d / (n + 1), which truncates to d * d - 1 once n + 1
    // reaches d * d: 35 for an offset of 6.
    const auto mean = [](int d) { return std::max(d * d - 1, 0); };  // divided by one more than the count
    // The moving block's difference of 7 must not enter the sums, and the region of interest does
    // not restrict them: these values hold for every case.
    EXPECT_EQ(estimate.noise_sums, (Channels{mean(c.dY), mean(c.dV), mean(c.dU)}));
  }
}

TEST(NoiseEstimate, FollowsTheTransformAndStaysInsideAnOddFrame) {
  const Nv21Buffer reference = randomImage({60, 45}, 1), frame = randomImage({60, 45}, 2);
  // Frame pixel (x, y + 2) becomes reference pixel (x + 4, y), so the transform that leads from
  // the reference to the frame is 4 pixels left and 2 down. Both shifts are even, which keeps V
  // and U in their places.
  copyImage(reference.window({4, 0, 56, 42}), frame.window({0, 2, 56, 42}));
  NoiseEstimateParams params{{.tx = -4 * 32, .ty = 2 * 32}, Rect::of(frame.size())};
  NoiseEstimate estimate;
  ASSERT_OK(Estimate_Noise(reference, frame, params, estimate));
  EXPECT_EQ(estimate.noise_level, 12);

  // 3000 / 32 is almost 94 pixels, which leads out of the 60 x 45 frame; the level then drops to
  // the lowest one.
  params.transform = {.tx = 3000, .ty = 3000};
  ASSERT_OK(Estimate_Noise(reference, frame, params, estimate));
  EXPECT_EQ(estimate.noise_level, 2);

  // Makes the first allocation fail, which has to come back as a status.
  ScopedFailure failure(Resource::kMemory, 1);
  EXPECT_EQ(Estimate_Noise(reference, frame, params, estimate), Status::kFailed);
}

TEST(NoiseEstimate, LargeSumsSaturateTheWeights) {
  // The threshold of 255 lets even the greatest luma difference count as noise. The mean 65025 * n
  // / (n + 1) truncates to 65024 only from 65024 samples on, hence the large frames.
  NoiseEstimateParams params{.transform = {}, .roi = {}, .thrLuma = 255, .stepShift = 0};
  NoiseEstimate estimate;
  ASSERT_OK(Estimate_Noise(flatImage({320, 320}, 0), flatImage({320, 320}, 255), params, estimate));
  EXPECT_EQ(estimate.noise_sums, (Channels{65024, 0, 0}));
  EXPECT_EQ(estimate.noise_weights, (Channels{32, INT32_MAX, INT32_MAX}));
}

TEST(FrameError, EqualsTheFormulaAlsoWhereTheMapOverhangs) {
  const struct {
    Size image;
    int mapStep;
    NoiseEstimate noise;
  } cases[] = {
      {{72, 8}, 16, {{9, 4, 700}, {255, 96, 3200}}},
      {{38, 14}, 16, {{0, 0, 0}, {INT32_MAX, 0, 70000}}},
      {{1030, 6}, 16, {{40000, 12000, 15000}, {64, 900000, 5000000}}},
      {{38, 14}, 21, {{2, 2, 2}, {32, 32, 32}}},
  };
  for (const auto& c : cases) {
    const Size map = halfMapSize(c.image);
    const Nv21Buffer first = randomImage(c.image, 1), second = randomImage(c.image, 2);
    const auto luma = flatPlane(map, 0), chroma = flatPlane({2 * map.width, map.height}, 0);
    const auto error = flatPlane<uint16_t>(map, 1);
    // Left columns, top row and remainder cover the map once. The first call stores the reference
    // of a part and the second compares with it, so their order within a part matters.
    for (const Rect rect :
         {Rect{0, 0, 3, map.height}, {3, 0, map.width - 3, 1}, {3, 1, map.width - 3, map.height - 1}}) {
      vkt_measureFrameError(first, {luma, chroma}, rect, c.mapStep);
      vkt_measureFrameError(second, {luma, chroma}, error, rect, c.mapStep, c.noise);
    }

    // Image pixels per map element in units of 1/2048: a map step of 16 gives 4096, two pixels,
    // and 21 gives 3121, about 1.52. Adding 1024 before the shift rounds to the nearest pixel.
    const int step = static_cast<int>(65536.0 / c.mapStep + 0.5);
    const auto expected = makePlane<uint16_t>(map, [&](int x, int y) {
      const auto sample = [&](ConstNv21 image, int channel) -> int64_t {
        if (channel == 0) return image.luma.clampedAt((x * step + 1024) >> 11, (y * step + 1024) >> 11);
        // The clamp acts on the pair's first byte and adds the channel afterwards. Clamping the
        // finished column would stop at the last byte and read U where V is wanted.
        return image.chroma.clampedAt(std::min(2 * x, c.image.width - 2) + channel - 1, y);
      };
      int64_t sum = 2048;
      for (const int i : {0, 1, 2}) {
        const int64_t d = sample(first, i) - sample(second, i);
        // Needs 64 bits, as 65025 * 5000000 is far beyond 32. For luma d = 10, a noise sum of 2
        // and a weight of 32 add (100 - 4) * 32 = 3072, which with the rounding 2048 gives 5120 >>
        // 12 = 1.
        sum += c.noise.noise_weights[i] * std::max<int64_t>(d * d - (i ? 4 : 2) * c.noise.noise_sums[i], 0);
      }
      return std::min<int64_t>(sum >> 12, 65535);
    });
    EXPECT_TRUE(samePlane(error, expected));
  }
}

// The first two maps are smaller than either box, 45 x 41 is larger than both, and the last is
// long but only two rows high.
constexpr Size kBoxMaps[] = {{1, 1}, {5, 3}, {45, 41}, {1001, 2}};

// Cuts off-centre, at column 7 at most and a third of the height. On the 1 x 1 map three of the
// four rectangles are empty and are passed on all the same, so the filters must accept them.
void inQuarters(Size size, const std::function<void(Rect)>& run) {
  const int x = std::min(size.width / 2, 7), y = size.height / 3;
  for (const Rect rect : {Rect{0, 0, x, y},
                          {x, 0, size.width - x, y},
                          {0, y, x, size.height - y},
                          {x, y, size.width - x, size.height - y}}) {
    run(rect);
  }
}

TEST(ErrorFilter, EqualsBruteForce) {
  for (const Size size : kBoxMaps) {
    // Sparse errors, so that every class occurs.
    Random random(size.width);
    // About one element in 300 holds an error, averaging 600, so a box of 32 x 32 sums to some
    // 2000. Rounded and divided by 1024 that is class 2, in the midst of the range 0 to 3.
    const auto error = makePlane<uint16_t>(
        size, [&](int, int) { return random.between(0, 300) ? 0 : random.between(1, 1200); });
    const auto classes = flatPlane(size, 9);
    inQuarters(size, [&](Rect rect) { vkt_errorFilter(error, classes, rect, 10); });
    EXPECT_TRUE(samePlane(classes, makePlane(size, [&](int x, int y) {
                            return std::min((modelBoxSum(error, x, y, 32) + 512) >> 10, 3);
                          })));
  }
}

// Each error is 2048, so 32 of them make 65536, which is zero in 16 bits. A running sum of that
// width would report class 0, full agreement, instead of 3.
TEST(ErrorFilter, AHugeErrorDoesNotWrapIntoAgreement) {
  const Size size{43, 4};
  const auto classes = flatPlane(size, 0);
  vkt_errorFilter(flatPlane<uint16_t>(size, 65536 / 32), classes, Rect::of(size), 12);
  EXPECT_TRUE(samePlane(classes, flatPlane(size, 3)));
}

// A weight is the sum of the class weights in a box of 8 x 8, capped at 2047: with 90 everywhere,
// 64 * 90 = 5760 is cut. Boxes reach over the edges of a quarter, but each element joins the sum
// once, so overlapping writes would show there.
TEST(BlendWeight, EqualsBruteForceAndJoinsTheSum) {
  for (const ClassWeights table : {kBlendClassWeights, ClassWeights{90, 30, 7, 1}}) {
    for (const Size size : kBoxMaps) {
      const auto classes = randomPlane(size, 1, 0, 3);
      const auto weights = flatPlane<uint16_t>(size, 9), sum = flatPlane<uint16_t>(size, 448);
      inQuarters(size, [&](Rect rect) { vkt_computeBlendWeight(classes, weights, sum, rect, table); });
      const auto values = makePlane(size, [&](int x, int y) { return table[classes.at(x, y)]; });
      EXPECT_TRUE(samePlane(weights, makePlane<uint16_t>(size, [&](int x, int y) {
                              return std::min(modelBoxSum(values, x, y, 8), 2047);
                            })));
      EXPECT_TRUE(
          samePlane(sum, makePlane<uint16_t>(size, [&](int x, int y) { return 448 + weights.at(x, y); })));
    }
  }
}

// The valid area starts at image row 40, map row 20. The box for map row y spans rows y - 4 to y +
// 3, so row 20 has 4 of 8 rows valid and gets 32, row 16 gets 0 and row 24 the full 64.
TEST(BorderFade, RampsAcrossAStraightEdge) {
  const Size map{20, 40};
  const auto weights = flatPlane(map, 64);
  ASSERT_OK(vkt_blurEdges_8bit(weights, cornersOf({0, 40, 40, 40})));
  EXPECT_TRUE(samePlane(weights, makePlane(map, [](int, int y) { return std::clamp(8 * (y - 16), 0, 64); })));
}

TEST(BorderFade, ClearsOutsideThenBlursTheBandsInOrder) {
  const Size map{50, 44};
  const struct {
    Quadrilateral valid;
    bool (*inside)(int x, int y);
    std::vector<Rect> bands;
  } cases[] = {
      {cornersOf({0, 0, 100, 88}), [](int, int) { return true; }, {}},
      {kEmptyQuadrilateral, [](int, int) { return false; }, {}},
      // On the map: (2, 5), (6, 41), (42, 1) and (46, 37).
      {{{{4, 10}, {12, 82}, {84, 2}, {92, 74}}},
       [](int x, int y) {
         // The upper edge climbs from (2, 5) to (42, 1), ten columns per row, and the left edge
         // moves one column in nine rows towards (6, 41). The right side is built alike from (42,
         // 1), (46, 37) and (6, 41).
         const int left = y < 5 ? 2 + 10 * (5 - y) : 2 + (y - 5) / 9;
         const int right = y > 37 ? 6 + 10 * (41 - y) : 42 + (y - 1) / 9;
         return y >= 1 && y <= 41 && x >= left && x <= right;
       },
       {{0, 0, 50, 13}, {0, 29, 50, 15}, {0, 13, 14, 16}, {34, 13, 16, 16}}},
  };
  for (const auto& c : cases) {
    const auto weights = randomPlane<uint16_t>(map, 1, 0, 8191);
    const auto sum = makePlane<uint16_t>(map, [&](int x, int y) { return 448 + weights.at(x, y); });
    const auto expected =
        makePlane<uint16_t>(map, [&](int x, int y) { return c.inside(x, y) ? weights.at(x, y) : 0; });
    // Top, bottom, left, right: each band reaches 8 elements past the inner one of its two
    // corners, so the top ends at 5 + 8 = 13 and the left at 6 + 8 = 14. Later bands read what
    // earlier ones have blurred, so another order gives other values near the seams.
    for (const Rect band : c.bands) {
      // The means of a band are finished before they are copied back, so its boxes see no value
      // blurred in the same band.
      const auto means = makePlane<uint16_t>(band.size(), [&](int x, int y) {
        return modelBoxSum(expected, band.left + x, band.top + y, 8) / 64;
      });
      copyPlane(means, expected.window(band));
    }
    ASSERT_OK(vkt_blurEdges(weights, sum, c.valid, kHalfMapStep));
    EXPECT_TRUE(samePlane(weights, expected));
    // What the fade takes from a weight must also leave the sum, or the final division would use
    // too large a divisor.
    EXPECT_TRUE(
        samePlane(sum, makePlane<uint16_t>(map, [&](int x, int y) { return 448 + weights.at(x, y); })));
  }
}

TEST(BorderFade, ReportsAFailedAllocation) {
  const auto weights = flatPlane<uint16_t>({8, 8}, 64);
  // Lets the first and then the second allocation fail; both must be reported.
  for (const int nth : {1, 2}) {
    ScopedFailure failure(Resource::kMemory, nth);
    EXPECT_EQ(vkt_blurEdges(weights, {}, cornersOf({4, 4, 8, 8}), kHalfMapStep), Status::kFailed);
  }
}

}  // namespace
}  // namespace arx::test
