/*
 * Checks fillDenom, which turns the edges of a reference frame and a peak into a half-size map of
 * divisors, and denominatorScale, which sets their scale. The share of samples that differ by at
 * least three peaks picks the scale. A model then computes scale * (edge + peak), rounded and held
 * to 1 to 65535, for comparison. The last test makes memory run out at each allocation in turn.
 */
#include "engine/v2/denominators.h"

#include <gtest/gtest.h>

#include "support/status.h"
#include "support/weight_model.h"

namespace arx::test {
namespace {

using FilterGraph::TaskScheduler;

TEST(Denominators, ScaleFallsAsMoreOfTheSceneChanges) {
  constexpr std::pair<double, double> kScales[] = {{0, 2},  {1, 2},       {2, 1.75}, {5, 1},    {7, 1},
                                                   {10, 1}, {12.5, 0.75}, {15, 0.5}, {50, 0.5}, {50.01, 0.1}};
  for (const auto& [percent, scale] : kScales) EXPECT_EQ(denominatorScale(percent), scale) << percent;
}

TEST(Denominators, AreTheScaledEdgesPlusThePeak) {
  struct Case {
    const char* what;
    Size size;
    int peak;
    int changedColumns, change;
    double scale;
    int usedPeak = peak;
  };
  // At a peak of 5 the bar is 15: a change of 14 leaves the scale at 2, while 15 in 8 of 64
  // columns is 12.5 percent and gives 0.75.
  constexpr Case kCases[] = {
      {"an equal frame", {64, 64}, 5, 0, 0, 2},
      {"all just below three peaks", {64, 64}, 5, 64, 14, 2},
      {"an eighth at three peaks", {64, 64}, 5, 8, 15, 0.75},
      {"half changed", {64, 64}, 3, 32, 40, 0.5},
      {"a peak of 0 counts every sample", {70, 54}, 0, 0, 0, 0.1},
      {"a negative peak", {70, 54}, -4, 0, 0, 0.1, 0},
      {"a huge peak", {64, 64}, INT32_MAX, 64, 50, 2, UINT16_MAX},
      {"no samples", {2, 16}, 0, 2, 50, 2},
  };
  TaskScheduler scheduler(4, 1 << 15, true);
  for (const Case& one : kCases) {
    auto reference = randomPlane(one.size, 1, 0, 200);
    // Flat rows have no edges, so at a peak of 0 the value is 0.1 * 0 + 0.5, which the lower limit
    // raises to 1.
    fillPlane(reference.rows(0, 12), 100);
    const auto frame = makePlane(one.size, [&](int x, int y) {
      return reference.at(x, y) + (x < one.changedColumns ? one.change : 0);
    });
    auto denominators = flatPlane<uint16_t>(halfOf(one.size), 999);
    ASSERT_OK(fillDenom(scheduler, reference, frame, one.peak, denominators));

    const auto edges = modelEdgeMap(reference);
    const auto expected = makePlane<uint16_t>(edges.size(), [&](int x, int y) {
      return std::clamp(one.scale * (edges.at(x, y) + one.usedPeak) + 0.5, 1.0, 65535.0);
    });
    EXPECT_TRUE(samePlane(denominators, expected)) << one.what;
  }
}

TEST(Denominators, FailWithoutMemory) {
  const auto reference = randomPlane({64, 64}, 1);
  auto denominators = flatPlane<uint16_t>({32, 32}, 999);
  int failures = 0;
  for (int nth = 1;; ++nth) {
    const ScopedFailure failure(Resource::kMemory, nth);
    TaskScheduler scheduler(1, 0, true);
    failures += failed(fillDenom(scheduler, reference, reference, 5, denominators));
    if (!failure.happened()) break;
  }
  EXPECT_GT(failures, 0);
}

}  // namespace
}  // namespace arx::test
