// The sharpening kernels one pixel at a time, on whole planes and in 64 bits.
#pragma once

#include <algorithm>
#include <array>
#include <cstdlib>
#include <functional>
#include <span>

#include "image/chroma_lut.h"
#include "support/model_arithmetic.h"
#include "support/planes.h"
#include "tuning/parameters.h"

namespace arx::test::sharpen_model {

using Wide = int64_t;

// Unlike std::clamp this is defined even when low exceeds high; high then wins.
inline Wide limited(Wide value, Wide low, Wide high) { return std::min(std::max(value, low), high); }

// A separable filter at one position of the endless plane at(x, y).
template <typename At>
Wide convolved(At at, int x, int y, std::span<const int16_t> rowTaps, std::span<const int16_t> columnTaps,
               int rowShift, int columnShift) {
  // The row pass is rounded and held to 16 bits before the column pass, so the two cannot be
  // merged into one sum. Both spans need the same length, as the count comes from rowTaps.
  const int count = static_cast<int>(rowTaps.size()), centre = (count - 1) / 2;
  Wide total = 0;
  for (int j = 0; j < count; ++j) {
    Wide sum = 0;
    for (int i = 0; i < count; ++i) sum += Wide{rowTaps[i]} * at(x - centre + i, y - centre + j);
    total += columnTaps[j] * limited(rounded(sum, rowShift), INT16_MIN, INT16_MAX);
  }
  return limited(rounded(total, columnShift), INT16_MIN, INT16_MAX);
}

// What the map-adaptive kernels read beside the luma.
struct Adaptation {
  ConstPlane<uint8_t> chroma;
  ConstPlane<uint16_t> weightSum;
  const ChromaLUT& table;
  // Map pixels per luma pixel, in 32nds: at 16 the map has half the resolution, and luma columns
  // 0, 1, 2 and 3 read map columns 0, 1, 1 and 2.
  int mapStep = 16;

  int weightSumAt(int x, int y) const {
    return weightSum.clampedAt((x * mapStep + 16) >> 5, (y * mapStep + 16) >> 5);
  }
  int chromaGainAt(int x, int y, int bias) const { return modelChromaEntry(table, chroma, {x, y}, bias); }
};

// A parabola that climbs from zero at the coring level to `peak`. With level 64 the slope is 180,
// the clip 176 and the peak 60; a detail of 10 over a coring of 2 gives a ramp of 90, and 60 - 15
// = 45.
inline Wide kneeGain(Wide detail, Wide coring, Wide level) {
  const Wide slope = (level * 90) >> 5, clip = (level * 88) >> 5, peak = (15 * level * level) >> 10;
  const Wide ramp = std::min((std::max<Wide>(std::abs(detail) - coring, 0) * slope) >> 4, clip);
  // The minus sign binds before the shift, so the square's share rounds away from zero: -7396 >> 9
  // is -15, not -14.
  return std::max<Wide>(peak + (-(clip - ramp) * (clip - ramp) >> 9), 0);
}

inline int darkShift(int luma, const std::array<int32_t, 3>& dark) {
  // The first threshold above the luma wins, so they must ascend. The shifts divide the gain by
  // 16, 4 or 2 in the shadows.
  return luma < dark[0] ? 4 : luma < dark[1] ? 2 : luma < dark[2] ? 1 : 0;
}

inline Wide blurDetail(ConstPlane<uint8_t> source, std::span<const int16_t> taps, int x, int y) {
  const auto sampleAt = [&](int column, int row) { return source.clampedAt(column, row); };
  // The shifts remove 18 bits in total, so taps that sum to 512 keep the brightness. The 6 in the
  // row pass leaves three fraction bits for the column pass.
  return source.at(x, y) - convolved(sampleAt, x, y, taps, taps, 6, 12);
}

// The gain is a magnitude; the detail lends it only the direction.
inline Wide moved(int luma, Wide detail, Wide gain) {
  return limited(detail < 0 ? luma - gain : luma + gain, 0, 255);
}

inline PlaneBuffer<uint8_t> unsharpMask(ConstPlane<uint8_t> source, const arx_vexa_sharpen_params_t& params,
                                        const std::array<int32_t, 3>& dark,
                                        const Adaptation* adaptation = nullptr) {
  return makePlane(source.size(), [&](int x, int y) {
    const int luma = source.at(x, y);
    const Wide detail = blurDetail(source, params.coefs, x, y);
    Wide gain = kneeGain(detail, params.coring, params.level) >> darkShift(luma, dark);
    if (adaptation) {
      // Halving comes before the chroma gain, whose rounding would otherwise see another value. A
      // chroma gain of 128 changes nothing.
      if (adaptation->weightSumAt(x, y) < 512) gain >>= 1;
      gain = rounded(gain * adaptation->chromaGainAt(x, y, 0), 7);
    }
    return moved(luma, detail, gain);
  });
}

// The values of a function over a frame and a margin around it.
class Field {
 public:
  // Evaluates the function for the whole area at once, so a Field built on another needs a margin
  // smaller by the reach of its reads.
  template <typename Function>
  Field(Size frame, int margin, Function valueAt)
      : mMargin(margin),
        mValues(makePlane<Wide>({frame.width + 2 * margin, frame.height + 2 * margin},
                                [&](int x, int y) { return valueAt(x - margin, y - margin); })) {}

