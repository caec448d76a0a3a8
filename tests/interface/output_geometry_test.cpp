// Where the picture lies: the output must show the zoom window, neither stretched nor shifted, on fusion
// grids of any size. Both engines, through the exported functions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "image/fixed_point.h"
#include "support/client.h"
#include "support/environment.h"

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

}  // namespace
}  // namespace arx::test
