/*
 * Finds the corners of the reference frame and follows them into the other frames. Two threads
 * search the reference, each in its own band of grid rows, and their finds are joined into one
 * list without those on faces. That list goes to the shared tracker, where the calls for other
 * frames wait for it.
 */
#include "engine/pipeline/feature_track.h"

#include <algorithm>
#include <array>
#include <span>

#include "image/buffer.h"
#include "platform/log.h"
#include "registration/corners.h"
#include "runtime/profile/profile.h"
#include "runtime/strip_threads.h"

namespace arx {
namespace {

constexpr CornerGrid kCornerGrid;
constexpr int kCornerThreads = 2;
// Must divide evenly, or the rows left over would not be searched.
constexpr int kGridRowsPerThread = kCornerGrid.gridRows / kCornerThreads;

struct BandCorners {
  std::array<Point2f, kGridRowsPerThread * kCornerGrid.gridCols * kCornerGrid.perCellLimit> points;
  int count = 0;
};

// A face's right and bottom edges count as part of it.
bool liesOnFace(Point2f corner, const arx_face_data_t& faces) {
  // Cut to whole pixels: a corner at 30.7 still counts as on a face whose right edge is 30.
  const int x = static_cast<int>(corner.x), y = static_cast<int>(corner.y);
  return std::ranges::any_of(faces.list(), [x, y](Rect face) {
    return x >= face.left && x <= face.right() && y >= face.top && y <= face.bottom();
  });
}

Status registerReference(const arx_vexa_buffer_t& frame, bool othersFollow, TrackingState& tracker,
                         arx_vexa_corners_t& corners) {
  const ProfileSection section("process_stage1");
  const ConstPlane<uint8_t> luma = frame.image().luma;
  PlaneBuffer<uint8_t> blur;
  if (failed(blur.allocate(cornerBlurSize(luma.size(), luma.size())))) {
    VEXA_LOG(kError, kTagPipeline, "%s:%d error allocating memory", __func__, __LINE__);
    return Status::kFailed;
  }

  // The threads write to this and to blur, so both are declared before the thread object and
  // destroyed after it.
  std::array<BandCorners, kCornerThreads> bands;
  const auto vkt_findcorners_thread = [&](vexa_pthread_arg_t thread) {
    const Rect cells{0, thread.index * kGridRowsPerThread, kCornerGrid.gridCols, kGridRowsPerThread};
    BandCorners& band = bands[thread.index];
    band.count = FindCorners_process(luma, blur, get_tracking_window(frame), kCornerGrid, cells, band.points);
    return band.count == kCornerSearchFailed ? Status::kFailed : Status::kOk;
  };
  vexa_pthread_t threads;
  RETURN_IF_FAILED(vkt_create_threads(threads, kCornerThreads, vkt_findcorners_thread));
  // Only tracking needs the pyramid, which refuses small frames: a burst of the reference alone must not
  // fail.
  if (othersFollow) RETURN_IF_FAILED(TrackFeatures_init(tracker, luma));
  // The bands' counts and points may be read only after this, and a failed search surfaces here.
  RETURN_IF_FAILED(vkt_join_threads(threads));
  VEXA_LOG(kInfo, kTagPipeline, "num corners = %d", bands[0].count + bands[1].count);

  // Until here the count is kNoList, which a failure above leaves in place. Bands are joined in
  // order, whichever thread ended first.
  corners.count = 0;
  for (const BandCorners& band : bands) {
    for (const Point2f corner : std::span(band.points).first(band.count)) {
      if (!liesOnFace(corner, frame.faces)) corners.points[corners.count++] = corner;
    }
  }
  TrackFeatures_set_points(tracker, corners.list());
  return Status::kOk;
}

}  // namespace

Status arx_vexa_feature_track(const feature_track_args& args, TrackingState& tracker,
                              arx_vexa_corners_t& corners) {
  corners.count = arx_vexa_corners_t::kNoList;
  if (args.is_reference) return registerReference(args.frame, args.others_follow, tracker, corners);

  int count = 0;  // asks for the reference's corners, whenever they are ready
  RETURN_IF_FAILED(TrackFeatures_process(tracker, {}, args.frame.image().luma, {}, corners.points, count));
  // Set only now, so that a failure above leaves kNoList.
  corners.count = count;
  return Status::kOk;
}

}  // namespace arx
