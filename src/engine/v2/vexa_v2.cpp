// From the first frame to the choice of the reference.
#include "engine/v2/vexa_v2.h"

#include <algorithm>
#include <iterator>
#include <span>

#include "engine/pipeline/preprocess.h"
#include "engine/v2/reference_choice.h"
#include "runtime/profile/profile.h"
#include "runtime/strip_threads.h"
#include "tarnik/tarnik.h"

namespace arx {

// The base class is given no debug record. This class holds the pointer itself and writes the
// reference and the scores to it once they are known.
Status Vexa_v2::start(const start_params& params, VexaDebugInfo* debugInfo) {
  mDebugInfo = debugInfo;
  return ARXVexaZoom::start(params, nullptr);
}

// Counts one frame per call. With five frames, the first call also creates the context, calls one
// to four return at once, and the fifth starts the pre-processing.
Status Vexa_v2::processStage0() {
  if (mCurIndex == 0) RETURN_IF_FAILED(createContext());
  {
    // Before pre-processing starts, which ends by pointing the index to the reference.
    const Mutex::Autolock lock(mLock);
    if (++mCurIndex < mNumFrames) return Status::kOk;
  }
  return startPreProcess();
}

Status Vexa_v2::startPreProcess() { return mPreProcessThread.start(0); }

Status Vexa_v2::doPreProcess(int /*first*/) {
  arx_vexa_sr_params_t params = stageParams();
  RETURN_IF_FAILED(createBlurMaps(params));
  // The choice needs the finished blur maps, and the pre-processing below needs the choice, so
  // these steps cannot change places.
  params.reference = chooseSharpestFrame();
  {
    const ProfileSection section("pre_filter");
    RETURN_IF_FAILED(arx_vexa_sr_preprocess(params, *mContext));
  }
  setLastPreProcessed(params.count - 1);
  setReference(params.reference);
  return Status::kOk;
}

Status Vexa_v2::createBlurMaps(const arx_vexa_sr_params_t& params) {
  const ProfileSection section("blur_map");
  // Each thread writes only the map of its own frame. The dumps wait until all maps are there and
  // then run in frame order.
  RETURN_IF_FAILED(vkt_create_threads_and_wait(params.count, [&](vexa_pthread_arg_t frame) {
    return createBlurMap(params.frames[frame.index]->image().luma, mBlurMaps[frame.index]);
  }));
  for (int i = 0; i < params.count; ++i) dumpBlurMap(mBlurMaps[i], i);
  return Status::kOk;
}

int Vexa_v2::chooseSharpestFrame() {
  const ProfileSection section("ref_frame");
  PerFrame<int> scores{};
  // Only the maps of this burst take part. The scores start at zero, so the record shows 0 for
  // frames that the burst does not have.
  const int sharpest = RefFrame(std::span(mBlurMaps).first(mNumFrames), scores);
  updateDebugInfo([&](VexaDebugInfo& record) {
    record.refFrameIndex = static_cast<uint8_t>(sharpest);
    std::copy_n(scores.begin(), std::size(record.blur_scores), record.blur_scores);
  });
  return sharpest;
}

}  // namespace arx
