/*
 * Checks how two frames become a map of blend weights. modelErrorMap() works out, for each map
 * cell, the weighted squared difference that is left above the noise, and measuredErrorMap() gets
 * the same map from the FrameError node. The graph test goes on from there: box filters in the
 * model turn errors into classes and classes into weights, and SmartFusionGraph has to give that
 * map whatever the tiling.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "filtergraph/graphs/smart_fusion_graph.h"
#include "support/box_model.h"
#include "support/graph_runner.h"
#include "support/status.h"

namespace arx::test {
namespace {

using namespace FilterGraph;

PlaneBuffer<uint16_t> modelErrorMap(ConstNv21 a, ConstNv21 b, Size size, const FrameErrorParams& params) {
  // Frame pixels per map cell in 2048ths, taken from the widths and used for the rows too. A 76
  // pixel frame with 31 map columns gives 5021, so column 1 reads pixel (5021 + 1024) / 2048 = 2.
  // In a map that is too tall the rows run past the frame, which clampedAt() catches.
  const int step = std::lround(2048.0 * a.luma.width / size.width);
  return makePlane<uint16_t>(size, [&](int x, int y) {
    const int column = std::min((x * step + 1024) / 2048, a.luma.width - 1), row = (y * step + 1024) / 2048;
    // Half of the 4096 divided by below, so that the result is rounded.
    int64_t sum = 2048;
    for (int channel = 0; channel < 3; ++channel) {
      const auto sample = [&](ConstNv21 frame) {
        // V and U alternate in the chroma plane, so a column is first taken back to the start of
        // its pair: column 5 reads bytes 4 and 5.
        return channel == 0 ? frame.luma.clampedAt(column, row)
                            : frame.chroma.clampedAt(column / 2 * 2 + channel - 1, row / 2);
      };
      // The cap takes effect from a difference of 182, whose square is 33124. Noise comes off
      // before the weighting and stops at 0, so a quiet channel adds nothing.
      const int square = std::min((sample(a) - sample(b)) * (sample(a) - sample(b)), 32767);
      sum += int64_t{params.weights[channel]} *
             std::max(square - (channel == 0 ? 2 : 4) * params.noise[channel], 0);
    }
    return std::min<int64_t>(sum / 4096, 2047);
  });
}

PlaneBuffer<uint16_t> measuredErrorMap(ConstNv21 a, ConstNv21 b, Size size, const FrameErrorParams& params,
                                       const Tiling& tiling = {}) {
  // 9999 lies above the cap of 2047, so a cell that the node leaves out shows up.
  auto errors = flatPlane<uint16_t>(size, 9999);
  NodeRig rig(size);
  rig.input(kTagLuma0, a.luma).input(kTagChroma0, a.chroma, descOf(a.chroma, 2));
  rig.input(kTagLuma1, b.luma).input(kTagChroma1, b.chroma, descOf(b.chroma, 2));
  rig.output(0, errors.view());
  const auto addNode = [&](Graph& graph, const ImageDesc& tile) {
    return graph.addNode<FrameError>(tilePart(descOf(a.luma), tile), tile, params);
  };
  EXPECT_OK(rig.run(addNode, tiling));
  return errors;
}

TEST(FrameErrorNode, MatchesTheModelAtAnyRatio) {
  const Size size{76, 36};
  const Nv21Buffer a = randomImage(size, 1), b = randomImage(size, 2);
  const FrameErrorParams paramSets[] = {
      {{90, 50, 110}, {300, 100, 700}},
      {{65535, 65535, 65535}, {0, 0, 0}},       // the sum would pass 32 bits
      {{65536 + 9, 30, 7}, {16380, 9000, 10}},  // beyond 16-bit lanes
  };
  // Half, equal and quarter size, a little under half, larger than the frame, and too tall.
  for (const Size map : {Size{38, 18}, size, Size{19, 9}, Size{31, 15}, Size{170, 80}, Size{38, 23}}) {
    for (const FrameErrorParams& params : paramSets) {
      const auto expected = modelErrorMap(a, b, map, params);
      for (const Tiling& tiling : kTilings) {
        ASSERT_TRUE(samePlane(measuredErrorMap(a, b, map, params, tiling), expected))
            << tiling << ", weight " << params.weights[0];
      }
    }
  }
}

TEST(FrameErrorNode, GivesWorkedValues) {
  const struct {
    uint8_t luma, v, u;
    FrameErrorParams params;
    uint16_t error;
  } cases[] = {
      {0, 0, 0, {{4096, 4096, 4096}, {}}, 0},
      {200, 0, 0, {{1, 0, 0}, {}}, 8},  // the square is capped
      {40, 9, 9, {{4096, 0, 0}, {}}, 1600},
      {10, 20, 30, {{4096, 4096, 4096}, {50, 100, 224}}, 4},  // all but 900 - 896 is noise
  };
  // In the second case 200 squared is cut to 32767, and (32767 + 2048) / 4096 gives 8; uncut it
  // would be 10.
  for (const auto& worked : cases) {
    const Size size{20, 4}, map{10, 2};
    const auto errors = measuredErrorMap(
        flatImage(size, 0, 0, 0), flatImage(size, worked.luma, worked.v, worked.u), map, worked.params);
    EXPECT_TRUE(samePlane(errors, flatPlane<uint16_t>(map, worked.error)));
  }
}

TEST(SmartFusionGraph, MatchesTheChainOfModels) {
  // The frames agree at the top left and less and less from there, so that every class occurs.
  const Size size{180, 102};
  const Nv21Buffer a = randomImage(size, 3), noise = randomImage(size, 4);
  Nv21Buffer b = copyOf(a);
  for (int y = 0; y < size.height; ++y) {
    for (int x = 0; x < size.width; ++x) {
      // Up to x + y = 60 the bound is at most 0 and the pixel stays; at the bottom right corner it
      // is 220, so most change. Flipping bit 0x40 makes the luma differ by exactly 64.
      if (noise.luma.at(x, y) >= x + y - 60) continue;
      b.luma.at(x, y) ^= 0x40;
      b.chroma.at(x, y / 2) = noise.chroma.at(x, y / 2);
    }
  }
  const SmartFusionGraph::Params params{{{2000, 100, 60}, {10, 20, 30}}, 18, {40, 23, 9, 0}};

  for (const Size map : {Size{90, 51}, Size{45, 25}}) {
    const FilterDesc wide{16, 15, 16, 15}, narrow{4, 3, 4, 3};
    const auto errors = modelErrorMap(a, b, map, params.error);
    // Classes stop at 3, the last index of weightLut, which the second vertical pass applies while
    // it sums.
    const auto classes =
        modelBoxHor<uint8_t>(modelBoxVert<uint16_t>(errors.view(), wide).view(), wide, 3, params.classShift);
    // Makes sure the frames do bring out both the lowest and the highest class before the graph is
    // judged.
    ASSERT_EQ(classes.at(0, 0), 0);
    ASSERT_EQ(classes.at(map.width - 1, map.height - 1), 3);
    const auto expected = modelBoxHor<uint16_t>(
        modelBoxVert<uint16_t>(classes.view(), narrow, params.weightLut.data()).view(), narrow, 2047, 0);

    for (const Tiling& tiling : kTilings) {
      auto weights = flatPlane<uint16_t>(map, 9999);
      SmartFusionGraph graph(descOf(a.luma), descOf(a.chroma, 2), descOf(weights), params);
      bindInput(graph, kTagLuma0, a.luma);
      bindInput(graph, kTagChroma0, a.chroma);
      bindInput(graph, kTagLuma1, b.luma);
      bindInput(graph, kTagChroma1, b.chroma);
      bindOutput(graph, SmartFusionGraph::kWeightMap, weights);
      ASSERT_OK(runGraph(graph, size, tiling));
      EXPECT_TRUE(samePlane(weights, expected)) << tiling;
    }
  }
}

}  // namespace
}  // namespace arx::test
