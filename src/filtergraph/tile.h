// The nodes, edges and parameter nodes of one tile, and their run.
#pragma once

#include <map>
#include <memory>
#include <string_view>
#include <vector>

#include "filtergraph/edge.h"
#include "filtergraph/node.h"
#include "filtergraph/param_node.h"

namespace arx::FilterGraph {

class Tile {
 public:
  std::vector<std::unique_ptr<Node>> nodes;
  std::vector<std::unique_ptr<IEdge>> edges;
  std::vector<std::unique_ptr<IParamNode>> params;

  // The latest node of this name, or null.
  Node* findNode(std::string_view name) const;

  // See Graph::addReduction.
  bool addReduction(std::string_view pattern, std::unique_ptr<Node> fused);

  // Streams the tile through its nodes. Nothing in `memory` is needed afterwards, not even for another run.
  Status run(LineMemAllocator& memory);

  // The edges that bound planes feed, smallest first.
  std::vector<IEdge*> roots() const;

 private:
  std::map<const Node*, std::vector<IEdge*>> inputsByNode() const;
  Status initialize(const std::vector<IEdge*>& roots, LineMemAllocator& memory);
  Status pump(const std::vector<IEdge*>& roots, bool rehearsal);
  void logGraph() const;
};

}  // namespace arx::FilterGraph
