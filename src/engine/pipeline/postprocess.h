// The filters that both engines run on the fused image.
#pragma once

#include "engine/pipeline/context.h"
#include "platform/status.h"

namespace arx {

// Removes noise from ctx.plane_a in place and sharpens it into ctx.out_data. In the second version an enabled
// enf_postproc_y takes the place of sharpening, and the luma of ctx.out_data is left for it to write. The
// first version ends with the dither, which overwrites ctx.plane_a.
Status arx_vexa_post(arx_vexa_private_t& ctx);

}  // namespace arx
