// Which frames the client is told were blended.
#pragma once

#include <cstdint>

#include "image/stage_records.h"

namespace arx {

struct BlendReport {
  int count = 0;     // the reference included
  uint8_t mask = 0;  // bit i for frame i; later frames have none
};

// Reports the valid frames among the first `frameCount`, and logs them. The property
// "persist.vexa.maxblendframes" caps their number: the worst fits lose their flag in `result`. The picture
// stays as it is.
BlendReport reportBlendedFrames(arx_vexa_sr_result_t& result, int frameCount, int reference);

}  // namespace arx
