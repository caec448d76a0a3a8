// Kernels and graphs called directly with inputs that the engine never gives them: each call is refused, or
// reads only its own planes. The sharpening kernels show the same for frames of odd width in their own tests.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/v2/denominators.h"
#include "filtergraph/graphs/motion_map.h"
#include "filtergraph/nodes/box/box.h"
#include "filtergraph/nodes/motion/motion_ramp.h"
#include "support/graph_runner.h"
#include "support/planes.h"
#include "support/status.h"

namespace arx::test {
namespace {

using namespace FilterGraph;

TEST(DirectCalls, RefuseInputsTheyCannotServe) {
  const Size luma{40, 24}, half{20, 12};
  const auto weightSum = randomPlane<uint16_t>(luma, 1, 0, 800);
  const auto pairs = randomPlane({luma.width, half.height}, 9);
  const ChromaLUT hues{};
  const auto motionMap = [&](const ChromaLUT* table, ConstPlane<uint8_t> chroma) {
    auto map = flatPlane(half, 0);
    MotionMap graph(descOf(weightSum.view()), descOf(map.view()),
                    {.hueTable = table, .chroma = chroma, .refWeight = 204, .frameCount = 3});
    bindInput(graph, kTagWeightSum, weightSum.view());
    bindOutput(graph, kTagMotionMap, map.view());
    return runGraph(graph, half);
  };

  // The reference and the frame lie in wider planes.
  const Size wider{luma.width + 8, luma.height + 2};
  const auto referencePlane = randomPlane(wider, 2), framePlane = randomPlane(wider, 3);
  const auto frame = framePlane.view().window(Rect::of(luma));
  TaskScheduler scheduler(2, 1 << 15, true);
  const auto denominators = [&](ConstPlane<uint8_t> warped, Size size) {
    auto out = flatPlane<uint16_t>(size, 999);
    return fillDenom(scheduler, referencePlane.view().window(Rect::of(luma)), warped, 5, out);
  };

  const auto boxShift = [](int shift) {
    const auto node =
        BoxHor::create(ImageDesc::of({16, 4}), {.left = 2, .right = 2}, U16_U16, UINT16_MAX, shift);
    return node ? Status::kOk : Status::kFailed;
  };

  const struct {
    const char* what;
    std::function<Status()> call;
    bool refused;
  } kCases[] = {
      {"a motion map", [&] { return motionMap(&hues, pairs); }, false},
      {"a motion map without a hue table", [&] { return motionMap(nullptr, pairs); }, true},
      {"a motion map without chroma", [&] { return motionMap(&hues, {}); }, true},
      {"a motion map short of a chroma row",
       [&] { return motionMap(&hues, copyOf(pairs.view().rows(0, 11))); }, true},
      {"a motion map short of a chroma pair",
       [&] {
         return motionMap(&hues, copyOf(pairs.view().window({0, 0, 38, 12})));
       },
       true},
      {"denominators", [&] { return denominators(frame, half); }, false},
      {"denominators wider than half the luma",
       [&] {
         return denominators(frame, {21, 12});
       },
       true},
      {"denominators taller than half the luma",
       [&] {
         return denominators(frame, {20, 13});
       },
       true},
      {"denominators of a larger frame", [&] { return denominators(framePlane, half); }, true},
      {"denominators of a frame with a shorter stride", [&] { return denominators(copyOf(frame), half); },
       true},
      {"a box shift of 0", [&] { return boxShift(0); }, false},
      {"a box shift of 31", [&] { return boxShift(31); }, false},
      {"a negative box shift", [&] { return boxShift(-1); }, true},
      {"a box shift of 32", [&] { return boxShift(32); }, true},
  };
  for (const auto& one : kCases) EXPECT_EQ(failed(one.call()), one.refused) << one.what;
}

// A motion map narrower than half the luma: the pixels beyond it take its last column, both beside the vector
// form's groups and after them.
TEST(DirectCalls, ClampToTheirPlanes) {
  const auto map = randomPlane({12, 2}, 4);
  const MotionRamp ramp = MotionRamp::blend({300, -100}, 8);
  std::vector<int16_t> row(64, 0);
  for (int y = 0; y < 4; ++y) {
    motionRampRow(map, y, ramp, {1, 61}, row.data());
    for (int x = 1; x < 61; ++x) EXPECT_EQ(row[x], ramp.at(map.clampedAt(x / 2, y / 2))) << x << ", " << y;
  }
}

}  // namespace
}  // namespace arx::test
