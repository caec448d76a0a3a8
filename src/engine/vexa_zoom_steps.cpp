// The first generation's steps, and the pieces of them that the second generation shares.
#include <algorithm>
#include <span>

#include "engine/fusion_grid.h"
#include "engine/pipeline/core_fusion.h"
#include "engine/pipeline/feature_track.h"
#include "engine/pipeline/interpolator.h"
#include "engine/pipeline/preprocess.h"
#include "engine/pipeline/reference.h"
#include "engine/pipeline/stage_support.h"
#include "engine/vexa_zoom.h"
#include "platform/log.h"
#include "runtime/dump/text_dumps.h"

namespace arx {
namespace {

// Corner dumps are numbered by frame; these set the later states of a list apart.
constexpr int kCleanedCornersNumber = 100;
// Used as it stands for the one reference list, while the number above is an offset: the frame
// numbered 3 dumps its cleaned corners as 103.
constexpr int kReferenceCornersNumber = 200;

// Scores below the first, or closer together than the second, say nothing about the frames.
constexpr double kLeastTellingScore = 0.3;
constexpr double kLeastTellingSpread = 0.1;

// One list serves all frames: its count is the same for each, and every round overwrites the same
// leading points.
void dumpCleanedCorners(const arx_vexa_sr_params_t& params) {
  arx_vexa_corners_t cleaned{.count = params.points_per_frame};
  for (int i = 0; i < params.count; ++i) {
    std::ranges::copy(params.cornersOf(i), cleaned.points.begin());
    dump_corners(kDumpStepsLevel, params.frames[i]->num + kCleanedCornersNumber, cleaned);
  }
}

}  // namespace

// Runs once for each candidate frame. With a selection range of 3, indexes 0 and 1 only advance
// mCurIndex, and index 2 triggers the choice of the reference.
Status ARXVexaZoom::processStage0() {
  const int index = mCurIndex;  // until the reference is chosen, only this thread changes it
  if (index == 0) {
    // The context has to exist first, because the pre-processing filters into it and hands its
    // progress count to the thread.
    RETURN_IF_FAILED(createContext());
    RETURN_IF_FAILED(startPreProcess());
  }
  printBufferInfo(mInputQueue[index].buffer, "ARXVexaZoom reference select");
  if (index + 1 >= getSelectFrameRange()) {
    setReference(chooseReference());
  } else {
    const Mutex::Autolock lock(mLock);
    ++mCurIndex;
  }
  return Status::kOk;
}

// The earliest candidate with the lowest score; the last one when the scores say nothing.
int ARXVexaZoom::chooseReference() const {
  // Needs at least one candidate, since both iterators are dereferenced. Scores of 0.5, 0.2 and
  // 0.9 spread by 0.7, so index 1 is chosen; 0.50, 0.45 and 0.52 spread by only 0.07, so the last
  // index, 2, is returned.
  const auto candidates = std::span(mInputQueue).first(getSelectFrameRange());
  const auto scoreOf = [](const arx_input_t& input) { return static_cast<double>(input.buffer.score); };
  const auto [best, worst] = std::ranges::minmax_element(candidates, {}, scoreOf);
  if (scoreOf(*worst) < kLeastTellingScore || scoreOf(*worst) - scoreOf(*best) < kLeastTellingSpread) {
    return getSelectFrameRange() - 1;
  }
  return static_cast<int>(best - candidates.begin());
}

// At this point stageParams() counts only the frames queued so far, so the count is replaced by
// mNumFrames to set the context up for the whole run.
Status ARXVexaZoom::createContext() {
  arx_vexa_sr_params_t params = stageParams();
  params.count = mNumFrames;
  return arx_vexa_pre_init(params, mTargetBoard, mVersion, mContext);
}

// Takes a snapshot of the queue under mLock. The frames are pointers into mInputQueue, not copies,
// so later changes to a buffer show through; count and reference are values, which callers
// override in their own copy.
arx_vexa_sr_params_t ARXVexaZoom::stageParams() {
  const Mutex::Autolock lock(mLock);
  arx_vexa_sr_params_t params;
  for (int i = 0; i < mQueued; ++i) params.frames[i] = &mInputQueue[i].buffer;
  params.denoise_frame = &mDenoiseBuffer;
  params.count = mQueued;
  params.reference = mRefIndex;
  params.zoom = mInputQueue[0].buffer.zoom;
  return params;
}

// Frames that are already queued are filtered on the calling thread. The other thread starts only
// afterwards, from the count reached by then, so the two do not filter at the same time.
Status ARXVexaZoom::startPreProcess() {
  RETURN_IF_FAILED(preProcessQueuedFrames());
  return mPreProcessThread.start(mContext->preprocessed);
}

// Here next is the index of the first unfiltered frame. The loop relies on the filtering to
// advance mContext->preprocessed; if that stood still, the wait would end at once every time and
// the same frames would be passed again.
Status ARXVexaZoom::doPreProcess(int first) {
  for (int next = first;; next = mContext->preprocessed) {
    bool hasFrames = false;
    RETURN_IF_FAILED(waitUntil(mInputCond, [&] {
      // The predicate leaves its finding in hasFrames, so mQueued need not be read again once the
      // wait is over.
      hasFrames = next < mQueued;
      return hasFrames || mInputState != InputState::kOpen;
    }));
    // Frames go before the closing of the input: whatever was queued before it closed is still
    // filtered, and the loop ends only when nothing is left.
    if (!hasFrames) return Status::kOk;
    RETURN_IF_FAILED(preProcessQueuedFrames());
  }
}

// Frames are filtered as they arrive, so before the choice: the last candidate gets the reference's filters.
Status ARXVexaZoom::preProcessQueuedFrames() {
  arx_vexa_sr_params_t params = stageParams();
  params.reference = getSelectFrameRange() - 1;
  RETURN_IF_FAILED(arx_vexa_sr_preprocess(params, *mContext));
  // Uses the count of the snapshot, not mQueued, because more frames may have been queued during
  // the filtering. With 5 frames in the snapshot, index 4 is the last one done, and
  // processStage2() compares that index with mRefIndex.
  setLastPreProcessed(params.count - 1);
  return Status::kOk;
}

// Tracks one frame and keeps its corners in the queue entry, where collectCorners() picks them up.
// A frame that fails returns its status without being counted as tracked and without waking a
// waiter.
Status ARXVexaZoom::processStage1(int index) {
  arx_input_t& input = mInputQueue[index];
  printBufferInfo(input.buffer, "ARXVexaZoom input");
  const bool isReference = index == mRefIndex;
  if (const Status status =
          arx_vexa_feature_track({input.buffer, isReference, mNumFrames > 1}, mTracker, input.corners);
      failed(status)) {
    if (!isReference) {
      VEXA_LOG(kInfo, kTagVexa, "ARXVexaZoom stopping tracking at frame %d", input.buffer.num);
    }
    return status;
  }
  if (isReference) dump_corners(kDumpStepsLevel, kReferenceCornersNumber, input.corners);

  // Locked only now, so that tracking itself runs unlocked. The corner list is complete before the
  // flag or the count changes, so whoever sees the change under this lock can use the list.
  const Mutex::Autolock lock(mLock);
  if (isReference) {
    mRefRegistered = true;
  } else {
    ++mTrackedCount;
  }
  mTrackCond.broadcast();
  return Status::kOk;
}

// Fuses the queued frames onto a planned grid and interpolates the output from that. Both waits
// matter: the first lets the reference start as soon as it is filtered, the second holds back the
// fusion until all frames are filtered and tracked.
Status ARXVexaZoom::processStage2() {
  arx_vexa_buffer_t& first = mInputQueue[0].buffer;
  printBufferInfo(first, "ARXVexaZoom input sr");
  const FusionGrid grid =
      planFusionGrid(mContext->crop.size(), mContext->crop.crop(), first.zoom, mInterScale);
  FusedImage fused;
  RETURN_IF_FAILED(fused.allocate(grid.size));
  // The result only points to the record of the local image, so the image has to last until
  // deliverOutput() has returned.
  arx_vexa_sr_result_t result{.out = &fused.record};

  // The reference is dealt with while the other frames still arrive and are tracked.
  RETURN_IF_FAILED(waitUntil(mPreProcCond, [this] { return mLastPreProcessed >= mRefIndex; }));
  // Frames may still be missing from this snapshot, hence the count of mNumFrames instead of the
  // number queued.
  arx_vexa_sr_params_t params = stageParams();
  params.count = mNumFrames;
  params.scale = grid.scale;
  RETURN_IF_FAILED(arx_vexa_init(params, result, *mContext));
  RETURN_IF_FAILED(arx_vexa_sr_reference(result, *mContext));

  RETURN_IF_FAILED(waitForPreProcess());
  RETURN_IF_FAILED(waitUntil(mInputCond, [this] { return mProcessingState == ProcessingState::kTracked; }));
  first.setCrop(grid.covered);  // no other thread reads the queue any more
  printBufferInfo(*mOutput, "ARXVexaZoom output");
  // Taken afresh, because the first snapshot listed only the frames queued by then. Its count is
  // now the number really queued, and the scale is set again because stageParams() does not fill
  // it.
  params = stageParams();
  params.scale = grid.scale;
  // Owns the memory that params.corners refers to, so it must outlive both the fusion and the
  // corner dump in deliverOutput().
  Buffer<Point2f> corners;
  RETURN_IF_FAILED(collectCorners(params, corners));
  RETURN_IF_FAILED(arx_vexa_sr(params, result, *mContext, mTracker));
  return deliverOutput(params, result, grid.windowOnGrid(mContext->origin));
}

// Gathers the corner lists into one table with a row of equal length for each frame. The reference
// sets that length: 5 frames and 40 reference corners need 200 entries.
Status ARXVexaZoom::collectCorners(arx_vexa_sr_params_t& params, Buffer<Point2f>& table) const {
  params.points_per_frame = static_cast<int>(mInputQueue[mRefIndex].corners.list().size());
  RETURN_IF_FAILED(table.allocate(static_cast<size_t>(params.count) * params.points_per_frame));
  params.corners = table.span();
  for (int i = 0; i < params.count; ++i) {
    // Copies as many points as the reference has, whatever number the frame's own list gives, so
    // that the rows stay equally long.
    std::copy_n(mInputQueue[i].corners.points.begin(), params.points_per_frame, params.cornersOf(i).begin());
  }
  return Status::kOk;
}

Status ARXVexaZoom::deliverOutput(const arx_vexa_sr_params_t& params, const arx_vexa_sr_result_t& result,
                                  SubPixelRect window) {
  // Asked beforehand so that the lists are not copied for a dump that nobody wants.
  if (dump_is_wanted(kDumpStepsLevel)) dumpCleanedCorners(params);
  if (!mOutput->data) return Status::kFailed;
  RETURN_IF_FAILED(arx_vexa_interpolator(*result.out, window, *mOutput));

  for (int i = 0; i < params.count; ++i) dumpDebugInfo(i, *result.out, result.affine[i]);
  // The result's arrays are cut down to the frames of this run; the region errors hold
  // kRegionCount values for each frame.
  const size_t count = params.count;
  dump_region_error(kDumpStepsLevel, std::span(result.region_error).first(kRegionCount * count));
  dump_frame_error(kDumpStepsLevel, std::span(result.valid).first(count),
                   std::span(result.affine_error).first(count), mRefIndex);
  return Status::kOk;
}

void ARXVexaZoom::dumpDebugInfo(int index, const arx_vexa_buffer_t& fused,
                                const AffineTransform& transform) const {
  dump_affine_matrix(kDumpFusionLevel, index, transform);
  dumpTracking(index, fused, "affine");
}

void ARXVexaZoom::dumpDebugInfoPerspective(int index, const arx_vexa_buffer_t& fused,
                                           const PerspectiveTransform& transform) const {
  dump_perspective_matrix(kDumpFusionLevel, index, transform);
  dumpTracking(index, fused, "perspective");
}

void ARXVexaZoom::dumpTracking(int index, const arx_vexa_buffer_t& fused, const char* transformKind) const {
  const arx_input_t& input = mInputQueue[index];
  dump_corners(kDumpStepsLevel, index, input.corners);
  // This is called for each frame, but the file list describes the whole run, so it is written
  // with frame 0 only.
  if (index == 0) {
    dump_filelist(kDumpStepsLevel, {mQueued, input.buffer, fused, *mOutput, mRefIndex, transformKind});
  }
}

void ARXVexaZoom::printBufferInfo(const arx_vexa_buffer_t& buffer, const char* label, const char* file,
                                  int line) {
  // Folds the place into the label and calls itself again without a file, which ends the
  // recursion. The temporary string lives until the inner call has returned, so its c_str() stays
  // valid.
  if (file) return printBufferInfo(buffer, formatText("(%s:%d):(%s)", file, line, label).c_str());
  VEXA_LOG(kDebug, kTagVexa,
           "%s buffer = %p dim(w = %d,h = %d) crop(l = %d, t=%d, w=%d, h=%d) uv_offset = %ld num = %d", label,
           buffer.data, buffer.width, buffer.height, buffer.crop_left, buffer.crop_top, buffer.crop_width,
           buffer.crop_height, static_cast<long>(buffer.uv_offset), buffer.num);
}

}  // namespace arx
