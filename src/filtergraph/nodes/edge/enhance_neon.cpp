/*
 * Computes the output stage in groups of pixels. Dither has a loop of its own, because it stays in
 * bytes and so does sixteen pixels at once, while the other forms hand a formula for eight 16-bit
 * lanes to mapGroups.
 */
#include "filtergraph/nodes/edge/enhance.h"
#include "filtergraph/nodes/edge/lanes_neon.h"

namespace arx::FilterGraph {
namespace {

// The sum has to saturate before the clamp: 30000 + 10000 would otherwise wrap to -25536 and end
// at the lower limit instead of the upper one.
constexpr auto kMergeLanes = [](int16x8_t m, int16x8_t s) {
  return neon::clampLanes(vqaddq_s16(m, s), -kMaxEdge, kMaxEdge);
};

}  // namespace

int MergedEdge::vectorForm(const int16_t* m, const int16_t* s, int16_t* out, int count) const {
  return neon::mapGroups(kMergeLanes, count, out, m, s);
}

int HueReducedEdge::vectorForm(const int16_t* edges, const uint8_t* hueFactors, int16_t* out,
                               int count) const {
  return neon::mapGroups([](auto... lanes) { return neon::hueReduced(lanes...); }, count, out, edges,
                         hueFactors);
}

int EnhancedLuma::vectorForm(const uint8_t* luma, const int16_t* edges, uint8_t* out, int count) const {
  // The sum is not clamped here, so agreement with the plain form depends on mapGroups saturating
  // when it narrows the lanes to bytes.
  return neon::mapGroups([](int16x8_t a, int16x8_t b) { return vaddq_s16(a, b); }, count, out, luma, edges);
}

int EnhancedLumaOfBands::vectorForm(const uint8_t* luma, const int16_t* m, const int16_t* s,
                                    const uint8_t* hueFactors, uint8_t* out, int count) const {
  const auto enhance = [](int16x8_t levels, int16x8_t medium, int16x8_t fine, int16x8_t factors) {
    return vaddq_s16(levels, neon::hueReduced(kMergeLanes(medium, fine), factors));
  };
  return neon::mapGroups(enhance, count, out, luma, m, s, hueFactors);
}

int DitheredLuma::vectorForm(const uint8_t* luma, const uint8_t* dither, uint8_t* out, int count) const {
  // With its top bit flipped, a byte is signed and 128 lower, and a signed saturating sum does the clamping.
  const uint8x16_t topBit = vdupq_n_u8(kNeutralDither);
  const auto loadSigned = [topBit](const uint8_t* bytes) {
    return vreinterpretq_s8_u8(veorq_u8(vld1q_u8(bytes), topBit));
  };
  int x = 0;
  for (; x + 16 <= count; x += 16) {
    // Luma 250 and dither 138 become 122 and 10; their sum stops at 127, which flips back to 255.
    const int8x16_t sum = vqaddq_s8(loadSigned(luma + x), loadSigned(dither + x));
    vst1q_u8(out + x, veorq_u8(vreinterpretq_u8_s8(sum), topBit));
  }
  // Up to 15 pixels, from x on, are still to be done.
  return x;
}

}  // namespace arx::FilterGraph
