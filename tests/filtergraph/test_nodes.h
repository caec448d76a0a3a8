// Nodes whose result shows any misplaced element, and their whole-plane models.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "filtergraph/pointwise_node.h"
#include "support/graph_runner.h"
#include "support/planes.h"
#include "support/status.h"

namespace arx::test {

using FilterGraph::FilterDesc;
using FilterGraph::Graph;
using FilterGraph::ImageDesc;
using FilterGraph::InputPort;
using FilterGraph::Node;
using FilterGraph::OutputPort;
using FilterGraph::Range;

using Pixels = PlaneBuffer<uint16_t>;

enum TestTag { kSource, kResult, kLeft, kRight, kExtra };

// The hash depends on sample order: rows from top to bottom, columns from left to right, and two
// samples a, b give 31a + b, not 31b + a. As 31 is odd, its powers can be inverted modulo 65536,
// so changing one sample always changes the 16 bits that are kept.
template <typename At>
uint16_t hashOfWindow(FilterDesc support, At at) {
  uint32_t hash = 0;
  for (int dy = -support.top; dy <= support.bottom; ++dy) {
    for (int dx = -support.left; dx <= support.right; ++dx) hash = hash * 31 + at(dx, dy);
  }
  return static_cast<uint16_t>(hash);
}

class Stencil : public Node {
 public:
  Stencil(std::string name, const ImageDesc& desc, FilterDesc support)
      : Node(std::move(name), desc, support) {}

 private:
  void operator()(Range x) override {
    for (int i = x.start; i < x.end; ++i) {
      mOut.line()[i] =
          hashOfWindow(filter, [&](int dx, int dy) { return mIn.line(filter.top + dy)[i + dx]; });
    }
  }

  InputPort<uint16_t> mIn{this};
  OutputPort<uint16_t> mOut{this};
};

// Shares hashOfWindow with Stencil, so a difference between the two comes from which samples were
// delivered, not from the arithmetic. Samples beyond the plane repeat its border.
inline Pixels stencilModel(ConstPlane<uint16_t> in, FilterDesc support) {
  return makePlane<uint16_t>(in.size(), [&](int x, int y) {
    return hashOfWindow(support, [&](int dx, int dy) { return in.clampedAt(x + dx, y + dy); });
  });
}

// The weight makes exchanged inputs visible: (1, 2) gives 5 but (2, 1) gives 7. The sum is
// computed as int and then cut to 16 bits.
struct MixFormula {
  int weight = 3;
  uint16_t operator()(uint16_t left, uint16_t right) const {
    return static_cast<uint16_t>(weight * left + right);
  }
};

struct Mix : FilterGraph::PointwiseNode<MixFormula> {
  Mix(std::string name, const ImageDesc& desc) : PointwiseNode(std::move(name), desc, {kLeft, kRight}) {}
};

inline Pixels mixModel(ConstPlane<uint16_t> left, ConstPlane<uint16_t> right, MixFormula formula = {}) {
  return makePlane<uint16_t>(left.size(),
                             [&](int x, int y) { return formula(left.at(x, y), right.at(x, y)); });
}

// The nonzero extents 2, 4, 3 and 5 of the one-sided windows all differ, so a mix-up of two sides
// alters the result.
inline constexpr FilterDesc kSmall{1, 1, 1, 1}, kUpward{2, 0, 4, 0}, kDownward{0, 3, 0, 5};

// A feeds Mix directly and through B and C, which delay that branch; D follows. feedA() adds the edge into A.
template <typename FeedA>
void defineDiamondFedBy(Graph& graph, const ImageDesc& tile, FeedA feedA) {
  graph.addNode<Stencil>("A", tile, kSmall);
  graph.addNode<Stencil>("B", tile, kUpward);
  graph.addNode<Stencil>("C", tile, kDownward);
  graph.addNode<Mix>("Mix", tile);
  graph.addNode<Stencil>("D", tile, kSmall);
  // Called once the nodes exist, so the edge it adds can name "A".
  feedA();
  graph.addEdge<uint16_t>(tile, kLeft, "A", {"Mix", "B"});
  graph.addEdge<uint16_t>(tile, -1, "B", "C");
  graph.addEdge<uint16_t>(tile, kRight, "C", "Mix");
  graph.addEdge<uint16_t>(tile, -1, "Mix", "D");
  graph.addOutputEdge<uint16_t>(tile, kResult, "D");
}

inline void defineDiamond(Graph& graph, const ImageDesc& tile) {
  defineDiamondFedBy(graph, tile, [&] { graph.addInputEdge<uint16_t>(tile, kSource, "A"); });
}

// Each stage clamps at its own input's border, so the stencils can't be merged into one wider
// window. The output of A is kept because both branches read it.
inline Pixels diamondModel(ConstPlane<uint16_t> in, MixFormula formula = {}) {
  const Pixels a = stencilModel(in, kSmall);
  return stencilModel(mixModel(a, stencilModel(stencilModel(a, kUpward), kDownward), formula), kSmall);
}

// A graph from kSource to kResult, with both planes.
struct BoundGraph {
  // The planes are declared before the graph, which is bound to them: they are built first and
  // destroyed last.
  explicit BoundGraph(Size size, AdHocGraph::Definition definition = defineDiamond)
      : in(randomPlane<uint16_t>(size, size.height)),
        out(flatPlane<uint16_t>(size, 0)),
        graph(ImageDesc::of(size), std::move(definition)) {
    bindInput(graph, kSource, in);
    bindOutput(graph, kResult, out);
  }

  Status run(const Tiling& tiling = {}) { return runGraph(graph, out.size(), tiling); }

  Pixels in, out;
  AdHocGraph graph;
};

}  // namespace arx::test
