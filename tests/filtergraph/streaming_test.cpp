// Whatever the tiling, lines that stream through a graph give what whole planes would.
#include <gtest/gtest.h>

#include <atomic>
#include <numeric>

#include "filtergraph/sync_node.h"
#include "filtergraph/test_nodes.h"

namespace arx::test {
namespace {

using FilterGraph::Cadence;
using FilterGraph::IInputPort;
using FilterGraph::Sampling;

TEST(Streaming, DiamondEqualsWholePlanesAtEveryHeight) {
  for (int height = 1; height <= 70; ++height) {
    const Size size{1 + height * 7 % 19, height};
    const Tiling anyEdges{1 + height % 3, 2 + height % 4, 0, 0xFF, 1};
    for (const Tiling& tiling : {Tiling{}, anyEdges}) {
      BoundGraph diamond(size);
      ASSERT_OK(diamond.run(tiling));
      ASSERT_TRUE(samePlane(diamond.out, diamondModel(diamond.in))) << tiling;
    }
  }
}

TEST(Streaming, WorkerCountChangesNothing) {
  for (const int workers : {1, 4, 8}) {
    BoundGraph diamond({37, 41});
    ASSERT_OK(diamond.run({3, 4, workers, 0x5A}));
    EXPECT_TRUE(samePlane(diamond.out, diamondModel(diamond.in))) << workers;
  }
}

TEST(Streaming, RingsHoldOnlyTheLinesInFlight) {
  BoundGraph diamond({8, 500});
  ASSERT_OK(diamond.graph.createTasks(1, 1, diamond.graph.outDesc, 2));
  diamond.graph.keepTasks = true;
  ASSERT_OK(runTasks(diamond.graph));
  for (const auto& edge : diamond.graph.tasks.front().parts.edges) EXPECT_LE(edge->numLines(), 8);
}

// Nodes see the frame above, below and left of a crop. To its right only the first stage does.
TEST(Streaming, CropIsComputedFromItsSurroundingsAndWritesNothingElse) {
  const Size size{40, 30};
  const Pixels in = randomPlane<uint16_t>(size, 1);
  for (const Rect crop : {Rect{6, 4, 21, 19}, Rect{1, 1, 38, 28}, Rect{0, 0, 9, 30}}) {
    const Pixels first = stencilModel(in, kSmall);
    const Pixels second = stencilModel(first.window({0, 0, crop.right(), size.height}), kDownward);
    Pixels expected = flatPlane<uint16_t>(size, 7);
    copyPlane<uint16_t>(second.window(crop), expected.window(crop));

    for (const Tiling& tiling : kTilings) {
      const Pixels out = flatPlane<uint16_t>(size, 7);
      AdHocGraph graph(ImageDesc::of(crop.size()), [&](Graph& self, const ImageDesc& tile) {
        const ImageDesc part = tilePart(descOf(in).withCalc(crop), tile);
        self.addInputEdge<uint16_t>(part, kSource, self.addNode<Stencil>("A", part, kSmall));
        self.addEdge<uint16_t>(part, -1, "A", self.addNode<Stencil>("B", part, kDownward));
        self.addOutputEdge<uint16_t>(part, kResult, "B");
      });
      bindInput(graph, kSource, in);
      bindOutput(graph, kResult, out);
      ASSERT_OK(runGraph(graph, crop.size(), tiling));
      EXPECT_TRUE(samePlane(out, expected)) << crop << ", " << tiling;
    }
  }
}

// The overlap that the consumer needs must not spill into the neighbours' parts of the plane.
TEST(Streaming, BoundOutputCanFeedAFilter) {
  for (const Tiling& tiling : kTilings) {
    BoundGraph chain({23, 27}, [](Graph& graph, const ImageDesc& tile) {
      graph.addInputEdge<uint16_t>(tile, kSource, graph.addNode<Stencil>("A", tile, kUpward));
      graph.addOutputEdge<uint16_t>(tile, kExtra, "A", graph.addNode<Stencil>("B", tile, kSmall));
      graph.addOutputEdge<uint16_t>(tile, kResult, "B");
    });
    const Pixels between = flatPlane<uint16_t>(chain.in.size(), 0);
    bindOutput(chain.graph, kExtra, between);
    ASSERT_OK(chain.run(tiling));
    EXPECT_TRUE(samePlane(between, stencilModel(chain.in, kUpward))) << tiling;
    EXPECT_TRUE(samePlane(chain.out, stencilModel(between, kSmall))) << tiling;
  }
}

TEST(Streaming, ZeroRowOptionPadsWithZeros) {
  const FilterDesc support{1, 2, 1, 0};
  BoundGraph padded({9, 4}, [&](Graph& graph, const ImageDesc& tile) {
    graph.addInputEdge<uint16_t>(tile, kSource, graph.addNode<Stencil>("A", tile, support), true);
    graph.addOutputEdge<uint16_t>(tile, kResult, "A");
  });
  testing::internal::CaptureStdout();
  const Status status = padded.run({1, 1, 0, 0xA5});
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "offset=-1\n");
  ASSERT_OK(status);

