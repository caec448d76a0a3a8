/*
 * Checks a graph that sums luma and maps edge strengths, and one that turns values into
 * denominators. Expected planes come from a formula per pixel and expected sums from sumWithin,
 * and the results are compared for the tilings in kTilings. The first test also runs its kept
 * tasks twice, and the second also writes over its own input.
 */
#include <gtest/gtest.h>

#include "filtergraph/graphs/blur_select_ref_frame.h"
#include "filtergraph/graphs/calc_denom_graph.h"
#include "support/graph_runner.h"
#include "support/status.h"
#include "support/weight_model.h"

namespace arx::test {
namespace {

using namespace FilterGraph;

// `rect` must lie inside the plane, as nothing is clipped here. An empty one adds up to 0, which
// the test relies on for a face outside the area.
uint32_t sumWithin(ConstPlane<uint8_t> plane, Rect rect) {
  uint32_t sum = 0;
  for (int y = rect.top; y < rect.bottom(); ++y) {
    for (int x = rect.left; x < rect.right(); ++x) sum += plane.at(x, y);
  }
  return sum;
}

TEST(BlurSelectRefFrame, CountsEveryPixelOnceInEachRun) {
  constexpr uint16_t kUntouched = 9999;
  const auto luma = randomPlane({53, 38}, 1);
  const Rect whole = Rect::of(luma.size());
  const struct {
    Rect area, map, face;
  } cases[] = {
      {whole, whole, BlurSelectRefFrame::kNoFace},
      {whole, whole, {7, 11, 30, 15}},
      {{5, 13, 31, 20}, {2, 1, 31, 20}, {21, 3, 40, 17}},  // some tiles are empty; the face overhangs
      {{1, 1, 40, 30}, {0, 0, 32, 27}, {45, 0, 5, 5}},     // a smaller map; the face lies outside
  };
  for (const auto& [area, map, face] : cases) {
    // The plane reaches from the origin to the map's far corner, so the margin above and left of
    // the map shows stray writes. The init-captures are there because compilers differ on letting
    // a lambda capture structured bindings.
    const auto expected =
        makePlane<uint16_t>({map.right(), map.bottom()}, [&, area = area, map = map](int x, int y) {
          if (x < map.left || y < map.top) return int{kUntouched};
          // Map and area may begin at different points: in the third case map pixel (2, 1) belongs
          // to luma pixel (5, 13).
          return modelEdgeStrength(luma, x - map.left + area.left, y - map.top + area.top);
        });
    for (const Tiling& tiling : kTilings) {
      SCOPED_TRACE(testing::Message() << area << ", face " << face << ", " << tiling);
      auto edges = flatPlane<uint16_t>(expected.size(), kUntouched);
      // Cleared once for both runs, because the graph adds to these sums: after the second run
      // they hold double.
      uint32_t lumaSum = 0, faceSum = 0;
      BlurSelectRefFrame graph(descOf(luma).withCalc(area), descOf(edges).withCalc(map), face);
      bindInput(graph, graph.kLuma, luma);
      bindOutput(graph, graph.kEdgeStrengths, edges);
      graph.set(graph.kLumaSum, graph.kSumDesc, &lumaSum, graph.outputs);
      // Without a face nothing is bound here and faceSum stays 0.
      if (face != graph.kNoFace) graph.set(graph.kFaceSum, graph.kSumDesc, &faceSum, graph.outputs);
      ASSERT_OK(graph.createTasks(tiling.countX, tiling.countY, graph.inDesc, tiling.align));

      for (const uint32_t runs : {1, 2}) {
        graph.keepTasks = true;
        ASSERT_OK(runTasks(graph, tiling));
        EXPECT_TRUE(samePlane(edges, expected));
        EXPECT_EQ(lumaSum, runs * sumWithin(luma, area));
        EXPECT_EQ(faceSum, runs * sumWithin(luma, intersection(face, area)));
        ASSERT_OK(graph.resetTasks());
      }
    }
  }
}

TEST(CalcDenomGraph, FollowsTheRuleInEveryColumnOfTiles) {
  EXPECT_EQ((DenominatorRule{4, 256}(320)), 29);
  EXPECT_EQ((DenominatorRule{0, 100}(65535)), 1600);

  const auto values = randomPlane<uint16_t>({77, 9}, 2);
  for (const DenominatorRule rule : {DenominatorRule{4, 256}, {65000, 100}, {65535, 65535}}) {
    const auto expected = makePlane<uint16_t>(values.size(), [&](int x, int y) {
      // Needs 64 bits, since the largest rule reaches (2047 + 65535) * 65535, about 4.43 billion,
      // which is too much even for uint32_t.
      return 1 + (int64_t{values.at(x, y)} / 32 + rule.offset) * rule.multiplier / 128;
    });
    for (const Tiling& tiling : kTilings) {
      for (const bool inPlace : {false, true}) {
        // In place, input and output share this one buffer; the copy keeps `values` intact for the
        // next tiling.
        auto out = inPlace ? copyOf(values.view()) : flatPlane<uint16_t>(values.size(), 0);
        CalcDenomGraph graph(descOf(values), rule);
        bindInput(graph, graph.kPlane, inPlace ? out.view() : values.view());
        bindOutput(graph, graph.kPlane, out);
        ASSERT_OK(runGraph(graph, values.size(), tiling));
        EXPECT_TRUE(samePlane(out, expected)) << tiling << ", offset " << rule.offset;
      }
    }
  }
}

}  // namespace
}  // namespace arx::test
