// The fusion kernels as bodies of strip threads. Each does the share of `thread`.
// They take their maps and geometry from the context.
#pragma once

#include <cstdint>

#include "engine/pipeline/context.h"
#include "fusion/blend.h"
#include "image/plane.h"
#include "platform/status.h"
#include "runtime/strip_threads.h"

namespace arx {

struct accumulate_job {
  ConstNv21 frame;
  Nv21 warped;
  GridMapping mapping;
};

struct frame_error_job {
  ConstNv21 warped;
  Plane<uint16_t> error_map{};  // without one, `warped` is the reference, and its samples are stored instead
};

// A horizontal band each. Normalisation divides the accumulators into ctx.plane_a.
void vkt_accumulate_thread(const accumulate_job& job, vexa_pthread_arg_t thread);
void vkt_measureFrameError_thread(const frame_error_job& job, const arx_vexa_private_t& ctx,
                                  vexa_pthread_arg_t thread);
void vkt_blendFrame_thread(const BlendPass& pass, const arx_vexa_private_t& ctx, vexa_pthread_arg_t thread);
void vkt_normalize_thread(const arx_vexa_private_t& ctx, vexa_pthread_arg_t thread);

// A vertical strip of the maps each: from `errors` to ctx.class_map, and from there to ctx.weight_map and
// ctx.weight_sum. Both read beyond the strip, so every strip of their input must be complete.
void vkt_errorFilter_thread(ConstPlane<uint16_t> errors, const arx_vexa_private_t& ctx,
                            vexa_pthread_arg_t thread);
void vkt_computeBlendWeight_thread(const arx_vexa_private_t& ctx, vexa_pthread_arg_t thread);

// From a warped frame to the weights of one vertical strip, without waiting for any other: it works out the
// errors and classes around its strip too, in maps of its own.
Status vkt_smartfusion_thread(ConstNv21 warped, const arx_vexa_private_t& ctx, vexa_pthread_arg_t thread);

// The whole plane on one thread.
inline void vkt_accumulate_wrapper(const accumulate_job& job) { vkt_accumulate_thread(job, {}); }
inline void vkt_measureFrameError_wrapper(const frame_error_job& job, const arx_vexa_private_t& ctx) {
  vkt_measureFrameError_thread(job, ctx, {});
}
inline void vkt_blendFrame_wrapper(const BlendPass& pass, const arx_vexa_private_t& ctx) {
  vkt_blendFrame_thread(pass, ctx, {});
}

}  // namespace arx