  const Pixels framed = flatPlane<uint16_t>({12, 5}, 0);
  copyPlane<uint16_t>(padded.in, framed.window({1, 1, 9, 4}));
  EXPECT_TRUE(samePlane(padded.out, stencilModel(framed, support).window({1, 1, 9, 4})));
}

// Adds luma and chroma, times a half-size weight, to accumulators.
class Accumulate : public Node {
 public:
  explicit Accumulate(const ImageDesc& desc) : Node("Accumulate", desc) {}
  enum Tag { kLuma, kChroma, kWeight };

 private:
  void operator()(Range x) override {
    for (int i = x.start; i < x.end; ++i) {
      const int weight = mWeight.line()[i / 2];
      mLumaSum.line()[i] += mLuma.line()[i] * weight;
      if (mChromaSum.due()) mChromaSum.line()[i] += mChroma.line()[i] * weight;
    }
  }

  InputPort<uint8_t> mLuma{this, kLuma};
  InputPort<uint8_t> mChroma{this, kChroma, Sampling::halfHeight()};
  InputPort<uint8_t> mWeight{this, kWeight, Sampling::halfSize()};
  OutputPort<uint32_t> mLumaSum{this, kLuma};
  OutputPort<uint32_t> mChromaSum{this, kChroma, Cadence::kHalfHeight};
};

TEST(Streaming, HalfHeightPlanesAccumulateInPlace) {
  const Size size{26, 30};
  const Nv21Buffer frame = randomImage(size, 1);
  const auto weight = randomPlane({13, 15}, 2);
  for (const Tiling& tiling : kTilings) {
    const auto luma = flatPlane<uint32_t>(size, 5), chroma = flatPlane<uint32_t>(frame.chroma.size(), 9);
    NodeRig rig(size);
    rig.input(Accumulate::kLuma, frame.luma)
        .input(Accumulate::kChroma, frame.chroma, descOf(frame.chroma, 2));
    rig.input(Accumulate::kWeight, weight)
        .output(Accumulate::kLuma, luma)
        .output(Accumulate::kChroma, chroma);
    ASSERT_OK(
        rig.run([](Graph& graph, const ImageDesc& tile) { return graph.addNode<Accumulate>(tile); }, tiling));

    const auto lumaSum = [&](int x, int y) { return 5 + frame.luma.at(x, y) * weight.at(x / 2, y / 2); };
    const auto chromaSum = [&](int x, int y) { return 9 + frame.chroma.at(x, y) * weight.at(x / 2, y); };
    EXPECT_TRUE(samePlane(luma, makePlane<uint32_t>(luma.size(), lumaSum))) << tiling;
    EXPECT_TRUE(samePlane(chroma, makePlane<uint32_t>(chroma.size(), chromaSum))) << tiling;
  }
}

class Halve : public Node {
 public:
  Halve(const ImageDesc& in, const ImageDesc& out) : Node("Halve", in, {0, 1, 0, 1}, out) {}

