// The per-pixel rule that all single-scale kernels share: from a pixel's detail to its sharpened value.
//
// It is written once over the type it computes in: NarrowGain, which vectorises and is exact wherever the
// curve says so, or WideGain, which is exact always.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

#include "image/fixed_point.h"
#include "sharpen/filter_pass.h"
#include "sharpen/modulation.h"
#include "sharpen/single_scale/settings.h"

namespace arx {

using NarrowGain = uint16_t;
using WideGain = uint64_t;

// The gain rises along a parabola, from 0 without excess to its peak at an excess of 16 grey levels:
//   gain = peak - ceil((clip - min(excess x slope / 16, clip))^2 / 512), and at least 0
struct KneeCurve {
  static constexpr int kSlopeBits = 4;
  static constexpr int kFullExcess = 1 << kSlopeBits;  // the ramp has reached the clip here, as slope >= clip
  static constexpr int kKneeShift = 9;
  static constexpr int kKneeRoundUp = (1 << kKneeShift) - 1;

  int slope;
  int clip;
  int peak;

  // A negative level counts as 0.
  static constexpr KneeCurve ofLevel(int16_t level) {
    const int g = std::max<int>(level, 0);
    return {(g * 90) >> 5, (g * 88) >> 5, static_cast<int>((int64_t{15} * g * g) >> 10)};
  }

  constexpr bool isZero() const { return peak == 0; }
  constexpr bool fitsNarrowGain() const { return clip < 255; }  // up to level 92

  template <typename Gain>
  constexpr Gain operator()(Gain excess) const {
    const Gain ramp = static_cast<Gain>(std::min<Gain>(excess, kFullExcess) * static_cast<Gain>(slope));
    const Gain shortfall = static_cast<Gain>(clip) - std::min<Gain>(ramp >> kSlopeBits, clip);
    const Gain drop = static_cast<Gain>(shortfall * shortfall + kKneeRoundUp) >> kKneeShift;
    return static_cast<Gain>(peak) - std::min<Gain>(drop, peak);
  }
};

// gain = min(excess x slope / 16, clip), for an excess of at most 255
struct RampCurve {
  static constexpr int kSlopeBits = 4;

  int slope;
  uint16_t clip;

  constexpr bool isZero() const { return slope == 0 || clip == 0; }
  constexpr bool fitsNarrowGain() const { return slope <= UINT16_MAX / UINT8_MAX; }

  template <typename Gain>
  constexpr Gain operator()(Gain excess) const {
    return std::min<Gain>(static_cast<Gain>(excess * static_cast<Gain>(slope)) >> kSlopeBits, clip);
  }
};

// Leaves the gain as it is.
struct Unmodulated {
  template <typename Gain>
  constexpr Gain operator()(Gain gain, int /*x*/) const {
    return gain;
  }
};

// Halves the gain where little was blended, since noise remains there, and scales it by the chroma gain,
// which has kChromaBits fraction bits.
template <int kChromaBits>
struct MapModulation {
  static constexpr uint16_t kLowWeightSum = 512;

  ModulationRow row;

  template <typename Gain>
  constexpr Gain operator()(Gain gain, int x) const {
    const Gain weighed = row.weightSums[x] < kLowWeightSum ? gain >> 1 : gain;
    return static_cast<Gain>(weighed * row.chromaGains[x] + (1 << (kChromaBits - 1))) >> kChromaBits;
  }
};

// Which class a pixel takes when limits that are out of order put it in both the darkest and the halved one.
enum class DarkPriority { kDarkest, kHalved };

template <typename Curve, DarkPriority kPriority = DarkPriority::kDarkest>
struct UnsharpRule {
  Curve curve;
  uint16_t coring;                    // detail up to this is noise
  std::array<int16_t, 3> darkLimits;  // below these the gain is shifted by 4, 2 and 1

  // A negative coring counts as 0.
  constexpr UnsharpRule(Curve gainCurve, int16_t coringLevels, const LumaThresholds& thresholds)
      : curve(gainCurve),
        coring(saturate<uint16_t>(coringLevels)),
        darkLimits{saturate<int16_t>(thresholds[0]), saturate<int16_t>(thresholds[1]),
                   saturate<int16_t>(thresholds[2])} {}

  // The sharpened value of the pixel at column x of the modulation's row.
  template <typename Gain, typename Modulation>
  constexpr uint8_t sharpen(int16_t luma, int16_t detail, const Modulation& modulation, int x) const {
    const auto magnitude = static_cast<uint16_t>(detail < 0 ? -detail : detail);
    const Gain full = curve(static_cast<Gain>(std::max(magnitude, coring) - coring));
    Gain gain = full;
    if (luma < darkLimits[2]) gain = full >> 1;
    if (luma < darkLimits[1]) gain = full >> 2;
    if (luma < darkLimits[0]) gain = full >> 4;
    if (kPriority == DarkPriority::kHalved && luma >= darkLimits[1] && luma < darkLimits[2]) gain = full >> 1;
    const auto step = static_cast<int16_t>(std::min<Gain>(modulation(gain, x), UINT8_MAX));
    const auto moved = static_cast<int16_t>(detail < 0 ? luma - step : luma + step);
    return static_cast<uint8_t>(std::clamp<int16_t>(moved, 0, UINT8_MAX));
  }
};

constexpr UnsharpRule<KneeCurve> kneeRule(SharpenStrength strength, const LumaThresholds& thresholds) {
  return {KneeCurve::ofLevel(strength.level), strength.coring, thresholds};
}

namespace neon {
// The column pass and then the rule.
template <size_t N, typename Curve, typename Modulation>
int sharpenColumns(TapRows<int16_t, N> rows, const FilterPass<N>& columnPass, UnsharpRule<Curve> rule,
                   Modulation modulation, int count, uint8_t* pixels);
// The rule alone, on details that are already known.
template <typename Rule, typename Modulation>
int sharpenDetails(const int16_t* details, Rule rule, Modulation modulation, int count, uint8_t* pixels);
}  // namespace neon

}  // namespace arx
