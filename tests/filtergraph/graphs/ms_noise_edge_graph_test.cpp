#include "filtergraph/graphs/ms_noise_edge_graph.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "support/fused_frame.h"

namespace arx::test {
namespace {

using namespace FilterGraph;

void tuneNothing(MSNoiseEdgeGraph&) {}

TEST(MSNoiseEdgeGraph, EqualsTheModelFusedOrNotInAnyStrips) {
  const Tiling oneTile{1, 1, 0, 0xA5}, fourStrips{4, 0, 4, 0xFF}, eightStrips{8, 0, 0, 0x7F},
      grid{2, 2, 0, 0x80};
  const struct {
    Size size;
    Tune tune;
    bool dither;
    std::vector<Tiling> tilings;
  } cases[] = {{{118, 36}, tuneForMotion, true, {oneTile, fourStrips, eightStrips}},
               {{84, 26}, tuneSharedGain, false, {grid}},
               {{50, 22}, tuneConstantGains, false, {oneTile}},
               {{70, 24}, tuneWildly, true, {oneTile}},
               {{18, 6}, tuneForMotion, false, {eightStrips}},
               {{2, 2}, tuneForMotion, true, {fourStrips}}};

  for (const auto& [size, tune, dither, tilings] : cases) {
    const FusedFrame frame(harshScene(size), dither);
    const PlaneBuffer<uint8_t> expected = frame.modelled(tune);
    for (const Tiling& tiling : tilings) {
      EXPECT_TRUE(samePlane(frame.filtered<true>(tune, tiling), expected)) << "fused, " << tiling;
      EXPECT_TRUE(samePlane(frame.filtered<false>(tune, tiling), expected)) << "unfused, " << tiling;
    }
  }
}

TEST(MSNoiseEdgeGraph, FusesAllSixChains) {
  for (const bool dither : {false, true}) {
    const FusedFrame frame(flatImage({16, 8}, 0), dither);
    const PlaneBuffer<uint8_t> out = flatPlane(frame.size(), 0);
    const auto nodeCount = [&](std::unique_ptr<MSNoiseEdgeGraph> graph) {
      EXPECT_OK(graph->createTasks(1, 1, graph->mLumaDesc, 2));
      return graph->tasks.front().parts.nodes.size();
    };
    EXPECT_EQ(nodeCount(frame.graph<false>(tuneForMotion, out)), 42u);
    EXPECT_EQ(nodeCount(frame.graph<true>(tuneForMotion, out)), 30u);
  }
}

TEST(MSNoiseEdgeGraph, ZeroThresholdsAndGainsGiveTheLumaBackAwayFromTheBorders) {
  const FusedFrame frame(randomImage({64, 40}, 5));
  const Rect inside{8, 8, 48, 24};
  EXPECT_TRUE(samePlane(frame.filtered(tuneNothing, {4, 0}).window(inside), frame.image.luma.window(inside)));
}

TEST(MSNoiseEdgeGraph, AFlatImageStaysFlat) {
  for (const uint8_t level : {0, 131, 255}) {
    const FusedFrame frame(flatImage({36, 20}, level));
    EXPECT_TRUE(samePlane(frame.filtered(tuneForMotion, {4, 0}), frame.image.luma));
  }
}

// At a step of 100, S is 400 and M is 100 on the bright side. M reaches one pixel further.
TEST(MSNoiseEdgeGraph, SharpensAStepByItsWorkedValues) {
  FusedFrame frame(flatImage({40, 20}, 50));
  fillPlane(frame.image.luma.window({20, 0, 20, 20}), 150);
  frame.hueTable.fill(64);
  const PlaneBuffer<uint8_t> out = frame.filtered([](MSNoiseEdgeGraph& graph) {
    graph.mCoring = {-1, 256, -1, 256};  // unity everywhere
    graph.mTotalGain = {{82, 82}, {205, 205}};
  });
  // The bands give 8 and 20 levels, and the hue halves that.
  const int expected[] = {50, 46, 36, 164, 154, 150};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(out.at(17 + i, 10), expected[i]) << i;
}

TEST(MSNoiseEdgeGraph, ReportsAMissingTableAndEveryRefusedAllocation) {
  const FusedFrame frame(harshScene({400, 4}), true);
  const PlaneBuffer<uint8_t> out = flatPlane(frame.size(), 0);
  const Tune dropTable = [](MSNoiseEdgeGraph& graph) { graph.mHueTable = nullptr; };
  EXPECT_TRUE(failed(runGraph(*frame.graph(dropTable, out), frame.size())));

  for (int nth = 1;; ++nth) {
    const ScopedFailure failure(Resource::kMemory, nth);
    const Status status = runGraph(*frame.graph(tuneConstantGains, out), frame.size());
    EXPECT_EQ(failed(status), failure.happened()) << nth;
    if (!failure.happened()) break;
  }
}

}  // namespace
}  // namespace arx::test
