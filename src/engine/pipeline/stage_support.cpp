#include "engine/pipeline/stage_support.h"

#include "engine/pipeline/strip_bodies.h"
#include "runtime/dump/image_dumps.h"
#include "runtime/strip_geometry.h"
#include "runtime/strip_threads.h"

namespace arx {

int blockCountOf(const arx_vexa_private_t& ctx) {
  const Size size = ctx.out_data.size();
  return computeBlockGeometry(size, {size.width / 4, size.height / 4}).count;
}

Status scaleOntoGrid(ConstNv21 image, Nv21 scaled, const arx_vexa_private_t& ctx) {
  constexpr int kStrips = 4;
  const accumulate_job job{image, scaled, ctx.gridMapping()};
  return vkt_create_threads_and_wait(kStrips,
                                     [&](vexa_pthread_arg_t thread) { vkt_accumulate_thread(job, thread); });
}

Status blendInBands(const BlendPass& pass, int bands, const arx_vexa_private_t& ctx) {
  return vkt_create_threads_and_wait(
      bands, [&](vexa_pthread_arg_t thread) { vkt_blendFrame_thread(pass, ctx, thread); });
}

void copyRim(ConstNv21 source, Nv21 destination, Rect outer, Rect inner) {
  const auto copy = [&](Rect part) {
    if (!part.empty()) copyImage(source.window(part), destination.window(part));
  };
  if (inner.empty()) return copy(outer);
  copy({outer.left, outer.top, outer.width, inner.top - outer.top});
  copy({outer.left, inner.top, inner.left - outer.left, inner.height});
  copy({inner.right(), inner.top, outer.right() - inner.right(), inner.height});
  copy({outer.left, inner.bottom(), outer.width, outer.bottom() - inner.bottom()});
}

WaveletFilterParams waveletParamsOf(const std::array<int16_t, 5>& thresholds,
                                    const std::array<int16_t, 6>& slopes, int levels) {
  return {{thresholds[0], thresholds[1], thresholds[2]}, slopes, levels};
}

void dumpWeightMap(const arx_vexa_private_t& ctx, std::string_view name) {
  dump_memory(kDumpFusionLevel, std::as_bytes(std::span(ctx.weight_map.data, ctx.map.area())), name);
}

}  // namespace arx
