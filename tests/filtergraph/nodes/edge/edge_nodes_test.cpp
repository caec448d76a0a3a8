// The edge nodes one at a time: worked values, and inputs at the limits of their lanes. The graph's test
// covers them on images.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "filtergraph/nodes/edge/enhance.h"
#include "filtergraph/nodes/edge/fused_gains.h"
#include "support/edge_model.h"
#include "support/graph_runner.h"
#include "support/status.h"

namespace arx::test {
namespace {

using namespace FilterGraph;
using namespace edge_model;

// The odd width is no multiple of a vector length, so the pixels left over at the end of a row are
// covered too.
constexpr Size kSize{43, 12};
constexpr int kOutTag = 99;

struct Input {
  int tag;
  Signal plane;
};

// Packs a node type and its arguments into the callback that the rig calls for a tile. The closure
// keeps copies of the arguments, so they may be temporaries; something passed through std::cref,
// such as the chroma table below, has to outlive the run.
template <typename N, typename... Args>
NodeRig::AddNode node(Args... args) {
  return [=](Graph& graph, const ImageDesc& tile) { return graph.addNode<N>("Node", tile, args...); };
}

// Runs one node on 2 x 2 tiles and returns its output, which is sized after the first input, so
// `inputs` must not be empty. A failed run is reported by EXPECT_OK, because gtest's fatal ASSERT
// macros need a function that returns void; the caller then still gets a plane to compare.
ModelPlane outputOf(const NodeRig::AddNode& addNode, const std::vector<Input>& inputs) {
  ModelPlane out = flatPlane<int16_t>(inputs.front().plane.size(), 0);
  NodeRig rig(out.size());
  for (const Input& input : inputs) rig.input(input.tag, input.plane);
  EXPECT_OK(rig.output(kOutTag, out.view()).run(addNode, {2, 2, 0, 0xA5}));
  return out;
}

// Of every magnitude and both signs.
int16_t anyValue(Random& random) {
  // A plain 16-bit draw lies within -128 to 127 only once in 256. The extra shift of 0 to 14 bits
  // spreads the magnitudes: shifted by 14, INT16_MAX becomes 1 and INT16_MIN becomes -2.
  return static_cast<int16_t>(random.between(INT16_MIN, INT16_MAX) >> random.between(0, 14));
}

// Its corners hold the two extremes.
ModelPlane anyValues(uint32_t seed) {
  // The seed does not move the corners, so planes made from different seeds meet extreme with
  // extreme. INT16_MIN times itself is 2^30, which still fits an int.
  Random random(seed);
  ModelPlane plane = makePlane<int16_t>(kSize, [&](int, int) { return anyValue(random); });
  fillPlane(plane.window({0, 0, 3, 3}), INT16_MAX);
  fillPlane(plane.window({0, kSize.height - 3, 3, 3}), INT16_MIN);
  return plane;
}

// The tables can be followed by hand. CoringGain with 2 and 100 gives 100 for each step of the
// magnitude beyond 2: 3 gives 100, -4 gives 200, and 5 would give 300 but is held at 256. The halo
// ramp falls by 52 for each step beyond 10: 13 gives 256 - 156 = 100, while 14 would give 48 and
// stops at 90. Negative values stop at 125 instead, as -13 does.
TEST(EdgeNodes, GainsHaveTheirWorkedValues) {
  const HaloLimit halo{GainRamp::of(10, 52), 90, 125};
  const struct {
    NodeRig::AddNode node;
    std::vector<int> in, out;
  } cases[] = {
      {node<CoringGain>(2, 100), {-2, 2, 3, -4, 5, INT16_MIN}, {0, 0, 100, 200, 256, 256}},
      {node<CoringGain>(2, 0), {0, 3, INT16_MAX}, {0, 0, 0}},
      {node<BrtGain<200>>(20, 77, 0), {0, 3367, 3368, 3520, 4000, 4008}, {256, 256, 250, 194, 6, 0}},
      {node<BrtGain<200>>(20, 77, 8), {0, 330, 368, 384}, {384, 345, 268, 256}},
      {node<BrtGain<0>>(20, 77, 0), {0, 3520, 4095}, {256, 256, 256}},
      {node<HaloGain>(halo),
       {-10, 10, 11, 13, 14, 641, 1300, -12, -13},
       {256, 256, 204, 100, 90, 90, 90, 152, 125}},
      {node<TotalGain>(MotionPair{350, 350}), {256, 1, -1}, {350, 1, -1}},
  };
  for (const auto& [addNode, in, out] : cases) {
    // Repeats the values along each row, so that a value turns up at several positions within a
    // vector.
    const auto repeated = [](const std::vector<int>& values) {
      return makePlane<int16_t>(kSize, [&](int x, int) { return values[x % values.size()]; });
    };
    EXPECT_TRUE(samePlane(outputOf(addNode, {{kTagGain, repeated(in)}}), repeated(out))) << out.front();
  }
}

TEST(EdgeNodes, GainRulesHoldForEveryTuning) {
  const ModelPlane values = anyValues(1);
  // Scaled to the range from -24576 to 24575, so the coring and halo nodes do not meet the ends of
  // the int16_t range here.
  const ModelPlane halos = mapped([](int value) { return value * 3 / 4; }, values);
  Random random(2);
  for (int round = 0; round < 100; ++round) {
    // The braces fix the order of the draws, so a tuning depends on the seed and the round alone.
    // Slopes and limits may be negative.
    const std::array<int16_t, 3> tuning{anyValue(random), anyValue(random), anyValue(random)};
    const int16_t threshold = tuning[0], slope = tuning[1], above = tuning[2], below = anyValue(random);
    SCOPED_TRACE(testing::Message() << threshold << " " << slope << " " << above << " " << below);

    EXPECT_TRUE(samePlane(outputOf(node<CoringGain>(threshold, slope), {{0, halos}}),
                          mapped([&](int e) { return coringGain(e, threshold, slope); }, halos)));
    EXPECT_TRUE(samePlane(outputOf(node<BrtGain<200>>(threshold, slope, above), {{0, values}}),
                          mapped([&](int low) { return brightnessGain(low, tuning, 200); }, values)));
    EXPECT_TRUE(samePlane(
        outputOf(node<HaloGain>(HaloLimit{GainRamp::of(threshold, slope), above, below}), {{0, halos}}),
        mapped([&](int h) { return haloGain(h, threshold, slope, above, below); }, halos)));
  }
}

TEST(EdgeNodes, SumsAndProductsHoldForEveryInput) {
  const ModelPlane a = anyValues(3), b = anyValues(4), c = anyValues(5);
  // At a shift of 8 a factor of 256 stands for one. At 10 and 12 bits the same factor leaves a
  // quarter and a sixteenth.
  const auto product = [&](int shift) {
    return mapped([=](int u, int v) { return rounded(u * v, shift); }, a, b);
  };

  EXPECT_TRUE(samePlane(outputOf(node<Adaptive>(), {{kTagGain, a}, {kTagLowPass, b}}), product(8)));
  EXPECT_TRUE(samePlane(outputOf(node<EdgeGain<10>>(), {{kTagDetailM, a}, {kTagTotalGain, b}}), product(10)));
  EXPECT_TRUE(samePlane(outputOf(node<EdgeGain<12>>(), {{kTagDetailS, a}, {kTagTotalGain, b}}), product(12)));
  EXPECT_TRUE(samePlane(outputOf(node<Merge>(), {{kTagEdgeM, a}, {kTagEdgeS, b}}), merged(a, b)));
  EXPECT_TRUE(samePlane(outputOf(node<GainSmoothHor<3>>(), {{kTagGain, a}}),
                        filtered(a, kAcross, {341, 341, 341}, 10)));
  // The sums of five reach 19 bits at the extremes, and their means just beyond 16.
  const auto fifths = [](Signal plane, Point step) {
    // The weights add up to 1025 over 1024, so a run of INT16_MIN averages -32800, which int16_t
    // cannot hold.
    return filtered(plane, step, {205, 205, 205, 205, 205}, 10);
  };
  EXPECT_TRUE(samePlane(outputOf(node<GainSmoothHor<5>>(), {{kTagGain, a}}), fifths(a, kAcross)));
  EXPECT_TRUE(samePlane(outputOf(node<GainSmoothVert<5>>(), {{kTagGain, a}}), fifths(a, kDown)));
  // Rounding after each factor is part of the expected result: 1 times 150 and then 150 again
  // gives 1 both times, where a single rounding of 22500 / 65536 would give 0.
  const auto times = [](int u, int v) { return rounded(u * v, 8); };
  EXPECT_TRUE(samePlane(
      outputOf(node<GainSmoothVert5ToHaloAdapt>(), {{kTagGain, a}, {kTagBrightGain, b}, {kTagHaloGainS, c}}),
      mapped(times, mapped(times, fifths(a, kDown), b), c)));
  // The three shifted terms cannot overflow, as their sum lies between -18432 and 18429. The
  // inputs are listed in another order than the model's arguments; the tags tell them apart.
  EXPECT_TRUE(samePlane(outputOf(node<HaloSML>(), {{kTagDetailL, c}, {kTagDetailS, a}, {kTagDetailM, b}}),
                        mapped([](int s, int m, int l) { return (s >> 4) + (m >> 2) + (l >> 2); }, a, b, c)));
}

TEST(EdgeNodes, BlursHoldUpToTheTopOfTheirInputRange) {
  ModelPlane plane = randomPlane<int16_t>(kSize, 6, 0, 16383);
  // The weights add up to 16, which brings a run of 16383 to 262128, or 18 bits, before the shift.
  // The block is wider than five taps, so whole windows hold nothing but the top value.
  fillPlane(plane.window({0, 0, 12, 6}), 16383);
  EXPECT_TRUE(
      samePlane(outputOf(node<EdgeFir3Horz<6>>(), {{0, plane}}), filtered(plane, kAcross, {4, 8, 4}, 6)));
  EXPECT_TRUE(samePlane(outputOf(node<EdgeFir5Horz<6>>(), {{0, plane}}),
                        filtered(plane, kAcross, {1, 4, 6, 4, 1}, 6)));
}

TEST(EdgeNodes, AVaryingTotalGainNeedsItsParameterNode) {
  const ModelPlane gains = flatPlane<int16_t>(kSize, 256), out = copyOf(gains.view());
  NodeRig rig(kSize);
  rig.input(kTagGain, gains.view()).output(kOutTag, out.view());
  // With two unequal values the node refuses to run on the gain alone, whereas the pair of 350 and
  // 350 above needs no further input.
  EXPECT_EQ(rig.run(node<TotalGain>(MotionPair{300, 100})), Status::kInvalid);
}

// Wider than any fixed cache would be, with every chroma byte, and with tiles that start on odd lines.
TEST(EdgeNodes, HueReductionServesAnyWidthAndEveryChroma) {
  const Size size{8300, 6};
  const Nv21Buffer image = randomImage(size, 7);
  // Puts the largest byte, 255, into the chroma for certain instead of leaving it to the draw.
  std::fill_n(image.chroma.row(2), 8, 255);
  const ModelPlane edges = randomPlane<int16_t>(size, 8, -50, 50);
  ChromaLUT table;
  std::ranges::generate(table, [random = Random(9)]() mutable { return random.between(0, 160); });

  // Two tiles down split the six rows at row 3, which shares chroma row 1 with row 2 of the tile
  // above.
  for (const Tiling tiling : {Tiling{1, 1, 0, 0xA5}, Tiling{3, 2, 0, 0xFF, 1}}) {
    const ModelPlane out = flatPlane<int16_t>(size, 0);
    NodeRig rig(size);
    rig.input(kTagMergedEdge, edges.view()).input(kTagChroma, image.chroma, descOf(image.chroma, 2));
    ASSERT_OK(rig.output(kOutTag, out.view()).run(node<HueReduce>(std::cref(table)), tiling));
    EXPECT_TRUE(samePlane(out, hueReduced(edges, image.chroma, table))) << tiling;
  }
}

}  // namespace
}  // namespace arx::test
