#include "engine/pipeline/interpolator.h"

#include "engine/pipeline/magnify.h"
#include "engine/pipeline/reduce.h"
#include "runtime/profile/profile.h"

namespace arx {

Status arx_vexa_interpolator(const arx_vexa_buffer_t& fused, const arx_vexa_buffer_t& output) {
  const ProfileSection section("interpolate");
  const Rect crop = fused.crop();
  if (output.width > crop.width && output.height >= crop.height) {
    return Interp4_process(fused.image(), crop, output.image());
  }
  return reduceImage(fused.image().window(crop), output.image());
}

}  // namespace arx
