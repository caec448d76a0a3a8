#include "filtergraph/graphs/ms_noise_edge_graph.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "support/edge_model.h"
#include "support/graph_runner.h"
#include "support/scene.h"
#include "support/status.h"

namespace arx::test {
namespace {

using namespace FilterGraph;

using Tune = void (*)(MSNoiseEdgeGraph&);

void tuneNothing(MSNoiseEdgeGraph&) {}

// Everything follows the motion map, and no two values that could be mixed up are equal.
void tuneForMotion(MSNoiseEdgeGraph& graph) {
  graph.mThrPairs = {{{12, 40}, {20, 70}, {6, 18}}};
  graph.mSlpPairs = {{{200, 250}, {120, 180}, {230, 256}}};
  graph.mSlnPairs = {{{100, 60}, {150, 90}, {80, 30}}};
  graph.mBrightAdapt = {60, 7, 8};
  graph.mCoring = {8, 20, 4, 9};
  graph.mHaloAdapt = {10, 5, 14, 3, 90, 125, 70, 200};
  graph.mTotalGain = {{120, 50}, {350, 200}};
}

void tuneSharedGain(MSNoiseEdgeGraph& graph) {
  tuneForMotion(graph);
  graph.mTotalGain.s = graph.mTotalGain.m;
}

void tuneConstantGains(MSNoiseEdgeGraph& graph) {
  tuneForMotion(graph);
  graph.mCoring = {2, 100, 2, 400};
  graph.mTotalGain = {{90, 90}, {350, 350}};
}

// Gains that overflow their 16 bits, and ramps that run backwards.
void tuneWildly(MSNoiseEdgeGraph& graph) {
  tuneForMotion(graph);
  graph.mBrightAdapt = {150, -3, 1900};
  graph.mCoring = {-1, 30000, 3, 77};
  graph.mHaloAdapt = {-5, 9, 20, -4, 3000, -700, 30000, 100};
  graph.mTotalGain = {{-40, -60}, {9000, -3}};
}

template <bool kFused>
class GraphUnderTest final : public MSNoiseEdgeGraph {
  using MSNoiseEdgeGraph::MSNoiseEdgeGraph;

  void reduce(Rect tile) override {
    if (kFused) MSNoiseEdgeGraph::reduce(tile);
  }
};

// A fused frame with its maps.
struct Frame {
  explicit Frame(Nv21Buffer pixels, bool withDither = false)
      : image(std::move(pixels)), motionMap(randomPlane(Size{size().width / 2, size().height / 2}, 2)) {
    if (withDither) dither = randomPlane(size(), 3, 100, 156);
    std::ranges::generate(hueTable, [random = Random(4)]() mutable { return random.between(40, 160); });
  }

  Size size() const { return image.size(); }

  template <bool kFused = true>
  std::unique_ptr<MSNoiseEdgeGraph> graph(Tune tune, Plane<uint8_t> out) const {
    const ImageDesc luma = ImageDesc::of(size());
    auto graph = std::make_unique<GraphUnderTest<kFused>>(luma, luma, "MSNoiseEdgeGraph");
    graph->mLumaDesc = luma;
    graph->mChromaDesc = luma.chroma();
    graph->mMotionMap = motionMap;
    graph->mHueTable = &hueTable;
    graph->mDitherMap = dither.data;
    tune(*graph);
    bindInput(*graph, kTagLuma, image.luma);
    graph->set(kTagChroma, luma.chroma(), image.chroma.data, graph->inputs);
    if (!dither.empty()) bindInput(*graph, kTagDitherMap, dither.view());
    bindOutput(*graph, kTagEnhancedLuma, out);
    return graph;
  }

  template <bool kFused = true>
  PlaneBuffer<uint8_t> filtered(Tune tune, const Tiling& tiling = {}) const {
    PlaneBuffer<uint8_t> out = flatPlane(size(), 0);
    EXPECT_OK(runGraph(*graph<kFused>(tune, out), size(), tiling));
    return out;
  }

  PlaneBuffer<uint8_t> modelled(Tune tune) const {
    return edge_model::noiseAndEdge(image, dither, *graph(tune, {}));
  }

  Nv21Buffer image;
  PlaneBuffer<uint8_t> motionMap, dither;
  ChromaLUT hueTable;
};

// A noisy scene whose contrast is stretched until it clips at both ends.
Nv21Buffer harshScene(Size size) {
  const Nv21Buffer scene = Scene(size).shoot({}, 3);
  Nv21Buffer image = randomImage(size, 1);
  const auto stretched = [&](int x, int y) {
    return saturate<uint8_t>(scene.luma.at(x, y) * 2 - 130 + 2 * x - size.width);
  };
  copyPlane(makePlane(size, stretched).view(), image.luma);
  return image;
}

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
    const Frame frame(harshScene(size), dither);
    const PlaneBuffer<uint8_t> expected = frame.modelled(tune);
    for (const Tiling& tiling : tilings) {
      EXPECT_TRUE(samePlane(frame.filtered<true>(tune, tiling), expected)) << "fused, " << tiling;
      EXPECT_TRUE(samePlane(frame.filtered<false>(tune, tiling), expected)) << "unfused, " << tiling;
    }
  }
}

TEST(MSNoiseEdgeGraph, FusesAllSixChains) {
  for (const bool dither : {false, true}) {
    const Frame frame(flatImage({16, 8}, 0), dither);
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
  const Frame frame(randomImage({64, 40}, 5));
  const Rect inside{8, 8, 48, 24};
  EXPECT_TRUE(samePlane(frame.filtered(tuneNothing, {4, 0}).window(inside), frame.image.luma.window(inside)));
}

TEST(MSNoiseEdgeGraph, AFlatImageStaysFlat) {
  for (const uint8_t level : {0, 131, 255}) {
    const Frame frame(flatImage({36, 20}, level));
    EXPECT_TRUE(samePlane(frame.filtered(tuneForMotion, {4, 0}), frame.image.luma));
  }
}

// At a step of 100, S is 400 and M is 100 on the bright side. M reaches one pixel further.
TEST(MSNoiseEdgeGraph, SharpensAStepByItsWorkedValues) {
  Frame frame(flatImage({40, 20}, 50));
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
  const Frame frame(harshScene({400, 4}), true);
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
