/*
 * Checks the vertical and horizontal box-sum nodes against plain models, over the tilings in
 * kTilings. The two sum helpers go through plane sizes, tap counts and sample types, work out the
 * expected plane once per case, and hand expectBox a lambda that makes the node for a tile;
 * expectBox runs it and compares. The last two tests stand apart: one chains both nodes in a graph
 * whose tasks are kept for a second run, the other asks for type pairs that the nodes must turn
 * down.
 */
#include "filtergraph/nodes/box/box.h"

#include <gtest/gtest.h>

#include "support/box_model.h"
#include "support/graph_runner.h"
#include "support/status.h"

namespace arx::test {
namespace {

using namespace FilterGraph;

// Wider than a few vectors, and smaller than most boxes.
constexpr Size kSizes[] = {{75, 38}, {3, 2}};
constexpr int kTapCounts[] = {1, 5, 7, 8, 16, 32};

// Runs the node that `create` makes for a tile, in every tiling.
template <typename In, typename Out, typename Create>
void expectBox(Plane<In> in, Plane<Out> expected, Create create) {
  for (Tiling tiling : kTilings) {
    tiling.workers = 0;  // too many cases to start threads for
    // The fill of 77 makes a pixel that no tile writes stand out, unless its sum happens to be 77.
    const auto out = flatPlane<Out>(in.size(), 77);
    NodeRig rig(in.size());
    rig.input(0, in).output(0, out.view());
    ASSERT_OK(
        rig.run([&](Graph& graph, const ImageDesc& tile) { return graph.addNode(create(tile)); }, tiling));
    ASSERT_TRUE(samePlane(out, expected)) << tiling;
  }
}

template <typename In, typename Out>
void expectVerticalSums(InOutType type, const uint8_t* lut = nullptr,
                        int largest = std::numeric_limits<In>::max()) {
  for (const Size size : kSizes) {
    const auto in = randomPlane<In>(size, 1, std::numeric_limits<In>::min(), largest);
    for (const int taps : kTapCounts) {
      SCOPED_TRACE(testing::Message() << "type " << type << ", " << taps << " taps");
      // The centre row counts as a tap, so an even number puts the spare row above: 8 taps are 4
      // above, the centre and 3 below.
      const FilterDesc box{.top = taps / 2, .bottom = (taps - 1) / 2};
      expectBox(in, modelBoxVert<Out>(in, box, lut),
                [&](const ImageDesc& tile) { return BoxVert::create(tile, box, type, lut); });
    }
  }
}

// The largest sums come out a little above `max`.
template <typename In, typename Out>
void expectHorizontalSums(InOutType type, int max) {
  for (const Size size : kSizes) {
    const auto in = randomPlane<In>(size, 2);
    for (const int taps : kTapCounts) {
      int shift = 0;
      // Finds the smallest shift that brings the largest sum to at most three times the limit.
      // With 32 taps of uint8_t and a max of 100, 8160 >> 4 is 510, still over 300, and 8160 >> 5
      // is 255, so the shift is 5.
      while (((taps * std::numeric_limits<In>::max()) >> shift) >
             3 * std::min<int>(max, std::numeric_limits<Out>::max()))
        ++shift;
      SCOPED_TRACE(testing::Message() << "type " << type << ", " << taps << " taps, shift " << shift);
      const FilterDesc box{.left = taps / 2, .right = (taps - 1) / 2};
      expectBox(in, modelBoxHor<Out>(in, box, max, shift),
                [&](const ImageDesc& tile) { return BoxHor::create(tile, box, type, max, shift); });
    }
  }
}

TEST(BoxVert, EqualsTheWrappingSum) {
  expectVerticalSums<uint8_t, uint8_t>(U8_U8);
  expectVerticalSums<uint8_t, uint16_t>(U8_U16);
  expectVerticalSums<uint16_t, uint16_t>(U16_U16);
  expectVerticalSums<int8_t, int16_t>(S8_S16);
}

TEST(BoxVert, LooksSamplesUp) {
  const auto table = randomPlane({1024, 1}, 3);
  expectVerticalSums<uint8_t, uint8_t>(U8_U8, table.data);
  expectVerticalSums<uint16_t, uint16_t>(U16_U16, table.data, 1023);
  // Offset so that a sample of -128 reads entry 0 and one of 127 reads entry 255.
  expectVerticalSums<int8_t, int16_t>(S8_S16, table.data + 128);

  // Either side of the eight entries that fit a vector, in tables that have none to spare.
  for (const int entries : {4, 8, 9}) {
    // The unnamed table lives until the end of this statement, which covers the whole call.
    // Samples stop at entries - 1, its last index.
    expectVerticalSums<uint8_t, uint16_t>(U8_U16, randomPlane({entries, 1}, 4).data, entries - 1);
  }
}

TEST(BoxHor, EqualsTheRoundedAndLimitedSum) {
  expectHorizontalSums<uint8_t, uint8_t>(U8_U8, 100);
  expectHorizontalSums<uint8_t, uint16_t>(U8_U16, 2047);
  expectHorizontalSums<uint16_t, uint8_t>(U16_U8, 1000);
  expectHorizontalSums<uint16_t, uint16_t>(U16_U16, 65535);
}

TEST(Box, AKeptChainStartsAfreshInEachRun) {
  constexpr Size kSize{50, 44};
  constexpr FilterDesc kBox{16, 15, 16, 15}, kAcross{.left = 16, .right = 15};
  AdHocGraph graph(ImageDesc::of(kSize), [&](Graph& self, const ImageDesc& tile) {
    self.addNode(BoxVert::create(tile, kBox, U16_U16));
    self.addNode(BoxHor::create(tile, kAcross, U16_U16, 65535, 7));
    self.addInputEdge<uint16_t>(tile, 0, "BoxVert");
    self.addEdge<uint16_t>(tile, -1, "BoxVert", "BoxHor");
    self.addOutputEdge<uint16_t>(tile, 0, "BoxHor");
  });
  const auto in = flatPlane<uint16_t>(kSize, 0), out = flatPlane<uint16_t>(kSize, 0);
  bindInput(graph, 0, in);
  bindOutput(graph, 0, out);
  ASSERT_OK(graph.createTasks(2, 3, kSize.width, kSize.height, 2));

  for (const uint32_t run : {0, 1}) {
    // The graph stays bound to the buffer of `in`, so new samples are copied into it. With a limit
    // of 2047, 32 of them add up to at most 65504, and the vertical sums do not wrap in uint16_t.
    copyPlane<uint16_t>(randomPlane<uint16_t>(kSize, run, 0, 2047), in);
    if (run > 0) {
      // Kept tasks are reset before they run again; the first run uses them as created.
      ASSERT_OK(graph.resetTasks());
    }
    graph.keepTasks = true;
    ASSERT_OK(runTasks(graph, {.poison = 0xA5}));
    EXPECT_TRUE(samePlane(out, modelBoxHor<uint16_t>(modelBoxVert<uint16_t>(in, kBox), kAcross, 65535, 7)));
  }
}

TEST(Box, RefusesOtherTypes) {
  const ImageDesc desc = ImageDesc::of({8, 8});
  // Each direction refuses a pair that the other takes: S8_S16 works vertically and U16_U8
  // horizontally, as the sum tests show.
  for (const InOutType type : {U16_U8, U8_U32}) EXPECT_EQ(BoxVert::create(desc, {}, type), nullptr);
  for (const InOutType type : {S8_S16, U8_U32}) EXPECT_EQ(BoxHor::create(desc, {}, type, 255, 0), nullptr);
}

}  // namespace
}  // namespace arx::test