 private:
  void operator()(Range x) override {
    for (int i = x.start; i < x.end; ++i) mOut.line()[i] = mIn.line(0)[2 * i] ^ mIn.line(1)[2 * i + 1];
  }

  InputPort<uint16_t> mIn{this, FilterGraph::kAnyTag, Sampling::decimated(2, 2)};
  OutputPort<uint16_t> mOut{this};
};

TEST(Streaming, OverlapCrossesADecimationAndMeetsASecondRoot) {
  const Size size{36, 52}, half{18, 26};
  const Pixels in = randomPlane<uint16_t>(size, 1), side = randomPlane<uint16_t>(half, 2);
  const Pixels full = stencilModel(in, kSmall);
  const Pixels halved = makePlane<uint16_t>(
      half, [&](int x, int y) { return full.at(2 * x, 2 * y) ^ full.at(2 * x + 1, 2 * y + 1); });
  const Pixels expected = stencilModel(mixModel(halved, stencilModel(side, kDownward)), kUpward);

  for (const Tiling& tiling : kTilings) {
    const Pixels out = flatPlane<uint16_t>(half, 0);
    AdHocGraph graph(ImageDesc::of(size), [&](Graph& self, const ImageDesc& tile) {
      const ImageDesc part = tilePart(ImageDesc::of(half), tile);
      self.addInputEdge<uint16_t>(tile, kSource, self.addNode<Stencil>("A", tile, kSmall));
      self.addInputEdge<uint16_t>(part, kExtra, self.addNode<Stencil>("Side", part, kDownward));
      self.addEdge<uint16_t>(tile, -1, "A", self.addNode<Halve>(tile, part));
      self.addEdge<uint16_t>(part, kLeft, "Halve", self.addNode<Mix>("Mix", part));
      self.addEdge<uint16_t>(part, kRight, "Side", "Mix");
      self.addEdge<uint16_t>(part, -1, "Mix", self.addNode<Stencil>("B", part, kUpward));
      self.addOutputEdge<uint16_t>(part, kResult, "B");
    });
    bindInput(graph, kSource, in);
    bindInput(graph, kExtra, side);
    bindOutput(graph, kResult, out);
    ASSERT_OK(runGraph(graph, size, tiling));
    EXPECT_TRUE(samePlane(out, expected)) << tiling;
  }
}

struct Shear {
  Point shift;
  int rowsPer3 = 2;  // negative turns the image over

  Point operator()(int x, int y) const { return {x + shift.x, y * rowsPer3 / 3 + x / 4 + shift.y}; }
};

class Warp : public Node {
 public:
  Warp(const ImageDesc& desc, Shear shear) : Node("Warp", desc), mShear(shear) {}

  Range getInputLine(const IInputPort&, int y) const override {
    return {mShear(xRange().start, y).y, mShear(xRange().end - 1, y).y + 1};
  }
  Range getInputPos(const IInputPort&, Range x) const override {
    return {mShear(x.start, 0).x, mShear(x.end, 0).x};
  }

 private:
  void operator()(Range x) override {
    for (int i = x.start; i < x.end; ++i) mOut.line()[i] = mIn.row(mShear(i, y()).y)[mShear(i, y()).x];
  }

