// Tiling, re-runs, fusion, miswired graphs, the printers and the line memory.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "filtergraph/debug_output.h"
#include "filtergraph/test_nodes.h"
#include "support/environment.h"

namespace arx::test {
namespace {

using FilterGraph::LineMemAllocator;
using FilterGraph::Sampling;

// Shows the division alone: createTasks calls the definition for each tile, and the definition
// records the tile's rectangle instead of adding nodes.
std::vector<Rect> tilesOf(Size size, int countX, int countY, int align) {
  std::vector<Rect> tiles;
  AdHocGraph graph(ImageDesc::of(size), [&](Graph&, const ImageDesc& tile) { tiles.push_back(tile.calc); });
  EXPECT_OK(graph.createTasks(countX, countY, graph.outDesc, align));
  return tiles;
}

TEST(Graph, LastTileTakesTheRestAndTooSmallTilesBecomeOne) {
  const LogCapture log;
  // 100 / 3 is 33, cut to 32 by the alignment of 16, so two tiles are 32 wide and the last takes
  // the remaining 36. A count of 0 acts as 1.
  EXPECT_EQ(tilesOf({100, 16}, 3, 0, 16),
            (std::vector<Rect>{{0, 0, 32, 16}, {32, 0, 32, 16}, {64, 0, 36, 16}}));
  EXPECT_TRUE(log.messages().empty());
  // Four tiles aligned to 4 need 16 rows. With 10 the division gives way to one tile of the full
  // height, and the log says so.
  EXPECT_EQ(tilesOf({8, 10}, 0, 4, 4), (std::vector<Rect>{{0, 0, 8, 10}}));
  EXPECT_TRUE(log.contains("height:10 is smaller than alignment:4 * y:4"));
}

TEST(Graph, TilePartsMeetExactly) {
  const ImageDesc grid = ImageDesc::of({64, 1006});
  const ImageDesc crop = ImageDesc::of({100, 800}).withCalc({10, 20, 43, 671});
  int next = crop.calc.top;
  // 1006 rows in four tiles aligned to 2 are 250, 250, 250 and 256. The crop is divided in step
  // with them, and each part must start at the row where the previous one ended, so its 671 rows
  // are covered without a gap or an overlap.
  for (const Rect tile : tilesOf({64, 1006}, 1, 4, 2)) {
    EXPECT_EQ(tilePart(grid.chroma(), grid.withCalc(tile)).calc,
              (Rect{0, tile.top / 2, 64, tile.height / 2}));
    const ImageDesc part = tilePart(crop, grid.withCalc(tile));
    EXPECT_EQ(part.input, crop.calc);
    EXPECT_EQ(part.calc, (Rect{10, next, 43, part.calc.height}));
    next = part.calc.bottom();
  }
  EXPECT_EQ(next, crop.calc.bottom());
}

TEST(Graph, KeptTasksRunAgainOnNewInputAndParameters) {
  BoundGraph diamond({19, 26});
  Graph& graph = diamond.graph;
  ASSERT_OK(graph.createTasks(2, 2, graph.outDesc, 2));
  // Has to be set before the run, or the tasks are gone after it. It covers one run: after the
  // second, no tasks are left and a third returns kInvalid.
  graph.keepTasks = true;
  ASSERT_OK(runTasks(graph));

  // The new samples go into the plane that the graph is already bound to, and the new weight into
  // the nodes of the kept tasks, so neither needs the graph to be built again.
  copyPlane<uint16_t>(randomPlane<uint16_t>(diamond.in.size(), 99), diamond.in);
  graph.forEachNode<Mix>([](Mix& mix) { mix.formula.weight = 5; });
  ASSERT_OK(graph.resetTasks());
  EXPECT_EQ(graph.outputs[kResult]->pendingWriters(), 4);
  ASSERT_OK(runTasks(graph, {.poison = 0xA5}));
  EXPECT_TRUE(samePlane(diamond.out, diamondModel(diamond.in, {5})));

  ASSERT_OK(graph.resetTasks());  // that run did not keep them
  EXPECT_EQ(runTasks(graph), Status::kInvalid);
}

// Nodes C and Mix of the diamond in one.
class StencilAndMix : public Node {
 public:
  explicit StencilAndMix(const ImageDesc& desc) : Node("Mix", desc, kDownward) {}

 private:
  void operator()(Range x) override {
    for (int i = x.start; i < x.end; ++i) {
      // What C would send to Mix over an edge is computed here for each pixel from the input
      // window, so no line is stored between the two.
      const uint16_t right = hashOfWindow(filter, [&](int dx, int dy) { return mIn.line(dy)[i + dx]; });
      mOut.line()[i] = MixFormula()(mLeft.line()[i], right);
    }
  }

