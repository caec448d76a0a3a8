// The separable unsharp mask of one strip, over the tap count, the gain curve and the modulation.
#pragma once

#include "image/plane.h"
#include "platform/cpu.h"
#include "sharpen/separable.h"
#include "sharpen/single_scale/rule.h"

#if TARNIK_HAS_NEON
#include "sharpen/single_scale/strip_neon.h"
#endif

namespace arx {

// The column pass and the rule for the columns [begin, end) of one row of pixels, in place.
template <typename Gain, size_t N, typename Curve, typename Modulation>
void SeperableVecNoNeonVert(const TapRows<int16_t, N> rows, const std::array<int16_t, N>& taps,
                            const UnsharpRule<Curve> rule, const Modulation modulation, int begin, int end,
                            uint8_t* __restrict pixels) {
  const FilterPass<N> blur{taps, kBlurColumnShift};
  for (int x = begin; x < end; ++x) {
    const int16_t luma = pixels[x];
    pixels[x] = rule.template sharpen<Gain>(luma, static_cast<int16_t>(luma - blur(rows, x)), modulation, x);
  }
}

// The same for a fused frame.
template <typename Gain, size_t N, int kChromaBits>
inline constexpr auto SeperableVecNoNeonVert_MA =
    SeperableVecNoNeonVert<Gain, N, KneeCurve, MapModulation<kChromaBits>>;

template <size_t N, typename Curve, typename Modulation>
void unsharpRow(const TapRows<int16_t, N>& rows, const std::array<int16_t, N>& taps,
                const UnsharpRule<Curve>& rule, const Modulation& modulation, int count, uint8_t* pixels) {
  if (!rule.curve.fitsNarrowGain()) {
    SeperableVecNoNeonVert<WideGain>(rows, taps, rule, modulation, 0, count, pixels);
    return;
  }
  int x = 0;
  if constexpr (kHasNeon) {
    x = neon::sharpenColumns(rows, FilterPass<N>{taps, kBlurColumnShift}, rule, modulation, count, pixels);
  }
  SeperableVecNoNeonVert<NarrowGain>(rows, taps, rule, modulation, x, count, pixels);
}

// The planes of one call, which all have the same columns.
struct UnsharpStrip {
  ConstPlane<uint8_t> source;
  Plane<uint8_t> destination;
  Rect region;
  Plane<int16_t> scratch;

  Plane<int16_t> scratchRows(int top, int count) const {
    return scratch.window({region.left, top, region.width, count});
  }
};

// modulationOf(y) gives the modulation of row y, counted from the strip's first column. Takes N scratch rows.
template <size_t N, typename Curve, typename ModulationOf>
void unsharpStrip(const UnsharpStrip& strip, const std::array<int16_t, N>& taps,
                  const UnsharpRule<Curve>& rule, ModulationOf modulationOf) {
  const Rect region = strip.region;
  if (region.empty()) return;
  RowPassWindow<uint8_t, N> window(RowRing<const uint8_t>::whole(strip.source), region, {taps, kBlurRowShift},
                                   strip.scratchRows(0, N));
  for (int y = region.top; y < region.bottom(); ++y) {
    // The rule always works in place, so its loop need not allow for planes that may or may not coincide.
    const Rect line{region.left, y, region.width, 1};
    const Plane<uint8_t> pixels = strip.destination.window(line);
    copyPlane(strip.source.window(line), pixels);
    if (!rule.curve.isZero()) {
      unsharpRow(window.around(y), taps, rule, modulationOf(y), line.width, pixels.data);
    }
  }
}

template <size_t N, typename Curve>
void unsharpStrip(const UnsharpStrip& strip, const std::array<int16_t, N>& taps,
                  const UnsharpRule<Curve>& rule) {
  unsharpStrip(strip, taps, rule, [](int /*y*/) { return Unmodulated{}; });
}

// The same under a MapModulation, with the chroma gain gainOf(v, u). Takes kModulationScratchRows more.
template <int kChromaBits, size_t N, typename Curve, typename Lookup>
void adaptiveUnsharpStrip(UnsharpStrip strip, const std::array<int16_t, N>& taps,
                          const UnsharpRule<Curve>& rule, const WeightSumMap& map, ConstPlane<uint8_t> chroma,
                          Lookup gainOf) {
  // The rows whose window passes the plane's bottom belong to any strip that reaches them.
  const int height = strip.source.height;
  if (strip.region.bottom() >= height - int{N / 2}) strip.region.height = height - strip.region.top;

  ModulationRows rows(map, chroma, gainOf, strip.region, strip.scratchRows(N, kModulationScratchRows));
  unsharpStrip(strip, taps, rule, [&rows](int y) { return MapModulation<kChromaBits>{rows(y)}; });
}

}  // namespace arx
