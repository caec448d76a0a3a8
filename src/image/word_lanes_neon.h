// Eight values in 16-bit or 32-bit lanes, for kernels that serve several pixel types. For ARM only.
#pragma once

#include <arm_neon.h>

#include <cstdint>

namespace arx::neon {

inline uint16x8_t loadWords(const uint8_t* values) { return vmovl_u8(vld1_u8(values)); }
inline uint16x8_t loadWords(const uint16_t* values) { return vld1q_u16(values); }

inline int16x8_t loadSignedWords(const uint8_t* values) { return vreinterpretq_s16_u16(loadWords(values)); }
inline int16x8_t loadSignedWords(const int16_t* values) { return vld1q_s16(values); }

// A byte takes the low half of its lane.
inline void storeWords(uint8_t* out, uint16x8_t values) { vst1_u8(out, vmovn_u16(values)); }
inline void storeWords(uint16_t* out, uint16x8_t values) { vst1q_u16(out, values); }

struct WideLanes {
  uint32x4_t low;
  uint32x4_t high;

  static WideLanes of(uint16x8_t values) {
    return {vmovl_u16(vget_low_u16(values)), vmovl_u16(vget_high_u16(values))};
  }
  static WideLanes load(const uint32_t* values) { return {vld1q_u32(values), vld1q_u32(values + 4)}; }
  void store(uint32_t* out) const {
    vst1q_u32(out, low);
    vst1q_u32(out + 4, high);
  }

  WideLanes operator+(uint16x8_t other) const {
    return {vaddw_u16(low, vget_low_u16(other)), vaddw_u16(high, vget_high_u16(other))};
  }
  WideLanes operator+(WideLanes other) const {
    return {vaddq_u32(low, other.low), vaddq_u32(high, other.high)};
  }
  WideLanes operator-(WideLanes other) const {
    return {vsubq_u32(low, other.low), vsubq_u32(high, other.high)};
  }
};

}  // namespace arx::neon