  // Coordinates are those of the frame, valid from -margin up to the size plus margin, exclusive.
  // Nothing is replicated beyond that.
  Wide operator()(int x, int y) const { return mValues.at(x + mMargin, y + mMargin); }

  // The mean of the rows' means, each as a product with the Q10 `factor`.
  Wide mean(int x, int y, int reach, int factor) const {
    // The factor stands for 1024 / (2 * reach + 1): 205 for a reach of 2 and 341 for 1. Rounding
    // each row first matters to the last bit. A field of 256s gives 1280 * 205 >> 10, which is
    // again 256.
    Wide total = 0;
    for (int j = -reach; j <= reach; ++j) {
      Wide sum = 0;
      for (int i = -reach; i <= reach; ++i) sum += (*this)(x + i, y + j);
      total += rounded(sum * factor, 10);
    }
    return rounded(total * factor, 10);
  }

 private:
  int mMargin;
  PlaneBuffer<Wide> mValues;
};

inline Wide motionFactor(const std::array<int16_t, 3>& motion, Wide weightSum) {
  const auto [low, high, floor] = motion;
  // The Q12 slope climbs from `floor` at `low` to 32 at `high`, where 32 means full strength. With
  // {100, 228, 16} it is 512, so a weight sum of 164 gives 16 + 8 = 24. Equal ends become the
  // steepest slope that the clamp allows.
  const double slope = floor == 32   ? 0
                       : high == low ? 1e9 * (32 - floor)
                                     : (32 - floor) * 4096.0 / (high - low);
  const Wide rise = rounded((weightSum - low) * static_cast<Wide>(std::clamp(slope, 0.0, 32767.0)), 12);
  return std::max<Wide>(std::min<Wide>(floor + rise, 32), floor);
}

inline PlaneBuffer<uint8_t> multiScale(ConstPlane<uint8_t> source, const Adaptation& adaptation,
                                       const MultiScaleSharpenParams& p) {
  const Size size = source.size();
  const auto luma = [&](int x, int y) -> Wide { return source.clampedAt(x, y); };
  const auto blurred = [&](const auto& input, int margin, std::span<const int16_t> taps, int columnShift) {
    return Field(size, margin,
                 [&](int x, int y) { return convolved(std::cref(input), x, y, taps, taps, 6, columnShift); });
  };
  // The margins shrink by the reach of the next filter: blur2 may look one pixel past its own
  // area, blur3 two. The column shift of 8 rather than 12 leaves four fraction bits in blur1,
  // which is why `fine` takes 16 * luma.
  const Field blur1 = blurred(luma, 4, p.ms_coefs3, 8);
  const Field blur2 = blurred(blur1, 3, p.ms_coefs3, 12);
  const Field blur3 = blurred(blur2, 1, p.ms_coefs5, 12);
  const Field medium(size, 3, [&](int x, int y) { return blur1(x, y) - blur2(x, y); });
  const Field fine(size, 3, [&](int x, int y) { return 16 * luma(x, y) - blur1(x, y); });

  const auto ramp = [](Wide value, int threshold, int slope, int bits = 0) {
    return limited(((value - threshold) * slope) >> bits, 0, 256);
  };
  const auto haloSignal = [&](int x, int y) {
    const Wide coarse = blur2(x, y) - blur3(x, y);
    if (p.variant == 1) return (medium(x, y) >> 2) + (coarse >> 1);
    // The fine band counts double in the last two rows and outside the frame above and below.
    // Those outer rows are reached because the gains carry a margin of 1.
    return (fine(x, y) >> (y < 0 || y >= size.height - 2 ? 4 : 5)) + (medium(x, y) >> 2) + (coarse >> 2);
  };
  // `first` is the index of the band's first value in each group of the tuning.
  const auto gainsOf = [&](const Field& detail, int first) {
    // The margin of 3 covers the gains' margin of 1 plus the reach of 2 in coring.mean().
    const Field coring(size, 3, [&](int x, int y) {
      return ramp(std::abs(detail(x, y)), p.coring[first], p.coring[first + 1]);
    });
    return Field(size, 1, [&](int x, int y) {
      const Wide brightness = rounded(blur3(x, y), 4);
      // Highlights lose gain through the first ramp. Below the `bright` threshold the second ramp
      // is zero, and the full extra of 16 * bright[2] is added.
      const Wide gain = 256 - ramp(brightness, p.saturation[0], p.saturation[1], 5) +
                        (((256 - ramp(brightness, p.bright[0], p.bright[1])) * p.bright[2]) >> 4);
      const auto side = [&](Wide signal, int floor) {
        return std::max<Wide>(256 - ramp(signal, p.halo[first], p.halo[first + 1]), floor);
      };
      const Wide signal = haloSignal(x, y);
      // Overshoot and undershoot are damped separately, each down to its own floor. The product of
      // two Q8 factors returns to Q8.
      const Wide halo = rounded(side(signal, p.halo[first + 4]) * side(-signal, p.halo[first + 5]), 8);
      return rounded(halo * rounded(gain * coring.mean(x, y, 2, 205), 8), 8);
    });
  };
  const Field mediumGains = gainsOf(medium, 0), fineGains = gainsOf(fine, 2);

  return makePlane(size, [&](int x, int y) {
    const auto weight = [&](const Field& gains, int total) {
      return limited(rounded(gains.mean(x, y, 1, 341) * total, 8), INT16_MIN, INT16_MAX);
    };
    // Both bands carry four fraction bits and their weights eight, so 12 restores pixel units; the
    // shift of 10 makes the medium band count four times as much.
    Wide edge = rounded(fine(x, y) * weight(fineGains, p.gain[1]), 12) +
                rounded(medium(x, y) * weight(mediumGains, p.gain[0]), 10);
    // The limit of 50 applies before the chroma and motion gains, so a chroma gain above 128 can
    // still carry the edge past it.
    edge = rounded(limited(edge, -50, 50) * adaptation.chromaGainAt(x, y, 2), 7);
    edge = rounded(edge * motionFactor(p.motion, adaptation.weightSumAt(x, y)), 5);
    const Wide v = rounded((luma(x, y) + edge - p.contrast[0]) * p.contrast[1], 8);
    // Mixes v with v * v / 256 in the ratio contrast[2] to 256 - contrast[2]. For v = 128 and a
    // contrast[2] of 64 that is 16 + 96 = 112.
    return limited(rounded(v * p.contrast[2] * v, 16) + rounded(v * (256 - p.contrast[2]), 8), 0, 255);
  });
}

}  // namespace arx::test::sharpen_model
