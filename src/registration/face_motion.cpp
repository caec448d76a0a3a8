/*
 * Measures how much large faces move apart from the global motion between the first and the last
 * frame of a sequence. Corners found on a face in the first frame are tracked into the last, and
 * compared with where the two frames' transforms would put them. The mean squared distance of each
 * face raises a common factor, which scales the returned value. Any failure on the way ends the
 * whole analysis with kFaceMotionFailed.
 */
#include "registration/face_motion.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "platform/log.h"
#include "registration/corners.h"
#include "registration/track_features.h"

namespace arx {
namespace {

constexpr int kLargeFaceDivisor = 9;
constexpr int kMaxFaceCorners = 50;
constexpr float kFaceCornerQuality = 0.2f;
constexpr int kFaceBlockSize = 3;
constexpr int kMinFacePoints = 11;
constexpr double kSmallestDeterminant = 0.0001;
constexpr double kStillFaceResidual = 2.5;  // mean squared pixels
constexpr double kMaxFaceShare = 32;

// Where the global motion takes a point of the first frame in the last.
class GlobalMotion {
 public:
  static std::optional<GlobalMotion> between(const AffineTransform& first, const AffineTransform& last) {
    const auto [a, b, c, d] = linearTerms(first);
    const auto [lastA, lastB, lastC, lastD] = linearTerms(last);
    const float determinant = a * d - b * c;
    // A matrix this close to singular cannot be inverted reliably. The linear terms are scaled so
    // that an identity has determinant 1.
    if (std::abs(determinant) < kSmallestDeterminant) return std::nullopt;

    // first^-1 x last; for the small motions of a burst the order of the two hardly matters.
    GlobalMotion motion;
    motion.mMatrix = {(d * lastA - b * lastC) / determinant, (d * lastB - b * lastD) / determinant,
                      (a * lastC - c * lastA) / determinant, (a * lastD - c * lastB) / determinant};
    motion.mFirst = first;
    motion.mLast = last;
    return motion;
  }

  Point2f map(Point2f point) const {
    // Takes off the first frame's translation, applies the combined matrix, and adds the last
    // frame's translation. With identity matrices and translations of 3 and 5 pixels, x = 100 maps
    // to 98 - 1 + 5 = 102, that is 100 - 3 + 5.
    const double x = point.x - inPixels(mFirst.tx), y = point.y - inPixels(mFirst.ty);
    const auto u = static_cast<float>(mMatrix[0] * x + mMatrix[1] * y);
    const auto v = static_cast<float>(mMatrix[2] * x + mMatrix[3] * y);
    return {static_cast<float>(inPixels(mLast.tx) + u), static_cast<float>(inPixels(mLast.ty) + v)};
  }

 private:
  static double inPixels(int translation) { return translation / double{kPositionOne}; }
  static std::array<float, 4> linearTerms(const AffineTransform& transform) {
    constexpr float kOne = kLinearOne;
    return {transform.a / kOne, transform.b / kOne, transform.c / kOne, transform.d / kOne};
  }

  std::array<float, 4> mMatrix{};
  AffineTransform mFirst, mLast;
};

// Finds the corners of a face, in pixels of the frame.
Status findFaceCorners(ConstPlane<uint8_t> frame, Rect face, std::span<Point2f> corners, int& count) {
  // The face may reach beyond the frame, and window() needs a part that lies inside. If nothing is
  // left, `count` keeps the caller's value, so it must come in as 0.
  face = intersection(face, frame.bounds());
  if (face.empty()) return Status::kOk;
  CornerWorkspace workspace;
  if (failed(workspace.allocate(face.size()))) {
    VEXA_LOG(kError, kTagSceneMotion, "%s:%d out of memory\n", __func__, __LINE__);
    return Status::kFailed;
  }
  RETURN_IF_FAILED(goodFeaturesToTrack_P(frame.window(face), corners, count, kFaceCornerQuality,
                                         kFaceBlockSize, workspace));
  // The search reports positions within the window, but tracking and prediction work in frame
  // pixels.
  for (Point2f& corner : corners.first(count)) corner = {corner.x + face.left, corner.y + face.top};
  return Status::kOk;
}

struct FaceResidual {
  int points = 0;
  float sum = 0;  // of their squared distances from the prediction
};

Status measureFace(TrackingState& tracking, ConstPlane<uint8_t> first, ConstPlane<uint8_t> last, Rect face,
                   const GlobalMotion& motion, FaceResidual& residual) {
  std::array<Point2f, kMaxFaceCorners> corners, tracked;
  int count = 0;
  RETURN_IF_FAILED(findFaceCorners(first, face, corners, count));
  // Nothing to track is not a failure. The residual stays at zero points, which the caller treats
  // as too few to judge.
  if (count == 0 || !pyramidFits(first.size(), gWinSize, kTrackingMaxLevel)) return Status::kOk;
  RETURN_IF_FAILED(TrackFeatures_process(tracking, first, last, corners, tracked, count));

  for (int i = 0; i < count; ++i) {
    // Lost points have no position to compare, so `points` can end up below `count`.
    if (tracked[i].lost()) continue;
    const Point2f predicted = motion.map(corners[i]);
    const float dx = tracked[i].x - predicted.x, dy = tracked[i].y - predicted.y;
    residual.sum += dx * dx;
    residual.sum += dy * dy;
    ++residual.points;
  }
  return Status::kOk;
}

}  // namespace

int SceneAnalysisFaceMotion(std::span<const ConstPlane<uint8_t>> frames,
                            std::span<const AffineTransform> transforms, std::span<const Rect> faces) {
  if (frames.size() < 2) return kNoFaceMotion;
  // The last transform is picked by the number of frames, so there must be at least as many
  // transforms as frames.
  const auto motion = GlobalMotion::between(transforms[0], transforms[frames.size() - 1]);
  if (!motion) return kFaceMotionFailed;

  TrackingState tracking;  // the first frame's pyramid serves all faces
  float factor = 1;
  for (int index = 0; index < std::ssize(faces); ++index) {
    if (faces[index].size().area() < frames[0].size().area() / kLargeFaceDivisor) continue;
    FaceResidual residual;
    if (failed(measureFace(tracking, frames.front(), frames.back(), faces[index], *motion, residual))) {
      return kFaceMotionFailed;
    }
    // Without points this is 0 / 0 in floating point, which is not a number. It then reaches only
    // the log, since the factor needs at least kMinFacePoints.
    const float mean = residual.sum / static_cast<float>(residual.points);
    if (residual.points >= kMinFacePoints) {
      // A mean of 7.5 adds (7.5 - 2.5) * 7 / 5 = 7, so a single such face takes the factor from 1
      // to 8. Means up to 2.5 add nothing, and from about 25.4 on a face adds the full 32. Several
      // faces add up.
      factor =
          static_cast<float>(factor + std::clamp((mean - kStillFaceResidual) * 7 / 5, 0.0, kMaxFaceShare));
    }
    VEXA_LOG(kInfo, kTagSceneMotion, "Face %d (%d):  %f", index, residual.points, mean);
  }
  // With no face above the still level the factor is exactly 1, and the result is kNoFaceMotion.
  return static_cast<int>(double{factor} * kNoFaceMotion);
}

}  // namespace arx
