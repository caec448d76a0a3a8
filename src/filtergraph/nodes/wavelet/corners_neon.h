// The corners of eight columns at a time. For ARM only.
#pragma once

#include <arm_neon.h>

#include "filtergraph/nodes/groups_neon.h"
#include "filtergraph/nodes/wavelet/corners.h"

namespace arx::FilterGraph::neon {

// The lanes are unsigned, so that their sums may wrap around.
template <typename T>
uint16x8_t loadTaps(const T* taps) {
  return vreinterpretq_u16_s16(loadSignedWords(taps));
}

template <typename T>
CornerValues<uint16x8_t> cornersAt(const Corners<T>& in, int x) {
  return {loadTaps(in.topLeft + x), loadTaps(in.topRight + x), loadTaps(in.bottomLeft + x),
          loadTaps(in.bottomRight + x)};
}

inline int16x8_t signedLanes(uint16x8_t lanes) { return vreinterpretq_s16_u16(lanes); }

}  // namespace arx::FilterGraph::neon
