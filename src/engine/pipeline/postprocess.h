// The filters that both engines run on the fused image.
#pragma once

#include <cstdint>
#include <span>

#include "engine/pipeline/context.h"
#include "image/chroma_lut.h"
#include "image/plane.h"
#include "platform/status.h"
#include "sharpen/single_scale/settings.h"

namespace arx {

// Removes noise from ctx.plane_a in place and sharpens it into ctx.out_data. In the second version an enabled
// enf_postproc_y takes the place of sharpening, and the luma of ctx.out_data is left for it to write. The
// first version ends with the dither, which overwrites ctx.plane_a.
Status arx_vexa_post(arx_vexa_private_t& ctx);

// Single-scale sharpening of a whole image. The number of taps chooses the kernel: five with a weight-sum map
// adapt to that map and to colour, seven stand for the fixed 7x7 blur whatever their values, and any others
// are applied as they are.
struct edge_sharpen_job {
  ConstNv21 source;
  Plane<uint8_t> destination;  // not the source
  std::span<const int16_t> coefs;
  SharpenStrength strength;
  LumaThresholds sharpen_thr;
  ConstPlane<uint16_t> weight_sum;  // at half resolution; may be empty
  const ChromaLUT& lut;
};

// Fails for want of memory.
Status sharpenInStrips(const edge_sharpen_job& job, int strips);

}  // namespace arx
