// What the NEON forms of all nodes share. For ARM only.
#pragma once

#include <arm_neon.h>

#include <cstdint>

#include "image/word_lanes_neon.h"

namespace arx::FilterGraph::neon {

// Within FilterGraph, `neon::` means this namespace. It is to reach the helpers of image/ as well.
using namespace arx::neon;  // NOLINT(google-build-using-namespace)

inline void storeGroup(int16_t* elements, int16x8_t group) { vst1q_s16(elements, group); }
inline void storeGroup(uint8_t* elements, int16x8_t group) { vst1_u8(elements, vqmovun_s16(group)); }

// out = formula(in...) on whole groups of eight signed 16-bit lanes; bytes saturate.
// Returns how many elements that was.
template <typename Formula, typename Out, typename... In>
[[gnu::flatten]] int mapGroups(const Formula formula, int count, Out* out, const In*... in) {
  int x = 0;
  for (; x + 8 <= count; x += 8) storeGroup(out + x, formula(loadSignedWords(in + x)...));
  return x;
}

}  // namespace arx::FilterGraph::neon
