/*
 * Compares the output's sides with the window's and hands the fused image to the magnifier or the
 * reducer.
 */
#include "engine/pipeline/interpolator.h"

#include "engine/pipeline/magnify.h"
#include "engine/pipeline/reduce.h"
#include "runtime/profile/profile.h"

namespace arx {

Status arx_vexa_interpolator(const arx_vexa_buffer_t& fused, SubPixelRect window,
                             const arx_vexa_buffer_t& output) {
  const ProfileSection section("interpolate");
  // Equal widths go to the reducer, even where the height grows.
  if (output.width > window.width && output.height >= window.height) {
    return Interp4_process(fused.image(), window, output.image());
  }
  return reduceImage(fused.image(), window, output.image());
}

}  // namespace arx
