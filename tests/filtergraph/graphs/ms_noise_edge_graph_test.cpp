/*
 * Tests MSNoiseEdgeGraph as a whole: FusedFrame holds the input planes, a tune function sets the
 * parameters, and filtered builds and runs the graph, fused or not, in a given tiling. The results
 * are compared with the model, with the input where the filter must change nothing, and with
 * values worked out by hand. Other tests count the nodes that fusion leaves and make allocations
 * fail one by one.
 */
#include "filtergraph/graphs/ms_noise_edge_graph.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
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

  // One modelled result serves the fused and the unfused graph in each tiling, so the two are also
  // held equal to each other.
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
    // Fusion takes away 12 nodes, with or without a dither map. A chain that is no longer fused
    // shows here as a higher count, though the pixels would stay the same.
    EXPECT_EQ(nodeCount(frame.graph<false>(tuneForMotion, out)), 42u);
    EXPECT_EQ(nodeCount(frame.graph<true>(tuneForMotion, out)), 30u);
  }
}

// Smooth, and steepest at the left and top: about 3 levels a pixel there, and none at the right and bottom.
// Flipped, it is steepest at any two edges.
Nv21Buffer curvedRamp(Size size, bool flipAcross, bool flipDown) {
  Nv21Buffer image = flatImage(size, 0);
  // Rises from 0 at the first sample to 1 at the last, where its slope is 0. The extent has to be
  // at least 2, or the division is by zero. The sum below stays between 10 and 10 + 120 + 100 =
  // 230, within a byte.
  const auto quarterSine = [](int at, int extent) {
    return std::sin(std::numbers::pi / 2 * at / (extent - 1));
  };
  copyPlane(makePlane(size,
                      [&](int x, int y) {
                        const int across = flipAcross ? size.width - 1 - x : x;
                        const int down = flipDown ? size.height - 1 - y : y;
                        return std::lround(10 + 120 * quarterSine(across, size.width) +
                                           100 * quarterSine(down, size.height));
                      })
                .view(),
            image.luma);
  return image;
}

TEST(MSNoiseEdgeGraph, ZeroThresholdsAndGainsGiveTheLumaBackUpToItsEdges) {
  std::vector<Nv21Buffer> images;
  images.push_back(randomImage({64, 40}, 5));
  // The two bits of flips turn the steep sides to each pair of adjoining edges in turn, so a wrong
  // continuation beyond an edge shows at any of the four.
  for (const int flips : {0, 1, 2, 3}) images.push_back(curvedRamp({64, 40}, flips & 1, flips & 2));
  for (const Nv21Buffer& image : images) {
    const FusedFrame frame(copyOf(image));
    for (const Tiling& tiling : {Tiling{}, Tiling{4, 0}, Tiling{3, 2, 0, 0xA5}}) {
      EXPECT_TRUE(samePlane(frame.filtered(tuneNothing, tiling), frame.image.luma)) << tiling;
    }
  }
}

// With every gain at work, the edges of the picture come out as those pixels of a larger picture would, which
// goes on beyond them as the picture's border repeats.
TEST(MSNoiseEdgeGraph, FiltersThePictureAsTheSamePixelsOfOneGrownByItsBorder) {
  constexpr int kBorder = 16;
  const Size size{60, 30};
  const FusedFrame frame(harshScene(size), true);
  FusedFrame larger(grownImage(frame.image, kBorder), true);
  // The larger frame needs the same side inputs at the same pixels. The motion map has half the
  // resolution, so it grows by 8 where the picture and the dither map grow by 16.
  larger.motionMap = grownPlane(frame.motionMap.view(), kBorder / 2, kBorder / 2);
  larger.dither = grownPlane(frame.dither.view(), kBorder, kBorder);
  larger.hueTable = frame.hueTable;
  const PlaneBuffer<uint8_t> expected = larger.filtered(tuneForMotion);
  EXPECT_TRUE(samePlane(frame.filtered(tuneForMotion, {4, 0}),
                        expected.window({kBorder, kBorder, size.width, size.height})));
}

TEST(MSNoiseEdgeGraph, AFlatImageStaysFlat) {
  // Both ends of the range are tried, where a rounding error could be hidden by clamping on one
  // side, and a level between them.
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
  // Columns 19 and 20, next to the step, get both bands: (8 + 20) / 2 = 14, so 50 becomes 36 and
  // 150 becomes 164. Columns 18 and 21 get M alone, 8 / 2 = 4, and columns 17 and 22 stay as they
  // were.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(out.at(17 + i, 10), expected[i]) << i;
}

TEST(MSNoiseEdgeGraph, ReportsAMissingTableAndEveryRefusedAllocation) {
  const FusedFrame frame(harshScene({400, 4}), true);
  const PlaneBuffer<uint8_t> out = flatPlane(frame.size(), 0);
  const Tune dropTable = [](MSNoiseEdgeGraph& graph) { graph.mHueTable = nullptr; };
  EXPECT_TRUE(failed(runGraph(*frame.graph(dropTable, out), frame.size())));

  // The graph is built anew in each round, after the failure has been armed, so a failed run
  // leaves nothing behind for the next. The loop ends with the first round in which no allocation
  // was refused, and that round has to succeed.
  for (int nth = 1;; ++nth) {
    const ScopedFailure failure(Resource::kMemory, nth);
    const Status status = runGraph(*frame.graph(tuneConstantGains, out), frame.size());
    EXPECT_EQ(failed(status), failure.happened()) << nth;
    if (!failure.happened()) break;
  }
}

}  // namespace
}  // namespace arx::test
