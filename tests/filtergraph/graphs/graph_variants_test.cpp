/*
 * Compares two variants of the noise and edge graph, ENFGraph and MSNoiseEdgeGraphLite, with
 * reference models, pixel for pixel and in more than one tiling. A tune function sets the
 * thresholds and gains, FusedFrame supplies the planes and builds the graph, and runGraph runs it
 * into an output plane. For the lite variant, LiteSetup and LiteOutput add noise and a window
 * within a larger plane, and further tests check which nodes the settings bring in and which
 * windows are refused.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "filtergraph/graphs/enf_graph.h"
#include "filtergraph/graphs/ms_noise_edge_graph_lite.h"
#include "support/fused_frame.h"
#include "support/graph_variants_model.h"

namespace arx::test {
namespace {

using namespace FilterGraph;

constexpr Tiling kVariantTilings[] = {{1, 1, 0, 0xA5}, {3, 2, 4, 0x80}};

// tuneForMotion comes first, so that it cannot overwrite pairs 3 to 5. For k = 3 they become {15,
// 42}, {135, 240} and {110, 51}.
void tuneSixPairs(MSNoiseEdgeGraph& graph) {
  tuneForMotion(graph);
  for (int16_t k = 3; k < 6; ++k) {
    graph.mThrPairs[k] = {static_cast<int16_t>(5 * k), static_cast<int16_t>(14 * k)};
    graph.mSlpPairs[k] = {static_cast<int16_t>(45 * k), 240};
    graph.mSlnPairs[k] = {110, static_cast<int16_t>(17 * k)};
  }
}

TEST(ENFGraph, EqualsTheModelInAnyTiles) {
  const struct {
    Size size;
    Tune tune;
    bool dither;
  } cases[] = {{{102, 34}, tuneSixPairs, true},
               {{60, 22}, tuneSharedGain, false},
               {{50, 18}, tuneConstantGains, false},
               {{54, 20}, tuneWildly, false},
               {{2, 2}, tuneSixPairs, true}};

  for (const auto& [size, tune, dither] : cases) {
    const FusedFrame frame(harshScene(size), dither);
    const PlaneBuffer<uint8_t> expected =
        edge_model::enfVariant(frame.image, frame.dither, *frame.graph(tune, {}));
    for (const Tiling& tiling : kVariantTilings) {
      const PlaneBuffer<uint8_t> out = flatPlane(size, 0);
      const auto graph = frame.graph<true, ENFGraph>(tune, out);
      // This variant must do without the hue table and the chroma plane. Both are taken away
      // before the run, so that a need for them would show.
      graph->mHueTable = nullptr;
      graph->inputs.erase(kTagChroma);
      EXPECT_OK(runGraph(*graph, size, tiling));
      EXPECT_TRUE(samePlane(out, expected)) << tiling;
    }
  }
}

TEST(ENFGraph, FlattensACheckerboardAndDoesNotSharpenIt) {
  const FusedFrame frame(flatImage({48, 40}, 0));
  copyPlane(makePlane(frame.size(), [](int x, int y) { return (x + y) % 2 ? 90 : 130; }).view(),
            frame.image.luma);
  const PlaneBuffer<uint8_t> out = flatPlane(frame.size(), 0);
  ASSERT_OK(runGraph(*frame.graph<true, ENFGraph>(tuneSixPairs, out), frame.size()));
  // The mean of 90 and 130 is 110. A margin of 10 pixels leaves out the border, where the pattern
  // ends.
  EXPECT_TRUE(samePlane(out.window({10, 10, 28, 20}), flatPlane({28, 20}, 110)));
}

void clearPair(MSNoiseEdgeGraph& graph, int pair) {
  graph.mThrPairs[pair] = graph.mSlpPairs[pair] = graph.mSlnPairs[pair] = {};
}

// Clearing pair 1 drops the second level, while pair 0 still calls for the first, so the model is
// run at a depth of 2.
void tuneTwoLevels(MSNoiseEdgeGraph& graph) {
  tuneSharedGain(graph);
  clearPair(graph, 1);
}

// Pair 0 and the gain m each call for the first level on their own, and pair 1 for both levels, so
// all of them have to be zero to reach a depth of 1.
void tuneOneLevel(MSNoiseEdgeGraph& graph) {
  tuneForMotion(graph);
  clearPair(graph, 0);
  clearPair(graph, 1);
  graph.mTotalGain.m = {};
}

// Terms beyond 16 bits, and of opposite signs.
void tuneHugeGains(MSNoiseEdgeGraph& graph) {
  tuneForMotion(graph);
  graph.mSlpPairs[2] = {-30000, 30000};
  graph.mTotalGain = {{32767, -32768}, {-32768, 32767}};
}

struct LiteSetup {
  Tune tune = tuneForMotion;
  NoiseReturn noise = {};
  bool windowed = false;
};

// Fills the output plane beforehand. Whole planes are compared, so a pixel written outside the
// window shows as a difference.
constexpr uint8_t kBesideWindow = 77;

// The output plane of a reduced graph, and the window in it.
struct LiteOutput {
  LiteOutput(Size size, bool windowed)
      : window{windowed ? 5 : 0, windowed ? 3 : 0, size.width, size.height},
        plane(flatPlane({size.width + 2 * window.left, size.height + 2 * window.top}, kBesideWindow)) {}

  // Must stay declared before plane, whose size is computed from it, since members are initialized
  // in the order of their declaration. With a window, a frame of 16 x 8 gets a plane of 26 x 14.
  Rect window;
  PlaneBuffer<uint8_t> plane;
};

// The graph writes into out.plane, so out has to outlive the run. mOutDesc is replaced before the
// tasks are created: it describes the whole plane, with the window as the part to calculate.
template <bool kFused = true>
auto liteGraph(const FusedFrame& frame, const LiteSetup& setup, const LiteOutput& out) {
  auto graph = frame.graph<kFused, MSNoiseEdgeGraphLite>(setup.tune, out.plane);
  graph->mOutDesc = descOf(out.plane.view()).withCalc(out.window);
  graph->mDitherParams = setup.noise;
  return graph;
}

void expectLiteEqualsModel(const FusedFrame& frame, const LiteSetup& setup, int levels) {
  const LiteOutput expected(frame.size(), setup.windowed);
  // The graph built here is not run. It carries the settings to the model, whose result is as
  // large as the frame and goes into the window.
  copyPlane(
      edge_model::liteVariant(frame.image, frame.dither, *liteGraph(frame, setup, expected), levels).view(),
      expected.plane.window(expected.window));

  for (const Tiling& tiling : kVariantTilings) {
    const LiteOutput fused(frame.size(), setup.windowed), unfused(frame.size(), setup.windowed);
    EXPECT_OK(runGraph(*liteGraph<true>(frame, setup, fused), frame.size(), tiling));
    EXPECT_OK(runGraph(*liteGraph<false>(frame, setup, unfused), frame.size(), tiling));
    EXPECT_TRUE(samePlane(fused.plane, expected.plane)) << "fused, " << tiling;
    EXPECT_TRUE(samePlane(unfused.plane, expected.plane)) << "unfused, " << tiling;
  }
}

TEST(MSNoiseEdgeGraphLite, EqualsTheModelAtEachDepthFusedOrNot) {
  const FusedFrame frame(harshScene({86, 22}));
  expectLiteEqualsModel(frame, {tuneForMotion}, 3);
  expectLiteEqualsModel(frame, {tuneHugeGains, {-32768, 32767}}, 3);
  expectLiteEqualsModel(frame, {tuneTwoLevels, {4096, -2}}, 2);
  expectLiteEqualsModel(frame, {tuneOneLevel, {9000, 1}}, 1);
  expectLiteEqualsModel(FusedFrame(harshScene({2, 2})), {tuneForMotion, {2500, 3}, true}, 3);
}

TEST(MSNoiseEdgeGraphLite, KeepsTheDitherMapTheNoiseAndTheWindowInAnyCombination) {
  // The bits are the dither map, the noise and the window: 5 is map and window without noise. 0,
  // with none of them, is left out.
  for (int options = 1; options < 8; ++options) {
    SCOPED_TRACE(options);
    const bool ditherMap = options & 1, noise = options & 2, windowed = options & 4;
    expectLiteEqualsModel(FusedFrame(harshScene({46, 12}), ditherMap),
                          {tuneTwoLevels, noise ? NoiseReturn{2500, 3} : NoiseReturn{}, windowed}, 2);
  }
}

TEST(MSNoiseEdgeGraphLite, BuildsAndFusesWhatItsSettingsCallFor) {
  const auto only = [](auto... names) { return std::set<std::string>{names...}; };
  const auto level1 = "DecomposeL1_LL", level2 = "DecomposeL2_LL";
  // Each lambda changes one field of an otherwise untuned graph, which shows what that field alone
  // brings in. With a window HueReduce appears, and noise besides puts DitherInternal in its
  // place.
  const struct {
    LiteSetup setup;
    std::set<std::string> optionalNodes;
  } cases[] = {
      {{tuneOneLevel}, only()},
      {{[](auto& graph) { graph.mTotalGain.m.hi = 1; }}, only(level1)},
      {{[](auto& graph) { graph.mThrPairs[0].lo = -1; }}, only(level1)},
      {{[](auto& graph) {
         graph.mSlpPairs[0] = {256, 256};
       }},
       only(level1, "EdgeM")},
      {{[](auto& graph) { graph.mSlnPairs[1].hi = 1; }}, only(level1, level2)},
      {{tuneOneLevel, {}, true}, only("HueReduce")},
      {{tuneOneLevel, {0, 1}, true}, only("DitherInternal")},
  };

  const FusedFrame frame(flatImage({16, 8}, 0));
  for (const auto& [setup, optionalNodes] : cases) {
    const LiteOutput out(frame.size(), setup.windowed);
    const auto graph = liteGraph(frame, setup, out);
    testing::internal::CaptureStdout();
    EXPECT_OK(graph->createTasks(1, 1, graph->mLumaDesc, 2));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "a reduction was refused";

    std::set<std::string> present;
    for (const char* name : {level1, level2, "EdgeM", "HueReduce", "DitherInternal"}) {
      if (graph->tasks.front().parts.findNode(name)) present.insert(name);
    }
    EXPECT_EQ(present, optionalNodes);
  }
}

TEST(MSNoiseEdgeGraphLite, RefusesAWindowOfAnotherSize) {
  const FusedFrame frame(flatImage({16, 8}, 0));
  const LiteOutput out(frame.size(), true);
  // Each window differs from the 16 x 8 frame in one extent and still lies inside the 26 x 14
  // plane, so its size is the one reason to refuse it.
  for (const Rect window : {Rect{2, 2, 18, 8}, Rect{2, 2, 16, 10}, Rect{2, 2, 14, 8}, Rect{2, 2, 16, 4}}) {
    const auto graph = liteGraph(frame, {}, out);
    graph->mOutDesc.calc = window;
    EXPECT_EQ(graph->createTasks(2, 1, graph->mLumaDesc, 2), Status::kInvalid) << window;
  }
}

}  // namespace
}  // namespace arx::test
