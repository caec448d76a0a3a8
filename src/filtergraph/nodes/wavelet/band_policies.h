// What a decomposition does to a band before it writes it.
// shrink(policy, value, x) is the new value of column x.
#pragma once

#include <algorithm>
#include <cstdint>

#include "filtergraph/nodes/motion/motion_params.h"
#include "image/fixed_point.h"
#include "image/wavelet_bands.h"

namespace arx::FilterGraph {

// Keeps the band.
struct noop {};

// Takes the noise part away.
struct thr {
  ShrinkRows rows;

  NoiseCurve curveAt(int x) const { return NoiseCurve::of(rows.thr[x], rows.slp[x], rows.sln[x]); }
};

// The same, where only the threshold follows the motion map.
struct thrConstantSlopes {
  const int16_t* threshold;
  int16_t slp;
  int16_t sln;

  NoiseCurve curveAt(int x) const { return NoiseCurve::of(threshold[x], slp, sln); }
};

// As thr, with one rounding in the falling line's intercept instead of two.
struct thrENF {
  ShrinkRows rows;

  NoiseCurve curveAt(int x) const {
    const int16_t threshold = rows.thr[x], slp = rows.slp[x], sln = rows.sln[x];
    const uint32_t intercept = roundShift(static_cast<uint32_t>(slp + sln) * threshold, 8);
    return {threshold, SplitQ8::of(slp), SplitQ8::of(sln), static_cast<int16_t>(intercept)};
  }
};

// Keeps only the noise: a value beyond the threshold is an edge or texture, and becomes 0.
struct hthr_noise {
  int16_t threshold;
};

template <typename Policy>
concept CurvePolicy = requires(Policy policy) {
  policy.curveAt(0);
};

template <typename Value>
Value shrink(noop, Value band, int) {
  return band;
}

inline int16_t shrink(const CurvePolicy auto& policy, int16_t band, int x) {
  return static_cast<int16_t>(band - noisePart(band, policy.curveAt(x)));
}

inline int16_t shrink(hthr_noise policy, int16_t band, int) {
  return std::max<int16_t>(band, static_cast<int16_t>(-band)) <= policy.threshold ? band : int16_t{0};
}

// One policy for the three detail bands, which then share its curve; the low band is kept.
template <typename Policy>
struct DetailPolicy {
  Policy policy;
};

template <typename Policy, typename Value>
WaveletBands<Value> shrinkBands(const DetailPolicy<Policy>& details, WaveletBands<Value> bands, int x) {
  return {bands.lowPass, shrink(details.policy, bands.vertical, x),
          shrink(details.policy, bands.horizontal, x), shrink(details.policy, bands.diagonal, x)};
}

// A policy for each of the four bands.
template <typename Policy, typename Value>
WaveletBands<Value> shrinkBands(const WaveletBands<Policy>& each, WaveletBands<Value> bands, int x) {
  return {shrink(each.lowPass, bands.lowPass, x), shrink(each.vertical, bands.vertical, x),
          shrink(each.horizontal, bands.horizontal, x), shrink(each.diagonal, bands.diagonal, x)};
}

}  // namespace arx::FilterGraph
