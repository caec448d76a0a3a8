// The second engine's edge strengths, denominators and frame weights, over whole planes and in wide integers.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "support/planes.h"

namespace arx::test {

// Rounds down, so an odd last row or column has no entry of its own.
inline Size halfOf(Size size) { return {size.width / 2, size.height / 2}; }

inline int modelEdgeStrength(ConstPlane<uint8_t> plane, int x, int y) {
  const auto across = [&](int dx, int dy) {
    return std::abs(plane.clampedAt(x - dx, y - dy) - plane.clampedAt(x + dx, y + dy));
  };
  // The two diagonals count as one direction, by their rounded mean. A vertical step from 0 to 100
  // gives 100 + 0 + 100 = 200.
  return across(1, 0) + across(0, 1) + (across(1, 1) + across(1, -1) + 1) / 2;
}

inline int sumOf5x5(ConstPlane<int> plane, int x, int y) {
  int sum = 0;
  for (int k = 0; k < 25; ++k) sum += plane.clampedAt(x + k % 5 - 2, y + k / 5 - 2);
  return sum;
}

inline PlaneBuffer<uint16_t> modelEdgeMap(ConstPlane<uint8_t> luma) {
  // Keeps every second pixel without averaging and rounds the size up. For a width of 7 there are
  // 4 columns here but 3 in the map, so the last one serves only as a neighbour.
  const auto thinned = makePlane({(luma.width + 1) / 2, (luma.height + 1) / 2},
                                 [&](int x, int y) { return luma.at(2 * x, 2 * y); });
  const auto strengths =
      makePlane<int>(thinned.size(), [&](int x, int y) { return modelEdgeStrength(thinned, x, y); });
  // A uniform strength of 200 gives (5000 + 64) / 128 = 39.
  return makePlane<uint16_t>(halfOf(luma.size()),
                             [&](int x, int y) { return (sumOf5x5(strengths, x, y) + 64) / 128; });
}

inline int modelMeanDifference(ConstPlane<uint8_t> frame, ConstPlane<uint8_t> reference, int x, int y) {
  // Starting at 2 rounds the quarter to nearest, with halves upwards: differences that sum to -6
  // give -1. The sign survives until the caller squares the result.
  int sum = 2;
  for (int k = 0; k < 4; ++k) {
    sum += frame.at(2 * x + k % 2, 2 * y + k / 2) - reference.at(2 * x + k % 2, 2 * y + k / 2);
  }
  return sum >> 2;
}

// No error and no sum of errors is limited here.
inline PlaneBuffer<uint8_t> modelWeights(ConstNv21 frame, ConstNv21 reference,
                                         ConstPlane<uint16_t> denominators, int refWeight, int wmult,
                                         int chromaDS) {
  const auto errors = makePlane<int>(denominators.size(), [&](int x, int y) {
    int chroma = 0;
    for (const int byte : {2 * x, 2 * x + 1}) {
      // Each chroma difference is capped at 128 before squaring, while the luma mean is not
      // capped.
      const int difference = std::min(std::abs(frame.chroma.at(byte, y) - reference.chroma.at(byte, y)), 128);
      chroma += difference * difference;
    }
    const int luma = modelMeanDifference(frame.luma, reference.luma, x, y);
    const int denominator = denominators.at(x, y);
    // A zero denominator counts as no error, which leaves the weight to the neighbours. The chroma
    // quotient is truncated before the luma is added.
    return denominator == 0 ? 0 : (luma * luma + chroma / (chromaDS == 2 ? 4 : 1)) / denominator;
  });
  return makePlane(errors.size(), [&](int x, int y) {
    // With a refWeight of 64, a wmult of 2 and errors of 8 throughout, 204 / 8 = 25 and the weight
    // is 14. The 64-bit product keeps a large wmult from overflowing before the floor at zero.
    return std::max<int64_t>(refWeight - int64_t{wmult} * ((sumOf5x5(errors, x, y) + 4) / 8), 0);
  });
}

}  // namespace arx::test
