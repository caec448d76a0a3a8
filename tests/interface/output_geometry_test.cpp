// Where the picture lies: the output must show the zoom window, neither stretched nor shifted, on fusion
// grids of any size. Both engines, through the exported functions.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "image/fixed_point.h"
#include "interface/frame_geometry.h"
#include "support/client.h"
#include "support/environment.h"
#include "support/scene.h"

namespace arx::test {
namespace {

constexpr int kDark = 60, kBright = 200, kMiddle = (kDark + kBright) / 2;
constexpr double kRampWidth = 3;  // pixels over which an edge rises, so that any sampling finds its middle

// Where an edge crosses the middle level, in frame pixels; centres of pixels are whole numbers.
struct Box {
  double left, top, right, bottom;
};

// The zoom window as the interface cuts it from a frame that fills the sensor.
Rect zoomWindow(Size frame, float zoom) {
  const auto side = [zoom](int length) {
    return evenFloor(std::min(static_cast<int>(static_cast<float>(length) / zoom + 1.0f), length));
  };
  const int width = side(frame.width), height = side(frame.height);
  return {evenFloor((frame.width - width) / 2), evenFloor((frame.height - height) / 2), width, height};
}

Nv21Buffer boxFrame(Size size, const Box& box) {
  const auto rise = [](double distance) { return std::clamp(distance / kRampWidth + 0.5, 0.0, 1.0); };
  Nv21Buffer frame = flatImage(size, kDark);
  copyPlane(makePlane(size,
                      [&](int x, int y) {
                        const double inside = std::min({rise(x - box.left), rise(box.right - x),
                                                        rise(y - box.top), rise(box.bottom - y)});
                        return std::lround(kDark + (kBright - kDark) * inside);
                      }),
            frame.luma);
  return frame;
}

// The mean position at which the middle level is crossed along `count` lines, from their start or their end.
double crossing(int length, int first, int count, bool fromEnd, auto valueAt) {
  double sum = 0;
  for (int line = first; line < first + count; ++line) {
    const auto at = [&](int i) { return static_cast<double>(valueAt(fromEnd ? length - 1 - i : i, line)); };
    int i = 1;
    while (i < length - 1 && at(i) < kMiddle) ++i;
    const double position = i - 1 + (kMiddle - at(i - 1)) / std::max(at(i) - at(i - 1), 1.0);
    sum += fromEnd ? length - 1 - position : position;
  }
  return sum / count;
}

// The picture's box in output pixels.
Box boxIn(ConstPlane<uint8_t> luma) {
  const int rows = luma.height / 10, columns = luma.width / 10;
  const int middleRow = luma.height / 2 - rows / 2, middleColumn = luma.width / 2 - columns / 2;
  const auto across = [&](int x, int y) { return luma.at(x, y); };
  const auto down = [&](int y, int x) { return luma.at(x, y); };
  return {crossing(luma.width, middleRow, rows, false, across),
          crossing(luma.height, middleColumn, columns, false, down),
          crossing(luma.width, middleRow, rows, true, across),
          crossing(luma.height, middleColumn, columns, true, down)};
}

struct Case {
  const char* board;
  Size frame;
  float zoom;
  Size output;  // the frame's size when empty
};

TEST(OutputGeometry, ThePictureCoversTheZoomWindowOnGridsOfAnySize) {
  // The sides of the window on the grid, against the next multiples of 8 and 4 below them: 487.6 x 365.7,
  // 854 x 480, 677.8 x 485.8, and for the reduction to a smaller output again 487.6 x 365.7.
  const Case cases[] = {
      {"4", {640, 480}, 2.0f, {}},         {"12", {640, 480}, 2.0f, {}},         {"4", {854, 480}, 1.0f, {}},
      {"12", {854, 480}, 1.0f, {}},        {"4", {700, 500}, 1.5f, {}},          {"12", {700, 500}, 1.5f, {}},
      {"4", {640, 480}, 2.0f, {322, 242}}, {"12", {640, 480}, 2.0f, {322, 242}},
  };
  for (const Case& test : cases) {
    const ScopedProperty board("vexa.targetBoard", test.board);
    const Rect window = zoomWindow(test.frame, test.zoom);
    const Box truth{window.left + 0.1 * window.width + 0.3, window.top + 0.1 * window.height + 0.3,
                    window.left + 0.9 * window.width - 0.2, window.top + 0.9 * window.height - 0.2};
    const Nv21Buffer frame = boxFrame(test.frame, truth);
    Burst burst;
    for (int i = 0; i < 3; ++i) burst.frames.push_back(copyOf(frame));

    const Size size = test.output.empty() ? test.frame : test.output;
    const Nv21Buffer output = flatImage(size, 1);
    ASSERT_EQ(fuseInto(output, burst, {.info = {test.zoom, 100}}), TARNIK_OK);

    // Output pixel centres spread evenly over the window, as their frame pixels do over the frame.
    const Box found = boxIn(output.luma);
    const double stepX = static_cast<double>(window.width) / size.width;
    const double stepY = static_cast<double>(window.height) / size.height;
    const auto inFrameX = [&](double x) { return window.left + (x + 0.5) * stepX - 0.5; };
    const auto inFrameY = [&](double y) { return window.top + (y + 0.5) * stepY - 0.5; };
    const double errors[] = {inFrameX(found.left) - truth.left, inFrameY(found.top) - truth.top,
                             inFrameX(found.right) - truth.right, inFrameY(found.bottom) - truth.bottom};
    const double worst = std::ranges::max(errors, {}, [](double error) { return std::abs(error); });
    EXPECT_LT(std::abs(worst) / window.width, 0.0025)
        << "board " << test.board << ", " << test.frame << " at zoom " << test.zoom << " into " << size
        << ": an edge is " << worst << " frame pixels off";
  }
}

// How many lines, from `first` on in steps of `direction`, are copies of the one before them.
int repeatedLines(int first, int direction, int count, auto lineEquals) {
  int repeats = 0;
  while (repeats + 1 < count && lineEquals(first + repeats * direction, first + (repeats + 1) * direction)) {
    ++repeats;
  }
  return repeats;
}

struct Edges {
  int top, bottom, left, right;  // the lines at each edge that repeat their inner neighbour
};

Edges repeatedEdges(ConstPlane<uint8_t> luma) {
  const auto sameRows = [&](int a, int b) {
    return std::equal(luma.row(a), luma.row(a) + luma.width, luma.row(b));
  };
  const auto sameColumns = [&](int a, int b) {
    for (int y = 0; y < luma.height; ++y) {
      if (luma.at(a, y) != luma.at(b, y)) return false;
    }
    return true;
  };
  return {repeatedLines(0, 1, luma.height, sameRows),
          repeatedLines(luma.height - 1, -1, luma.height, sameRows),
          repeatedLines(0, 1, luma.width, sameColumns),
          repeatedLines(luma.width - 1, -1, luma.width, sameColumns)};
}

// valueAt(x, y) of a plane of `size` between the four samples around (x, y), taken at the plane's nearest
// point when (x, y) lies beyond it.
double bilinearAt(Size size, double x, double y, auto valueAt) {
  x = std::clamp(x, 0.0, size.width - 1.0);
  y = std::clamp(y, 0.0, size.height - 1.0);
  const int left = std::min(static_cast<int>(x), size.width - 2),
            top = std::min(static_cast<int>(y), size.height - 2);
  const double ax = x - left, ay = y - top;
  const auto across = [&](int row) { return valueAt(left, row) * (1 - ax) + valueAt(left + 1, row) * ax; };
  return across(top) * (1 - ay) + across(top + 1) * ay;
}

// The mean difference between the picture and `window` of the frame, bilinearly enlarged with the
// interpolator's alignment and moved by `shift` frame pixels, over every fifth row and column.
double differenceFromWindow(ConstPlane<uint8_t> picture, ConstPlane<uint8_t> frame, Rect window,
                            Point shift) {
  const double stepX = static_cast<double>(window.width) / picture.width;
  const double stepY = static_cast<double>(window.height) / picture.height;
  constexpr int kEvery = 5;
  double sum = 0;
  int count = 0;
  for (int y = 0; y < picture.height; y += kEvery) {
    for (int x = 0; x < picture.width; x += kEvery) {
      const double value =
          bilinearAt(frame.size(), window.left + shift.x + x * stepX, window.top + shift.y + y * stepY,
                     [&](int fx, int fy) { return frame.at(fx, fy); });
      sum += std::abs(picture.at(x, y) - value);
      ++count;
    }
  }
  return sum / count;
}

// The frame-pixel shift, of those up to two each way, that brings the enlarged window closest to the picture.
Point bestShift(ConstPlane<uint8_t> picture, ConstPlane<uint8_t> frame, Rect window) {
  Point best;
  double least = differenceFromWindow(picture, frame, window, best);
  for (int dy = -2; dy <= 2; ++dy) {
    for (int dx = -2; dx <= 2; ++dx) {
      const double difference = differenceFromWindow(picture, frame, window, {dx, dy});
      if (difference < least) {
        least = difference;
        best = {dx, dy};
      }
    }
  }
  return best;
}

constexpr int kShortestBurst = 3;
constexpr int kWideFrame = 5312;   // from this width on, the pipeline takes the zoom window two rows higher
constexpr int kWideFrameLift = 2;  // rows

// The burst is the same frame again and again, which the engines fuse as they would a still scene.
int fuseInPlace(Nv21 output, __srimage image, __srinfo info) {
  std::array<__srimage*, kShortestBurst> inputs;
  inputs.fill(&image);
  __srimage outputImage = clientImage(output);
  const Client client(kShortestBurst);
  return Tarnik(client.handle, inputs.data(), &outputImage, info);
}

// A 32-bit process under the address sanitizer, as the tests run on ARM, runs out of address space with
// bursts of large frames.
constexpr bool kRoomForLargeFrames = sizeof(void*) > 4;
constexpr int kLargeFrame = 2'500'000;  // pixels

TEST(OutputGeometry, ThePicturesEdgesComeFromTheFrames) {
  // Every pixel of the noise is its own, so a repeated edge line can only come from a grid that ends too
  // soon. The zoom windows leave frame pixels on every side.
  const struct {
    Size frame;
    float zoom;
  } cases[] = {
      {{4000, 3000}, 2.0f}, {{4000, 3000}, 4.0f}, {{5312, 2988}, 4.0f}, {{5952, 3348}, 1.05f},
      {{1280, 960}, 4.0f},  {{1280, 960}, 2.0f},  {{5312, 400}, 2.0f},
  };
  for (const char* board : {"4", "12"}) {
    const ScopedProperty property("vexa.targetBoard", board);
    for (const auto& test : cases) {
      if (!kRoomForLargeFrames && test.frame.area() > kLargeFrame) continue;
      const Nv21Buffer frame = randomImage(test.frame, 7);
      const __srinfo info{test.zoom, 100};
      const arx_vexa_dimensions_t zoomed = zoomCropSize(clientImage(frame), test.frame, test.zoom);
      const Size copy = copySize(test.frame, zoomed);
      for (const bool inPlace : {true, false}) {
        if (!inPlace && copy == test.frame) continue;  // the engine would see what the one call gives it
        Nv21Buffer output = flatImage(test.frame, 1);
        if (inPlace) {
          ASSERT_EQ(fuseInPlace(output, clientImage(frame), info), TARNIK_OK);
        } else {
          Burst burst;
          for (int i = 0; i < kShortestBurst; ++i) burst.frames.push_back(copyOf(frame));
          ASSERT_EQ(fuseInto(output, burst, {.info = info}), TARNIK_OK);
        }
        const auto context = testing::Message()
                             << "board " << board << ", " << test.frame << " at zoom " << test.zoom
                             << (inPlace ? " in one call" : " frame by frame");
        const Edges edges = repeatedEdges(output.luma);
        EXPECT_EQ(edges.top, 0) << context;
        EXPECT_EQ(edges.bottom, 0) << context;
        EXPECT_EQ(edges.left, 0) << context;
        EXPECT_EQ(edges.right, 0) << context;

        // The pipeline lifts the zoom window of wide frames. Without a copy, the engine sees the client's
        // frame; with one, a little more than the window.
        const arx_vexa_rect_t copied = copyWindow(clientImage(frame), copy, false);
        const Rect inCopy = centredCrop(copy, zoomed);
        const Rect window =
            inPlace ? centredCrop(test.frame, zoomed)
                    : Rect{copied.left + inCopy.left, copied.top + inCopy.top, inCopy.width, inCopy.height};
        const int engineWidth = inPlace ? test.frame.width : copy.width;
        EXPECT_EQ(bestShift(output.luma, frame.luma, window),
                  (Point{0, engineWidth >= kWideFrame ? -kWideFrameLift : 0}))
            << context;
      }
    }
  }
}

// Levels each side of neutral: waves this high are long, and their crests gentle enough for the chroma
// filters.
constexpr int kWaveAmplitude = 90;
constexpr double kWaveSlope = 5;  // levels a chroma pair where a wave meets the frame's edges

// Neutral at the first and the last of `count` samples, and waving between, about kWaveSlope levels a sample
// at both ends.
double waveAt(int sample, int count) {
  const double halfWaves =
      std::max(std::round(kWaveSlope * (count - 1) / (kWaveAmplitude * std::numbers::pi)), 1.0);
  return kNeutralChroma + kWaveAmplitude * std::sin(std::numbers::pi * halfWaves * sample / (count - 1));
}

// The scene's luma, for the frames to register, with V waving across and U waving down.
Nv21Buffer chromaWaves(Size size) {
  Nv21Buffer frame = Scene(size).shoot();
  const Size chroma = Nv21::chromaSize(size);
  copyPlane(
      makePlane(chroma,
                [&](int x, int y) {
                  return std::lround(x % 2 ? waveAt(y, chroma.height) : waveAt(x / 2, chroma.width / 2));
                }),
      frame.chroma);
  return frame;
}

struct ChromaErrors {
  // Along the first and last chroma columns, of V, which waves across them, and along the first and last
  // rows, of U, which waves down them. The other channel is flat across the edge, and its errors there
  // belong to the edges that it crosses.
  double left = 0, top = 0, right = 0, bottom = 0;
  double interior = 0;  // both channels
};

// The largest differences between the picture's chroma and the frame's, taken bilinearly where the centre
// of each of the picture's chroma samples lies when the zoom window is the whole frame. Output pixel centres
// spread evenly over the window, and chroma sample k's centre lies at luma 2k + 1/2.
ChromaErrors chromaErrors(ConstNv21 picture, ConstNv21 frame) {
  const ConstPlane<uint8_t> chroma = frame.chroma;
  const Size pairs{chroma.width / 2, chroma.height};
  const Size out{picture.chroma.width / 2, picture.chroma.height};
  const auto inFrame = [](int sample, int frameSide, int outputSide) {
    const double luma = (2 * sample + 1.0) * frameSide / outputSide - 0.5;
    return (luma - 0.5) / 2;
  };
  ChromaErrors errors;
  for (int j = 0; j < out.height; ++j) {
    const double y = inFrame(j, frame.luma.height, picture.luma.height);
    for (int i = 0; i < out.width; ++i) {
      const double x = inFrame(i, frame.luma.width, picture.luma.width);
      const bool interior = i > 0 && j > 0 && i < out.width - 1 && j < out.height - 1;
      for (const int channel : {0, 1}) {
        const double expected =
            bilinearAt(pairs, x, y, [&](int px, int py) { return chroma.at(2 * px + channel, py); });
        const double error = std::abs(picture.chroma.at(2 * i + channel, j) - expected);
        if (interior) errors.interior = std::max(errors.interior, error);
        double& across =
            channel == 0 ? (i == 0 ? errors.left : errors.right) : (j == 0 ? errors.top : errors.bottom);
        const bool onEdge = channel == 0 ? i == 0 || i == out.width - 1 : j == 0 || j == out.height - 1;
        if (onEdge) across = std::max(across, error);
      }
    }
  }
  return errors;
}

TEST(OutputGeometry, TheChromaAtThePicturesEdgesComesFromTheFrames) {
  // Frames that already are the zoom window, as from a camera that crops before it hands them over: the
  // record says a sensor `zoom` times the frame, and a window of the whole frame. At 1x it is the ordinary
  // record. The waves are steepest at the frame's edges, where a line that repeats its neighbour, or
  // that takes its neighbour's value, is several levels off.
  const Size size{320, 240};
  const Nv21Buffer frame = chromaWaves(size);
  constexpr double kTolerance = 2;  // levels
  for (const char* board : {"0", "4", "12", "14"}) {
    const ScopedProperty property("vexa.targetBoard", board);
    for (const float zoom : {1.0f, 1.5f, 2.0f, 4.0f}) {
      __srimage image = clientImage(frame);
      image.sensor_width = static_cast<int>(std::lround(zoom * size.width));
      image.sensor_height = static_cast<int>(std::lround(zoom * size.height));
      ASSERT_EQ(centredCrop(size, zoomCropSize(image, {image.sensor_width, image.sensor_height}, zoom)),
                (Rect{0, 0, size.width, size.height}));
      const Nv21Buffer output = flatImage(size, 1);
      ASSERT_EQ(fuseInPlace(output, image, {zoom, 100}), TARNIK_OK)
          << "board " << board << " at zoom " << zoom;

      const ChromaErrors errors = chromaErrors(output, frame);
      const std::pair<const char*, double> lines[] = {{"left", errors.left},
                                                      {"top", errors.top},
                                                      {"right", errors.right},
                                                      {"bottom", errors.bottom},
                                                      {"interior", errors.interior}};
      for (const auto& [line, error] : lines) {
        EXPECT_LE(error, kTolerance) << "board " << board << " at zoom " << zoom << ", " << line
                                     << ": the chroma is " << error << " levels from the frame's";
      }
    }
  }
}

}  // namespace
}  // namespace arx::test