  InputPort<uint16_t> mIn{this};
  InputPort<uint16_t> mLeft{this, {kExtra, kLeft}, Sampling::centre()};
  // Optional, unlike the other ports: the fused node must be accepted when no edge carries kRight.
  InputPort<uint8_t> mAbsent{this, FilterGraph::ifPresent(kRight)};
  OutputPort<uint16_t> mOut{this};
};

TEST(Fusion, FusedEqualsUnfused) {
  for (const Tiling& tiling : kTilings) {
    BoundGraph fused({25, 29}, [](Graph& graph, const ImageDesc& tile) {
      defineDiamond(graph, tile);
      // The parameter node is attached to C before the reduction removes C, and its list must then
      // name the fused node.
      auto* param =
          graph.addParamNode<FilterGraph::ParamNode<int16_t>>("P", tile, std::vector{graph.nodeByName("C")});
      EXPECT_TRUE(graph.addReduction("C->Mix", std::make_unique<StencilAndMix>(tile)));
      EXPECT_EQ(graph.nodeByName("C"), nullptr);
      EXPECT_EQ(param->getNodes(), std::vector{graph.nodeByName("Mix")});
    });
    ASSERT_OK(fused.run(tiling));
    EXPECT_TRUE(samePlane(fused.out, diamondModel(fused.in))) << tiling;
  }
}

TEST(Fusion, RewiresTreesAndRefusesWhatIsNone) {
  // Each entry is an edge, written as producer>consumers. The input edge has no producer, hence
  // ">A", and the output edge has no consumer, hence "D>".
  const std::string unchanged = ">A A>Mix,B B>C C>Mix Mix>D D> ";
  const struct {
    const char* pattern;
    std::string wiring;
    std::string message;
  } cases[] = {
      {"A->Mix;A->B->C->Mix", ">F F>D D> ", ""},
      {"B->C->Mix;A->Mix", ">F F>D D> ", ""},
      {"A->B;A->Mix", ">F F>C C>F F>D D> ", ""},
      {"A->B", ">F F>Mix F>C C>Mix Mix>D D> ", ""},
      {"A", unchanged, "Invalid reduction (only one node specified): A\n"},
      {"A->C", unchanged, "Invalid reduction: A->C\n"},
      {"Nobody->A", unchanged, "Invalid reduction: Nobody->A\n"},
      {"A->B;Mix->D", unchanged,
       "Invalid reduction (subgraphs must converge to the same terminal node or have the same root node): "
       "A->B;Mix->D\n"},
  };
  for (const auto& [pattern, wiring, message] : cases) {
    BoundGraph diamond({4, 4}, [pattern = pattern](Graph& graph, const ImageDesc& tile) {
      defineDiamond(graph, tile);
      graph.addReduction(pattern, std::make_unique<Mix>("F", tile));
    });
    // Capturing starts before createTasks, because the definition runs there, and with it the
    // reduction. One tile keeps a refusal to a single message. createTasks succeeds even then,
    // with the wiring as it was.
    testing::internal::CaptureStdout();
    const Status status = diamond.graph.createTasks(1, 1, 4, 4, 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), message);
    ASSERT_OK(status);

    std::string found;
    for (const auto& edge : diamond.graph.tasks.front().parts.edges) {
      found += (edge->isRoot() ? "" : edge->getProducer()->name) + ">";
      for (const Node* node : edge->getNodes())
        found += (node == edge->getNodes().front() ? "" : ",") + node->name;
      found += " ";
    }
    EXPECT_EQ(found, wiring) << pattern;
  }
}

TEST(Graph, MiswiringFailsBeforeAnyPixelIsWritten) {
  const auto wire = [](Graph& graph, const ImageDesc& tile, int inputTag) {
    graph.addInputEdge<uint16_t>(tile, inputTag, graph.addNode<Stencil>("A", tile, kSmall));
    graph.addOutputEdge<uint16_t>(tile, kResult, "A");
  };
  const AdHocGraph::Definition definitions[] = {
      [&](Graph& graph, const ImageDesc& tile) { wire(graph, tile, kExtra); },  // no such plane
      [&](Graph& graph, const ImageDesc& tile) {                                // a port without an edge
        wire(graph, tile, kSource);
        graph.addNode<Mix>("Mix", tile);
      },
      [&](Graph& graph, const ImageDesc& tile) {  // an edge that its producer does not write
        wire(graph, tile, kSource);
        graph.addEdge<uint16_t>(tile, -1, "A", graph.addNode<Stencil>("B", tile, kSmall));
        graph.addEdge<uint16_t>(tile, -1, "B");
      },
      [&](Graph& graph, const ImageDesc& tile) {  // a loop
        wire(graph, tile, kSource);
        graph.addNode<Stencil>("B", tile, kSmall);
        graph.addEdge<uint16_t>(tile, -1, "B", "B");
      },
      [&](Graph& graph, const ImageDesc&) { graph.addNode(nullptr); },
  };
  const LogCapture log;
  for (const auto& definition : definitions) {
    BoundGraph broken({6, 6}, definition);
    EXPECT_EQ(broken.run(), Status::kInvalid);
    // The output still holds its zeros, and no tile is left counted as a writer that has yet to
    // finish.
    EXPECT_TRUE(samePlane(broken.out, flatPlane<uint16_t>({6, 6}, 0)));
    EXPECT_EQ(broken.graph.outputs[kResult]->pendingWriters(), 0);
  }
}

TEST(Graph, ARootWithoutLinesDoesNotStallThePump) {
  BoundGraph copy({6, 6}, [](Graph& graph, const ImageDesc& tile) {
    // This root has no rows and no consumer, so it has nothing to deliver. The other root must
    // still be driven to its last line.
    graph.addInputEdge<uint16_t>(ImageDesc::of({6, 0}), kSource, {});
    graph.addInputEdge<uint16_t>(tile, kSource, graph.addNode<Stencil>("Copy", tile, FilterDesc{}));
    graph.addOutputEdge<uint16_t>(tile, kResult, "Copy");
  });
  ASSERT_OK(copy.run());
  EXPECT_TRUE(samePlane(copy.out, copy.in));
}

TEST(DebugOutput, PrintsDescriptorsAndTheTree) {
  EXPECT_EQ(testing::PrintToString(ImageDesc{}),
            "Input[l=-1,r=-1][t=-1,b=-1] Calc[l=-1,r=-1][t=-1,b=-1] [-1x-1]");

  BoundGraph diamond({16, 20});
  ASSERT_OK(diamond.graph.createTasks(1, 2, 16, 20, 2));
  // The printing below reads the first task after the run, so the tasks have to outlive it.
  diamond.graph.keepTasks = true;
  ASSERT_OK(runTasks(diamond.graph));
  FilterGraph::GraphDebugData streams;
  diamond.graph.tasks.front().parts.roots().front()->printGraph(0, streams);

  EXPECT_EQ(streams.graphStream.str(),
            "--00--> A --01--> Mix \n"
            "          --01--> B --04--> C --05--> Mix --02--> D --03--> NULL\n");
  EXPECT_TRUE(streams.edgeStream.str().starts_with("unsigned short Edge0[3]\n    A_StartPos = 0\n"));
  // The first tile makes rows 0 to 9 of the result. A supplies 6 more rows below them, hence 16
  // lines, and its own filter reaches one line further on either side, hence 18 input lines.
  const std::string report =
      "A:\n    Filter Neighborhood = [l=1,r=1][t=1,b=1]\n    Overlap = [l=2,r=0][t=4,b=6]\n"
      "    Overlap Clamped To Input = [l=0,r=0][t=0,b=6]\n    Downsampling Factor = 1\n"
      "    Accumulated Filter Size = 0\n    1st Line Replicate = -1\n    Last Line Replicate =0\n"
      "    # of Lines To Calculate = 16\n    # of Input Lines Needed = 18\n    Process Interval = 1\n"
      "    Processing Border = [l=1,r=1][t=1,b=1]\n"
      "    Input Image = Input[l=0,r=16][t=0,b=20] Calc[l=0,r=16][t=0,b=10] [16x20]\n"
      "    Edges(id:score) = [(1:2)]\n    Inputs(id:score:capacity) = [(0:0:3)]\n";
  EXPECT_EQ(streams.nodeStream.str().substr(0, report.size()), report);
}

TEST(LineMemory, GrowsAndIsReusedAfterARewind) {
  LineMemAllocator memory(1000);
  uint8_t* first = memory.allocate<uint8_t>(1);
  EXPECT_EQ(*first, 0);
  EXPECT_GE(memory.allocate<uint8_t>(1) - first, static_cast<ptrdiff_t>(1 + 2 * LineMemAllocator::kSlack));
  uint32_t* large = memory.allocate<uint32_t>(5000);
  // 5000 values of 4 bytes exceed the first 1000 bytes, so the memory has grown. The fill also
  // covers 16 values, or 64 bytes, of the slack on either side.
  std::fill_n(large - 16, 5000 + 32, 1);

  memory.reset();
  // The next request for fresh memory is refused, so what succeeds below comes from the rewound
  // blocks. 4000 values fit where 5000 were, but a second 4000 do not fit in the rest.
  const ScopedFailure failure(Resource::kMemory, 1);
  EXPECT_EQ(memory.allocate<uint8_t>(1), first);
  EXPECT_EQ(memory.allocate<uint32_t>(4000), large);
  EXPECT_EQ(memory.allocate<uint32_t>(4000), nullptr);
  // Four bytes times this count overflows size_t, which has to end in null and not in a block that
  // is too small.
  EXPECT_EQ(memory.allocate<uint32_t>(SIZE_MAX / 2), nullptr);
}

}  // namespace
}  // namespace arx::test
