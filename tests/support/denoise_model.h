// The wavelet levels of the multi-scale graphs, the noise map and the motion map on whole planes, in plain
// integer arithmetic. Every plane replicates its border and keeps the low 16 bits of its values; grownPlane
// gives what a tile with a margin sees instead.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <utility>

#include "filtergraph/graphs/motion_map.h"
#include "filtergraph/graphs/noise_map.h"
#include "filtergraph/graphs/wavelet_denoiser.h"
#include "support/bilinear_model.h"
#include "support/model_arithmetic.h"
#include "support/planes.h"
#include "support/wavelet_model.h"

namespace arx::test {

using ModelPlane = PlaneBuffer<int16_t>;

// Beyond the reach of every graph of wavelet levels: a model run on a picture grown by this much gives the
// picture's own pixels as an endless picture would. Even, so that it splits no chroma pair or map sample.
inline constexpr int kModelBorder = 24;

// A pair blended by the motion map at luma pixel (x, y), on a scale of 7 or 8 bits.
inline int modelMotionBlend(ConstPlane<uint8_t> motionMap, int x, int y, FilterGraph::MotionPair pair,
                            int bits) {
  const int top = (1 << bits) - 1, m = std::min<int>(motionMap.clampedAt(x / 2, y / 2), top);
  return ((m + 1) * pair.lo + (top - m) * pair.hi + (1 << (bits - 1))) >> bits;
}

// The four corners from `before` pixels above and left of (x, y) to `after` below and right of it.
struct ModelCorners {
  int before;
  int after;

  // With the given signs on the right column and the lower row.
  int operator()(Plane<int16_t> plane, int x, int y, int signX, int signY) const {
    const auto row = [&](int v) {
      return plane.clampedAt(x - before, v) + signX * plane.clampedAt(x + after, v);
    };
    return row(y - before) + signY * row(y + after);
  }
};

struct ModelBands {
  ModelPlane ll, hl, lh, hh;

