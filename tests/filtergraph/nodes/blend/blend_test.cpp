/*
 * Checks the graphs that fuse a burst of frames into one: weighted pixels and weights are added up
 * frame by frame, and at the end the sums are divided by the weight sum. Fusion owns the planes of
 * a burst and builds graphs bound to them, so the result of one step is there for the next.
 * expectModelBurst() follows a burst through init, blending, normalizing alone and blending with
 * normalizing, with BlendSums as the model. Further tests cover the exact division, nodes run
 * singly, and the graph that takes a whole burst at once and must match the stepwise result.
 */
#include <gtest/gtest.h>

#include <vector>

#include "filtergraph/graphs/blend_generator.h"
#include "filtergraph/nodes/warp/bilinear.h"
#include "support/blend_model.h"
#include "support/graph_runner.h"
#include "support/status.h"

namespace arx::test {
namespace {

using namespace FilterGraph;

constexpr int kReferenceWeight = 204;

// The planes of one fusion, and the graphs that work on them.
template <typename W, typename Acc>
struct Fusion {
  // The size of the weights is tested first, so 16-bit weights select U16_U16, used here with
  // 16-bit sums. Only 8-bit weights have a choice of sum width.
  static constexpr InOutType kType = sizeof(W) == 2 ? U16_U16 : sizeof(Acc) == 2 ? U8_U16 : U8_U32;

  // The sums start at 12345 so that an init pass that added to them instead of overwriting would
  // show. The weight sum starts at the weight of the first frame, on the pixel grid if the map is
  // resized bilinearly and on the map's own grid otherwise.
  Fusion(Size size, Size mapSize, bool bilinear)
      : bilinear(bilinear),
        desc(ImageDesc::of(size)),
        frame(flatImage(size, 0)),
        weights(flatPlane<W>(mapSize, kReferenceWeight)),
        sums(BlendSums<Acc>::flat(size, 12345)),
        weightSum(flatPlane<uint16_t>(bilinear ? size : mapSize, kReferenceWeight)) {}

  // The result goes over the frame.
  std::unique_ptr<Graph> withOutputs(std::unique_ptr<Graph> graph) const {
    bindOutput(*graph, kTagLumaSums, sums.luma);
    bindOutput(*graph, kTagChromaSums, sums.chroma);
    bindOutput(*graph, kTagFusedLuma, frame.luma);
    bindOutput(*graph, kTagFusedChroma, frame.chroma);
    return graph;
  }

  // The frame is input and output at once. The weight sum is bound as an output, yet its old
  // contents count: a blend adds the new weights to them.
  std::unique_ptr<Graph> blendGraph(BlendOptions options = {}) const {
    options.bilinear = bilinear;
    auto graph = withOutputs(BlendGenerator::create(desc, desc.chroma(), descOf(weights), kType, options));
    bindInput(*graph, kTagBlendLuma, frame.luma);
    bindInput(*graph, kTagBlendChroma, frame.chroma);
    bindInput(*graph, kTagBlendWeights, weights);
    bindOutput(*graph, kTagBlendWeightSum, weightSum);
    return graph;
  }

  Status blend(BlendOptions options, const Tiling& tiling) const {
    return runGraph(*blendGraph(options), frame.size(), tiling);
  }

  Status normalize(const Tiling& tiling) const {
    auto graph = withOutputs(BlendGenerator::createNormalize(descOf(weightSum), desc, desc.chroma(),
                                                             sizeof(Acc) == 2 ? U8_U16 : U8_U32));
    bindInput(*graph, kTagBlendWeightSum, weightSum);
    return runGraph(*graph, frame.size(), tiling);
  }

  // The weights on the grid of the weight sum.
  PlaneBuffer<W> appliedWeights() const {
    if (!bilinear) return copyOf(weights.view());
    auto resized = flatPlane<W>(frame.size(), 0);
    // The Bilinear node runs alone here, so the expected sums use the weights that the blend graph
    // should arrive at. The resampling itself is not judged.
    NodeRig rig(frame.size());
    rig.input(0, weights.view()).output(0, resized.view());
    EXPECT_OK(rig.run([&](Graph& graph, const ImageDesc& tile) {
      return graph.addNode(
          Bilinear::create("Resize", descOf(weights), tile, 1, sizeof(W) == 1 ? U8_U8 : U16_U16));
    }));
    return resized;
  }

