/*
 * Computes the gain formulas in eight lanes, for the single nodes and for the fused ones. The
 * fused forms chain the same lane functions inside one group, so that intermediate gains stay in
 * registers instead of passing through lines. Each product is rounded before the next one, as in
 * the plain forms.
 */
#include "filtergraph/nodes/edge/fused_gains.h"
#include "filtergraph/nodes/edge/gains.h"
#include "filtergraph/nodes/edge/lanes_neon.h"

namespace arx::FilterGraph {
namespace {

int16x8_t applyGains(int16x8_t values, int16x8_t gains) {
  return neon::multiplyRounded<kBandGainBits>(values, gains);
}

}  // namespace

template <typename Rule>
int GainByRule<Rule>::vectorForm(const int16_t* values, int16_t* out, int count) const {
  // The lambda holds its own copy of the rule, so the compiler need not assume that a store to the
  // output changes it.
  return neon::mapGroups([copy = rule](int16x8_t group) { return neon::gainsOf(copy, group); }, count, out,
                         values);
}

template <int kShift>
int GainProduct<kShift>::vectorForm(const int16_t* values, const int16_t* gains, int16_t* out,
                                    int count) const {
  const auto multiply = [](int16x8_t a, int16x8_t b) { return neon::multiplyRounded<kShift>(a, b); };
  return neon::mapGroups(multiply, count, out, values, gains);
}

int AdaptedGainMean::vectorForm(const int16_t* a, const int16_t* b, const int16_t* c, const int16_t* d,
                                const int16_t* e, const int16_t* bright, const int16_t* halo, int16_t* out,
                                int count) const {
  // The taps form a parameter pack, which has to come last to be deduced, so the gains lead here
  // and in the call to mapGroups. All are of one type, and the compiler would not notice if the
  // two orders came apart.
  const auto adapt = [](int16x8_t brightGains, int16x8_t haloGains, auto... taps) {
    return applyGains(applyGains(neon::meansOfFive(taps...), brightGains), haloGains);
  };
  return neon::mapGroups(adapt, count, out, bright, halo, a, b, c, d, e);
}

template <int kShift>
int SignalByGainMean<kShift>::vectorForm(const int16_t* a, const int16_t* b, const int16_t* c,
                                         const int16_t* total, const int16_t* signal, int16_t* out,
                                         int count) const {
  const auto weigh = [](int16x8_t signals, int16x8_t totalGains, auto... taps) {
    // The inner product keeps the scale of a band gain; kShift is applied once, together with the
    // signal.
    return neon::multiplyRounded<kShift>(signals, applyGains(neon::meansOfThree(taps...), totalGains));
  };
  return neon::mapGroups(weigh, count, out, signal, total, a, b, c);
}

int HaloGainOfBands::vectorForm(const int16_t* m, const int16_t* l, int16_t* out, int count) const {
  const auto gains = [copy = limit](int16x8_t medium, int16x8_t coarse) {
    // The accumulating shift adds coarse >> 1 to medium >> 2 in one instruction: 40 and -6 give 10
    // - 3 = 7. Both shifts round down, as the plain form does.
    return neon::gainsOf(copy, vsraq_n_s16(vshrq_n_s16(medium, 2), coarse, 1));
  };
  return neon::mapGroups(gains, count, out, m, l);
}

// The template bodies above are visible in this file alone, so a new rule or shift needs a line
// here. The fused edge form is listed apart from GainProduct, for the same two edge shifts.
template struct GainByRule<CoringRule>;
template struct GainByRule<BrightnessRule>;
template struct GainByRule<HaloLimit>;
template struct GainProduct<kBandGainBits>;
template struct GainProduct<kMediumEdgeShift>;
template struct GainProduct<kFineEdgeShift>;
template struct SignalByGainMean<kMediumEdgeShift>;
template struct SignalByGainMean<kFineEdgeShift>;

}  // namespace arx::FilterGraph