  // What each detail band gives back to the pixel.
  int horz(ModelCorners corners, int x, int y) const { return corners(hl, x, y, -1, 1); }
  int vert(ModelCorners corners, int x, int y) const { return corners(lh, x, y, 1, -1); }
  int diag(ModelCorners corners, int x, int y) const { return corners(hh, x, y, -1, -1); }
};

// One level. shrink(band, value, x, y) is asked for the bands LL, HL, LH and HH as 0 to 3.
template <typename Shrink>
ModelBands modelSplit(Plane<int16_t> input, int level, Shrink shrink) {
  const ModelCorners corners{level, std::max(level, 1)};
  const auto band = [&](int index, int signX, int signY) {
    return makePlane<int16_t>(input.size(), [&](int x, int y) {
      return shrink(index, static_cast<int16_t>(signX * signY * corners(input, x, y, signX, signY)), x, y);
    });
  };
  return {band(0, 1, 1), band(1, -1, 1), band(2, 1, -1), band(3, -1, -1)};
}

inline ModelPlane modelDetail(const ModelBands& bands, ModelCorners corners, int shift) {
  return makePlane<int16_t>(bands.hl.size(), [&](int x, int y) {
    const int sum = bands.horz(corners, x, y) + bands.vert(corners, x, y) + bands.diag(corners, x, y);
    return (sum + (1 << shift) / 2) >> shift;
  });
}

template <typename Sum = int16_t>
ModelPlane modelCornerMean(Plane<int16_t> plane, ModelCorners corners, int addend = 2, int shift = 2) {
  return makePlane<int16_t>(plane.size(), [&](int x, int y) {
    return (static_cast<Sum>(corners(plane, x, y, 1, 1)) + addend) >> shift;
  });
}

inline ModelPlane modelDetailM(const ModelBands& level1) {
  return modelCornerMean(modelDetail(level1, {1, 1}, 2), {1, 0});
}

// The denoised luma and its parts. A part that the levels built do not give is 0.
struct ModelDenoised {
  PlaneBuffer<uint8_t> luma;
  ModelPlane lowPass;  // 16 times pixel scale; 4 times with one level
  ModelPlane detailS, detailM, detailL;
};

// Everything below level 0, and the sum. split(plane, level) gives the shrunk bands of levels 1 and 2.
template <typename Split>
ModelDenoised modelCoarserLevels(Plane<int16_t> low0, ModelPlane detailS, int levels, Split split) {
  const Size size = low0.size();
  ModelDenoised out{{},
                    modelCornerMean(low0, {1, 0}),
                    std::move(detailS),
                    flatPlane<int16_t>(size, 0),
                    flatPlane<int16_t>(size, 0)};
  if (levels >= 2) {
    const ModelBands level1 = split(low0, 1);
    out.detailM = modelDetailM(level1);
    out.lowPass = modelCornerMean(modelCornerMean(level1.ll, {1, 1}), {1, 0});
    if (levels == 3) {
      const ModelBands level2 = split(level1.ll, 2);
      const ModelPlane detail = makePlane<int16_t>(size, [&](int x, int y) {
        return (((level2.horz({2, 2}, x, y) + 2) >> 2) + ((level2.vert({2, 2}, x, y) + 2) >> 2) +
                ((level2.diag({2, 2}, x, y) + 2) >> 2) + 2) >>
               2;
      });
      out.detailL = modelCornerMean(modelCornerMean(detail, {1, 1}), {1, 0});
      const ModelPlane low = modelCornerMean<uint16_t>(level2.ll, {2, 2});
      out.lowPass = modelCornerMean<uint16_t>(modelCornerMean<uint16_t>(low, {1, 1}), {1, 0}, 10, 4);
    }
  }
  out.luma = makePlane(size, [&](int x, int y) {
    const int16_t sum = out.detailS.at(x, y) + out.detailM.at(x, y) + out.detailL.at(x, y) +
                        out.lowPass.at(x, y) * (levels == 1 ? 4 : 1);
    return std::clamp((sum + 8) >> 4, 0, 255);
  });
  return out;
}

// What addWaveletDenoiser computes.
inline ModelDenoised modelWaveletDenoiser(ConstPlane<uint8_t> luma, ConstPlane<uint8_t> motionMap,
                                          std::span<const FilterGraph::ShrinkPairs, 3> pairs,
                                          int levels = 3) {
  const auto split = [&](Plane<int16_t> input, int level) {
    const FilterGraph::ShrinkPairs& own = pairs[(level + 2) % 3];
    return modelSplit(input, level, [&](int band, int value, int x, int y) {
      const auto at = [&](FilterGraph::MotionPair pair) {
        return modelMotionBlend(motionMap, x, y, pair, 7);
      };
      return band == 0 ? value : value - modelNoisePart(value, at(own.thr), at(own.slp), at(own.sln));
    });
  };
  const ModelBands level0 = split(modelWidened(luma), 0);
  return modelCoarserLevels(level0.ll, modelDetail(level0, {1, 0}, 0), levels, split);
}

// What addEnfWaveletDenoiser computes.
inline ModelDenoised modelEnfWaveletDenoiser(ConstPlane<uint8_t> luma, ConstPlane<uint8_t> motionMap,
                                             std::span<const FilterGraph::ShrinkPairs, 6> pairs) {
  // `pairOfBand` is -1 for a band that stays as it is.
  const auto split = [&](Plane<int16_t> input, int level, std::array<int, 4> pairOfBand) {
    return modelSplit(input, level, [&](int band, int value, int x, int y) {
      if (pairOfBand[band] < 0) return value;
      const auto at = [&](FilterGraph::MotionPair pair) {
        return modelMotionBlend(motionMap, x, y, pair, 8);
      };
      const FilterGraph::ShrinkPairs& own = pairs[pairOfBand[band]];
      const int t = at(own.thr), p = at(own.slp), n = at(own.sln), m = std::abs(value);
      const int16_t noise = m < t ? (m * p + 128) >> 8 : (((n + p) * t + 128) >> 8) - ((m * n + 128) >> 8);
      return noise <= 0 ? value : value < 0 ? value + noise : value - noise;
    });
  };
  const auto rebuilt = [&](const ModelBands& bands) {
    return makePlane<int16_t>(luma.size(), [&](int x, int y) {
      const int16_t first = ModelCorners{1, 1}(bands.ll, x, y, 1, 1) + bands.vert({1, 1}, x, y);
      const int16_t second = bands.horz({1, 1}, x, y) + bands.diag({1, 1}, x, y);
      return (first + second + 2) >> 2;
    });
  };

  ModelBands level0 = split(modelWidened(luma), 0, {-1, -1, -1, -1});
  level0.hl = rebuilt(split(level0.hl, 1, {2, 4, 3, 5}));
  level0.lh = rebuilt(split(level0.lh, 1, {2, 3, 4, 5}));
  ModelPlane detailS = makePlane<int16_t>(luma.size(), [&](int x, int y) {
    return ((level0.vert({1, 0}, x, y) + 2) >> 2) + ((level0.horz({1, 0}, x, y) + 2) >> 2);
  });
  return modelCoarserLevels(level0.ll, std::move(detailS), 3, [&](Plane<int16_t> input, int level) {
    return split(input, level, {-1, level - 1, level - 1, level - 1});
  });
}

// The planes end with the crop's last column; on its other sides the frame goes on.
inline PlaneBuffer<uint8_t> modelNoiseMap(ConstPlane<uint8_t> luma, Rect crop, Size mapSize,
                                          const FilterGraph::NoiseMapParams& params) {
  const auto split = [&](Plane<int16_t> input, int level) {
    return modelSplit(input, level, [&](int band, int value, int, int) {
      return band == 0 || std::abs(value) <= params.noiseThreshold[level] ? value : 0;
    });
  };
  const Rect computed{0, 0, crop.right(), luma.height};
  const ModelBands level0 = split(modelWidened(luma), 0);
  const ModelPlane small = modelDetail(level0, {1, 0}, 2);
  const ModelPlane mid = modelDetailM(split(level0.ll.window(computed), 1));

  const int limit = std::min<int>(params.noiseLimit, 127);
  auto map = makePlane(computed.size(), [&](int x, int y) {
    const int noise = (small.at(x, y) + ((mid.at(x, y) + 2) >> 2) + 2) >> 2;
    return 128 + std::clamp((noise * params.noiseGain + 2048) >> 12, -limit, limit);
  });
  return crop == Rect::of(mapSize) ? copyOf(map.window(crop)) : resizeModel<uint8_t>(map, crop, mapSize);
}

inline PlaneBuffer<uint8_t> modelMotionMap(ConstPlane<uint16_t> weightSum, Size mapSize,
                                           const FilterGraph::MotionMapParams& params) {
  const int step = weightSum.size() == mapSize ? 1 : 2;
  const int span = (params.frameCount - 1) * params.refWeight;
  const int64_t scale = span > 0 ? (params.sevenBit ? 9830400 : 19660800) / span : 0;
  const int centreX = mapSize.width >> 4, centreY = mapSize.height >> 4;
  const int falloff = params.radial && centreY > 0 ? 65536 / centreY / 4 : 0;

  return makePlane(mapSize, [&](int x, int y) {
    const int hue = modelChromaEntry(*params.hueTable, params.chroma, {2 * x, 2 * y});
    const int64_t rise = weightSum.at(step * x, step * y) - params.refWeight;
    const int64_t term = std::clamp<int64_t>((rise * scale) >> 16, 0, params.sevenBit ? 127 : 255);
    const int64_t value = std::min<int64_t>((term * hue + 64) >> 7, 255);
    const int distance =
        std::max(std::abs((y >> 3) - centreY) - centreY * 4 / 6 + std::abs((x >> 3) - centreX), 0);
    return std::max<int64_t>(value - ((2 * falloff * ((value * distance + 1) >> 1)) >> 16), 0);
  });
}

}  // namespace arx::test
