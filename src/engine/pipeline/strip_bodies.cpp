#include "engine/pipeline/strip_bodies.h"

#include "engine/pipeline/stage_support.h"
#include "fusion/warp.h"
#include "image/fixed_point.h"
#include "runtime/strip_geometry.h"

namespace arx {
namespace {

// Map pixels by which the errors and the classes of a strip must overlap its neighbours.
constexpr int kErrorOverlap = 40;
constexpr int kClassOverlap = 4;

Rect imageBand(const arx_vexa_private_t& ctx, vexa_pthread_arg_t thread) {
  return calculate_thread_geometry_height(ctx.out_data.size(), ctx.map, thread).out();
}

Rect mapStrip(const arx_vexa_private_t& ctx, vexa_pthread_arg_t thread) {
  return calculate_thread_geometry_width(ctx.map, ctx.map, thread).out();
}

}  // namespace

// Side by side, the threads would fetch one another's cache lines and fault on the same fresh pages.
void vkt_accumulate_thread(const accumulate_job& job, vexa_pthread_arg_t thread) {
  const Rect whole = job.warped.luma.bounds();
  const int rows = evenCeil(divideRoundingUp(whole.height, thread.count));
  const Rect band = intersection({0, thread.index * rows, whole.width, rows}, whole);
  AccumulateOutput_process_bilinear(job.frame, job.warped, band, job.mapping);
}

void vkt_measureFrameError_thread(const frame_error_job& job, const arx_vexa_private_t& ctx,
                                  vexa_pthread_arg_t thread) {
  const Rect band = calculate_thread_geometry_height(ctx.map, job.warped.size(), thread).out();
  if (job.error_map.empty()) {
    vkt_measureFrameError(job.warped, ctx.referenceMaps(), band, ctx.map_step);
  } else {
    vkt_measureFrameError(job.warped, ctx.referenceMaps(), job.error_map, band, ctx.map_step, ctx.noise);
  }
}

void vkt_blendFrame_thread(const BlendPass& pass, const arx_vexa_private_t& ctx, vexa_pthread_arg_t thread) {
  vkt_blendFrame(pass, imageBand(ctx, thread));
}

void vkt_normalize_thread(const arx_vexa_private_t& ctx, vexa_pthread_arg_t thread) {
  vkt_normalize(ctx.accumulators(), ctx.weight_sum, ctx.plane_a, imageBand(ctx, thread), ctx.mapStepping());
}

void vkt_errorFilter_thread(ConstPlane<uint16_t> errors, const arx_vexa_private_t& ctx,
                            vexa_pthread_arg_t thread) {
  vkt_errorFilter(errors, ctx.class_map, mapStrip(ctx, thread), ctx.tuning.noise_level);
}

void vkt_computeBlendWeight_thread(const arx_vexa_private_t& ctx, vexa_pthread_arg_t thread) {
  vkt_computeBlendWeight(ctx.class_map, ctx.weight_map, ctx.weight_sum, mapStrip(ctx, thread));
}

Status vkt_smartfusion_thread(ConstNv21 warped, const arx_vexa_private_t& ctx, vexa_pthread_arg_t thread) {
  PlaneBuffer<uint16_t> errors;
  PlaneBuffer<uint8_t> classes;
  RETURN_IF_FAILED(errors.allocate(ctx.map));
  RETURN_IF_FAILED(classes.allocate(ctx.map));
  const Rect strip = mapStrip(ctx, thread);
  const auto around = [&](int overlap) { return intersection(grown(strip, overlap), Rect::of(ctx.map)); };
  vkt_measureFrameError(warped, ctx.referenceMaps(), errors, around(kErrorOverlap), ctx.map_step, ctx.noise);
  vkt_errorFilter(errors, classes, around(kClassOverlap), ctx.tuning.noise_level);
  vkt_computeBlendWeight(classes, ctx.weight_map, ctx.weight_sum, strip);
  return Status::kOk;
}

}  // namespace arx
