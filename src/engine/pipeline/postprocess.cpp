/*
 * Filters the fused image and sharpens it into the output planes. plane_a is filtered in place,
 * chroma before luma; sharpening then reads it and writes only the luma of out_data, and the
 * chroma is copied across afterwards. Where dither is measured, plane_a finally becomes the buffer
 * for the scaled noise, so its picture must have been used up by then. The tuning switches the
 * filters on and off, and a failed step ends the run before the later ones.
 */
#include "engine/pipeline/postprocess.h"

#include <algorithm>
#include <span>

#include "engine/pipeline/stage_support.h"
#include "noise/chroma_filter.h"
#include "noise/dither.h"
#include "platform/log.h"
#include "runtime/dump/image_dumps.h"
#include "runtime/profile/profile.h"
#include "runtime/strip_geometry.h"
#include "sharpen/multi_scale/edge_multi_scale.h"
#include "sharpen/single_scale/binomial_mask.h"
#include "sharpen/single_scale/generic_mask.h"
#include "sharpen/single_scale/unsharp_mask.h"

namespace arx {
namespace {

Status filterFusedChroma(Plane<uint8_t> chroma, const ChromaNoiseParams& filter) {
  const ProfileSection section("post_cnf");
  return sr_cnf_process(chroma, chroma, std::span(filter.thr).first<kChromaPyramidLevels>(), filter.median);
}

// Only the luma is filtered; the chroma comes along for the dumps.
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

// All threads run this at once on one scratch, which has the image's width and the rows of a
// single kernel however many strips there are. A thread must therefore keep to its own strip's
// part of it.
void vkt_edgeSharpen_thread(const edge_sharpen_job& job, Plane<int16_t> scratch, vexa_pthread_arg_t thread) {
  const Size size = job.destination.size();
  const Rect strip = calculate_thread_geometry_width(size, size, thread).out();
  // Five taps without a map fall through to the last branch, which does not adapt. Only the
  // adaptive kernel is given the source's chroma as well as its luma.
  if (job.coefs.size() == 5 && !job.weight_sum.empty()) {
    arx_vexa_sharpen_params_t params{.coring = job.strength.coring, .level = job.strength.level};
    std::copy_n(job.coefs.begin(), params.coefs.size(), params.coefs.begin());
    EdgeSharpenSep_process_5x5_MA_SF16(job.source, job.destination, strip, scratch, job.lut, job.weight_sum,
                                       params, job.sharpen_thr);
  } else if (job.coefs.size() == 7) {
    EdgeSharpen_Sep_process_7x7(job.source.luma, job.destination, strip, scratch, job.strength,
                                job.sharpen_thr);
  } else {
    EdgeSharpenSep_process(job.source.luma, job.destination, strip, scratch, job.coefs, job.strength,
                           job.sharpen_thr);
  }
}

Status sharpenFusedLuma(const arx_vexa_private_t& ctx) {
  const ProfileSection section("post_sharpen");
  const arx_vexa_tuning_t& tuning = ctx.tuning;
  // Multi-scale sharpening takes precedence: once it is enabled, the single-scale coefficients and
  // strength go unused.
  if (tuning.multi_scale.enable) {
    return EdgeMultiScale(ctx.plane_a, ctx.out_data.luma, {ctx.weight_sum, ctx.map_step},
                          ctx.chosenChromaTable(), tuning.multi_scale);
  }
  return sharpenInStrips({.source = ctx.plane_a,
                          .destination = ctx.out_data.luma,
                          .coefs = tuning.postsharpen.coefs,
                          .strength = {tuning.postsharpen.coring, tuning.postsharpen.level},
                          .sharpen_thr = tuning.sharpen_thr,
                          .weight_sum = ctx.weight_sum,
                          .lut = ctx.chroma_tables.luts[0]},
                         blockCountOf(ctx));
}

// The noise was measured on the reference frame before fusion, so it is first scaled to the fused
// image's grid. By now out_data must hold the sharpened luma and the copied chroma, as plane_a is
// overwritten.
Status ditherFusedLuma(const arx_vexa_private_t& ctx) {
  RETURN_IF_FAILED(scaleOntoGrid(ctx.dither_noise, ctx.plane_a, ctx));
  dump_luma(kDumpStepsLevel, ctx.plane_a.luma, "artifacts/dither_noise_scaled");
  RETURN_IF_FAILED(
      DitherProcess(ctx.plane_a.luma, ctx.out_data.luma, ctx.tuning.dither.gain, ctx.tuning.dither.max));
  dump_nv21(kDumpStepsLevel, ctx.out_data, "artifacts/dither");
  return Status::kOk;
}

}  // namespace

Status sharpenInStrips(const edge_sharpen_job& job, int strips) {
  const int taps = static_cast<int>(job.coefs.size());
  // The kernel is chosen later, inside the threads, so the scratch gets the largest number of rows
  // among the candidates. A longer list of taps raises it to one row for each tap.
  const int rows = std::max({kAdaptiveUnsharpScratchRows, kUnsharp7x7ScratchRows, taps});
  PlaneBuffer<int16_t> scratch;
  if (failed(scratch.allocate({job.destination.width, rows}))) {
    VEXA_LOG(kError, kTagPipeline, "%s:%d allocation error", __func__, __LINE__);
    return Status::kFailed;
  }
  // The lambda only borrows the job and the scratch, so this function must not return before the
  // threads have finished.
  return vkt_create_threads_and_wait(
      strips, [&](vexa_pthread_arg_t thread) { vkt_edgeSharpen_thread(job, scratch, thread); });
}

Status arx_vexa_post(arx_vexa_private_t& ctx) {
  const ProfileSection section("post_processing");
  const arx_vexa_tuning_t& tuning = ctx.tuning;

  // The frames' edges are the chroma's: the filter goes on past them as the chroma went, not as they repeat.
  if (tuning.cnf.enable) {
    const Size onFrames = ctx.fusedOnFrames();
    // The width is in bytes, two to a chroma pair, and the height in chroma rows, with odd sides
    // rounded up: 1001 x 751 pixels give 1002 bytes by 376 rows.
    const Rect chroma{0, 0, evenCeil(onFrames.width), divideRoundingUp(onFrames.height, 2)};
    RETURN_IF_FAILED(filterFusedChroma(ctx.plane_a.chroma.window(chroma), tuning.cnf));
  }
  dump_nv21(kDumpStepsLevel, ctx.plane_a, "artifacts/cnf");
  if (tuning.swt_filter_post.enable) RETURN_IF_FAILED(filterFusedLuma(ctx.plane_a, tuning.swt_filter_post));

  if (!tuning.enf_postproc_y.enable) {
    RETURN_IF_FAILED(sharpenFusedLuma(ctx));
  } else if (ctx.version == PipelineVersion::kFirst) {
    copyPlane(ctx.plane_a.luma, ctx.out_data.luma);  // this engine has no such filter to write it
  }
  // Has to precede the dither, for which plane_a is given up.
  copyPlane(ctx.plane_a.chroma, ctx.out_data.chroma);
  dump_nv21(kDumpStepsLevel, ctx.out_data, "artifacts/postsharpen");

  return ctx.measuresDither() ? ditherFusedLuma(ctx) : Status::kOk;
}

}  // namespace arx
