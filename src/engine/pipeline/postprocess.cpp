#include "engine/pipeline/postprocess.h"

#include <span>

#include "engine/pipeline/stage_support.h"
#include "noise/chroma_filter.h"
#include "noise/dither.h"
#include "platform/log.h"
#include "runtime/dump/image_dumps.h"
#include "runtime/profile/profile.h"
#include "runtime/strip_geometry.h"
#include "sharpen/multi_scale/edge_multi_scale.h"
#include "sharpen/single_scale/unsharp_mask.h"

namespace arx {
namespace {

Status filterFusedChroma(Plane<uint8_t> chroma, const ChromaNoiseParams& filter) {
  const ProfileSection section("post_cnf");
  return sr_cnf_process(chroma, chroma, std::span(filter.thr).first<kChromaPyramidLevels>(), filter.median);
}

Status filterFusedLuma(Nv21 image, const PostWaveletParams& filter) {
  dump_nv21(kDumpStepsLevel, image, "artifacts/before_swt_filter_post");
  {
    const ProfileSection section("post_swt");
    RETURN_IF_FAILED(NoiseFilterSubtractive(image.luma, image.luma,
                                            waveletParamsOf(filter.thr, filter.slope, filter.filter_level)));
  }
  dump_nv21(kDumpStepsLevel, image, "artifacts/after_swt_filter_post");
  return Status::kOk;
}

Status sharpenFusedLuma(const arx_vexa_private_t& ctx) {
  const ProfileSection section("post_sharpen");
  const arx_vexa_tuning_t& tuning = ctx.tuning;
  if (tuning.multi_scale.enable) {
    return EdgeMultiScale(ctx.plane_a, ctx.out_data.luma, {ctx.weight_sum, ctx.map_step},
                          ctx.chosenChromaTable(), tuning.multi_scale);
  }

  const Size size = ctx.out_data.size();
  PlaneBuffer<int16_t> scratch;
  if (failed(scratch.allocate({size.width, kAdaptiveUnsharpScratchRows}))) {
    VEXA_LOG(kError, kTagPipeline, "%s:%d allocation error", __func__, __LINE__);
    return Status::kFailed;
  }
  const auto vkt_edgeSharpen_thread = [&](vexa_pthread_arg_t thread) {
    EdgeSharpenSep_process_5x5_MA_SF16(
        ctx.plane_a, ctx.out_data.luma, calculate_thread_geometry_width(size, size, thread).out(), scratch,
        ctx.chroma_tables.luts[0], ctx.weight_sum, tuning.postsharpen, tuning.sharpen_thr);
  };
  return vkt_create_threads_and_wait(blockCountOf(ctx), vkt_edgeSharpen_thread);
}

Status ditherFusedLuma(const arx_vexa_private_t& ctx) {
  RETURN_IF_FAILED(scaleOntoGrid(ctx.dither_noise, ctx.plane_a, ctx));
  dump_luma(kDumpStepsLevel, ctx.plane_a.luma, "artifacts/dither_noise_scaled");
  RETURN_IF_FAILED(
      DitherProcess(ctx.plane_a.luma, ctx.out_data.luma, ctx.tuning.dither.gain, ctx.tuning.dither.max));
  dump_nv21(kDumpStepsLevel, ctx.out_data, "artifacts/dither");
  return Status::kOk;
}

}  // namespace

Status arx_vexa_post(arx_vexa_private_t& ctx) {
  const ProfileSection section("post_processing");
  const arx_vexa_tuning_t& tuning = ctx.tuning;

  if (tuning.cnf.enable) RETURN_IF_FAILED(filterFusedChroma(ctx.plane_a.chroma, tuning.cnf));
  dump_nv21(kDumpStepsLevel, ctx.plane_a, "artifacts/cnf");
  if (tuning.swt_filter_post.enable) RETURN_IF_FAILED(filterFusedLuma(ctx.plane_a, tuning.swt_filter_post));

  if (!tuning.enf_postproc_y.enable) {
    RETURN_IF_FAILED(sharpenFusedLuma(ctx));
  } else if (ctx.version == PipelineVersion::kFirst) {
    copyPlane(ctx.plane_a.luma, ctx.out_data.luma);  // this engine has no such filter to write it
  }
  copyPlane(ctx.plane_a.chroma, ctx.out_data.chroma);
  dump_nv21(kDumpStepsLevel, ctx.out_data, "artifacts/postsharpen");

  return ctx.measuresDither() ? ditherFusedLuma(ctx) : Status::kOk;
}

}  // namespace arx
