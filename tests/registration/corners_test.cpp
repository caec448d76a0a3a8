/*
 * Tests the corner search stage by stage and then whole: the reducing blur, gradients and their
 * smallest eigenvalue, sorting, suppression, refinement to fractions of a pixel, and
 * FindCorners_process, which joins them. The stages are compared with naive models or with values
 * worked out by hand. The whole search runs on drawn images whose corners are known, in bands of
 * grid rows that fill one shared reduced copy.
 */
#include "registration/corners.h"

#include <cmath>
#include <vector>

#include "registration/blur.h"
#include "registration/corner_refine.h"
#include "registration/corner_response.h"
#include "support/registration_model.h"
#include "support/status.h"

namespace arx::test {
namespace {

// Four fields that meet at `crossing`, behind a soft lens.
PlaneBuffer<uint8_t> saddle(Size size, Point2f crossing) {
  // Runs smoothly from -1 to 1, so the product is positive in two opposite fields and negative in
  // the others. Values stay between 28.5 and 228.5, where the extra half turns truncation into
  // rounding.
  const auto side = [](float distance) { return distance / std::sqrt(1 + distance * distance); };
  return makePlane(size,
                   [&](int x, int y) { return 128.5f + 100 * side(x - crossing.x) * side(y - crossing.y); });
}

TEST(Blur, EqualsNaiveConvolution) {
  const struct {
    Size size;
    Rect band;
  } cases[] = {{{7, 3}, {0, 0, 7, 3}},     {{72, 33}, {0, 0, 72, 33}},     {{149, 50}, {0, 25, 149, 25}},
               {{76, 20}, {0, 1, 76, 17}}, {{200, 74}, {21, 21, 158, 32}}, {{135, 9}, {3, 2, 132, 7}}};
  for (const auto& [size, band] : cases) {
    // The second source holds values of 254 and 255, which drive the sums close to their largest.
    for (const auto& source : {randomPlane(size, 1), randomPlane(size, 2, 254, 255)}) {
      for (int level = 2; level <= 4; ++level) {
        const auto samples = modelDecimatingBlur(source, band, level);
        auto expected = flatPlane({samples.width + 4, samples.height + 4}, 7),
             actual = copyOf(expected.view());
        // Has one column and one row more than there are samples. These and the frame around them
        // must keep their 7s, so the band and not the destination decides how much is written.
        const Rect roomy{2, 2, samples.width + 1, samples.height + 1};
        copyPlane(samples, expected.window(roomy));
        ASSERT_OK(blurKernelOptimized(source, actual.window(roomy), band, level));
        EXPECT_TRUE(samePlane(actual, expected)) << band << ", level " << level;
      }
    }
  }
}

TEST(Blur, PlainKernelShiftsItsWindowInwardAtTheTopAndBottom) {
  const auto source = randomPlane({40, 22}, 3);
  auto actual = flatPlane({10, 6}, 0);
  blurKernel(source, actual, source.bounds());
  // The window reaches three rows either way. Steps of 4 would put the first centre on row 0 and
  // the last on row 20 of 22; they move to 3 and 18, where the window just fits.
  const int centres[] = {3, 4, 8, 12, 16, 18};
  for (int j = 0; j < 6; ++j) {
    EXPECT_TRUE(samePlane(actual.rows(j, 1), modelDecimatingBlur(source, {0, centres[j], 40, 1}, 2))) << j;
  }
}

TEST(Blur, FloatConvolutionTurnsAnImpulseIntoItsKernels) {
  const auto impulse = makePlane({5, 5}, [](int x, int y) { return x == 2 && y == 2; });
  // The kernels are the middle three values; the zeros around them let across[x] * down[y]
  // describe the whole output. Neither is symmetric, so a filter that mirrored them would fail.
  const float across[] = {0, 1, 2, 3, 0}, down[] = {0, 10, 20, 50, 0};
  auto output = flatPlane<float>({5, 5}, 9);
  ASSERT_OK(conv2DSeperable(impulse, {across + 1, 3}, {down + 1, 3}, output));
  EXPECT_TRUE(samePlane(output, makePlane<float>({5, 5}, [&](int x, int y) { return across[x] * down[y]; })));
}

TEST(CornerResponse, EqualsTheMomentsOfNaiveGradients) {
  for (const Size size : {Size{1, 1}, {2, 5}, {3, 3}, {10, 4}, {37, 9}}) {
    const auto image = randomPlane(size, 4);
    const auto model = [&](int Point::*part) {
      return makePlane<float>(size, [&](int x, int y) {
        // The outermost pixels have no gradient, so the sizes 1x1 and 2x5 give planes of zeros.
        const bool inside = x > 0 && y > 0 && x < size.width - 1 && y < size.height - 1;
        return inside ? modelGradient(image, x, y, 1, 2).*part : 0;
      });
    };
    const auto modelX = model(&Point::x), modelY = model(&Point::y);
    CornerWorkspace work;
    ASSERT_OK(work.allocate(size));
    conv2DSeperable(image, work.gx, work.gy);
    ASSERT_TRUE(samePlane(work.gx, modelX));
    ASSERT_TRUE(samePlane(work.gy, modelY));

    // Reads the gradients computed just above, fills in an eigenvalue for each pixel and returns
    // the largest.
    const auto largest = calcEigenValue(work.gx, work.gy, work.eigenvalues);
    auto mixed = flatPlane<float>(size, 0);
    squareBoxFilter(modelX, modelY, mixed);
    float expectedLargest = -1;
    for (int y = 0; y < size.height; ++y) {
      for (int x = 0; x < size.width; ++x) {
        const MomentMatrix moments = generateMomentMatrix(modelX, modelY, {x, y}, 3);
        ASSERT_EQ(mixed.at(x, y), moments.xy);
        ASSERT_EQ(work.eigenvalues.at(x, y), getMinEigenVal(moments));
        expectedLargest = std::max(expectedLargest, getMinEigenVal(moments));
      }
    }
    EXPECT_EQ(largest, expectedLargest);
  }
  // The trace is 7 and the determinant 6, so the eigenvalues are 6 and 1.
  EXPECT_EQ(getMinEigenVal({5, 2, 2, 2}), 1);
}

TEST(CornerSort, OrdersByScoreAndTiesByItsOwnRule) {
  Random random(5);
  std::vector<CornerCandidate<int32_t>> many(500);
  // 500 scores out of 41 values make many ties.
  for (auto& record : many) record = {0, 0, random.between(-20, 20)};
  qSortInt(many);
  EXPECT_TRUE(std::ranges::is_sorted(many, std::greater{}, &CornerCandidate<int32_t>::score));

  CornerCandidate<float> ties[] = {{0, 0, 1}, {1, 0, 1}, {2, 0, 1}, {3, 0, 1}};
  sortCornerListQuickSort(ties);
  // The sort is not stable, and the order it gives to ties is pinned here: with a limit on the
  // number of corners, a different order could keep different ones.
  EXPECT_EQ((std::array{ties[0].x, ties[1].x, ties[2].x, ties[3].x}), (std::array<float, 4>{0, 3, 2, 1}));
}

TEST(CornerSuppression, KeepsCornersSixPixelsApartUpToTheLimit) {
  // Distance counts per axis: (6, 6) is 5 from (1, 1) in both and goes, although the straight line
  // is longer than 6. Once gone it suppresses nothing, so (7, 1) stays. (18, 18) is far from all
  // others but comes after the limit of three.
  const CornerCandidate<float> candidates[] = {{1, 1, 9}, {6, 6, 8}, {7, 1, 7}, {1, 7, 6}, {18, 18, 5}};
  std::array<Point2f, 3> corners;
  int count = 0;
  ASSERT_OK(non_maxima_suppression(candidates, {20, 20}, corners, count));
  EXPECT_EQ(count, 3);
  EXPECT_EQ(corners, (std::array<Point2f, 3>{{{1, 1}, {7, 1}, {1, 7}}}));
}

TEST(CornerRefinement, FindsTheCrossingOrLeavesThePointAlone) {
  const auto image = saddle({40, 30}, {20.3f, 5.6f});  // the patch reaches above the image
  const Point origin{10, 2};
  // Points are relative to the origin, so the crossing lies at (10.3, 3.6). The second point
  // starts near it. The first carries the mark of a lost point, the third sits on an edge too far
  // from the crossing, and the last is far outside the image.
  std::array<Point2f, 4> points{{{-1, 4}, {12, 2}, {4.5f, 4}, {500, -300}}};
  const auto before = points;
  FindCorners_refine(image, points, origin);
  EXPECT_NEAR(points[1].x, 10.3, 0.05);
  EXPECT_NEAR(points[1].y, 3.6, 0.05);
  for (const int lostDriftingOrFlat : {0, 2, 3})
    EXPECT_EQ(points[lostDriftingOrFlat], before[lostDriftingOrFlat]);
}

TEST(CornerRefinement, PatchesRepeatTheEdgePixels) {
  const auto ramp = makePlane({8, 8}, [](int x, int y) { return 4 * x + 20 * y; });
  auto patch = flatPlane<float>({5, 5}, 0);
  for (const Point2f centre : {Point2f{3.25f, 3.5f}, {0.25f, 6.5f}, {5.25f, 0.5f}}) {
    windowSubPixInterp(ramp, patch, centre);
    EXPECT_TRUE(samePlane(patch, makePlane<float>({5, 5}, [&](int x, int y) {
                            // Interpolating a linear ramp is exact, so clamping the coordinates
                            // gives the expected value. Around (0.25, 6.5) the patch starts at x =
                            // -1.75, read as 0, and ends at y = 8.5, read as 7.
                            return 4 * std::clamp(centre.x + x - 2, 0.0f, 7.0f) +
                                   20 * std::clamp(centre.y + y - 2, 0.0f, 7.0f);
                          })));
  }
}

TEST(FindCorners, ReducesLargerImagesFurther) {
  // A level halves the image that many times: 1992 becomes 498 at level 2, and 2304 becomes 288 at
  // level 3. The first two sizes have nearly the same area but fall on either side of a change of
  // level.
  EXPECT_EQ(cornerSearchLevel({1992, 1992}), 2);
  EXPECT_EQ(cornerSearchLevel({2304, 1728}), 3);
  EXPECT_EQ(cornerSearchLevel({4608, 3456}), 4);
}

TEST(FindCorners, ReportsABoxOnceInItsOwnCellRelativeToTheRegion) {
  const Rect roi{16, 8, 320, 320}, box{196, 268, 200, 200};  // only its top left corner is in the image
  const auto image =
      makePlane({340, 330}, [&](int x, int y) { return x >= box.left && y >= box.top ? 200 : 50; });
  auto blur = flatPlane(cornerBlurSize(image.size(), roi.size()), 0);
  std::array<Point2f, 80> corners;
  // Cells are 80 pixels wide and high, and the corner lies in column 2 of row 3, so the band of
  // rows 0 and 1 finds nothing.
  EXPECT_EQ(FindCorners_process(image, blur, roi, {}, {0, 0, 4, 2}, corners), 0);
  // With a limit of zero the band is still blurred. The two calls together complete the reduced
  // copy that is compared next.
  EXPECT_EQ(FindCorners_process(image, blur, roi, {.perCellLimit = 0}, {0, 2, 4, 2}, corners), 0);
  EXPECT_TRUE(samePlane(blur, modelDecimatingBlur(image, roi, 2)));
  ASSERT_EQ(FindCorners_process(image, blur, roi, {}, {0, 2, 4, 2}, corners), 1);
  // The edge runs midway between the last dark and the first bright pixel, at 195.5, which is
  // 179.5 from the region's left side.
  EXPECT_NEAR(corners[0].x, box.left - 0.5 - roi.left, 0.2);
  EXPECT_NEAR(corners[0].y, box.top - 0.5 - roi.top, 0.2);
}

TEST(FindCorners, PlacesTheCornersOfBothBandsOnTheirDots) {
  // Level 3. The second band begins at row 972, half a reduced row past a multiple of 8, and its second grid
  // row a reduced row above where the grid alone would put it; dots 8 pixels off are too far to refine back.
  const Size size{2592, 1944};
  constexpr int spacing = 80, first = 48;
  constexpr float sigma = 2;
  // The signed distance to the nearest dot along one axis: 130 is nearest to the dot at 48 + 80 =
  // 128, so it gives 2.
  const auto offset = [](float position) {
    return position - first - spacing * std::round((position - first) / spacing);
  };
  const auto image = makePlane(size, [&](int x, int y) {
    const float dx = offset(static_cast<float>(x)), dy = offset(static_cast<float>(y));
    return 30.5f + 200 * std::exp(-(dx * dx + dy * dy) / (2 * sigma * sigma));
  });

  // As the tracking stage searches: both bands into one reduced copy.
  auto blur = flatPlane(cornerBlurSize(size, size), 0);
  for (const int top : {0, 2}) {
    std::array<Point2f, 80> corners;
    // Eight cells with ten corners each fill the array.
    ASSERT_EQ(FindCorners_process(image, blur, image.bounds(), {}, {0, top, 4, 2}, corners), 80);
    for (const Point2f corner : corners) {
      EXPECT_LT(std::hypot(offset(corner.x), offset(corner.y)), 0.1f)
          << "band from grid row " << top << ": " << corner.x << ", " << corner.y;
    }
  }
}

TEST(FindCorners, BandsShareNoBlurRow) {
  // Level 3, and the second band begins 6 rows into a block of 8. All rows show the same bytes.
  const auto row = flatPlane({2000, 1}, 90);
  // A stride of zero makes each of the 2012 rows read the same memory.
  const ConstPlane<uint8_t> image{row.data, 2000, 2012, 0};
  auto blur = flatPlane(cornerBlurSize(image.size(), image.size()), 0);
  for (const int top : {0, 2}) {
    fillPlane(blur, 0);
    EXPECT_EQ(FindCorners_process(image, blur, image.bounds(), {.perCellLimit = 0}, {0, top, 4, 2}, {}), 0);
    // The second band starts at row 1006 = 125 * 8 + 6. Reduced rows 0 to 124 belong to the first
    // band and the rest to the second, and each call must leave the other's rows at 0.
    EXPECT_TRUE(samePlane(
        blur, makePlane(blur.size(), [&](int, int y) { return (y < 125) == (top == 0) ? 90 : 0; })));
  }
}

TEST(FindCorners, ReportsEveryFailedAllocation) {
  const auto image = randomPlane({96, 64}, 6);
  auto blur = flatPlane(cornerBlurSize(image.size(), image.size()), 0);
  std::array<Point2f, 40> corners;
  // Fails each allocation in turn and stops at the first run that needs fewer than nth.
  for (int nth = 1;; ++nth) {
    ScopedFailure failure(Resource::kMemory, nth);
    const int count = FindCorners_process(image, blur, image.bounds(), {}, {0, 1, 4, 1}, corners);
    if (!failure.happened()) break;
    EXPECT_EQ(count, kCornerSearchFailed) << nth;
  }
}

}  // namespace
}  // namespace arx::test
