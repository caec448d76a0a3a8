/*
 * Joins the plane helpers into builders and comparisons for whole NV21 images. A builder makes
 * luma and chroma as separate planes and hands them to imageOf, which copies both into one new
 * image and aborts if the allocation fails. sameImage compares luma, then chroma, and stops at the
 * first plane that differs.
 */
#include "support/planes.h"

#include <cmath>

namespace arx::test {
namespace {

Nv21Buffer imageOf(ConstPlane<uint8_t> luma, ConstPlane<uint8_t> chroma) {
  Nv21Buffer image;
  if (failed(image.allocate(luma.size()))) std::abort();
  copyImage({luma, chroma}, image);
  return image;
}

}  // namespace

Nv21Buffer flatImage(Size size, uint8_t luma, uint8_t v, uint8_t u) {
  return imageOf(flatPlane(size, luma),
                 makePlane(Nv21::chromaSize(size), [=](int x, int) { return x % 2 ? u : v; }));
}

Nv21Buffer randomImage(Size size, uint32_t seed) {
  // The complemented seed gives the chroma a sequence of its own rather than the luma's over
  // again.
  return imageOf(randomPlane(size, seed), randomPlane(Nv21::chromaSize(size), ~seed));
}

Nv21Buffer copyOf(ConstNv21 image) { return imageOf(image.luma, image.chroma); }

Nv21Buffer grownImage(ConstNv21 image, int border) {
  return imageOf(grownPlane(image.luma, border, border), grownPlane(image.chroma, border, border / 2));
}

testing::AssertionResult sameImage(ConstNv21 actual, ConstNv21 expected, int tolerance) {
  if (auto luma = samePlane(actual.luma, expected.luma, tolerance); !luma) return luma << " in the luma";
  if (auto chroma = samePlane(actual.chroma, expected.chroma, tolerance); !chroma) {
    return chroma << " in the chroma";
  }
  return testing::AssertionSuccess();
}

double psnr(ConstPlane<uint8_t> actual, ConstPlane<uint8_t> truth) {
  int64_t squares = 0;
  for (int y = 0; y < truth.height; ++y) {
    for (int x = 0; x < truth.width; ++x) {
      const int error = actual.at(x, y) - truth.at(x, y);
      squares += error * error;
    }
  }
  // An error of one level in every sample gives 10 * log10(65025), about 48.1 dB. Equal planes
  // divide by zero in floating point, hence infinity.
  return 10 * std::log10(255.0 * 255.0 * truth.size().area() / static_cast<double>(squares));
}

}  // namespace arx::test
