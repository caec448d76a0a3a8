// Stage 2, up to the weighted mean of the frames.
#include <algorithm>
#include <utility>

#include "engine/pipeline/core_fusion.h"
#include "engine/pipeline/feature_track.h"
#include "engine/pipeline/stage_support.h"
#include "engine/v2/graph_bands.h"
#include "engine/v2/vexa_v2.h"
#include "filtergraph/graphs/noise_map.h"
#include "platform/log.h"
#include "platform/system.h"
#include "registration/face_motion.h"
#include "registration/global_fit.h"
#include "registration/select_features.h"
#include "runtime/dump/image_dumps.h"
#include "runtime/profile/profile.h"
#include "tarnik/tarnik.h"

namespace arx {
namespace {

constexpr int kFirstPassFrames = 5;  // every later pass adds one
constexpr int kGraphWorkers = 4;
constexpr int kGraphWorkersOnLargeChips = 8;
constexpr char kLargeChipPrefix[] = "MEBRO";

}  // namespace

// The steps up to the noise map need the reference and the pre-processing but no tracked points,
// so they run while the tracking threads are still busy. waitForRegistration is the point where
// both sides meet; the passes after it read the corners of the other frames.
Status Vexa_v2::processStage2() {
  const ProfileSection section("process_stage2");
  printBufferInfo(mInputQueue[0].buffer, "ARXVexaZoom input sr");
  Fusion fusion;

  // The reference is dealt with while the other frames are tracked.
  RETURN_IF_FAILED(waitForPreProcess());
  RETURN_IF_FAILED(preparePipeline(fusion));
  // The order matters: the scheduler takes the grid that preparePipeline planned, the core loop
  // takes the scheduler, and the noise map takes its descriptors from the core loop.
  RETURN_IF_FAILED(startScheduler(fusion.grid.size));
  RETURN_IF_FAILED(seedWithReference(fusion));
  if (mContext->tuning.dither.enable) RETURN_IF_FAILED(createNoiseMap());

  RETURN_IF_FAILED(waitForRegistration());
  mInputQueue[0].buffer.setCrop(fusion.grid.covered);  // no other thread reads the queue any more
  // `begin = end++` starts a pass where the last one stopped and makes it one frame long. Eight
  // frames give the passes 0 to 4, then 5, 6 and 7; three frames give the single pass 0 to 2.
  for (int begin = 0, end = std::min(mNumFrames, kFirstPassFrames); begin < mNumFrames; begin = end++) {
    RETURN_IF_FAILED(runPass(fusion, begin, end));
  }
  return finishFusion(fusion);
}

Status Vexa_v2::preparePipeline(Fusion& fusion) {
  const arx_vexa_buffer_t& window = mContext->crop;
  fusion.grid = planFusionGrid(window.size(), window.crop(), mInputQueue[0].buffer.zoom, mInterScale);
  RETURN_IF_FAILED(fusion.image.allocate(fusion.grid.size));
  RETURN_IF_FAILED(fusion.sums.allocate(Nv21::packedBytes(fusion.grid.size)));
  fusion.params = stageParams();
  fusion.params.scale = fusion.grid.scale;

  updateDebugInfo([this](VexaDebugInfo& record) {
    record.short_iso = record.long_iso = static_cast<int16_t>(mContext->iso);
    record.tuning_version = static_cast<int32_t>(mContext->tuning_version);
  });
  mContext->initial_weight = mContext->tuning.blend.refWeight;
  return arx_vexa_init(fusion.params, fusion.result, *mContext);
}

Status Vexa_v2::startScheduler(Size grid) {
  // Just the start of the property is compared, so longer names with this prefix count as large
  // chips. An empty value gets the smaller number of workers.
  const bool isLargeChip = systemProperty("ro.chipname").starts_with(kLargeChipPrefix);
  mScheduler = std::make_unique<FilterGraph::TaskScheduler>(
      isLargeChip ? kGraphWorkersOnLargeChips : kGraphWorkers, grid.area() / 2, /*sleep=*/true);
  return mScheduler->run(/*wait=*/true);
}

Status Vexa_v2::seedWithReference(Fusion& fusion) {
  const arx_vexa_private_t& ctx = *mContext;
  // The core loop is handed the bare pointer to fusion.sums, which processStage2 owns, so it must
  // not accumulate or normalise once that function has returned.
  mCoreLoop = std::make_unique<CoreLoop<uint32_t>>(
      *mScheduler, ctx.tuning.blend, ctx.crop.size(), fusion.grid.covered,
      CoreLoop<uint32_t>::Planes{
          .reference = ctx.out_data, .fused = ctx.plane_a, .sums = fusion.sums.data()});
  return mCoreLoop->setRefFrame(ctx.frames[mRefIndex], mRefIndex);
}

// From the reference as it came, and on the core loop's geometry, so that the grain returns to where it was.
Status Vexa_v2::createNoiseMap() {
  const Plane<uint8_t> map = mContext->plane_b.luma;
  {
    const ProfileSection section("noise_map");
    const DitherParams& dither = mContext->tuning.dither;
    FilterGraph::NoiseMap graph(mCoreLoop->mInYDesc, mCoreLoop->mOutYDesc,
                                {dither.threshold, dither.gain, dither.max});
    graph.set(FilterGraph::kTagLuma, graph.inDesc, mInputQueue[mRefIndex].buffer.data, graph.inputs);
    // The map lands in plane_b, where runPostFilter picks it up as the grain.
    graph.set(FilterGraph::kTagNoiseMap, graph.outDesc, map.data, graph.outputs);
    RETURN_IF_FAILED(runInBands(*mScheduler, graph, graph.outDesc));
  }
  dump_luma(kDumpStepsLevel, map, "artifacts/dither_noise");
  return Status::kOk;
}

Status Vexa_v2::waitForRegistration() {
  // mTrackedCount leaves out the reference, hence the - 1 and the separate flag. A burst of one
  // frame needs 0 tracked frames and waits for the registration alone.
  RETURN_IF_FAILED(
      waitUntil(mTrackCond, [this] { return mRefRegistered && mTrackedCount == mNumFrames - 1; }));
  // By now no frame is left to track, so the tracker can be cleaned up. If the wait fails, a
  // tracking thread may still be at work, and the tracker is left to cleanUp, which runs after the
  // threads are joined.
  TrackFeatures_cleanup(mTracker);
  return Status::kOk;
}

// Fits and blends the frames from `begin` up to `end`.
Status Vexa_v2::runPass(Fusion& fusion, int begin, int end) {
  bool clientWaits = false;
  RETURN_IF_FAILED(waitUntil(mPreProcCond, [&] {
    // The predicate runs with the lock held, which makes it the place to read mInputState. It has
    // run at least once whenever the wait succeeds.
    clientWaits = mInputState == InputState::kClosed;
    return mLastPreProcessed >= end - 1;
  }));
  // The exchange is reached only when the client waits, so a pass that finds the input still open
  // leaves the flag down and a later pass can raise the workers. Once raised, they are not raised
  // again.
  if (clientWaits && !std::exchange(fusion.workersRaised, true)) mScheduler->elevate(kNiceUrgent);

  RETURN_IF_FAILED(fitFrames(fusion, begin, end));
  if (begin == 0) {
    // The score is only logged: this engine's weights find a moving face by themselves.
    arx_vexa_sr_params_t firstPass = fusion.params;
    // The score may look only at frames that have been fitted, so the count is cut in a copy;
    // fusion.params keeps the full count for the later passes.
    firstPass.count = end;
    if (arx_get_face_motion_score(firstPass, fusion.result, *mContext) == kFaceMotionFailed) {
      return Status::kFailed;
    }
  }
  return blendFrames(fusion.result, begin, end);
}

// The points are selected afresh, as tracked, over all the frames so far.
Status Vexa_v2::fitFrames(Fusion& fusion, int begin, int end) {
  arx_vexa_sr_params_t& params = fusion.params;
  arx_vexa_sr_result_t& result = fusion.result;
  RETURN_IF_FAILED(collectCorners(params, fusion.corners));
  SelectFeatures({params.corners, params.points_per_frame, end, mRefIndex},
                 get_tracking_window(mContext->crop).size(), result.region_error);

  for (int i = begin; i < end; ++i) {
    // The reference counts as valid without a fit. A frame that cannot be fitted does not fail the
    // burst: blendFrames passes over it. Frames before `begin` keep the fit of their own pass.
    result.valid[i] = i == mRefIndex || fitFrame(params, i, result);
    if (i == mRefIndex) continue;
    if (result.valid[i]) VEXA_LOG(kDebug, kTagInterface, "KPI: %dth frame choosen\n", i);
    const AffineTransform& t = result.affine[i];
    VEXA_LOG(kDebug, kTagInterface, "affine_mat[%d]%d %d %d %d %d %d \n", i, t.a, t.b, t.tx, t.c, t.d, t.ty);
  }
  return Status::kOk;
}

// The turn of the burst's last frame normalises the sums, whether that frame is blended or not.
Status Vexa_v2::blendFrames(const arx_vexa_sr_result_t& result, int begin, int end) {
  const ProfileSection section("blending");
  for (int i = begin; i < end; ++i) {
    // `last` goes by position in the burst, not by validity. With 6 frames, a valid frame 5 is
    // added with the flag set; if frame 5 is invalid or is the reference, normalizeOutput is
    // called instead. The reference is not added here, since seedWithReference has set it already.
    const bool last = i == mNumFrames - 1;
    if (i != mRefIndex && result.valid[i]) {
      RETURN_IF_FAILED(mCoreLoop->addFrame(result.affine[i], mContext->frames[i], i, last));
    } else if (last) {
      RETURN_IF_FAILED(mCoreLoop->normalizeOutput());
    }
  }
  return Status::kOk;
}

}  // namespace arx
