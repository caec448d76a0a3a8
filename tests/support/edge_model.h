// The edge enhancement of the multi-scale graphs on whole planes, in plain integer arithmetic. Every plane
// replicates its border and keeps the low 16 bits of its values. The graphs compute on the picture grown by
// its border, which onGrownPicture stands for.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <initializer_list>

#include "filtergraph/graphs/ms_noise_edge_graph.h"
#include "support/denoise_model.h"
#include "support/model_arithmetic.h"

namespace arx::test::edge_model {

using Signal = Plane<int16_t>;
using Settings = FilterGraph::MSNoiseEdgeGraph;  // only its public members but the motion map are read

// The planes that a multi-scale graph reads. `dither` is empty for none.
struct GraphInputs {
  ConstNv21 image;
  ConstPlane<uint8_t> dither;
  // Half the luma's width and height, as pixel (x, y) looks up (x / 2, y / 2).
  ConstPlane<uint8_t> motionMap;
};

// What model(inputs) gives of the picture when it runs on the inputs grown by kModelBorder.
template <typename Model>
PlaneBuffer<uint8_t> onGrownPicture(const GraphInputs& in, Model model) {
  constexpr int kBorder = kModelBorder;
  const Nv21Buffer image = grownImage(in.image, kBorder);
  const auto dither = grownPlane(in.dither, kBorder, kBorder);
  // The map has half the luma's resolution, so it grows by half the border. Pixels keep their cell
  // only while kBorder is even.
  const auto motionMap = grownPlane(in.motionMap, kBorder / 2, kBorder / 2);
  const PlaneBuffer<uint8_t> out = model(GraphInputs{image, dither, motionMap});
  return copyOf(out.window({kBorder, kBorder, in.image.luma.width, in.image.luma.height}));
}

// A weight in 256ths that climbs by `slope` per step above the threshold: ramp(80, 60, 7) is 140,
// and from 97 on it is 256. A negative slope turns it round, with 0 from the threshold upward. The
// product has 64 bits so that steep slopes reach the clamp without overflowing.
inline int ramp(int value, int threshold, int slope) {
  return static_cast<int>(std::clamp<int64_t>(int64_t{value - threshold} * slope, 0, 256));
}

// The other planes are read without clamping, so each must cover at least the size of `first`.
template <typename Formula, typename... Planes>
ModelPlane mapped(Formula formula, Signal first, const Planes&... others) {
  return makePlane<int16_t>(first.size(),
                            [&](int x, int y) { return formula(first.at(x, y), others.at(x, y)...); });
}

inline constexpr Point kAcross{1, 0}, kDown{0, 1};

inline ModelPlane filtered(Signal plane, Point step, std::initializer_list<int> taps, int shift) {
  return makePlane<int16_t>(plane.size(), [&](int x, int y) {
    // Centres the taps on the pixel: three start at offset -1, five at -2. The sum is not divided
    // by the taps' total, so the caller's shift sets the scale.
    int sum = 0, offset = -static_cast<int>(taps.size() / 2);
    for (const int tap : taps) {
      sum += tap * plane.clampedAt(x + offset * step.x, y + offset * step.y);
      ++offset;
    }
    return rounded(sum, shift);
  });
}

struct Signals {
  ModelPlane s, m, l;
};

// Splits 16 times the luma into differences of successive blurs, so that s + m + l + blur3 gives
// it back. Flat areas give 0 in all three.
inline Signals signalsOf(ConstPlane<uint8_t> denoised) {
  const auto blurred = [](Signal plane, std::initializer_list<int> taps, int firstShift, int secondShift) {
    return filtered(filtered(plane, kDown, taps, firstShift), kAcross, taps, secondShift);
  };
  const ModelPlane luma = modelWidened(denoised);
  // The taps add up to 16, or 256 over both passes. Shifting by only 4 leaves 16 times the luma: a
  // flat 200 becomes 3200.
  const ModelPlane blur1 = blurred(luma, {4, 8, 4}, 0, 4);
  // The shifts now total 8, which keeps the scale. Two of those bits must go after the first pass:
  // 4080 * 16 would not fit the 16-bit plane in between, but a quarter of it, 16320, does.
  const ModelPlane blur2 = blurred(blur1, {4, 8, 4}, 2, 6);
  const ModelPlane blur3 = blurred(blur2, {1, 4, 6, 4, 1}, 2, 6);
  return {mapped([](int y, int b) { return 16 * y - b; }, luma, blur1), mapped(std::minus(), blur1, blur2),
          mapped(std::minus(), blur2, blur3)};
}

// Weak signals of either sign get no gain. With threshold 8 and slope 20, a signal of -15 is 7
// over and gets 140. The max keeps a negative slope from giving gain below the threshold.
inline int coringGain(int signal, int threshold, int slope) {
  return ramp(std::max(std::abs(signal) - threshold, 0), 0, slope);
}

// Positive and negative halos weaken the gain separately, each down to its own floor, and the two
// factors multiply. With threshold 10, slope 5 and a positive floor of 90, a halo of 30 gives 156,
// and one of 50 stops at 90 instead of 56.
inline int haloGain(int halo, int threshold, int slope, int floorPos, int floorNeg) {
  return rounded(std::max(256 - ramp(halo, threshold, slope), floorPos) *
                     std::max(256 - ramp(-halo, threshold, slope), floorNeg),
                 8);
}

// `lowPass` is 16 times the luma. An `adapt` of {60, 7, 8} gives 384, one and a half times, up to
// level 60, and falls to 256 by level 97. Above 210 the highlight loss is taken off: at 200, level
// 230 loses 125, and from 251 on nothing of a plain 256 is left.
inline int brightnessGain(int lowPass, const std::array<int16_t, 3>& adapt, int highlightLoss) {
  const int level = rounded(lowPass, 4);
  return (((256 - ramp(level, adapt[0], adapt[1])) * adapt[2]) >> 4) + 256 -
         std::min((std::max(level - 210, 0) * highlightLoss) >> 5, 256);
}

// The gained signal of one band.
// `first` is the index of the band's first value in each group of the settings.
template <typename TotalGainAt>
ModelPlane gainedSignal(Signal signal, Signal brightness, Signal halo, const Settings& settings, int first,
                        TotalGainAt totalGainAt, int shift) {
  // Five taps of 205 make 1025 and three of 341 make 1023, close enough to 1024 that a flat gain
  // of 256 stays 256. Each pass rounds, so across must come before down.
  const auto smoothed = [](Signal gain, std::initializer_list<int> taps) {
    return filtered(filtered(gain, kAcross, taps, 10), kDown, taps, 10);
  };
  const auto times = [](int a, int b) { return rounded(a * b, 8); };
  // Relative to `first`, 0 and 1 are threshold and slope in both arrays. The halo floors are at 4
  // and 5, so a `first` of 2 reads up to mHaloAdapt[7].
  const int16_t *core = &settings.mCoring[first], *limit = &settings.mHaloAdapt[first];
  const auto coring = [&](int e) { return coringGain(e, core[0], core[1]); };
  const auto nearHalo = [&](int h) { return haloGain(h, limit[0], limit[1], limit[4], limit[5]); };

  ModelPlane gain = smoothed(mapped(coring, signal), {205, 205, 205, 205, 205});
  // Every step rounds and is cut to 16 bits, so regrouping these products changes results, above
  // all for gains that wrap.
  gain = mapped(times, mapped(times, gain, brightness), mapped(nearHalo, halo));
  gain = mapped(times, smoothed(gain, {341, 341, 341}), makePlane<int16_t>(signal.size(), totalGainAt));
  return mapped([shift](int e, int g) { return rounded(e * g, shift); }, signal, gain);
}

inline ModelPlane merged(Signal m, Signal s) {
  return mapped([](int a, int b) { return std::clamp(a + b, -50, 50); }, m, s);
}

inline ModelPlane hueReduced(Signal edge, ConstPlane<uint8_t> chroma, const ChromaLUT& table) {
  return makePlane<int16_t>(edge.size(), [&](int x, int y) {
    // 128 stands for one, and larger entries count as 128, so hue can only weaken an edge: 40 with
    // an entry of 64 becomes 20.
    return rounded(edge.at(x, y) * std::min(modelChromaEntry(table, chroma, {x, y}), 128), 7);
  });
}

// `dither` is empty for none.
inline PlaneBuffer<uint8_t> enhanced(ConstPlane<uint8_t> denoised, Signal edge, ConstPlane<uint8_t> dither) {
  return makePlane(edge.size(), [&](int x, int y) {
    const int luma = std::clamp(denoised.at(x, y) + edge.at(x, y), 0, 255);
    // Dither is centred on 128 and added to luma that is already clamped: 250 with an edge of 20
    // and a dither of 120 gives 247, not 255.
    return dither.empty() ? luma : std::clamp(luma + dither.at(x, y) - 128, 0, 255);
  });
}

template <size_t kCount>
std::array<FilterGraph::ShrinkPairs, kCount> pairsOf(const Settings& settings) {
  std::array<FilterGraph::ShrinkPairs, kCount> pairs;
  for (size_t k = 0; k < kCount; ++k) {
    pairs[k] = {settings.mThrPairs[k], settings.mSlpPairs[k], settings.mSlnPairs[k]};
  }
  return pairs;
}

// What MSNoiseEdgeGraph computes, with every plane repeating its own border.
inline PlaneBuffer<uint8_t> noiseAndEdgeOf(const GraphInputs& in, const Settings& settings) {
  const ConstPlane<uint8_t> motionMap = in.motionMap;
  const ModelDenoised denoised = modelWaveletDenoiser(in.image.luma, motionMap, pairsOf<3>(settings));

  const Signals signals = signalsOf(denoised.luma);
  const ModelPlane brightness =
      mapped([&](int low) { return brightnessGain(low, settings.mBrightAdapt, 200); }, denoised.lowPass);
  const ModelPlane halo = mapped([](int m, int l) { return (m >> 2) + (l >> 1); }, signals.m, signals.l);
  const auto gained = [&](Signal signal, int first, FilterGraph::MotionPair total, int shift) {
    const auto totalGainAt = [&](int x, int y) -> int {
      // Equal ends mean a constant gain, whatever the motion map holds.
      if (total.lo == total.hi) return total.lo;
      // `lo` scales with motion and `hi` is the least gain. For {120, 50}, a motion of 127 gives
      // 120 and 255 gives 240, while 0 would give 1 and is raised to 50.
      return std::max<int>(rounded((motionMap.clampedAt(x / 2, y / 2) + 1) * total.lo, 7), total.hi);
    };
    return gainedSignal(signal, brightness, halo, settings, first, totalGainAt, shift);
  };
  // With a gain of 256, a shift of 12 takes the 16-fold s back to luma units, while 10 leaves m at
  // four times that.
  const ModelPlane edge = merged(gained(signals.m, 0, settings.mTotalGain.m, 10),
                                 gained(signals.s, 2, settings.mTotalGain.s, 12));
  return enhanced(denoised.luma, hueReduced(edge, in.image.chroma, *settings.mHueTable), in.dither);
}

// What MSNoiseEdgeGraph computes.
inline PlaneBuffer<uint8_t> noiseAndEdge(ConstNv21 image, ConstPlane<uint8_t> dither,
                                         const Settings& settings) {
  return onGrownPicture({image, dither, settings.mMotionMap},
                        [&](const GraphInputs& grown) { return noiseAndEdgeOf(grown, settings); });
}

}  // namespace arx::test::edge_model