  const Shear mShear;
  InputPort<uint16_t> mIn{this, FilterGraph::kAnyTag, Sampling::mapped()};
  OutputPort<uint16_t> mOut{this};
};

constexpr Shear kShears[] = {{{0, 0}}, {{-6, -9}}, {{10, 12}}, {{-50, 50}}, {{50, -50}}, {{2, 25}, -3}};

TEST(Streaming, WarpReadsAnywhereBetweenOtherNodes) {
  for (const Shear& shear : kShears) {
    for (const Tiling& tiling : kTilings) {
      BoundGraph chain({24, 31}, [&](Graph& graph, const ImageDesc& tile) {
        graph.addInputEdge<uint16_t>(tile, kSource, graph.addNode<Stencil>("A", tile, kSmall));
        graph.addEdge<uint16_t>(tile, -1, "A", graph.addNode<Warp>(tile, shear));
        graph.addEdge<uint16_t>(tile, -1, "Warp", graph.addNode<Stencil>("B", tile, kSmall));
        graph.addOutputEdge<uint16_t>(tile, kResult, "B");
      });
      ASSERT_OK(chain.run(tiling));
      const Pixels first = stencilModel(chain.in, kSmall);
      const auto warped = [&](int x, int y) { return first.clampedAt(shear(x, y).x, shear(x, y).y); };
      EXPECT_TRUE(samePlane(chain.out, stencilModel(makePlane<uint16_t>(first.size(), warped), kSmall)))
          << tiling;
    }
  }
}

TEST(Streaming, ChromaIsPaddedWithWholePairs) {
  const Size size{24, 13};
  const Pixels in = randomPlane<uint16_t>(size, 1);
  for (const Shear& shear : kShears) {
    const Pixels expected = makePlane<uint16_t>(size, [&](int x, int y) {
      const Point at = shear(x, y);
      return in.clampedAt(std::clamp(at.x & ~1, 0, size.width - 2) + (at.x & 1), at.y);
    });
    for (const Tiling& tiling : kTilings) {
      const Pixels out = flatPlane<uint16_t>(size, 0);
      NodeRig rig(size);
      rig.input(kSource, in, descOf(in, 2)).output(kResult, out);
      ASSERT_OK(rig.run([&](Graph& graph, const ImageDesc& tile) { return graph.addNode<Warp>(tile, shear); },
                        tiling));
      EXPECT_TRUE(samePlane(out, expected)) << tiling;
    }
  }
}

// Counts its rows in `calls`, which the tiles of several workers share.
class Ramp : public FilterGraph::ParamNode<int16_t> {
 public:
  Ramp(const ImageDesc& desc, std::vector<Node*> readers, std::atomic<int>& calls)
      : ParamNode("Ramp", desc, readers), mCalls(calls) {}

 private:
  void calculate(int16_t* row, int y, Range columns) override {
    ++mCalls;
    for (int x = columns.start; x < columns.end; ++x) row[x] = static_cast<int16_t>(x + 100 * y);
  }

  std::atomic<int>& mCalls;
};

class AddParam : public Node {
 public:
  AddParam(std::string name, const ImageDesc& desc, FilterDesc support)
      : Node(std::move(name), desc, support) {}

 private:
  void operator()(Range x) override {
    const int16_t* offsets = param<int16_t>()->row(y());
    for (int i = x.start; i < x.end; ++i) mOut.line()[i] = mIn.centre()[i] + offsets[i];
  }

