#include "engine/pipeline/reference.h"

#include <algorithm>

#include "engine/pipeline/stage_support.h"
#include "engine/pipeline/strip_bodies.h"
#include "platform/log.h"
#include "runtime/dump/image_dumps.h"
#include "runtime/profile/profile.h"

namespace arx {
namespace {

Status scaleReference(const arx_vexa_private_t& ctx) {
  const ProfileSection section("ref_accumulate");
  RETURN_IF_FAILED(scaleOntoGrid(ctx.frames[ctx.ref], ctx.out_data, ctx));
  dump_nv21(kDumpFusionLevel, ctx.out_data, "artifacts/accum_ref");
  return Status::kOk;
}

Status seedAccumulators(const arx_vexa_private_t& ctx, int threads) {
  const ProfileSection section("ref_blend");
  RETURN_IF_FAILED(blendInBands({.frame = ctx.out_data,
                                 .sums = ctx.accumulators(),
                                 .weights = ctx.weight_map,
                                 .stepping = ctx.mapStepping(),
                                 .init = true},
                                threads, ctx));
  dumpWeightMap(ctx, "artifacts/weight_ref.dat");
  return Status::kOk;
}

Status sampleReference(const arx_vexa_private_t& ctx, int threads) {
  const ProfileSection section("ref_frame_error");
  return vkt_create_threads_and_wait(
      threads, [&](vexa_pthread_arg_t thread) { vkt_measureFrameError_thread({ctx.out_data}, ctx, thread); });
}

}  // namespace

Status arx_vexa_sr_reference(arx_vexa_sr_result_t& result, arx_vexa_private_t& ctx) {
  const ProfileSection section("ref_process");
  result.affine[ctx.ref] = {};
  result.valid[ctx.ref] = true;
  result.affine_error[ctx.ref] = 0;

  RETURN_IF_FAILED(scaleReference(ctx));
  const Rect bounds = ctx.out_data.luma.bounds();
  copyRim(ctx.out_data, ctx.plane_a, bounds, grown(bounds, -evenCeil(ctx.border)));

  fillColumnOffsets(ctx.col_offsets.span(), ctx.map_step, ctx.map.width);
  VEXA_LOG(kInfo, kTagPipeline, "smartfusion_scalefactor = %d (%f) ui_zoom = %f vexa_scale = %f",
           ctx.map_step, static_cast<double>(kPositionOne) / ctx.map_step, ctx.zoom, ctx.scale);

  // Two processors are left to the tracking threads, which run meanwhile.
  const int threads = std::max(blockCountOf(ctx) - 2, 1);
  RETURN_IF_FAILED(seedAccumulators(ctx, threads));
  return sampleReference(ctx, threads);
}

void arx_vexa_reference_select() { VEXA_LOG(kInfo, kTagPipeline, "BlurMetric %ldms score = %f", 0L, 0.0); }

}  // namespace arx
