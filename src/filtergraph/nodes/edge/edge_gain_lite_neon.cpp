/*
 * Gives the vector forms of the gained edge, alone or added to luma after hue reduction. The lane
 * formulas take the bands as a parameter pack, so one lambda serves both one and two bands, and
 * overloads of gainedHalf tell them apart.
 */
#include "filtergraph/nodes/edge/edge_gain_lite.h"
#include "filtergraph/nodes/edge/lanes_neon.h"

namespace arx::FilterGraph {
namespace {

// The product of two 16-bit values needs 32 bits, hence the work in halves of four lanes.
int32x4_t gainedHalf(int16x4_t s, int16x4_t gainS) {
  return vrshrq_n_s32(vmull_s16(s, gainS), kFineEdgeShift);
}

// Each term is rounded on its own, as in the scalar form. Products of 2048 and 512 are each half a
// level and round to 1 + 1 = 2, where rounding their sum would give 1.
int32x4_t gainedHalf(int16x4_t s, int16x4_t gainS, int16x4_t m, int16x4_t gainM) {
  return vrsraq_n_s32(gainedHalf(s, gainS), vmull_s16(m, gainM), kMediumEdgeShift);
}

constexpr auto kGainedEdgeLanes = [](auto... bands) {
  // Narrowing saturates, so a huge edge keeps its sign and ends at the limit instead of wrapping.
  const int16x8_t edges = vcombine_s16(vqmovn_s32(gainedHalf(vget_low_s16(bands)...)),
                                       vqmovn_s32(gainedHalf(vget_high_s16(bands)...)));
  return neon::clampLanes(edges, -kMaxEdge, kMaxEdge);
};

constexpr auto kEnhancedLanes = [](int16x8_t luma, int16x8_t hueFactors, auto... bands) {
  return vaddq_s16(luma, neon::hueReduced(kGainedEdgeLanes(bands...), hueFactors));
};

}  // namespace

int GainedEdge::vectorForm(const int16_t* s, const int16_t* gainS, int16_t* out, int count) const {
  return neon::mapGroups(kGainedEdgeLanes, count, out, s, gainS);
}

int GainedEdge::vectorForm(const int16_t* s, const int16_t* gainS, const int16_t* m, const int16_t* gainM,
                           int16_t* out, int count) const {
  return neon::mapGroups(kGainedEdgeLanes, count, out, s, gainS, m, gainM);
}

int EnhancedLumaOfGainedEdge::vectorForm(const uint8_t* luma, const uint8_t* hueFactors, const int16_t* s,
                                         const int16_t* gainS, uint8_t* out, int count) const {
  return neon::mapGroups(kEnhancedLanes, count, out, luma, hueFactors, s, gainS);
}

// The argument order must match the lambda's: luma, hue factors, then each band followed by its
// gain.
int EnhancedLumaOfGainedEdge::vectorForm(const uint8_t* luma, const uint8_t* hueFactors, const int16_t* s,
                                         const int16_t* gainS, const int16_t* m, const int16_t* gainM,
                                         uint8_t* out, int count) const {
  return neon::mapGroups(kEnhancedLanes, count, out, luma, hueFactors, s, gainS, m, gainM);
}

}  // namespace arx::FilterGraph
