/*
 * Tests how tracked corners are turned into motion. SelectFeatures judges each region of the
 * window in each frame against a reference and marks the corners it rejects as lost; the global
 * fits then estimate one affine or perspective map from matching lists. The inputs are squares of
 * corners, moved by a known map or bent by a known amount, so the residuals can be worked out by
 * hand. Selection runs SelectFeatures in its constructor and keeps the table and errors for the
 * checks.
 */
#include <algorithm>
#include <cmath>
#include <vector>

#include "registration/global_fit.h"
#include "registration/select_features.h"
#include "support/environment.h"
#include "support/status.h"

namespace arx::test {
namespace {

using Points = std::vector<Point2f>;

constexpr Size kWindow{400, 400};

// A square and its centre in each of the first `regions` regions of the window.
Points cornersIn(int regions) {
  Points corners;
  for (int region = 0; region < regions; ++region) {
    // Regions are 100 pixels wide and high, four to a row. Tests rely on this order: 0 to 3 are
    // the square, 4 is its centre, and region r starts at index 5 * r.
    for (const Point2f offset : {Point2f{20, 20}, {80, 20}, {20, 80}, {80, 80}, {50, 50}}) {
      corners.push_back({offset.x + region % 4 * 100, offset.y + region / 4 * 100});
    }
  }
  return corners;
}

Points moved(Points points, const MotionFit& motion) {
  for (Point2f& point : points) point = motion.map({point.x, point.y});
  return points;
}

constexpr MotionFit shift(double tx, double ty) { return {1, 0, tx, 0, 1, ty}; }
MotionFit turn(double angle) {
  return {std::cos(angle), -std::sin(angle), 0, std::sin(angle), std::cos(angle), 0};
}

// Moves the square's diagonals apart vertically, which no affine map follows.
Points twisted(Points points, float residualSum) {
  // Corners 0 and 3 go down and 1 and 2 go up by the same amount, a pattern at right angles to
  // every affine motion, so a fit leaves all of it. A sum of 4 moves each of the four by one
  // pixel.
  const float amount = std::sqrt(residualSum / 4);
  for (int i = 0; i < 4; ++i) points[i].y += i == 0 || i == 3 ? amount : -amount;
  return points;
}

struct Selection {
  explicit Selection(const std::vector<Points>& frames, int reference = 0, int frameCount = 0) {
    for (const Points& frame : frames) table.insert(table.end(), frame.begin(), frame.end());
    const int points = static_cast<int>(frames[0].size());
    // The lists refer to the table rather than copy it: points that SelectFeatures rejects become
    // lost in the table itself. A frame count below the number of frames given leaves the later
    // ones unjudged, though the reference may be among them.
    lists = {table, points, frameCount ? frameCount : static_cast<int>(frames.size()), reference};
    errors.resize(kRegionCount * lists.nFrames, -1);
    EXPECT_EQ(SelectFeatures(lists, kWindow, errors), points);
  }

  std::vector<int> survivors() const {
    std::vector<int> counts;
    for (int frame = 0; frame < lists.nFrames; ++frame) {
      counts.push_back(lists.nPts - std::ranges::count(lists.of(frame), kLostPoint));
    }
    return counts;
  }

