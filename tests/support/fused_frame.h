// Inputs and tunings for the multi-scale graph and its variants.
#pragma once

#include <algorithm>
#include <memory>
#include <utility>

#include "support/edge_model.h"
#include "support/graph_runner.h"
#include "support/scene.h"
#include "support/status.h"

namespace arx::test {

using FilterGraph::MSNoiseEdgeGraph;

using Tune = void (*)(MSNoiseEdgeGraph&);

// Everything follows the motion map, and no two values that could be mixed up are equal.
inline void tuneForMotion(MSNoiseEdgeGraph& graph) {
  graph.mThrPairs = {{{12, 40}, {20, 70}, {6, 18}}};
  graph.mSlpPairs = {{{200, 250}, {120, 180}, {230, 256}}};
  graph.mSlnPairs = {{{100, 60}, {150, 90}, {80, 30}}};
  // Dark areas get up to one and a half times the gain, fading out between levels 60 and 97.
  graph.mBrightAdapt = {60, 7, 8};
  graph.mCoring = {8, 20, 4, 9};
  // The medium band takes threshold 10, slope 5 and floors 90 and 125; the small one takes 14, 3,
  // 70 and 200.
  graph.mHaloAdapt = {10, 5, 14, 3, 90, 125, 70, 200};
  graph.mTotalGain = {{120, 50}, {350, 200}};
}

// Both bands get the pair {120, 50}, which still follows the motion map.
inline void tuneSharedGain(MSNoiseEdgeGraph& graph) {
  tuneForMotion(graph);
  graph.mTotalGain.s = graph.mTotalGain.m;
}

inline void tuneConstantGains(MSNoiseEdgeGraph& graph) {
  tuneForMotion(graph);
  // Coring is nearly a switch: the medium band has its full 256 from a magnitude of 5, the small
  // one from 3.
  graph.mCoring = {2, 100, 2, 400};
  // Equal ends make the total gain independent of motion.
  graph.mTotalGain = {{90, 90}, {350, 350}};
}

// Gains that overflow their 16 bits, and ramps that run backwards.
inline void tuneWildly(MSNoiseEdgeGraph& graph) {
  tuneForMotion(graph);
  // The slope is negative, so levels from 150 up get the whole boost: 256 * 1900 / 16 + 256 is
  // 30656, just within 16 bits. The halo floor of 3000 then pushes the product past them.
  graph.mBrightAdapt = {150, -3, 1900};
  // A threshold of -1 puts even a zero signal over it, and the slope takes it straight to 256.
  graph.mCoring = {-1, 30000, 3, 77};
  graph.mHaloAdapt = {-5, 9, 20, -4, 3000, -700, 30000, 100};
  graph.mTotalGain = {{-40, -60}, {9000, -3}};
}

template <bool kFused, typename Base>
class GraphUnderTest final : public Base {
  using Base::Base;

  // Without kFused the base's reduction is skipped, and the graph runs with the nodes it was
  // defined with.
  void reduce(Rect tile) override {
    if (kFused) Base::reduce(tile);
  }
};

// A fused frame with its maps.
struct FusedFrame {
  // size() reads `image`, so `image` must be declared, and thus initialised, before `motionMap`.
  // The maps have fixed seeds of their own, which makes every run repeatable.
  explicit FusedFrame(Nv21Buffer pixels, bool withDither = false)
      : image(std::move(pixels)), motionMap(randomPlane(Size{size().width / 2, size().height / 2}, 2)) {
    if (withDither) dither = randomPlane(size(), 3, 100, 156);
    // The range passes 128, so the model's cap on hue entries is exercised too.
    std::ranges::generate(hueTable, [random = Random(4)]() mutable { return random.between(40, 160); });
  }

  Size size() const { return image.size(); }

  template <bool kFused = true, typename Variant = MSNoiseEdgeGraph>
  std::unique_ptr<Variant> graph(Tune tune, Plane<uint8_t> out) const {
    using namespace FilterGraph;
    const ImageDesc luma = ImageDesc::of(size());
    auto graph = std::make_unique<GraphUnderTest<kFused, Variant>>(luma, luma, "MSNoiseEdgeGraph");
    graph->mLumaDesc = luma;
    graph->mChromaDesc = luma.chroma();
    graph->mMotionMap = motionMap;
    // The graph keeps pointers into this frame, so the frame must outlive it.
    graph->mHueTable = &hueTable;
    graph->mDitherMap = dither.data;
    tune(*graph);
    bindInput(*graph, kTagLuma, image.luma);
    // bindInput would describe chroma as a plain plane with a step of 1, so the chroma description
    // is passed directly.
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
    // This graph only carries the settings and is not run, so an empty output will do. It lives
    // until the call has returned.
    return edge_model::noiseAndEdge(image, dither, *graph(tune, {}));
  }

  Nv21Buffer image;
  PlaneBuffer<uint8_t> motionMap, dither;
  ChromaLUT hueTable;
};

// A noisy scene whose contrast is stretched until it clips at both ends.
inline Nv21Buffer harshScene(Size size) {
  const Nv21Buffer scene = Scene(size).shoot({}, 3);
  Nv21Buffer image = randomImage(size, 1);
  const auto stretched = [&](int x, int y) {
    // Doubles the contrast and adds a slope from -width at the left to almost +width at the right.
    // At width 64, a luma of 33 on the left edge clips to 0 and one of 200 on the right edge to
    // 255.
    return saturate<uint8_t>(scene.luma.at(x, y) * 2 - 130 + 2 * x - size.width);
  };
  // Only the luma is replaced; the chroma stays random.
  copyPlane(makePlane(size, stretched).view(), image.luma);
  return image;
}

}  // namespace arx::test
