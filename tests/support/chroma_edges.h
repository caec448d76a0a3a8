// Whether a resampled picture's chroma edges lie on its luma edges.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

#include "support/planes.h"

namespace arx::test {

struct SquareColour {
  uint8_t y, v, u;
};

// A checkerboard of two colours that differ in luma and chroma alike.
inline constexpr SquareColour kSquareColours[2] = {{60, 200, 70}, {190, 80, 180}};

// Squares of `side` luma pixels each way, `side` even, so that every chroma pair lies inside one of them.
inline Nv21Buffer colouredSquares(Size size, int side) {
  const auto colourAt = [side](int x, int y) { return kSquareColours[(x / side + y / side) % 2]; };
  Nv21Buffer image = flatImage(size, 0);
  copyPlane(makePlane(size, [&](int x, int y) { return colourAt(x, y).y; }).view(), image.luma);
  copyPlane(makePlane(Nv21::chromaSize(size),
                      [&](int x, int y) {
                        const SquareColour colour = colourAt(x & ~1, 2 * y);
                        return x % 2 ? colour.u : colour.v;
                      })
                .view(),
            image.chroma);
  return image;
}

// Where the edges lie along `count` samples, sample i being valueAt(i), in samples from the first. An edge
// from one level to the other lies where as much of the change is still to come as has already been made:
// that is where a sharp step would be, and no resampling kernel moves it. An edge reaches half way to its
// neighbours, and only those that have one on either side are found.
inline std::vector<double> edgesOf(int count, auto valueAt, double low, double high) {
  std::vector<double> crossings;
  const double middle = (low + high) / 2;
  for (int i = 0; i + 1 < count; ++i) {
    const double from = valueAt(i) - middle, to = valueAt(i + 1) - middle;
    if ((from < 0) != (to < 0)) crossings.push_back(i + from / (from - to));
  }
  std::vector<double> edges;
  for (size_t j = 1; j + 1 < crossings.size(); ++j) {
    const int first = static_cast<int>(std::ceil((crossings[j - 1] + crossings[j]) / 2));
    const int last = static_cast<int>(std::floor((crossings[j] + crossings[j + 1]) / 2));
    const double to = valueAt(last) > valueAt(first) ? high : low, from = low + high - to;
    double toCome = 0;
    for (int i = first; i <= last; ++i) toCome += (to - valueAt(i)) / (to - from);
    edges.push_back(first - 0.5 + toCome);
  }
  return edges;
}

struct EdgeShift {
  double mean = std::numeric_limits<double>::quiet_NaN();
  int edges = 0;
};

// The mean distance from each luma edge to its chroma edge, in chroma samples, where chroma sample c lies at
// luma position 2 c + 1/2, between its two luma pixels, and the number of edges that have one. Edges lie
// `spacing` luma samples apart, and a chroma edge belongs to a luma edge within a quarter of that.
inline EdgeShift edgeShift(const std::vector<double>& luma, const std::vector<double>& chroma,
                           double spacing) {
  double sum = 0;
  int edges = 0;
  for (const double edge : luma) {
    const double expected = (edge - 0.5) / 2;
    for (const double c : chroma) {
      if (std::abs(c - expected) >= spacing / 8) continue;
      sum += c - expected;
      ++edges;
    }
  }
  return {edges ? sum / edges : std::numeric_limits<double>::quiet_NaN(), edges};
}

struct ChromaShift {
  double across;  // along luma row `pixel.y` and its chroma row
  double down;    // along luma column `pixel.x` and the chroma column of its pair's V
  int edges;      // the fewer of those measured on the two lines
};

// How far a picture of colouredSquares() shows its chroma edges beyond its luma edges, through `pixel`, where
// the squares' sides are `spacing` pixels.
inline ChromaShift chromaShiftThrough(ConstNv21 image, Point pixel, double spacing) {
  const auto [low, high] = std::minmax(kSquareColours[0].y, kSquareColours[1].y);
  const auto [lowV, highV] = std::minmax(kSquareColours[0].v, kSquareColours[1].v);
  const ConstPlane<uint8_t> luma = image.luma, chroma = image.chroma;
  const Point pair{pixel.x & ~1, pixel.y / 2};
  const auto lumaAcross = edgesOf(
      luma.width, [&](int x) { return luma.at(x, pixel.y); }, low, high);
  const auto lumaDown = edgesOf(
      luma.height, [&](int y) { return luma.at(pixel.x, y); }, low, high);
  const auto chromaAcross = edgesOf(
      chroma.width / 2, [&](int x) { return chroma.at(2 * x, pair.y); }, lowV, highV);
  const auto chromaDown = edgesOf(
      chroma.height, [&](int y) { return chroma.at(pair.x, y); }, lowV, highV);
  const EdgeShift across = edgeShift(lumaAcross, chromaAcross, spacing);
  const EdgeShift down = edgeShift(lumaDown, chromaDown, spacing);
  return {across.mean, down.mean, std::min(across.edges, down.edges)};
}

// Chroma edges lie on their luma edges when they are within a tenth of a chroma sample of them both ways.
inline bool liesOnLuma(const ChromaShift& shift) {
  constexpr double kTolerance = 0.1;  // chroma samples
  return std::abs(shift.across) <= kTolerance && std::abs(shift.down) <= kTolerance && shift.edges > 0;
}

inline std::ostream& operator<<(std::ostream& out, const ChromaShift& shift) {
  return out << "chroma shifted by " << shift.across << " across and " << shift.down << " down over "
             << shift.edges << " edges";
}

}  // namespace arx::test
