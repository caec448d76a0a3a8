// The second-generation engine. It waits for the whole burst, takes the sharpest frame as the reference, and
// fuses and post-filters with filter graphs.
// The queue, the state machine and registration are the first generation's.
//
//   pre-processing  blur maps, choice of the reference, pre-filters       vexa_v2.cpp
//   stage 2         reference, noise map, passes of fitting and blending  vexa_v2_fusion.cpp
//                   report, post filters, scaling into the output         vexa_v2_finish.cpp
#pragma once

#include <cstdint>
#include <memory>

#include "engine/fusion_grid.h"
#include "engine/v2/blur_map.h"
#include "engine/v2/core_loop.h"
#include "engine/vexa_zoom.h"
#include "filtergraph/task_scheduler.h"

namespace arx {

class Vexa_v2 final : public ARXVexaZoom {
 public:
  Vexa_v2(DoneCallback doneCb, void* user) : ARXVexaZoom(doneCb, user, PipelineVersion::kSecond) {}
  ~Vexa_v2() override { shutDown(); }

  // `debugInfo` must last as long as the engine.
  Status start(const start_params& params, VexaDebugInfo* debugInfo) override;

 private:
  // What lives for the length of stage 2.
  struct Fusion {
    FusionGrid grid;
    FusedImage image;  // the reference on the grid at first, the finished picture in the end
    Buffer<uint32_t> sums;
    Buffer<Point2f> corners;
    arx_vexa_sr_params_t params;
    arx_vexa_sr_result_t result{.out = &image.record};
    bool workersRaised = false;
  };

  Status processStage0() override;
  Status startPreProcess() override;
  Status doPreProcess(int first) override;
  Status processStage2() override;
  int getRequiredFrameCount() const override { return mNumFrames; }

  Status createBlurMaps(const arx_vexa_sr_params_t& params);
  int chooseSharpestFrame();

  Status preparePipeline(Fusion& fusion);
  Status startScheduler(Size grid);
  Status seedWithReference(Fusion& fusion);
  Status createNoiseMap();
  Status waitForRegistration();
  Status runPass(Fusion& fusion, int begin, int end);
  Status fitFrames(Fusion& fusion, int begin, int end);
  Status blendFrames(const arx_vexa_sr_result_t& result, int begin, int end);

  Status finishFusion(Fusion& fusion);
  int reportFrames(arx_vexa_sr_result_t& result);
  Status runPostFilter();
  void reportPostTuning();

  // The client may read the record at any time, so it changes only under the lock.
  template <typename Change>
  void updateDebugInfo(Change change) {
    withLock([&] { change(*mDebugInfo); });
  }

  VexaDebugInfo* mDebugInfo = nullptr;
  PerFrame<BlurMap> mBlurMaps;
  std::unique_ptr<FilterGraph::TaskScheduler> mScheduler;
  std::unique_ptr<CoreLoop<uint32_t>> mCoreLoop;
};

}  // namespace arx