  Points table;
  PointLists lists;
  std::vector<float> errors;
};

TEST(SelectFeatures, AcceptsFramesWhileTheirRunningMeanResidualIsSmall) {
  const Points corners = cornersIn(1);
  const Selection selection(
      {twisted(corners, 50), twisted(corners, 2), corners, twisted(corners, 40), twisted(corners, 1)}, 2);
  EXPECT_EQ(selection.survivors(), (std::vector{0, 5, 5, 5, 5}));
  // Frames count in order of rising residual, and the reference's five points count too: 1 / 10 =
  // 0.1, (1 + 2) / 15 = 0.2, (3 + 40) / 20 = 2.15 and (43 + 50) / 25 = 3.72, which is too much.
  // The sixth value belongs to region 1, which has no corners.
  const double expected[] = {3.72, 0.2, 0, 2.15, 0.1, kNoFitError};
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(selection.errors[i], expected[i], 1e-4) << i;
}

TEST(SelectFeatures, DropsLoneCornersAndCornersThatTheReferenceLacks) {
  const Points corners = cornersIn(2);
  Points reference = corners;
  // A single coordinate of -1 is enough to make a corner unusable. With 7 and 8 lost as well,
  // region 1 has only corner 9 in the reference, too little to judge the frame's five, so all of
  // those go.
  reference[5].x = reference[6].y = -1;
  reference[7] = reference[8] = kLostPoint;
  const Selection selection({reference, corners});
  EXPECT_EQ(selection.survivors(), (std::vector{6, 5}));
  EXPECT_EQ(selection.errors[2], kNoFitError);
}

TEST(SelectFeatures, ASpoiltLastFrameHarmsNoOther) {
  const Points corners = cornersIn(1);
  const Selection selection({corners, twisted(corners, 4), twisted(corners, 90), Points(5, kLostPoint)});
  EXPECT_EQ(selection.survivors(), (std::vector{5, 5, 0, 0}));
  // The mean is 4 / 10 here; the next frame brings it to 94 / 15, about 6.3, and is dropped. The
  // empty frame adds neither residual nor points.
  EXPECT_NEAR(selection.errors[1], 0.4, 1e-4);
  EXPECT_EQ(selection.errors[3], kNoFitError);
}

TEST(SelectFeatures, WeighsEachFrameByItsOwnPairs) {
  // Six corners, the centre twice. Points lost in the last frame leave the others' judgement alone.
  Points corners = cornersIn(1);
  corners.push_back(corners.back());
  for (const int lastKeeps : {6, 5, 4}) {
    Points last = corners;
    std::fill(last.begin() + lastKeeps, last.end(), kLostPoint);
    const Selection selection({corners, twisted(corners, 40), last});
    EXPECT_EQ(selection.survivors(), (std::vector{6, 6, lastKeeps})) << lastKeeps;
    // The last frame fits exactly and counts first, so the divisor is 6 + lastKeeps + 6: with four
    // points left, 40 / 16 = 2.5.
    EXPECT_NEAR(selection.errors[1], 40.0 / (12 + lastKeeps), 1e-4) << lastKeeps;
  }
}

TEST(SelectFeatures, JudgesRegionsOfTwoOrThreeCornersByTheirShift) {
  // The third corner strays from the others' shift; by 9 pixels its frame's mean squared residual is 6.
  const Points corners{{20, 20}, {80, 20}, {20, 80}};
  // A stray of 9 moves the mean shift by 3 and leaves 9 + 9 + 36 = 54 over the nine points of
  // three frames. A stray of 6 leaves 24 / 9, about 2.7, which is accepted.
  for (const auto& [stray, kept] : {std::pair{6.0f, 3}, {9.0f, 0}}) {
    Points strayed = moved(corners, shift(9, -7));
    strayed[2].x += stray;
    const Selection selection({corners, moved(corners, shift(9, -7)), strayed});
    EXPECT_EQ(selection.survivors(), (std::vector{3, 3, kept})) << stray;
  }
  const Points two(corners.begin(), corners.begin() + 2);
  EXPECT_EQ(Selection({two, moved(two, shift(-3, 4))}).survivors(), (std::vector{2, 2}));
}

TEST(SelectFeatures, JudgesUnderfilledAndSingularRegionsByTheirOwnMotion) {
  const Points corners = cornersIn(1);
  Points three = moved(corners, shift(9, -7));
  // Three corners are still enough to judge this frame, while the single one left further down is
  // not.
  three[0] = three[1] = kLostPoint;
  EXPECT_EQ(Selection({corners, three, corners}).survivors(), (std::vector{5, 3, 5}));
  Points one = three;
  one[2] = one[3] = kLostPoint;
  EXPECT_EQ(Selection({corners, one, corners}).survivors(), (std::vector{5, 0, 5}));

  // Corners on one line do not determine an affine map. Measured by a common shift, the stray of
  // 12 leaves 27 + 81 = 108 over twelve points, a mean of 9, so that frame is dropped.
  const Points line{{10, 32}, {30, 32}, {50, 32}, {70, 32}};
  Points scattered = line;
  scattered[1].x += 12;
  EXPECT_EQ(Selection({line, moved(line, shift(9, -7)), scattered}).survivors(), (std::vector{4, 4, 0}));
}

TEST(SelectFeatures, RemovesStrayRegionsOnlyAmongNineOrMore) {
  for (const int regions : {8, 9}) {
    // A slight zoom of the last region about its centre: small displacements, but a large translation.
    const Points corners = cornersIn(regions);
    Points frame = corners;
    for (size_t i = 0; i < frame.size(); ++i)
      frame[i] = shift(i / 5 % 2 ? 5 : -5, i / 5 % 2 ? 5 : -5).map({frame[i].x, frame[i].y});
    // A zoom by 1.2 moves the square's corners by 6 pixels, but as a map about the window's origin
    // it has a translation of -0.2 times the centre: (-10, -50) for the ninth region. The map fits
    // exactly, so the residual cannot be what removes it.
    const Point2f centre = corners.back();
    for (size_t i = frame.size() - 5; i < frame.size(); ++i) {
      frame[i] = {centre.x + (corners[i].x - centre.x) * 1.2f, centre.y + (corners[i].y - centre.y) * 1.2f};
    }
    // Forty is right both times: all of eight regions, or nine less the stray one.
    EXPECT_EQ(Selection({corners, frame}).survivors(), (std::vector{5 * regions, 40}));
  }
}

TEST(SelectFeatures, RemovesSingleOutliersAgainstAReferenceBeyondItsFrames) {
  Points corners = cornersIn(4);
  corners.push_back({50, 450});  // below the window
  Points frame = moved(corners, shift(2, -1));
  frame[7].x += 1;
  frame[12].y -= 1;
  const LogCapture log;
  // Two frames are judged against list 3; the lost points of list 2, between them, must play no
  // part.
  const Selection selection({frame, moved(corners, shift(2, -1)), Points(21, kLostPoint), corners}, 3, 2);
  // The two corners moved by a pixel go. The corner below the window belongs to no region and yet
  // stays in both frames.
  EXPECT_EQ(selection.survivors(), (std::vector{19, 21}));
  EXPECT_TRUE(selection.table[7].lost() && selection.table[12].lost());
  EXPECT_EQ(log.count("Region computation error"), 1);
}

TEST(SelectFeatures, TakesNoPointWithinHalfAPixelOfTheMeanForAnOutlier) {
  // The others agree exactly, so two deviations are a fraction of the offset either way.
  const Points corners = cornersIn(4);
  // One offset among twenty shifts the mean by a twentieth: 0.3 ends 0.27 from it and stays, 0.6
  // ends 0.57 from it and goes.
  for (const auto& [offset, kept] : {std::pair{0.3f, 20}, {0.6f, 19}}) {
    Points frame = moved(corners, shift(2, -1));
    frame[7].y += offset;
    EXPECT_EQ(Selection({corners, frame}).survivors(), (std::vector{20, kept})) << offset;
  }
}

TEST(SelectRegionFeatures, KeepsTheFirstPointsOfEachCell) {
  Points points{{1, 1}, kLostPoint, {99, 99}, {100, 99}, {399, 399}, {450, 450}};
  EXPECT_EQ(SelectRegionFeatures(points, kWindow, 1), 3);
  // (99, 99) shares the first cell with (1, 1) and comes later, (100, 99) opens the next cell, and
  // (450, 450) is outside the window. Rejected points keep their place as lost ones.
  EXPECT_EQ(points, (Points{{1, 1}, kLostPoint, kLostPoint, {100, 99}, {399, 399}, kLostPoint}));
}

TEST(LinearSolvers, AgreeAndLuRefusesAZeroPivot) {
  const Matrix3 matrix{{{2, 1, -1}, {-3, -1, 2}, {-2, 1, 2}}};
  Vector3 solution;
  ASSERT_OK(luSolve3x3(matrix, {8, -11, -3}, solution));
  EXPECT_EQ(solution, (Vector3{2, 3, -1}));
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(solve3x3Global(matrix, {8, -11, -3})[i], solution[i], 1e-12);
  // Clearing the first column leaves 4 - 2 * 2 = 0 as the second pivot. The determinant is 1, so a
  // solver that swapped rows would succeed; this one refuses and clears the solution.
  EXPECT_EQ(luSolve3x3({{{1, 2, 3}, {2, 4, 7}, {1, 1, 1}}}, {1, 1, 1}, solution), Status::kFailed);
  EXPECT_EQ(solution, Vector3{});
}

TEST(GlobalFit, AcceptsOnlySmallNearlyRigidMotion) {
  const struct {
    MotionFit motion;
    bool accepted;
  } cases[] = {{shift(50, -50), true},           {shift(50.5, 0), false},
               {shift(0, -50.5), false},         {turn(0.08), true},
               {turn(-0.0873), false},           {{1, 0, 0, 0.09, 1, 0}, false},
               {{1.02, 0, 0, 0, 0.98, 0}, true}, {{1.06, 0, 0, 0, 1, 0}, false},
               {{1, 0, 0, 0, 1.06, 0}, false}};
  const Points corners = cornersIn(6);
  for (const auto& [motion, accepted] : cases) {
    MotionFit fit;
    double error = -1;
    EXPECT_EQ(EstimateAffine(corners, moved(corners, motion), fit, 3, error), accepted);
    EXPECT_NEAR(error, accepted ? 0 : kNoFitError, 1e-6);
    // The fit holds the motion that was found even when it is refused; the error is what reports
    // the refusal.
    EXPECT_NEAR(fit.tx, motion.tx, 1e-4);
    EXPECT_NEAR(fit.c, motion.c, 1e-6);
  }
}

TEST(GlobalFit, NeedsEightPairsAndTruncatesTowardZero) {
  const Points corners = cornersIn(2);
  Points frame = moved(corners, {1, -0.0003, -2.4, 0.001, 1, 3.3});
  // Each -1 spoils a pair, which leaves exactly eight of ten. Losing one more below is too many.
  frame[0].x = frame[9].y = -1;
  AffineTransform transform;
  double error = 0;
  EXPECT_TRUE(EstimateAffine_process(corners, frame, transform, 3, error));
  // Coefficients are scaled by 4096 and translations by 32, then a half is added before
  // truncation. So 3.3 gives 105.6 + 0.5, hence 106, but -2.4 gives -76.8 + 0.5, hence -76, and
  // -0.0003 gives 0.
  EXPECT_EQ(transform, (AffineTransform{4096, 0, -76, 4, 4096, 106}));

  frame[4] = kLostPoint;
  EXPECT_FALSE(EstimateAffine_process(corners, frame, transform, 3, error));
  EXPECT_EQ(transform, (AffineTransform{0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(error, kNoFitError);
}

TEST(GlobalFit, RejectsAResidualAtTheThresholdAndIdenticalPoints) {
  Points corners = cornersIn(1), frame = twisted(corners, 64);
  for (Points* list : {&corners, &frame}) {
    list->pop_back();
    // Doubling the four corners gives the eight pairs that a fit needs. Each is off by 4 pixels,
    // so the mean squared residual is exactly 16, and the threshold must be above it.
    for (int i = 0; i < 4; ++i) list->push_back(Point2f((*list)[i]));
  }
  AffineTransform transform;
  double error = 0;
  EXPECT_FALSE(EstimateAffine_process(corners, frame, transform, 16, error));
  EXPECT_EQ(error, 16);
  EXPECT_TRUE(EstimateAffine_process(corners, frame, transform, 16.01f, error));
  // Eight copies of one point determine no map, which is reported as no fit rather than as a
  // perfect one.
  EXPECT_FALSE(EstimateAffine_process(Points(8), Points(8), transform, 3, error));
  EXPECT_EQ(error, kNoFitError);
}

TEST(GlobalFit, RecoversPerspective) {
  const Points corners = cornersIn(16);
  PerspectiveTransform transform;
  double error = 0;
  const Points frame = moved(corners, {1.01, 0.02, 5, 0.01, 1, 7, 5e-5, -3e-5});
  EXPECT_TRUE(EstimatePerspective_process(corners, frame, transform, 3, error));
  // The last two coefficients are scaled by 2 to the power of 20 and converted in the same way:
  // 5e-5 gives 52.4 + 0.5, hence 52, and -3e-5 gives -31.5 + 0.5, hence -30.
  EXPECT_EQ(transform, (PerspectiveTransform{4137, 82, 160, 41, 4096, 224, 52, -30}));
  EXPECT_LT(error, 1e-6);
}

}  // namespace
}  // namespace arx::test
