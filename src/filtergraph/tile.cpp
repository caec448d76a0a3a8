#include "filtergraph/tile.h"

#include <algorithm>
#include <set>

#include "filtergraph/debug_output.h"
#include "platform/log.h"

namespace arx::FilterGraph {
namespace {

// A depth-first walk from producers to consumers.
struct DownstreamWalk {
  std::vector<IEdge*> edges;  // in the order met
  std::vector<Node*> nodes;   // each after all the nodes below it
  std::set<const Node*> seen;

  void visit(IEdge* edge) {
    edges.push_back(edge);
    for (Node* consumer : edge->getNodes()) visit(consumer);
  }

  void visit(Node* node) {
    if (!seen.insert(node).second) return;
    for (IEdge* edge : node->outputs()) visit(edge);
    nodes.push_back(node);
  }
};

}  // namespace

Node* Tile::findNode(std::string_view name) const {
  const auto found =
      std::find_if(nodes.rbegin(), nodes.rend(), [name](auto& node) { return node->name == name; });
  return found == nodes.rend() ? nullptr : found->get();
}

std::vector<IEdge*> Tile::roots() const {
  std::vector<IEdge*> roots;
  for (const auto& edge : edges) {
    if (edge->isRoot()) roots.push_back(edge.get());
  }
  std::ranges::stable_sort(roots, IEdge::sortBySize);
  return roots;
}

std::map<const Node*, std::vector<IEdge*>> Tile::inputsByNode() const {
  std::map<const Node*, std::vector<IEdge*>> inputs;
  for (const auto& edge : edges) {
    for (const Node* consumer : edge->getNodes()) inputs[consumer].push_back(edge.get());
  }
  return inputs;
}

Status Tile::run(LineMemAllocator& memory) {
  if (nodes.empty()) return Status::kInvalid;
  const std::vector<IEdge*> sortedRoots = roots();
  RETURN_IF_FAILED(initialize(sortedRoots, memory));

  // A rehearsal moves the lines without computing them. It shows exactly how long each ring must be, whatever
  // the delays of the branches, and finds a miswired graph before any pixel is written.
  RETURN_IF_FAILED(pump(sortedRoots, true));
  for (const auto& edge : edges) RETURN_IF_FAILED(edge->finalize(memory));
  for (const auto& param : params) RETURN_IF_FAILED(param->initialize(memory));

  RETURN_IF_FAILED(pump(sortedRoots, false));
  for (const auto& node : nodes) node->flush();
  return Status::kOk;
}

Status Tile::initialize(const std::vector<IEdge*>& roots, LineMemAllocator& memory) {
  DownstreamWalk walk;
  for (IEdge* root : roots) walk.visit(root);
  for (const auto& node : nodes) walk.visit(node.get());

  int id = 0;
  for (IEdge* edge : walk.edges) RETURN_IF_FAILED(edge->initialize(id++));
  auto inputs = inputsByNode();
  for (Node* node : walk.nodes) RETURN_IF_FAILED(node->connect(inputs[node]));

  // What is needed travels up from the outputs; what there is travels down from the inputs.
  for (Node* node : walk.nodes) RETURN_IF_FAILED(node->plan(memory));
  for (IEdge* root : roots) root->deliverFromPlane();
  for (auto node = walk.nodes.rbegin(); node != walk.nodes.rend(); ++node) {
    if (!failed((*node)->finalize())) continue;
    logGraph();
    return Status::kInvalid;
  }
  return Status::kOk;
}

Status Tile::pump(const std::vector<IEdge*>& roots, bool rehearsal) {
  for (const auto& edge : edges) edge->reset();
  for (const auto& node : nodes) node->reset(rehearsal);
  for (const auto& node : nodes) node->enqueue();  // a node without inputs waits for no line
  IEdge::process(roots);

  if (std::ranges::all_of(nodes, &Node::isComplete)) return Status::kOk;
  logGraph();
  return Status::kInvalid;
}

void Tile::logGraph() const {
  GraphDebugData streams;
  for (const IEdge* root : roots()) root->printGraph(0, streams);
  VEXA_LOG(kError, kTagFilterGraph, "G:\n");
  VEXA_LOG(kError, kTagFilterGraph, "%s\n", streams.graphStream.str().c_str());
  VEXA_LOG(kError, kTagFilterGraph, "E:\n");
  VEXA_LOG(kError, kTagFilterGraph, "%s\n", streams.edgeStream.str().c_str());
  VEXA_LOG(kError, kTagFilterGraph, "N:\n");
  VEXA_LOG(kError, kTagFilterGraph, "%s\n", streams.nodeStream.str().c_str());
}

}  // namespace arx::FilterGraph
