// What the two variants of the multi-scale graph compute, on whole planes. `dither` is empty for none.
#pragma once

#include <algorithm>
#include <array>

#include "filtergraph/graphs/ms_noise_edge_graph_lite.h"
#include "support/edge_model.h"

namespace arx::test::edge_model {

// Halves round upward for both signs: 6 becomes 2 and -6 becomes -1.
inline ModelPlane quartered(Signal detail) {
  return mapped([](int value) { return rounded(value, 2); }, detail);
}

// The returned function holds the map's view and the pair by value, but the map's pixels must
// outlive it.
inline auto blendedGain(ConstPlane<uint8_t> motionMap, FilterGraph::MotionPair pair) {
  return [motionMap, pair](int x, int y) { return modelMotionBlend(motionMap, x, y, pair, 8); };
}

// Takes its bands straight from the denoiser instead of blurring the denoised luma again. Hue
// plays no part, so the chroma is not read.
inline PlaneBuffer<uint8_t> enfVariantOf(const GraphInputs& in, const Settings& settings) {
  const ModelDenoised denoised = modelEnfWaveletDenoiser(in.image.luma, in.motionMap, pairsOf<6>(settings));
  const ModelPlane medium = quartered(denoised.detailM);
  const ModelPlane brightness =
      mapped([&](int low) { return brightnessGain(low, settings.mBrightAdapt, 0); }, denoised.lowPass);
  // Medium and large are already quartered, so all three details weigh about a sixteenth.
  const ModelPlane halo = mapped([](int s, int m, int l) { return (s >> 4) + (m >> 2) + (l >> 2); },
                                 denoised.detailS, medium, quartered(denoised.detailL));
  const auto gained = [&](Signal signal, int first, FilterGraph::MotionPair total, int shift) {
    return gainedSignal(signal, brightness, halo, settings, first, blendedGain(in.motionMap, total), shift);
  };
  // Quartering and a shift of 10 together match the small band's shift of 12, so equal gains weigh
  // both bands equally.
  const ModelPlane edge = merged(gained(medium, 0, settings.mTotalGain.m, 10),
                                 gained(denoised.detailS, 2, settings.mTotalGain.s, 12));
  return enhanced(denoised.luma, edge, in.dither);
}

inline PlaneBuffer<uint8_t> enfVariant(ConstNv21 image, ConstPlane<uint8_t> dither,
                                       const Settings& settings) {
  return onGrownPicture({image, dither, settings.mMotionMap},
                        [&](const GraphInputs& grown) { return enfVariantOf(grown, settings); });
}

// Has no coring, halo or brightness gain: each detail is scaled by its motion gain alone. Some of
// the removed noise is then put back.
inline PlaneBuffer<uint8_t> liteVariantOf(const GraphInputs& in,
                                          const FilterGraph::MSNoiseEdgeGraphLite& settings, int levels) {
  const ConstNv21 image = in.image;
  const ModelDenoised denoised = modelWaveletDenoiser(image.luma, in.motionMap, pairsOf<3>(settings), levels);
  const ModelPlane medium = quartered(denoised.detailM);
  const ModelPlane edge = makePlane<int16_t>(image.size(), [&](int x, int y) {
    // The bands are rounded one by one and added as ints, so the sum meets the clamp before it is
    // cut to 16 bits.
    return std::clamp(
        rounded(denoised.detailS.at(x, y) * blendedGain(in.motionMap, settings.mTotalGain.s)(x, y), 12) +
            rounded(medium.at(x, y) * blendedGain(in.motionMap, settings.mTotalGain.m)(x, y), 10),
        -50, 50);
  });
  const PlaneBuffer<uint8_t> sharp =
      enhanced(denoised.luma, hueReduced(edge, image.chroma, *settings.mHueTable), in.dither);

  const int gain = settings.mDitherParams.noiseGain;
  // std::clamp needs its lower bound not to exceed the upper one, so a negative limit becomes 0,
  // which adds no noise.
  const int limit = std::max<int>(settings.mDitherParams.noiseLimit, 0);
  return makePlane(image.size(), [&](int x, int y) {
    // What the denoiser took away, in 4096ths of the gain: a difference of 10 at gain 2048 returns
    // 5, or 3 if that is the limit.
    const int noise = rounded((image.luma.at(x, y) - denoised.luma.at(x, y)) * gain, 12);
    // The noise joins after dithering and its clamp, hence another clamp here.
    return std::clamp(sharp.at(x, y) + std::clamp(noise, -limit, limit), 0, 255);
  });
}

// The content of the output window.
inline PlaneBuffer<uint8_t> liteVariant(ConstNv21 image, ConstPlane<uint8_t> dither,
                                        const FilterGraph::MSNoiseEdgeGraphLite& settings, int levels) {
  return onGrownPicture({image, dither, settings.mMotionMap},
                        [&](const GraphInputs& grown) { return liteVariantOf(grown, settings, levels); });
}

}  // namespace arx::test::edge_model