  InputPort<uint16_t> mIn{this};
  OutputPort<uint16_t> mOut{this};
};

// With the second pair of supports the readers are equally deep, and yet four lines apart.
TEST(Streaming, EveryReaderOfAParameterNodeGetsItsOwnRow) {
  for (const FilterDesc support : {FilterDesc{}, FilterDesc{0, 0, 4, 0}}) {
    std::atomic<int> calls = 0;
    BoundGraph pair({20, 24}, [&](Graph& graph, const ImageDesc& tile) {
      Node* early = graph.addNode<AddParam>("Early", tile, support);
      Node* late = graph.addNode<AddParam>("Late", tile, FilterDesc{0, 0, 0, 4});
      graph.addParamNode<Ramp>(tile, std::vector{early, late}, calls);
      graph.addInputEdge<uint16_t>(tile, kSource, {early, late});
      graph.addEdge<uint16_t>(tile, kLeft, early, graph.addNode<Mix>("Mix", tile));
      graph.addEdge<uint16_t>(tile, kRight, late, "Mix");
      graph.addEdge<uint16_t>(tile, -1, "Mix", graph.addNode<Stencil>("A", tile, kSmall));
      graph.addOutputEdge<uint16_t>(tile, kResult, "A");
    });
    ASSERT_OK(pair.run({2, 1, 0, 0xA5}));
    const Pixels sum =
        makePlane<uint16_t>(pair.in.size(), [&](int x, int y) { return pair.in.at(x, y) + x + 100 * y; });
    EXPECT_TRUE(samePlane(pair.out, stencilModel(mixModel(sum, sum), kSmall)));
    if (support == FilterDesc{}) {
      EXPECT_EQ(calls, 2 * 24);
    }
  }
}

// With a margin, nodes compute beyond the image what they would on the image grown by its border, parameter
// rows included. Beyond the margin, each repeats its own border. Margin 2 is less than the diamond's reach.
TEST(Streaming, AMarginGivesWhatTheGrownImageGives) {
  const Size size{21, 17};
  const Pixels in = randomPlane<uint16_t>(size, 9);
  for (const int margin : {0, 2, 8}) {
    const Pixels grown = grownPlane(in.view(), margin, margin);
    const Pixels offset = makePlane<uint16_t>(
        grown.size(), [&](int x, int y) { return grown.at(x, y) + (x - margin) + 100 * (y - margin); });
    const Pixels expected = copyOf(diamondModel(offset).window({margin, margin, size.width, size.height}));

    for (const Tiling& tiling : kTilings) {
      std::atomic<int> calls = 0;
      const Pixels out = flatPlane<uint16_t>(size, 0);
      AdHocGraph graph(ImageDesc::of(size).withMargin(margin), [&](Graph& self, const ImageDesc& tile) {
        defineDiamondFedBy(self, tile, [&] {
          Node* offsets = self.addNode<AddParam>("Offset", tile, FilterDesc{});
          self.addParamNode<Ramp>(tile, std::vector{offsets}, calls);
          self.addInputEdge<uint16_t>(tile, kSource, offsets);
          self.addEdge<uint16_t>(tile, -1, offsets, "A");
        });
      });
      bindInput(graph, kSource, in);
      bindOutput(graph, kResult, out);
      ASSERT_OK(runGraph(graph, size, tiling));
      EXPECT_TRUE(samePlane(out, expected)) << "margin " << margin << ", " << tiling;
    }
  }
}

class Total : public FilterGraph::SyncNode {
 public:
  explicit Total(const ImageDesc& desc) : SyncNode("Total", desc) {}

 private:
  Status initialize() override {
    mSum = 0;
    return Status::kOk;
  }
  // Bottom up, which works only if the whole tile is there.
  void operator()(Range x) override {
    const uint16_t* line = mIn.row(yRange().end - 1 - linesDone());
    mSum = std::accumulate(line + x.start, line + x.end, mSum);
  }
  void onProcessedLastLine() override {
    static Mutex mutex;
    const Mutex::Autolock lock(mutex);
    mOut.result().at(0, 0) += mSum;
  }

  InputPort<uint16_t> mIn{this};
  OutputPort<uint32_t> mOut{this, kResult, Cadence::kResult};
  uint32_t mSum = 0;
};

TEST(Streaming, SyncNodeReducesAllTilesInEveryRun) {
  const Pixels in = randomPlane<uint16_t>({21, 33}, 1);
  const Pixels filtered = stencilModel(in, kSmall);
  const uint32_t expected = std::accumulate(filtered.data, filtered.data + in.size().area(), 0u);
  const auto sum = flatPlane<uint32_t>({1, 1}, 0);

  AdHocGraph graph(descOf(in), [&](Graph& self, const ImageDesc& tile) {
    self.addInputEdge<uint16_t>(tile, kSource, self.addNode<Stencil>("A", tile, kSmall));
    self.addEdge<uint16_t>(tile, -1, "A", self.addNode<Total>(tile));
    self.addOutputEdge<uint32_t>(descOf(sum), kResult, "Total");
  });
  bindInput(graph, kSource, in);
  bindOutput(graph, kResult, sum);
  ASSERT_OK(graph.createTasks(2, 3, descOf(in), 2));
  for (const uint32_t runs : {1u, 2u}) {
    graph.keepTasks = true;
    ASSERT_OK(runTasks(graph, {.workers = 4, .poison = 0xA5}));
    EXPECT_EQ(sum.at(0, 0), runs * expected);
    ASSERT_OK(graph.resetTasks());
  }
}

}  // namespace
}  // namespace arx::test
