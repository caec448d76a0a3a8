/*
 * Checks the way from frames to motion fits, first in its parts and then as a whole. The image
 * pyramid and the sums over a tracking window are compared with naive models. The Tracking fixture
 * follows points between two shots of one scene whose true displacement is known; its state goes
 * through init, setting of points, processing and cleanup, and a processing call may already be
 * waiting on another thread. The last tests chain corner finding, tracking, selection and fitting
 * in registerBurst and measure the fits against the poses that the frames were shot with.
 */
#include <cmath>
#include <future>
#include <optional>
#include <vector>

#include "registration/corners.h"
#include "registration/face_motion.h"
#include "registration/global_fit.h"
#include "registration/optical_flow.h"
#include "registration/select_features.h"
#include "registration/track_features.h"
#include "support/environment.h"
#include "support/registration_model.h"
#include "support/scene.h"
#include "support/status.h"

namespace arx::test {
namespace {

using Points = std::vector<Point2f>;

constexpr Size kSmall{240, 200};
constexpr Pose kShake{5.5, -3.25};

float distance(Point2f a, Point2f b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Room is made for 160 corners, and the list is then cut to the number that the finder returns, so
// callers may take its size as the count.
Points findCorners(ConstPlane<uint8_t> luma) {
  auto blur = flatPlane(cornerBlurSize(luma.size(), luma.size()), 0);
  Points corners(160);
  corners.resize(FindCorners_process(luma, blur, luma.bounds(), {}, {0, 0, 4, 4}, corners));
  return corners;
}

// Makes a pyramid of one level that holds nothing but the pixels. The tracker takes such a pyramid
// as a plain image even when more levels are asked for, whereas deeper ones must have the exact
// depth.
Pyramid plainImage(ConstPlane<uint8_t> image) {
  Pyramid pyramid(1);
  pyramid[0].pixels = image;
  return pyramid;
}

TEST(Pyramid, EqualsNaiveConvolutionWithMirroredBorders) {
  for (const Size size : {Size{161, 161}, {196, 170}, {259, 164}}) {
    // The image 196 wide is drawn from 254 to 255 only, so an overflow or a wrong rounding at the
    // top of the range would show.
    auto model = randomPlane(size, 1, size.width == 196 ? 254 : 0, 255);
    Pyramid pyramid;
    ASSERT_OK(buildOpticalFlowPyramid(model, pyramid, gWinSize, 3));
    // Level 0 is left without pixels of its own; only the reduced levels are stored.
    EXPECT_EQ(pyramid[0].pixels.data, nullptr);
    for (int level = 1; level <= 3; ++level) {
      // The model is reduced from its own previous level, not from the tested one, so an error
      // cannot carry over into the expected values. Each stored level has a mirrored border of 21
      // pixels on every side, hence 42 more in width and height and the shift by 21.
      model = modelPyramidStep(model);
      EXPECT_TRUE(samePlane(pyramid[level].pixels,
                            makePlane({model.width + 42, model.height + 42},
                                      [&](int x, int y) { return mirroredPixel(model, x - 21, y - 21); })));
    }
  }
}

TEST(Pyramid, RefusesSmallImagesAndOtherBorders) {
  const LogCapture log;
  // Two levels are there from the start, so that the check for an empty pyramid shows that a
  // refusal clears what was in it.
  Pyramid pyramid(2);
  // One side of 160 is enough for a refusal. Halved three times and rounded up, 161 gives 81, 41
  // and 21, which still holds a window of 21, while 160 gives 80, 40 and 20.
  for (const Size size : {Size{160, 161}, {161, 160}}) {
    EXPECT_EQ(buildOpticalFlowPyramid(flatPlane(size, 0), pyramid, gWinSize, 3), Status::kFailed);
    EXPECT_TRUE(pyramid.empty());
  }
  EXPECT_EQ(log.count("Window size is greater than image dimensions"), 2);

  const auto image = randomPlane({8, 8}, 2);
  makeBorder(image, {2, 2, 4, 4}, 0);
  // The same seed gives the same pixels again, so this compares the image with its state before
  // the refused call.
  EXPECT_TRUE(samePlane(image, randomPlane({8, 8}, 2)));
  EXPECT_TRUE(log.contains("Border type not supported"));
}

TEST(FlowWindow, EqualsNaiveSamplingEvenWhereSumsExceed32Bits) {
  constexpr Size kLevel{72, 68};
  // Two dark and two bright columns take turns, so left and right neighbours of a pixel always
  // differ by 255. With weights 3, 10 and 3 each gradient is 16 * 255 = 4080 in size, and 441
  // squares of it add up to 7,341,062,400, more than 32 bits hold.
  const auto stripes = [=](int phase) {
    return makePlane(kLevel, [=](int x, int) { return (x + phase) & 2 ? 255 : 0; });
  };
  const PlaneBuffer<uint8_t> images[][2] = {{randomPlane(kLevel, 3), randomPlane(kLevel, 4)},
                                            {stripes(0), stripes(1)}};
  // The level includes its border, so a window starts at the point + 21 - 10, that is + 11. For
  // -11 this is column 0. For 39.75 it is 50.75, the last sample lies at 70.75, and its
  // interpolation reads column 71, the last of 72; 35.875 reaches row 67 of 68 likewise.
  const Points points{{12, 9}, {7.25f, 13.5f}, {-11, -11}, {39.75f, 35.875f}};  // two at the border's ends

  for (const auto& pair : images) {
    const ConstPlane<uint8_t> prev = pair[0], next = pair[1];
    LevelGradients gradients;
    ASSERT_OK(calcSpatGradMat(prev, points, gradients, gWinSize, 0));
    for (const _SpatGradResults& stored : gradients.results.span()) {
      int64_t xx = 0, yy = 0, xy = 0, bx = 0, by = 0, absolute = 0;
      for (int y = 0; y < 21; ++y) {
        for (int x = 0; x < 21; ++x) {
          const Point2f at{stored.point.x + 11 + x, stored.point.y + 11 + y};
          const int ix =
              modelBilinear(at, 14, [&](int u, int v) { return modelGradient(prev, u, v, 3, 10).x; });
          const int iy =
              modelBilinear(at, 14, [&](int u, int v) { return modelGradient(prev, u, v, 3, 10).y; });
          // Pixels are shifted by 9 and gradients by 14, so a difference keeps 5 more bits and
          // counts in 32nds of a grey level. The expected window error below divides by 32 for
          // this reason, and by the 441 samples.
          const int difference = modelBilinear(at, 9, [&](int u, int v) { return next.at(u, v); }) -
                                 modelBilinear(at, 9, [&](int u, int v) { return prev.at(u, v); });
          xx += ix * ix, yy += iy * iy, xy += ix * iy;
          bx += difference * ix, by += difference * iy, absolute += std::abs(difference);
        }
      }
      // The exact sum is rounded once, in the cast; scaling by a power of two adds no error. This
      // is why the results can be compared for equality.
      const auto scaled = [](int64_t sum) { return std::ldexp(static_cast<float>(sum), -20); };
      const Point2f corner = windowCorner(stored.point, gWinSize);
      std::vector<uint8_t> scratch;
      const _ImgMismatch mismatch = windowMismatch(next, corner, stored, scratch);
      EXPECT_EQ((std::array{stored.mat.gxx, stored.mat.gyy, stored.mat.gxy, mismatch.bx, mismatch.by}),
                (std::array{scaled(xx), scaled(yy), scaled(xy), scaled(bx), scaled(by)}));
      EXPECT_NEAR(calcImgMismatchVec(next, stored.point, stored).bx, mismatch.bx, 0.1);
      EXPECT_FLOAT_EQ(windowError(next, corner, stored), absolute / (32.0f * 441));
    }
  }

  auto derivatives = makePlane<FlowDerivative>(kLevel, [](int, int) { return FlowDerivative{}; });
  ASSERT_OK(calcScharrDeriv(images[0][0], derivatives, {12, 9}, gWinSize));
  // For the point (12, 9) the window covers columns 23 to 43 and rows 20 to 40, and interpolation
  // needs one more of each. So (44, 41) is the last derivative filled in, and column 45 keeps its
  // zero.
  EXPECT_EQ((Point{derivatives.at(44, 41).ix, derivatives.at(44, 41).iy}),
            modelGradient(images[0][0], 44, 41, 3, 10));
  EXPECT_EQ(derivatives.at(45, 41).ix, 0);
}

class Tracking : public testing::Test {
 protected:
  // The scene is declared first because both shots are made from it as the members are
  // initialized.
  struct Frames {
    Scene scene{kSmall};
    Nv21Buffer resting = scene.shoot(), shaken = scene.shoot(kShake);
  };
  // The frames are shot once, at the first use, and live until the program ends, so the plane
  // views in each fixture object stay valid.
  static const Frames& frames() {
    static const Frames shot;
    return shot;
  }

  // Tracks in wait mode for a count of 0.
  Status process(const Points& from, Points& to, int count) {
    // The eight slots get a value that no test expects from tracking, so a failed call can be seen
    // to have written nothing. On success the list is cut to the count, which the call sets itself
    // in wait mode; a negative count gives an empty list.
    to.assign(8, {7, 7});
    const Status status = TrackFeatures_process(state, reference, current, from, to, count);
    if (!failed(status)) to.resize(std::max(count, 0));
    return status;
  }

  const ConstPlane<uint8_t> reference = frames().resting.luma, current = frames().shaken.luma;
  const Points points{{60, 60}, {170.5f, 80}, {100, 140.25f}};
  TrackingState state;
};

TEST_F(Tracking, PlainImagesFlagsAndCriteria) {
  const auto run = [&](FlowOptions options, FlowResult flow = {}) {
    EXPECT_OK(
        calcOpticalFlowPyrLK(plainImage(reference), plainImage(current), points, kSmall, options, flow));
    return flow;
  };
  const Point2f truth = kShake.map(points[0], kSmall);
  const FlowResult plain = run({gWinSize, 3});
  EXPECT_LT(distance(plain.nextPts[0], truth), 0.1);
  EXPECT_TRUE(plain.error[0] > 0 && plain.error[0] < 3) << plain.error[0];
  // With no steps allowed, the points stay where the search starts, at their places in the
  // reference.
  EXPECT_EQ(run({gWinSize, 3, {0, 0}}).nextPts, points);
  EXPECT_TRUE(run({gWinSize, 3, {}, kFlowNoErrorList}).error.empty());

  // The eigenvalue reported for the first point is given back as the threshold: the point is kept
  // at exactly this value and lost at one percent more, so the bound is inclusive.
  const double minEig = run({gWinSize, 3, {}, kFlowMinEigAsError}).error[0];
  EXPECT_EQ(run({gWinSize, 3, {}, 0, minEig}).status[0], 1);
  EXPECT_EQ(run({gWinSize, 3, {}, 0, minEig * 1.01}).status[0], 0);

  // The first guess is one pixel off, the second lies outside the frame, which is 240 wide, and
  // the third is not a number. Only the first may come back as found.
  const FlowResult guesses{{{truth.x + 1, truth.y}, {900, 0}, {NAN, 0}}, {}, {}};
  const FlowResult guided = run({{41, 35}, 0, {}, kFlowUseInitialPoints}, guesses);
  EXPECT_LT(distance(guided.nextPts[0], truth), 0.1);
  EXPECT_EQ(guided.status, (std::vector<uint8_t>{1, 0, 0}));
}

// A point's steps are seen by letting it take one more each time. With epsilon 0 it goes on until a step
// undoes the one before, so up to there the positions are those of the bare iteration. The points start half
// a pixel off, and then where they ended, so that their first step is already small.
TEST_F(Tracking, APointStopsAtTheFirstSmallStepOrAtAStepThatUndoesTheLastOne) {
  constexpr int kMostSteps = 40;
  constexpr double kCancelled = 0.01;
  const Points starts = findCorners(reference);
  ASSERT_GT(starts.size(), 20u);

  // Returns where the points end with epsilon 0.
  const auto checkStops = [&](const Points& guesses) {
    // Each run starts again from the same guesses on level 0 alone, so runs with different step
    // limits can be compared position by position.
    const auto track = [&](Criteria criteria) {
      FlowResult flow{guesses, {}, {}};
      EXPECT_OK(calcOpticalFlowPyrLK(plainImage(reference), plainImage(current), starts, kSmall,
                                     {gWinSize, 0, criteria, kFlowUseInitialPoints}, flow));
      EXPECT_EQ(std::ranges::count(flow.status, 0), 0);
      return flow.nextPts;
    };
    std::vector<Points> after{guesses};  // after[k]: where each point is after k steps
    for (int steps = 1; steps <= kMostSteps; ++steps) after.push_back(track({steps, 0}));

    // The step at which each point stops under `epsilon`, of those of its bare iteration.
    const auto stopOf = [&](size_t i, float epsilon) {
      Point2f previous;
      for (int k = 1; k < kMostSteps; ++k) {
        const Point2f step{after[k][i].x - after[k - 1][i].x, after[k][i].y - after[k - 1][i].y};
        if (step.x * step.x + step.y * step.y <= epsilon * epsilon) return k;
        if (k > 1 && std::abs(step.x + previous.x) < kCancelled &&
            std::abs(step.y + previous.y) < kCancelled) {
          return k;
        }
        previous = step;
      }
      ADD_FAILURE() << "point " << i << " is still moving";
      return kMostSteps;
    };

    size_t stoppedEarlier = 0;
    const Points atEase = track({kMostSteps, 0.2f}), bare = track({kMostSteps, 0});
    for (size_t i = 0; i < starts.size(); ++i) {
      const int undone = stopOf(i, 0), small = stopOf(i, 0.2f);
      EXPECT_EQ(bare[i], after[undone][i]) << i;
      EXPECT_NE(after[undone][i], after[undone - 1][i]) << i;  // the last step counts
      EXPECT_EQ(atEase[i], after[small][i]) << i;
      stoppedEarlier += small < undone;
    }
    // If epsilon seldom ended the search before the other rule did, the comparison above would say
    // little about it.
    EXPECT_GT(stoppedEarlier, starts.size() / 2);
    // A negative step limit counts as 0.
    EXPECT_EQ(track({-3, 0}), guesses);
    EXPECT_EQ(track({kMostSteps, -1}), bare);  // epsilon is at least 0
    return bare;
  };
  Points offset;
  for (const Point2f point : starts) offset.push_back({point.x + 5, point.y - 3});
  checkStops(checkStops(offset));
}

// The depth has to match exactly: with a maximum level of 2 the pyramid with levels 0 to 3 is
// refused, and with 3 the one that ends at level 2.
TEST_F(Tracking, RefusesPyramidsOfTheWrongDepth) {
  Pyramid shallow, deep;
  ASSERT_OK(buildOpticalFlowPyramid(reference, shallow, gWinSize, 2));
  ASSERT_OK(buildOpticalFlowPyramid(reference, deep, gWinSize, 3));
  const LogCapture log;
  FlowResult flow;
  EXPECT_EQ(calcOpticalFlowPyrLK(deep, shallow, points, kSmall, {gWinSize, 2}, flow), Status::kFailed);
  EXPECT_TRUE(log.contains("level and maxlevel doesn't match"));
  EXPECT_EQ(calcOpticalFlowPyrLK(deep, shallow, points, kSmall, {gWinSize, 3}, flow), Status::kFailed);
}

TEST_F(Tracking, WaitAndExplicitModesAgreeAndStatesAreIndependent) {
  Points waited, again, others;
  // The waiter may enter before or after init; in both cases it returns only once the points are
  // set. Its output must not be read before get().
  auto waiter = std::async(std::launch::async, [&] { return process({}, waited, 0); });
  ASSERT_OK(TrackFeatures_init(state, reference));
  TrackFeatures_set_points(state, points);
  // Cleaning up another state must neither wake the waiter nor take anything from the state in
  // use.
  TrackingState idle;
  TrackFeatures_cleanup(idle);
  ASSERT_OK(waiter.get());
  ASSERT_EQ(waited.size(), 3u);
  for (int i = 0; i < 3; ++i) EXPECT_LT(distance(waited[i], kShake.map(points[i], kSmall)), 0.2) << i;

  ASSERT_OK(process(points, again, 3));
  EXPECT_EQ(again, waited);

  // As many valid points as are stored, but other ones; the lost keep their places.
  const Points mixed{points[2], {-1, 5}, {5000, 20}, points[0]};
  ASSERT_OK(process(mixed, others, 4));
  EXPECT_EQ(others, (Points{waited[2], kLostPoint, kLostPoint, waited[0]}));

  TrackFeatures_cleanup(state);
  // After a cleanup the explicit mode works without a new init, since the call is given the
  // reference and the points.
  ASSERT_OK(process(points, again, 3));
  EXPECT_EQ(again, waited);
  ASSERT_OK(process(points, again, -1));
}

TEST_F(Tracking, AbortReleasesWaitersEvenIfCleanupFollowsAtOnce) {
  Points tracked;
  auto waiter = std::async(std::launch::async, [&] { return process({}, tracked, 0); });
  // The timeout shows that the call is really waiting before it is aborted.
  EXPECT_EQ(waiter.wait_for(std::chrono::milliseconds(30)), std::future_status::timeout);
  TrackFeatures_abort(state);
  // The waiter may wake only after this cleanup, and it must still learn of the abort instead of
  // waiting on.
  TrackFeatures_cleanup(state);
  EXPECT_EQ(waiter.get(), Status::kStopTracking);
  EXPECT_EQ(tracked, Points(8, {7, 7}));
}

TEST_F(Tracking, AFailedResourceIsReportedOrChangesNothing) {
  Points expected, tracked;
  ASSERT_OK(process(points, expected, 3));
  for (const Resource resource : {Resource::kMemory, Resource::kThread}) {
    // Each round lets a later request fail, until a round ends in which none did. The cleanup
    // comes before the failure is armed, so each round starts from an empty state.
    for (int nth = 1;; ++nth) {
      TrackFeatures_cleanup(state);
      ScopedFailure failure(resource, nth);
      if (failed(TrackFeatures_init(state, reference))) continue;
      TrackFeatures_set_points(state, points);
      // A failure that init did not report, or one while the points were set, must leave the
      // result unchanged. Only one that happens during processing may stop the tracking.
      const bool failedEarly = failure.happened();
      const Status status = process({}, tracked, 0);
      EXPECT_EQ(status, failure.happened() && !failedEarly ? Status::kStopTracking : Status::kOk);
      EXPECT_EQ(tracked, failed(status) ? Points(8, {7, 7}) : expected);
      if (!failure.happened()) break;
    }
  }
}

TEST_F(Tracking, FaceMotionIsWhatTheTransformsDoNotExplain) {
  // The middle frame has no pixels, so the score can come only from the last frame against the
  // reference.
  const ConstPlane<uint8_t> burst[] = {reference, {}, current};
  const Rect face{30, 30, 130, 130}, small{30, 30, 73, 73};
  const auto score = [&](Point2f unexplained, std::vector<Rect> faces) {
    const auto fixed = [](double pixels) { return static_cast<int16_t>(pixels * kPositionOne); };
    // The reference has a shift of its own, so only the difference between transforms counts. For
    // (1, 1) unexplained, the last one has (2.5, -3.25) and the first (-2, 1); that explains (4.5,
    // -4.25) of the shake (5.5, -3.25) and leaves (1, 1).
    const AffineTransform transforms[] = {
        {.tx = fixed(-2), .ty = fixed(1)},
        {},
        {.tx = fixed(kShake.dx - 2 - unexplained.x), .ty = fixed(kShake.dy + 1 - unexplained.y)}};
    return SceneAnalysisFaceMotion(burst, transforms, faces);
  };
  EXPECT_EQ(score({1, 1}, {face}), 256);
  EXPECT_NEAR(score({2, 1}, {face}), 4.5 * 256, 40);
  EXPECT_EQ(score({6, 2}, {face, small, {80, 40, 110, 120}}), 65 * 256);
  // Neither face counts: one is too small, and of the other only 10 by 10 pixels lie within the
  // frame. The score is then the same as for no motion.
  EXPECT_EQ(score({6, 2}, {small, {230, 190, 100, 100}}), 256);

  for (const int nth : {1, 12}) {  // in the detector and in the tracker
    ScopedFailure failure(Resource::kMemory, nth);
    EXPECT_EQ(score({}, {face}), kFaceMotionFailed);
  }
  // A transform of zeros marks a frame without a fit. This fails even with no faces, but not for a
  // single frame, where there is nothing to compare.
  const AffineTransform unfitted[3] = {{0, 0, 0, 0, 0, 0}, {}, {}};
  EXPECT_EQ(SceneAnalysisFaceMotion(burst, unfitted, {}), kFaceMotionFailed);
  EXPECT_EQ(SceneAnalysisFaceMotion({burst, 1}, {unfitted, 1}, {&face, 1}), 256);
  EXPECT_EQ(SceneAnalysisFaceMotion({}, {}, {&face, 1}), 256);
}

// The whole way from frames to fits; frame 0 is the reference. A rejected frame has no fit.
std::vector<std::optional<MotionFit>> registerBurst(const std::vector<ConstPlane<uint8_t>>& frames) {
  const Points corners = findCorners(frames[0]);
  // The table has one row per frame and one column per corner. Row 0 holds the corners themselves,
  // and tracking writes each other row in place, so a column follows one corner through the burst.
  Points table(frames.size() * corners.size());
  const PointLists lists{table, static_cast<int>(corners.size()), static_cast<int>(frames.size()), 0};
  std::ranges::copy(corners, table.begin());

  TrackingState state;
  EXPECT_OK(TrackFeatures_init(state, frames[0]));
  TrackFeatures_set_points(state, corners);
  for (int frame = 1; frame < lists.nFrames; ++frame) {
    // The count has to be 0 again for every frame, because the call writes to it and any other
    // value would leave wait mode.
    int count = 0;
    EXPECT_OK(TrackFeatures_process(state, frames[0], frames[frame], {}, lists.of(frame), count));
  }
  std::vector<float> regionErrors(kRegionCount * frames.size());
  // Selection looks at all frames together, so it runs after the last row is tracked and before
  // the first fit.
  SelectFeatures(lists, frames[0].size(), regionErrors);

  std::vector<std::optional<MotionFit>> fits(frames.size());
  for (int frame = 0; frame < lists.nFrames; ++frame) {
    MotionFit fit;
    double error = 0;
    if (EstimateAffine(lists.of(0), lists.of(frame), fit, kFitErrorThreshold, error)) fits[frame] = fit;
  }
  return fits;
}

// An affine map strays furthest at a corner of the frame.
float worstError(const std::optional<MotionFit>& fit, Pose pose, Size size) {
  // A missing fit is infinitely far off and so fails every upper bound.
  if (!fit) return INFINITY;
  const float right = size.width, bottom = size.height;
  float worst = 0;
  for (const Point2f point : {Point2f{0, 0}, {right, 0}, {0, bottom}, {right, bottom}}) {
    worst = std::max(worst, distance(fit->map({point.x, point.y}), pose.map(point, size)));
  }
  return worst;
}

TEST(Registration, RecoversHandShakeToAFractionOfAPixel) {
  const Scene scene({1024, 768});
  const Pose poses[] = {{}, {0.4, -0.3, 0.05}, {30, -30, 1}, {-21.7, 13.2, -1}};
  // The frames are views into these buffers, which move when the vector grows, so a moved buffer
  // has to keep its pixels in place.
  std::vector<Nv21Buffer> shots;
  std::vector<ConstPlane<uint8_t>> frames;
  for (const Pose& pose : poses)
    frames.push_back(shots.emplace_back(scene.shoot(pose, 6, frames.size())).luma);

  const auto fits = registerBurst(frames);
  for (size_t i = 0; i < fits.size(); ++i) {
    EXPECT_LT(worstError(fits[i], poses[i], scene.frameSize()), 0.25) << i;
  }
}

TEST(Registration, RejectsSpoiltFramesWithoutHarmingTheOthers) {
  constexpr Size kSize{512, 384};
  const Scene scene(kSize);
  const auto reference = scene.shoot({}, 4, 1), good = scene.shoot(kShake, 4, 2);
  // A flat image offers nothing to track, the second frame shows another scene, and the third is
  // shifted by 53 pixels, too far to be accepted. Each stands once before and once after the good
  // frame, which is found at 3 - place.
  const Nv21Buffer spoilt[] = {flatImage(kSize, 128), Scene(kSize, 2).shoot({}, 4),
                               scene.shoot({53, 0}, 4, 3)};
  for (const Nv21Buffer& frame : spoilt) {
    for (const int place : {1, 2}) {
      std::vector<ConstPlane<uint8_t>> frames{reference.luma, good.luma, good.luma};
      frames[place] = frame.luma;
      const auto fits = registerBurst(frames);
      EXPECT_FALSE(fits[place]) << &frame - spoilt;
      EXPECT_LT(worstError(fits[3 - place], kShake, kSize), 0.25) << &frame - spoilt << " at " << place;
    }
  }
}

}  // namespace
}  // namespace arx::test
