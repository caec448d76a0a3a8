// The multi-scale post filter: denoises and sharpens the fused luma, by how well each place was fused.
#pragma once

#include <cstdint>

#include "filtergraph/task_scheduler.h"
#include "image/chroma_lut.h"
#include "image/plane.h"
#include "platform/status.h"
#include "tuning/parameters.h"

namespace arx {

struct MSNERunner {
  // All are packed and, but for the motion map, of the fused image's size.
  struct Planes {
    ConstNv21 fused;
    ConstPlane<uint16_t> weightSum;
    ConstPlane<uint8_t> ditherMap;  // the grain to put back; empty for none
    Plane<uint8_t> motionMap;       // half size; written, then read
    Plane<uint8_t> out;             // receives the filtered luma
  };

  // Returns when the workers are done.
  Status run(const Planes& planes) const;

  FilterGraph::TaskScheduler& mScheduler;
  const arx_vexa_enf_params_t& mTuning;
  const ChromaLUT& mHueTable;
  int mBaseWeight;  // the weight sum where only the reference contributed
  int mFrameCount;  // this many frames of that weight count as a perfect fusion
};

}  // namespace arx