  const bool bilinear;
  const ImageDesc desc;
  Nv21Buffer frame;
  PlaneBuffer<W> weights;
  BlendSums<Acc> sums;
  PlaneBuffer<uint16_t> weightSum;
};

using EngineFusion = Fusion<uint8_t, uint32_t>;

template <typename Acc>
testing::AssertionResult sameSums(const BlendSums<Acc>& actual, const BlendSums<Acc>& expected) {
  auto luma = samePlane(actual.luma, expected.luma);
  return luma ? samePlane(actual.chroma, expected.chroma) << " in the chroma" : luma;
}

struct BurstCase {
  Size size;
  Size mapSize;
  bool bilinear;
  Tiling tiling;
  BlendGains gains{};
};

// Takes a burst through all four graphs, and checks every plane after each.
template <typename W, typename Acc>
void expectModelBurst(const BurstCase& burst, int largestWeight) {
  SCOPED_TRACE(testing::Message() << burst.size << ", map " << burst.mapSize << ", " << burst.tiling);
  Fusion<W, Acc> fusion(burst.size, burst.mapSize, burst.bilinear);
  copyImage(randomImage(burst.size, 1), fusion.frame);
  // The first weights are equal everywhere, so a resize would not change them and the map can go
  // in as it is, even in the bilinear case.
  auto sums = BlendSums<Acc>::flat(burst.size, 0).plus(fusion.frame, fusion.weights);
  auto weightSum = copyOf(fusion.weightSum.view());
  ASSERT_OK(fusion.blend({.init = true}, burst.tiling));
  ASSERT_TRUE(sameSums(fusion.sums, sums));

  // Returns the sums with the new frame.
  const auto nextFrame = [&](uint32_t seed) {
    // Copied into the buffers rather than assigned, because `kept` is bound to them before the
    // first call and runs again after the second. The lambda also moves weightSum on, but leaves
    // `sums` to the caller.
    copyImage(randomImage(burst.size, seed), fusion.frame);
    copyPlane<W>(randomPlane<W>(burst.mapSize, seed + 10, 0, largestWeight), fusion.weights);
    const auto weights = fusion.appliedWeights();
    weightSum = makePlane<uint16_t>(weights.size(),
                                    [&](int x, int y) { return weightSum.at(x, y) + weights.at(x, y); });
    return sums.plus(fusion.frame, weights);
  };

  const auto kept = fusion.blendGraph();
  ASSERT_OK(kept->createTasks(burst.tiling.countX, burst.tiling.countY, fusion.desc, 2));
  for (const uint32_t seed : {2, 3}) {
    sums = nextFrame(seed);
    // One set of tasks serves both rounds: keepTasks holds it past a run, and resetTasks readies
    // it for the second.
    if (seed > 2) {
      ASSERT_OK(kept->resetTasks());
    }
    kept->keepTasks = true;
    ASSERT_OK(runTasks(*kept, burst.tiling));
    ASSERT_TRUE(sameSums(fusion.sums, sums));
    ASSERT_TRUE(samePlane(fusion.weightSum, weightSum));
  }

  ASSERT_OK(fusion.normalize(burst.tiling));
  EXPECT_TRUE(sameImage(fusion.frame, sums.dividedBy(weightSum)));

  // Held apart from `sums`, because a normalizing blend adds the last frame to the weight sum but
  // leaves the stored sums as they were, which the final check demands.
  const auto withLast = nextFrame(4);
  ASSERT_OK(fusion.blend({.normalize = true, .gains = burst.gains}, burst.tiling));
  EXPECT_TRUE(sameImage(fusion.frame, withLast.dividedBy(weightSum, burst.gains)));
  EXPECT_TRUE(samePlane(fusion.weightSum, weightSum));
  EXPECT_TRUE(sameSums(fusion.sums, sums));
}

TEST(BlendGraphs, EqualTheModel) {
  // The maps are a half, the whole, a quarter and three quarters of the frame's size. The last
  // case asks for four bands in a frame of two rows.
  const BurstCase cases[] = {
      {{70, 38}, {35, 19}, true, {1, 4, 4, 0xA5}},
      {{1046, 4}, {523, 2}, true, {1, 1}, {200, 16, 64}},  // three chunks to a line
      {{1046, 4}, {523, 2}, false, {1, 2, 0, 0xFF}},
      {{70, 38}, {35, 19}, false, {3, 3, 0, 0x7F}, {100, -20, 300}},
      {{47, 10}, {47, 10}, false, {1, 4, 0, 0xA5}, {128, 5, 0}},  // the last chroma pair is cut
      {{64, 16}, {16, 4}, false, {1, 4, 0, 0xA5}},
      {{32, 8}, {24, 6}, false, {1, 1}},
      {{2, 2}, {1, 1}, true, {1, 4}},
  };
  for (const BurstCase& burst : cases) {
    expectModelBurst<uint8_t, uint32_t>(burst, 255);
    expectModelBurst<uint8_t, uint16_t>(burst, 255);
    // A 16-bit sum holds an eighth of weight times pixel. With weights up to 600 a burst reaches
    // at most 204 * 255 / 8 + 3 * (600 * 255 / 8), about 63877, which still fits.
    expectModelBurst<uint16_t, uint16_t>(burst, 600);
  }
  expectModelBurst<uint16_t, uint16_t>(cases[0], 65535);  // both sums wrap
}

// The quotient must be exact, or long bursts darken and take on a tint. Where the map's rows do not divide
// among the tiles, each pixel must still be divided by the weights that went into it.
TEST(BlendGraphs, EqualFramesGiveThatFrameBack) {
  constexpr Size kSize{36, 22};
  const Nv21Buffer frame = randomImage(kSize, 5);
  for (const auto& [mapSize, bilinear] : {std::pair{Size{18, 11}, true}, {{13, 7}, false}}) {
    const Tiling bands{1, 3};
    EngineFusion fusion(kSize, mapSize, bilinear);
    copyImage(frame, fusion.frame);
    ASSERT_OK(fusion.blend({.init = true}, bands));
    // The weight sum reaches at most 204 + 29 * 255 = 7599, far from wrapping. The frame is
    // overwritten only at index 29, so the same picture goes in each time.
    for (int index = 1; index < 30; ++index) {
      copyPlane<uint8_t>(randomPlane(mapSize, index, 150, 255), fusion.weights);
      ASSERT_OK(fusion.blend({.normalize = index == 29}, bands));
    }
    EXPECT_TRUE(sameImage(fusion.frame, frame)) << mapSize;
  }
}

TEST(BlendGraphs, RefuseToDivideInATileWithoutWeightSums) {
  // One row of weights cannot be shared out among four bands, so the run has to report a failure.
  const EngineFusion fusion({16, 8}, {2, 1}, false);
  EXPECT_NE(fusion.blend({.normalize = true}, {1, 4}), Status::kOk);
}

// The sums on either side of each step of the quotient, and the extremes.
TEST(BlendRows, DivideExactly) {
  std::vector<uint32_t> dividends;
  std::vector<uint16_t> divisors;
  for (const uint32_t divisor : {0, 1, 2, 3, 7, 204, 6120, 6121, 32767, 50001, 65534, 65535}) {
    // The last of these is the largest dividend to which half the divisor can be added in 32 bits.
    dividends.insert(dividends.end(), {1u << 24, 1u << 31, UINT32_MAX, UINT32_MAX - divisor / 2});
    // Steps of half a divisor, up to a quotient of 257, past the largest byte. Divisor 7 with 3
    // halves tries 9, 10 and 11 around 10.5, where rounding turns from 1 to 2. With 0 halves the
    // offset -1 wraps to UINT32_MAX.
    for (uint32_t halves = 0; halves <= 514; ++halves) {
      for (const int offset : {-1, 0, 1}) dividends.push_back(halves * divisor / 2 + offset);
    }
    // Pads with the current divisor until both lists are equally long, 1549 entries for each
    // divisor, so that column x pairs a dividend with its own divisor.
    divisors.resize(dividends.size(), divisor);
  }

  const int count = static_cast<int>(dividends.size());
  const BlendSums<uint32_t> sums{makePlane<uint32_t>({count, 1}, [&](int x, int) { return dividends[x]; }),
                                 {}};
  const auto weightSum = ConstPlane<uint16_t>::packed(divisors.data(), {count, 1});
  const auto out = flatPlane({count, 1}, 9);
  divideBlendRow(sums.luma.data, weightSum.data, out.data, count);
  EXPECT_TRUE(samePlane(out, sums.dividedBy(weightSum).luma));
}

// Pixel 200 at weight 16 is 400 in a 16-bit sum.
template <typename W>
void expectSingleNodes(InOutType type) {
  constexpr Size kSize{12, 4}, kMapSize{6, 2};
  const Nv21Buffer frame = flatImage(kSize, 200, 200, 200), fused = flatImage(kSize, 0);
  const auto weights = flatPlane<W>(kMapSize, 16);
  const auto weightSum = flatPlane<uint16_t>(kMapSize, 48);
  const auto sums = BlendSums<uint16_t>::flat(kSize, 9);
  const ImageDesc map = descOf(weights), chroma = ImageDesc::of(kSize).chroma();

  NodeRig rig(kSize);
  rig.input(kTagBlendLuma, frame.luma).input(kTagBlendChroma, frame.chroma, chroma);
  rig.input(kTagBlendWeights, weights.view());
  rig.output(kTagLumaSums, sums.luma.view()).output(kTagChromaSums, sums.chroma.view(), chroma);
  // The order matters: createBlendInit overwrites the 9 with 400, then createBlend adds another
  // 400.
  for (const auto create : {BlendGenerator::createBlendInit, BlendGenerator::createBlend}) {
    ASSERT_OK(
        rig.run([&](Graph& graph, const ImageDesc& tile) { return graph.addNode(create(map, tile, type)); }));
  }
  EXPECT_TRUE(sameSums(sums, BlendSums<uint16_t>::flat(kSize, 800)));

  rig.input(kTagBlendWeightSum, weightSum.view());
  rig.output(kTagFusedLuma, fused.luma).output(kTagFusedChroma, fused.chroma, chroma);
  // This node adds the bound frame a third time before it divides: 1200 * 8 / 48 = 200. The luma
  // then loses the offset, 200 - 16 = 184, and the chroma keeps half its distance from 128, 128 +
  // 72 / 2 = 164.
  ASSERT_OK(rig.run([&](Graph& graph, const ImageDesc& tile) {
    return graph.addNode(
        BlendGenerator::createBlendNormalize(map, tile, type, {.lumaOffset = 16, .chromaGain = 64}));
  }));
  EXPECT_TRUE(sameImage(fused, flatImage(kSize, 184, 164, 164)));
}

TEST(BlendGenerator, MakesSingleNodes) {
  expectSingleNodes<uint8_t>(U8_U16);
  expectSingleNodes<uint16_t>(U16_U16);
}

// The result goes over the reference, which `result` holds. The other frames are still to be bound.
std::unique_ptr<Graph> multiBlendGraph(const BlendSlots& slots, BlendGains gains, Nv21 result,
                                       Plane<uint16_t> weightSum) {
  const ImageDesc luma = descOf(result.luma);
  auto graph = BlendGenerator::createBlendMulti(luma, luma.chroma(), descOf(weightSum), slots, gains);
  // The reference gets no weight map; it counts with the single weight given in `slots`.
  bindInput(*graph, slotLumaTag(slots.refIndex), result.luma);
  bindInput(*graph, slotChromaTag(slots.refIndex), result.chroma);
  bindOutput(*graph, kTagFusedLuma, result.luma);
  bindOutput(*graph, kTagFusedChroma, result.chroma);
  bindOutput(*graph, kTagBlendWeightSum, weightSum);
  return graph;
}

TEST(BlendMulti, AgreesWithBlendingFrameByFrame) {
  const struct {
    Size size;
    std::vector<int> valid;
    int refIndex;
    BlendGains gains{};
  } bursts[] = {
      {{22, 14}, {1, 1}, 0},
      {{38, 18}, {1, 0, 1, -1, 0}, 2, {150, 9, 100}},
      {{kBlendRowChunk + 14, 8}, {1, 1, 1, 1}, 3},
      {{18, 8}, std::vector<int>(30, 1), 11},
  };
  for (const auto& burst : bursts) {
    const Size size = burst.size, half{size.width / 2, size.height / 2};
    const BlendSlots slots{burst.valid, burst.refIndex, kReferenceWeight};
    const Nv21Buffer reference = randomImage(size, 99);
    std::vector<int> others;
    for (int slot = 0; slot < slots.count(); ++slot) {
      // Any value but 0 marks a slot as filled, so the -1 in the second burst counts and its other
      // frames are slots 0 and 3.
      if (burst.valid[slot] && slot != burst.refIndex) others.push_back(slot);
    }

    EngineFusion stepwise(size, half, false);
    copyImage(reference, stepwise.frame);
    ASSERT_OK(stepwise.blend({.init = true}, {}));
    std::vector<Nv21Buffer> frames;
    std::vector<PlaneBuffer<uint8_t>> weights;
    for (const int slot : others) {
      copyImage(frames.emplace_back(randomImage(size, slot)), stepwise.frame);
      stepwise.weights = copyOf(weights.emplace_back(randomPlane(half, 50 + slot)).view());
      // The division comes with the last of the other frames, so each burst in the list needs at
      // least one besides its reference.
      ASSERT_OK(stepwise.blend({.normalize = slot == others.back(), .gains = burst.gains}, {}));
    }

    for (const Tiling& tiling : kTilings) {
      // Fresh for each tiling, since the graph writes its result over the reference. The 9999
      // below shows whether the weight sum is overwritten rather than added to.
      Nv21Buffer fused = copyOf(reference);
      auto weightSum = flatPlane<uint16_t>(half, 9999);
      const auto graph = multiBlendGraph(slots, burst.gains, fused, weightSum);
      for (size_t i = 0; i < others.size(); ++i) {
        bindInput(*graph, slotLumaTag(others[i]), frames[i].luma);
        bindInput(*graph, slotChromaTag(others[i]), frames[i].chroma);
        bindInput(*graph, slotWeightsTag(others[i]), weights[i]);
      }
      ASSERT_OK(runGraph(*graph, size, tiling));
      EXPECT_TRUE(sameImage(fused, stepwise.frame)) << tiling;
      EXPECT_TRUE(samePlane(weightSum, stepwise.weightSum)) << tiling;
    }
  }
}

// The maps are not stretched over a frame of odd size, whose last column has no weight of its own.
TEST(BlendMulti, OneWeightServesEachBlockOfTwoByTwoPixels) {
  constexpr Size kSize{21, 8}, kMapSize{10, 4};
  const Nv21Buffer other = flatImage(kSize, 200);
  const auto weights = makePlane<uint8_t>(kMapSize, [](int x, int y) { return (x + y) % 2 * 4; });
  // Column 20 halves to 10, one past the map, so the clamp gives it the weight of columns 18 and
  // 19.
  const auto weightAt = [&](int x, int y) { return weights.at(std::min(x / 2, kMapSize.width - 1), y / 2); };
  for (const Tiling& tiling : kTilings) {
    Nv21Buffer fused = flatImage(kSize, 100);
    auto weightSum = flatPlane<uint16_t>(kMapSize, 9999);
    const auto graph = multiBlendGraph({{1, 1}, 0, 4}, {}, fused, weightSum);
    bindInput(*graph, slotLumaTag(1), other.luma);
    bindInput(*graph, slotChromaTag(1), other.chroma);
    bindInput(*graph, slotWeightsTag(1), weights);
    ASSERT_OK(runGraph(*graph, kSize, tiling));
    // Where the other frame weighs 4, like the reference, the mean of 100 and 200 is 150; where it
    // weighs 0, the 100 stays. Interpolated weights would give values in between.
    EXPECT_TRUE(samePlane(
        fused.luma, makePlane<uint8_t>(kSize, [&](int x, int y) { return weightAt(x, y) == 0 ? 100 : 150; })))
        << tiling;
    EXPECT_TRUE(samePlane(weightSum,
                          makePlane<uint16_t>(kMapSize, [&](int x, int y) { return 4 + weights.at(x, y); })))
        << tiling;
  }
}

TEST(BlendMulti, NeedsOnlyAValidReference) {
  const Size size{20, 4};
  Nv21Buffer frame = flatImage(size, 100, 138, 118);
  auto weightSum = flatPlane<uint16_t>({10, 2}, 9999);
  const auto run = [&](const BlendSlots& slots) {
    return runGraph(*multiBlendGraph(slots, {192, 5, 256}, frame, weightSum), size);
  };
  for (const int refIndex : {-1, 0, 2}) EXPECT_TRUE(failed(run({{0, 1}, refIndex, 7}))) << refIndex;

  ASSERT_OK(run({{0, 1}, 1, 7}));
  // A gain of 128 stands for one, so the luma is 100 * 192 / 128 - 5 = 145. Chroma gain 256
  // doubles the distance from 128: 138 goes to 148 and 118 to 108.
  EXPECT_TRUE(sameImage(frame, flatImage(size, 145, 148, 108)));
  EXPECT_TRUE(samePlane(weightSum, flatPlane<uint16_t>({10, 2}, 7)));

  // Nothing to divide by.
  ASSERT_OK(run({{0, 1}, 1, 0}));
  // The chroma goes to 0 as well, not to the neutral 128.
  EXPECT_TRUE(sameImage(frame, flatImage(size, 0, 0, 0)));
}

}  // namespace
}  // namespace arx::test
