// Where the pixels of an output plane lie in the source.
#pragma once

#include <cmath>
#include <cstdint>

#include "filtergraph/image_desc.h"
#include "image/chroma_siting.h"
#include "image/fixed_point.h"
#include "image/geometry.h"
#include "image/transform.h"

namespace arx::FilterGraph {

// The distance between two output pixels in Q5 source pixels, truncated. It serves both axes.
constexpr int samplingStep(int sourceWidth, int outputWidth) {
  return sourceWidth * kPositionOne / outputWidth;
}

// The output pixels laid over the reference frame. Pixels are counted in luma units: a chroma pair has the
// column of its first element and twice its row. Positions are in Q5 luma pixels, and chroma reads them as
// Q6 pairs and rows.
//
// A chroma pair is placed at its centre, as luma pixels are at theirs: the origin of a chroma grid lies
// chromaCentring() beyond that of its luma. A transform maps these positions as they are, origin included,
// so that the identity samples exactly where the resize does.
struct SamplingGrid {
  int step = kPositionOne;
  Point origin;  // the position of output pixel (0, 0)

  // The grid of a node. It is the same for every tile: one that does not span the output's width takes the
  // step and the left edge from the whole areas, not from its own rounded share of them.
  static constexpr SamplingGrid between(const ImageDesc& in, const ImageDesc& out, int channels) {
    const bool spansOutput = columnsOf(out.calcRect()) == columnsOf(out.input);
    const Rect source = spansOutput ? in.calcRect() : in.input;
    const int step = samplingStep(source.width, out.input.width);
    const int centring = channels == 2 ? chromaCentring(step, kPositionOne) : 0;
    return {step, {source.left * kPositionOne + centring, in.input.top * channels * kPositionOne + centring}};
  }

  constexpr Point positionOf(Point pixel) const {
    return {origin.x + step * pixel.x, origin.y + step * pixel.y};
  }

  // The two coordinates in the frame along an output row, from `pixel` on.
  struct Ramps {
    PositionRamp x;
    PositionRamp y;

    constexpr Ramps from(int i) const { return {x.from(i), y.from(i)}; }
    constexpr Point start() const { return {x.start, y.start}; }
  };

  constexpr Ramps rampsOf(Point pixel, const AffineTransform& t) const {
    return {PositionRamp::rounded(t.tx, dot(t.a, t.b, pixel), t.a * step),
            PositionRamp::rounded(t.ty, dot(t.c, t.d, pixel), t.c * step)};
  }

  constexpr Point positionOf(Point pixel, const AffineTransform& t) const {
    return rampsOf(pixel, t).start();
  }

  // Rounds as the affine map does, and equals it when g and h are 0.
  Point positionOf(Point pixel, const PerspectiveTransform& t) const {
    const auto denominator = static_cast<double>(depthOf(pixel, t));
    const auto along = [&](int perX, int perY, int shift) {
      const auto affine = static_cast<double>(dot(perX, perY, pixel) + int64_t{shift} * kLinearOne);
      const double position = affine * step * (1 << (kProjectiveBits - kLinearBits)) / denominator;
      return std::clamp(truncateSaturated(std::floor(position + 0.5)), -kFarAway, kFarAway);
    };
    return {along(t.a, t.b, t.tx), along(t.c, t.d, t.ty)};
  }

  // The perspective denominator times the step: g and h are per output pixel. It is 0 on the horizon.
  constexpr int64_t depthOf(Point pixel, const PerspectiveTransform& t) const {
    return dot(t.g, t.h, pixel) + (int64_t{step} << kProjectiveBits);
  }

 private:
  static constexpr int kFarAway = 1 << 28;  // outside any plane, yet safe to add to

  constexpr int64_t dot(int perX, int perY, Point pixel) const {
    const Point position = positionOf(pixel);
    return int64_t{perX} * position.x + int64_t{perY} * position.y;
  }
};

}  // namespace arx::FilterGraph
