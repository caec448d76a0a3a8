#include "engine/pipeline/interpolator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "image/fixed_point.h"
#include "support/chroma_edges.h"
#include "support/planes.h"
#include "support/status.h"

namespace arx::test {
namespace {

arx_vexa_buffer_t recordOf(Nv21 image, Rect crop = {}) {
  arx_vexa_buffer_t record;
  record.width = image.luma.width;
  record.height = image.luma.height;
  record.setCrop(crop.empty() ? image.luma.bounds() : crop);
  record.data = image.luma.data;
  return record;
}

Nv21Buffer interpolate(Nv21 source, Size size, Rect crop = {}) {
  Nv21Buffer output = flatImage(size, 1, 1, 1);
  const arx_vexa_buffer_t fused = recordOf(source, crop);
  EXPECT_OK(arx_vexa_interpolator(fused, SubPixelRect::of(fused.crop()), recordOf(output)));
  return output;
}

Nv21Buffer interpolate(Nv21 source, Size size, SubPixelRect window) {
  Nv21Buffer output = flatImage(size, 1, 1, 1);
  EXPECT_OK(arx_vexa_interpolator(recordOf(source), window, recordOf(output)));
  return output;
}

std::array<int, 4> cubicWeights(int phase) {
  const double t = phase / 32.0, t2 = t * t, t3 = t2 * t;
  const auto q12 = [](double twice) { return static_cast<int>(std::round(twice * 2048)); };
  return {q12(-t3 + 2 * t2 - t), q12(3 * t3 - 5 * t2 + 2), q12(-3 * t3 + 4 * t2 + t), q12(t3 - t2)};
}

// Positions are Q5 and lie on the source: from the first pixel's centre to the last's.
int modelPosition(int index, double cropStart, double cropLength, int sourceLength, int outputLength) {
  const float ratio = static_cast<float>(outputLength) / static_cast<float>(cropLength);
  const auto step = static_cast<int64_t>(1.0 / ratio * 262144 + 0.5);
  const int64_t position = (std::llround(cropStart * 262144) + index * step + 4096) >> 13;
  return static_cast<int>(std::clamp<int64_t>(position, 0, 32 * (sourceLength - 1)));
}

// Chroma sample `index` at its centre: crop start + (2 index + 1/2) step, less half a source pixel. It is Q6
// in chroma samples, and lies on them as luma positions lie on the pixels.
int modelChromaPosition(int index, double cropStart, double cropLength, int sourceLength, int outputLength) {
  const float ratio = static_cast<float>(outputLength) / static_cast<float>(cropLength);
  const auto step = static_cast<int64_t>(1.0 / ratio * 262144 + 0.5);
  const int64_t centre = std::llround(cropStart * 262144) + 2 * index * step + ((step - 262144 + 1) >> 1);
  return static_cast<int>(std::clamp<int64_t>((centre + 4096) >> 13, 0, 32 * (sourceLength - 2)));
}

// The source's pixel, or pair, nearest to (x, y): the filters see its edges repeated beyond it.
uint8_t edgeRepeated(ConstPlane<uint8_t> plane, int x, int y, int channels = 1) {
  const int channel = x % channels;
  const int sample = std::clamp(x / channels, 0, plane.width / channels - 1);
  return plane.at(sample * channels + channel, std::clamp(y, 0, plane.height - 1));
}

TEST(Interpolator, MagnifiesAsThePerPixelFormulaDoes) {
  EXPECT_EQ(cubicWeights(2), (std::array{-113, 4058, 159, -8}));
  const struct {
    Size source;
    SubPixelRect crop;
    Size output;
  } cases[] = {
      {{96, 20}, {0, 0, 96, 20}, {192, 40}},
      {{200, 24}, {0, 0, 200, 24}, {201, 24}},  // hardly magnified: a group spans all the bytes of a lookup
      {{160, 40}, {30, 6, 100, 28}, {263, 75}},
      {{160, 40}, {-0.6, 6.7, 151.3, 27.5}, {263, 75}},  // edges inside pixels, and beyond the source
      {{160, 40}, {90.5, 20.25, 72, 21}, {173, 51}},     // beyond the source's right and bottom
      {{4, 4}, {0, 0, 4, 4}, {37, 9}},                   // every tap at both edges at once
      {{8, 4}, {0, 0, 8, 4}, {130, 67}},
      {{9000, 4}, {8800, 0, 200, 4}, {300, 6}},  // positions beyond 32 bits
  };
  for (const auto& test : cases) {
    const Size size = test.source, outputSize = test.output;
    const SubPixelRect crop = test.crop;
    SCOPED_TRACE(testing::Message() << crop.left << ", " << crop.top << ", " << crop.width << " x "
                                    << crop.height << " to " << outputSize);
    const Nv21Buffer source = randomImage(size, 5);
    const auto column = [&](int x) {
      return modelPosition(x, crop.left, crop.width, size.width, outputSize.width);
    };
    const auto row = [&](int y) {
      return modelPosition(y, crop.top, crop.height, size.height, outputSize.height);
    };

    const auto luma = makePlane(outputSize, [&](int x, int y) {
      const int u = column(x), v = row(y);
      const std::array across = cubicWeights(u % 32), down = cubicWeights(v % 32);
      int sum = 0;
      for (int j = 0; j < 4; ++j) {
        int line = 0;
        for (int i = 0; i < 4; ++i) {
          line += across[i] * edgeRepeated(source.luma, u / 32 - 1 + i, v / 32 - 1 + j);
        }
        sum += down[j] * ((line + 128) >> 8);
      }
      return std::clamp((sum + 32768) >> 16, 0, 255);
    });
    const auto chroma = makePlane(Nv21::chromaSize(outputSize), [&](int x, int y) {
      const int u = modelChromaPosition(x / 2, crop.left, crop.width, size.width, outputSize.width);
      const int v = modelChromaPosition(y, crop.top, crop.height, size.height, outputSize.height);
      const int left = u / 64 * 2 + x % 2;
      const auto mix = [](int from, int to, int at) {
        return (from * (64 - at % 64) + to * (at % 64) + 32) >> 6;
      };
      const auto line = [&](int r) {
        return mix(edgeRepeated(source.chroma, left, r, 2), edgeRepeated(source.chroma, left + 2, r, 2), u);
      };
      return mix(line(v / 64), line(v / 64 + 1), v);
    });
    EXPECT_TRUE(sameImage(interpolate(source, outputSize, crop), {luma, chroma}));
  }
}

// The largest distance between a plane and expectedAt(x, y), and where it is.
struct Deviation {
  double size = 0;
  int x = 0, y = 0, value = 0;
};

std::ostream& operator<<(std::ostream& out, const Deviation& deviation) {
  return out << deviation.value << " at (" << deviation.x << ", " << deviation.y << "), off by "
             << deviation.size;
}

Deviation worstDeviation(ConstPlane<uint8_t> plane, auto expectedAt) {
  Deviation worst;
  for (int y = 0; y < plane.height; ++y) {
    for (int x = 0; x < plane.width; ++x) {
      const double size = std::abs(plane.at(x, y) - expectedAt(x, y));
      if (size > worst.size) worst = {size, x, y, plane.at(x, y)};
    }
  }
  return worst;
}

TEST(Interpolator, MagnifiesARampAsItIsUpToTheEdges) {
  // Luma and both chroma channels slope across and down, steeply enough that a sample taken a fraction of a
  // pixel from its place shows.
  constexpr Size kSource{48, 32};
  constexpr double kLumaAcross = 3, kLumaDown = 2;
  const auto luma = [](double x, double y) { return 16 + kLumaAcross * x + kLumaDown * y; };
  const auto v = [](double x, double y) { return 10 + 6 * x + 4 * y; };
  const auto u = [](double x, double y) { return 240 - 4 * x - 6 * y; };
  Nv21Buffer source = flatImage(kSource, 0);
  copyPlane(makePlane(kSource, luma).view(), source.luma);
  copyPlane(
      makePlane(Nv21::chromaSize(kSource), [&](int x, int y) { return x % 2 ? u(x / 2, y) : v(x / 2, y); })
          .view(),
      source.chroma);

  // Each output sample should be the source at its place, or at the nearest place on the source, to within:
  // - luma: half a level for the rounding; the cubic's tap that reads the repeated edge pixel, whose weight
  //   is at most 2/27, times the slope, along each axis; the position's rounding to 1/64 pixel, times the
  //   slope; and 1/32 level for the intermediate rounding, times the 1.15 that the weights' magnitudes add up
  //   to at most. Along a ramp the cubic is exact elsewhere.
  // - chroma, bilinear and so exact on a ramp: half a level for each of its two roundings, and the position's
  //   rounding to 1/128 pair, times the slope.
  const double lumaTolerance = 0.5 + (2.0 / 27 + 1.0 / 64) * (kLumaAcross + kLumaDown) + 1.15 / 32;
  const double chromaTolerance = 1 + (6.0 + 4.0) / 128;

  const struct {
    SubPixelRect window;
    double zoomAcross, zoomDown;
  } cases[] = {
      {{0, 0, 48, 32}, 1.5, 1.5}, {{0, 0, 48, 32}, 2, 2},        {{0, 0, 48, 32}, 4, 4},
      {{0, 0, 48, 32}, 2, 1},     {{0, 0, 32, 20}, 2, 2},        {{16, 12, 32, 20}, 1.5, 1.5},
      {{16, 12, 32, 20}, 4, 4},   {{-0.5, -0.25, 49, 33}, 2, 2}, {{8.25, 6.5, 24, 18}, 2, 2},
  };
  for (const auto& test : cases) {
    const SubPixelRect window = test.window;
    const Size size{static_cast<int>(std::lround(window.width * test.zoomAcross)),
                    static_cast<int>(std::lround(window.height * test.zoomDown))};
    SCOPED_TRACE(testing::Message() << window.left << ", " << window.top << ", " << window.width << " x "
                                    << window.height << " to " << size);
    const double stepX = window.width / size.width, stepY = window.height / size.height;
    const Nv21Buffer output = interpolate(source, size, window);

    // Output pixel 0 lies on the window's first pixel, and a chroma pair between its two luma pixels.
    const auto onLuma = [](double position, int length) { return std::clamp(position, 0.0, length - 1.0); };
    const auto onPairs = [](double lumaPosition, int length) {
      return std::clamp((lumaPosition - 0.5) / 2, 0.0, length / 2 - 1.0);
    };
    const Deviation lumaOff = worstDeviation(output.luma, [&](int x, int y) {
      return luma(onLuma(window.left + x * stepX, kSource.width),
                  onLuma(window.top + y * stepY, kSource.height));
    });
    EXPECT_LE(lumaOff.size, lumaTolerance) << "the luma is " << lumaOff;
    const Deviation chromaOff = worstDeviation(output.chroma, [&](int x, int y) {
      const double across = onPairs(window.left + (x / 2 * 2 + 0.5) * stepX, kSource.width);
      const double down = onPairs(window.top + (2 * y + 0.5) * stepY, kSource.height);
      return x % 2 ? u(across, down) : v(across, down);
    });
    EXPECT_LE(chromaOff.size, chromaTolerance) << "the chroma is " << chromaOff;
  }
}

TEST(Interpolator, PutsChromaEdgesOnLumaEdgesAtAnyScale) {
  constexpr int kSide = 8;
  const Nv21Buffer source = colouredSquares({416, 336}, kSide);
  const Size output{192, 160};
  for (const double zoom : {0.5, 1.5, 2.0, 4.0, 8.0}) {
    const SubPixelRect crop{20.25, 12.5, output.width / zoom, output.height / zoom};
    // The middle of the square from (24, 16).
    const Point middle{static_cast<int>((28 - crop.left) * zoom), static_cast<int>((20 - crop.top) * zoom)};
    const ChromaShift shift = chromaShiftThrough(interpolate(source, output, crop), middle, kSide * zoom);
    EXPECT_TRUE(liesOnLuma(shift)) << shift << " at zoom " << zoom;
  }
}

TEST(Interpolator, CopiesACropOfTheOutputsSize) {
  const Nv21Buffer source = randomImage({80, 74}, 1);
  const Rect crop{6, 4, 64, 66};
  EXPECT_TRUE(sameImage(interpolate(source, crop.size(), crop), source.window(crop)));
}

TEST(Interpolator, FillsEveryByteOfAnyOutputWithAFlatSource) {
  const Nv21Buffer source = flatImage({400, 120}, 77, 200, 31);
  for (const Size size : {Size{399, 119}, {400, 121}, {401, 119}, {65, 300}, {900, 65}, {3, 2}}) {
    EXPECT_TRUE(sameImage(interpolate(source, size), flatImage(size, 77, 200, 31))) << size;
  }
}

TEST(Interpolator, ReducesWithoutAliasingOrShifting) {
  // A ramp under a checkerboard: the board must vanish, and the ramp stay where it is.
  Nv21Buffer source = flatImage({200, 100}, 0);
  const auto ramp = [](double x, double y) { return 40 + x / 2 + y / 2; };
  copyPlane(makePlane({200, 100}, [&](int x, int y) { return ramp(x, y) + 0.25 + ((x + y) % 2 ? 35 : -35); }),
            source.luma);
  copyPlane(makePlane({200, 50}, [](int x, int) { return x % 2 ? 250 - x / 2 : 20 + x / 2; }), source.chroma);

  // The whole source, and a window whose edges cut through pixels.
  for (const SubPixelRect window : {SubPixelRect{0, 0, 200, 100}, SubPixelRect{3.5, 1.25, 190.3, 97.5}}) {
    for (const Size size : {Size{100, 50}, {74, 38}, {30, 22}}) {
      const double stepX = window.width / size.width, stepY = window.height / size.height;
      const auto luma = makePlane(size, [&](int x, int y) {
        return std::lround(ramp(window.left - 0.5 + (x + 0.5) * stepX, window.top - 0.5 + (y + 0.5) * stepY));
      });
      const auto chroma = makePlane(Nv21::chromaSize(size), [&](int x, int) {
        const long pair = std::lround((window.left - 1) / 2 + (x / 2 + 0.5) * stepX);
        return x % 2 ? 250 - pair : 20 + pair;
      });
      const Rect inner{2, 2, size.width - 4, size.height - 4};
      EXPECT_TRUE(
          sameImage(interpolate(source, size, window).window(inner), Nv21{luma, chroma}.window(inner), 1))
          << size << " from " << window.left << ", " << window.top;
    }
  }
}

}  // namespace
}  // namespace arx::test
