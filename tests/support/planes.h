// Planes for tests, and ways to compare them.
// All are exactly sized, so the address sanitizer sees an overrun.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <ostream>
#include <type_traits>

#include "image/buffer.h"
#include "support/random.h"

namespace arx {

inline std::ostream& operator<<(std::ostream& out, Size size) {
  return out << size.width << "x" << size.height;
}
inline std::ostream& operator<<(std::ostream& out, Rect rect) {
  return out << rect.size() << " at (" << rect.left << ", " << rect.top << ")";
}

namespace test {

// The plane whose element (x, y) is valueAt(x, y): the shape of most naive models.
template <typename T = uint8_t, typename Function>
PlaneBuffer<T> makePlane(Size size, Function valueAt) {
  PlaneBuffer<T> plane;
  if (failed(plane.allocate(size))) std::abort();
  for (int y = 0; y < size.height; ++y) {
    for (int x = 0; x < size.width; ++x) plane.at(x, y) = static_cast<T>(valueAt(x, y));
  }
  return plane;
}

template <typename T = uint8_t>
PlaneBuffer<T> flatPlane(Size size, std::type_identity_t<T> value) {
  return makePlane<T>(size, [value](int, int) { return value; });
}

template <typename T = uint8_t>
PlaneBuffer<T> randomPlane(Size size, uint32_t seed, int low = std::numeric_limits<T>::min(),
                           int high = std::min<int64_t>(std::numeric_limits<T>::max(), INT32_MAX)) {
  Random random(seed);
  return makePlane<T>(size, [&](int, int) { return random.between(low, high); });
}

template <typename T>
PlaneBuffer<std::remove_const_t<T>> copyOf(Plane<T> plane) {
  return makePlane<std::remove_const_t<T>>(plane.size(), [plane](int x, int y) { return plane.at(x, y); });
}

// The plane grown by `across` elements and `down` rows on each side, each new element a copy of the nearest.
template <typename T>
PlaneBuffer<std::remove_const_t<T>> grownPlane(Plane<T> plane, int across, int down) {
  if (plane.empty()) return {};
  return makePlane<std::remove_const_t<T>>(
      {plane.width + 2 * across, plane.height + 2 * down},
      [&](int x, int y) { return plane.clampedAt(x - across, y - down); });
}

Nv21Buffer flatImage(Size size, uint8_t luma, uint8_t v = kNeutralChroma, uint8_t u = kNeutralChroma);
Nv21Buffer randomImage(Size size, uint32_t seed);
Nv21Buffer copyOf(ConstNv21 image);
// The image grown by an even `border` of pixels on each side, as grownPlane grows a plane.
Nv21Buffer grownImage(ConstNv21 image, int border);

// EXPECT_TRUE(samePlane(actual, expected)) names the first element that is off by more than `tolerance`.
template <typename A, typename B>
testing::AssertionResult samePlane(Plane<A> actual, Plane<B> expected, int tolerance = 0) {
  if (actual.size() != expected.size()) {
    return testing::AssertionFailure() << "the size is " << actual.size() << ", not " << expected.size();
  }
  for (int y = 0; y < actual.height; ++y) {
    for (int x = 0; x < actual.width; ++x) {
      const int64_t is = actual.at(x, y), shouldBe = expected.at(x, y);
      if (std::abs(is - shouldBe) <= tolerance) continue;
      return testing::AssertionFailure()
             << "(" << x << ", " << y << ") of " << actual.size() << " is " << is << ", not " << shouldBe;
    }
  }
  return testing::AssertionSuccess();
}

testing::AssertionResult sameImage(ConstNv21 actual, ConstNv21 expected, int tolerance = 0);

// Peak signal-to-noise ratio in dB; infinite for equal planes.
double psnr(ConstPlane<uint8_t> actual, ConstPlane<uint8_t> truth);

}  // namespace test
}  // namespace arx
