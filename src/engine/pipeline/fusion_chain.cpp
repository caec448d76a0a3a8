#include "engine/pipeline/fusion_chain.h"

#include <deque>

#include "engine/pipeline/stage_support.h"
#include "engine/pipeline/strip_bodies.h"
#include "fusion/border_fade.h"
#include "fusion/warp.h"
#include "runtime/dump/image_dumps.h"
#include "runtime/profile/profile.h"
#include "runtime/stage_link.h"

namespace arx {
namespace {

struct FrameJob {
  int frame_index = 0;
  GridMapping mapping;
  Nv21 warped;
  Plane<uint16_t> error_map;
  Quadrilateral warp_corners{};
  FrameJob* previous = nullptr;

  arx_vexa_link_t accum_done;  // warped
  arx_vexa_link_t fe_done;     // measured
  arx_vexa_link_t blend_done;  // blended, which frees `warped` and `error_map` for the frame after the next

  vexa_pthread_t warpThreads;
  vexa_pthread_t blendThread;

  // Nothing is being blended while the burst's first frame is warped, which leaves it one more processor.
  int warpThreadCount() const { return frame_index == 0 ? 4 : 3; }
};

class FusionChain {
 public:
  explicit FusionChain(arx_vexa_private_t& ctx) : mContext(ctx) {}

  void add(int index, const AffineTransform& affine) {
    const size_t turn = mJobs.size() % 2;
    FrameJob* const previous = mJobs.empty() ? nullptr : &mJobs.back();
    FrameJob& job = mJobs.emplace_back();
    job.frame_index = index;
    job.mapping = mContext.gridMapping(affine);
    job.warped = turn == 0 ? mContext.out_data : mContext.plane_a.view();
    job.error_map = mContext.error_maps[turn];
    job.previous = previous;
    init_link(job.accum_done, job.warpThreadCount());
    init_link(job.fe_done, job.warpThreadCount());
    init_link(job.blend_done, 1);
  }

  // Leaves the last frame weighed but not blended.
  Status run() {
    const ProfileSection section("sr_core_processing");
    Status status = abortingOnFailure([this] { return startThreads(); });
    for (auto job = mJobs.rbegin(); job != mJobs.rend(); ++job) {
      status = firstFailure(status, vkt_join_threads(job->blendThread));
      status = firstFailure(status, vkt_join_threads(job->warpThreads));
    }
    return status;
  }

  // Blends the last frame and divides in one pass.
  Status normalize() const {
    const ProfileSection section("sr_normalize");
    const arx_vexa_private_t& ctx = mContext;
    if (!mJobs.empty()) {
      BlendPass pass = blendPassOf(mJobs.back());
      pass.weightSum = ctx.weight_sum;
      pass.output = ctx.plane_a;
      return blendInBands(pass, blockCountOf(ctx), ctx);
    }
    return vkt_create_threads_and_wait(blockCountOf(ctx),
                                       [&](vexa_pthread_arg_t thread) { vkt_normalize_thread(ctx, thread); });
  }

 private:
  // After any failure some link will never be released, so every thread is sent home.
  template <typename Work>
  Status abortingOnFailure(Work work) {
    const Status status = withoutExceptions(work);
    if (failed(status)) {
      for (FrameJob& job : mJobs) {
        for (arx_vexa_link_t* link : {&job.accum_done, &job.fe_done, &job.blend_done}) abort_link(*link);
      }
    }
    return status;
  }

  Status startThreads() {
    for (FrameJob& job : mJobs) {
      const auto bodyOf = [this, &job](auto step) {
        return [this, &job, step](vexa_pthread_arg_t thread) {
          return abortingOnFailure([&] { return (this->*step)(job, thread); });
        };
      };
      RETURN_IF_FAILED(vkt_create_threads(job.warpThreads, job.warpThreadCount(),
                                          bodyOf(&FusionChain::vkt_accum_fe_thread)));
      RETURN_IF_FAILED(vkt_create_threads(job.blendThread, 1, bodyOf(&FusionChain::vkt_ws_cbw_blend_thread)));
    }
    return Status::kOk;
  }

  // Warps a band of the frame, then measures its error in a band of the map.
  Status vkt_accum_fe_thread(FrameJob& job, vexa_pthread_arg_t thread) const {
    const arx_vexa_private_t& ctx = mContext;
    if (FrameJob* const previous = job.previous) {
      RETURN_IF_FAILED(wait_for_link(&previous->fe_done));
      if (previous->previous) RETURN_IF_FAILED(wait_for_link(&previous->previous->blend_done));
    }
    vkt_accumulate_thread({ctx.frames[job.frame_index], job.warped, job.mapping}, thread);
    if (thread.index == 0) {
      job.warp_corners = findValidRegion(ctx.crop.size(), job.warped.size(), job.mapping);
    }
    down_ref_link(job.accum_done);
    RETURN_IF_FAILED(wait_for_link(&job.accum_done));

    if (thread.index == 0) {
      dump_nv21(kDumpFusionLevel, job.warped, formatText("artifacts/accum_%03d", job.frame_index));
    }
    vkt_measureFrameError_thread({job.warped, job.error_map}, ctx, thread);
    down_ref_link(job.fe_done);
    return Status::kOk;
  }

  // Turns the frame's error into weights and blends it in. This one thread takes the whole plane.
  Status vkt_ws_cbw_blend_thread(FrameJob& job, vexa_pthread_arg_t thread) const {
    const arx_vexa_private_t& ctx = mContext;
    RETURN_IF_FAILED(wait_for_link(&job.fe_done));
    if (job.previous) RETURN_IF_FAILED(wait_for_link(&job.previous->blend_done));

    vkt_errorFilter_thread(job.error_map, ctx, thread);
    vkt_computeBlendWeight_thread(ctx, thread);
    RETURN_IF_FAILED(vkt_blurEdges(ctx.weight_map, ctx.weight_sum, job.warp_corners, ctx.map_step));
    dumpWeightMap(ctx, formatText("artifacts/weight_%03d", job.frame_index));
    if (&job != &mJobs.back()) vkt_blendFrame_wrapper(blendPassOf(job), ctx);
    down_ref_link(job.blend_done);
    return Status::kOk;
  }

  BlendPass blendPassOf(const FrameJob& job) const {
    return {job.warped, mContext.accumulators(), mContext.weight_map, mContext.mapStepping()};
  }

  arx_vexa_private_t& mContext;
  std::deque<FrameJob> mJobs;  // in the order of blending; they point to one another
};

}  // namespace

Status fuseValidFrames(const arx_vexa_sr_result_t& result, int count, arx_vexa_private_t& ctx) {
  FusionChain chain(ctx);
  for (int i = 0; i < count; ++i) {
    if (result.valid[i] && i != ctx.ref) chain.add(i, result.affine[i]);
  }
  RETURN_IF_FAILED(chain.run());
  return chain.normalize();
}

}  // namespace arx
