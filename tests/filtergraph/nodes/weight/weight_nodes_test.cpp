// What the two graphs do not show of their nodes.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "filtergraph/nodes/weight/edge_strength.h"
#include "filtergraph/nodes/weight/error_nodes.h"
#include "image/fixed_point.h"
#include "support/graph_runner.h"
#include "support/status.h"
#include "support/weight_model.h"

namespace arx::test {
namespace {

using namespace FilterGraph;

TEST(EdgeStrength, OfASinglePixelFillsWholeGroupsOnly) {
  auto source = flatPlane({14, 5}, 0);
  source.at(4, 2) = 255;
  auto strengths = flatPlane<uint16_t>({12, 3}, 999);
  ESF_processNeon(source, strengths);

  EXPECT_TRUE(samePlane(strengths, makePlane<uint16_t>({12, 3}, [](int x, int y) {
                          constexpr int kAround[3][3] = {{128, 255, 128}, {255, 0, 255}, {128, 255, 128}};
                          return x >= 8 ? 999 : x >= 2 && x <= 4 ? kAround[y][x - 2] : 0;
                        })));
}

TEST(EdgeStrength, NodeMeasuresItsInputRectangle) {
  const auto source = randomPlane({45, 23}, 1);
  for (const Rect area : {source.bounds(), Rect{6, 3, 31, 17}, Rect{38, 0, 7, 23}}) {
    const ImageDesc in = descOf(source.view()).withCalc(area);
    const auto expected = makePlane<uint16_t>(
        area.size(), [&](int x, int y) { return modelEdgeStrength(source, area.left + x, area.top + y); });
    for (const Tiling& tiling : kTilings) {
      auto strengths = flatPlane<uint16_t>(area.size(), 999);
      NodeRig rig(area.size());
      rig.input(kTagReferenceLuma, source.view(), in).output(kTagEdgeMap, strengths.view());
      ASSERT_OK(
          rig.run([&](Graph& graph,
                      const ImageDesc& tile) { return graph.addNode<ESF>("ESF", tilePart(in, tile), tile); },
                  tiling));
      EXPECT_TRUE(samePlane(strengths, expected)) << area << ", " << tiling;
    }
  }
}

TEST(BlockMean, OfTheDifferenceIsWhatTheFusedNodeGives) {
  const Size size{54, 10};
  auto frame = randomPlane(size, 1), reference = randomPlane(size, 2);
  fillPlane(frame.window({0, 0, 4, 2}), 0);
  fillPlane(reference.window({0, 0, 4, 2}), 0);
  fillPlane(frame.window({0, 0, 2, 2}), 255);
  fillPlane(reference.window({2, 0, 2, 2}), 255);
  const auto expected = makePlane<int16_t>(
      halfOf(size), [&](int x, int y) { return modelMeanDifference(frame, reference, x, y); });

  for (const bool fused : {false, true}) {
    auto means = flatPlane<int16_t>(halfOf(size), 999);
    AdHocGraph graph(ImageDesc::of(size), [&](Graph& self, const ImageDesc& luma) {
      const ImageDesc half = descOf(means.view());
      self.addNode<Difference>("Difference", luma);
      self.addNode<PixAvg<int16_t>>("Mean", luma, half);
      self.addInputEdge<uint8_t>(luma, kTagReferenceLuma, "Difference");
      self.addInputEdge<uint8_t>(luma, kTagFrameLuma, "Difference");
      self.addEdge<int16_t>(luma, kTagLumaDifference, "Difference", "Mean");
      self.addOutputEdge<int16_t>(half, kTagMeanDifference, "Mean");
      if (fused) {
        EXPECT_TRUE(
            self.addReduction("Difference->Mean", std::make_unique<DiffPixAvgDS>("Mean", luma, half)));
      }
    });
    bindInput(graph, kTagFrameLuma, frame.view());
    bindInput(graph, kTagReferenceLuma, reference.view());
    bindOutput(graph, kTagMeanDifference, means.view());
    ASSERT_OK(runGraph(graph, size));
    EXPECT_TRUE(samePlane(means, expected)) << "fused: " << fused;
  }
}

// Any four 16-bit values have a mean of 16 bits. Each block lands in the vector form once and in the plain
// one once, where there is a vector form.
TEST(BlockMean, IsExactForEveryBlockSum) {
  constexpr std::array<std::array<int16_t, 4>, 10> kBlocks{{
      {8191, 8191, 8192, 8192},  // 32766, just below 2^15 with its rounding
      {8191, 8192, 8192, 8192},
      {INT16_MAX, 0, 0, 0},
      {INT16_MAX, INT16_MAX, INT16_MAX, INT16_MAX},
      {INT16_MIN, INT16_MIN, INT16_MIN, INT16_MIN},
      {INT16_MIN, INT16_MIN, INT16_MIN, INT16_MIN + 1},
      {INT16_MAX, INT16_MAX, INT16_MIN, 1},
      {-3, -3, 0, 0},  // halves round upward
      {3, 3, 0, 0},
      {-1, -1, 0, 0},
  }};
  constexpr int kCount = 8 + static_cast<int>(kBlocks.size());
  std::array<int16_t, 2 * kCount> upper{}, lower{};
  std::array<int16_t, kCount> means{}, expected{};
  for (int x = 0; x < kCount; ++x) {
    const auto& block = kBlocks[x % kBlocks.size()];
    upper[2 * x] = block[0], upper[2 * x + 1] = block[1], lower[2 * x] = block[2],
              lower[2 * x + 1] = block[3];
    expected[x] = static_cast<int16_t>((block[0] + block[1] + block[2] + block[3] + 2) >> 2);
  }
  blockMeanRow({upper.data(), lower.data()}, means.data(), kCount);
  EXPECT_EQ(means, expected);
  EXPECT_EQ(means[0], 8192);
  EXPECT_EQ(means[3], INT16_MAX);
}

// A division in floating point would fail at a multiple of the denominator or just below one.
TEST(SumDiv, IsTheSaturatedIntegerQuotient) {
  constexpr int kMaxSquare = 128 * 128, kMaxNumerator = 255 * 255 + 2 * kMaxSquare;
  const Size size{203, 330};
  Random random(1);
  const auto denominators =
      makePlane<uint16_t>(size, [&](int, int y) { return y < 320 ? y : random.between(320, UINT16_MAX); });
  const auto numerators = makePlane<int>(size, [&](int x, int y) {
    const int multiple =
        roundDownTo(random.between(0, kMaxNumerator), std::max<int>(denominators.at(x, y), 1));
    return std::max(multiple - x % 2, 0);
  });
  const auto luma = makePlane<int16_t>(size, [&](int x, int y) {
    return std::min(static_cast<int>(std::sqrt(numerators.at(x, y))), 255) * (x % 3 ? 1 : -1);
  });
  const auto rest = [&](int x, int y) { return numerators.at(x, y) - luma.at(x, y) * luma.at(x, y); };
  const auto first = makePlane<int16_t>(size, [&](int x, int y) { return rest(x, y) / 2; });
  const auto second = makePlane<int16_t>(size, [&](int x, int y) { return (rest(x, y) + 1) / 2; });

  auto errors = flatPlane<uint16_t>(size, 999);
  NodeRig rig(size);
  rig.input(kTagDenominators, denominators.view()).input(kTagMeanDifference, luma.view());
  rig.input(kTagFirstChromaSquare, first.view()).input(kTagSecondChromaSquare, second.view());
  rig.output(kTagBlockError, errors.view());
  ASSERT_OK(
      rig.run([](Graph& graph, const ImageDesc& tile) { return graph.addNode<SumDiv<0>>("SumDiv", tile); }));

  EXPECT_TRUE(samePlane(errors, makePlane<uint16_t>(size, [&](int x, int y) {
                          const int denominator = denominators.at(x, y);
                          return denominator ? saturate<uint16_t>(numerators.at(x, y) / denominator) : 0;
                        })));
}

}  // namespace
}  // namespace arx::test
