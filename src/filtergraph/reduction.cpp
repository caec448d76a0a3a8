// Node fusion: one node takes the place of a chain, or of a small tree, of a tile's nodes.
#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>

#include "filtergraph/tile.h"

namespace arx::FilterGraph {
namespace {

using Chain = std::vector<Node*>;

// The rest after the last separator is kept even when empty, so there is at least one piece. The
// pieces point into `text` and must not outlive it.
std::vector<std::string_view> splitAt(std::string_view text, std::string_view separator) {
  std::vector<std::string_view> pieces;
  for (size_t end; (end = text.find(separator)) != text.npos; text.remove_prefix(end + separator.size())) {
    pieces.push_back(text.substr(0, end));
  }
  pieces.push_back(text);
  return pieces;
}

bool isAmong(const Node* node, const std::vector<Node*>& nodes) {
  return std::ranges::count(nodes, node) > 0;
}

bool feeds(const Node& producer, const Node* consumer) {
  return std::ranges::any_of(producer.outputs(),
                             [&](IEdge* edge) { return isAmong(consumer, edge->getNodes()); });
}

// The start of the message that refuses the chains; null when they can be fused.
const char* objectionTo(const std::vector<Chain>& chains) {
  if (chains.size() == 1 && chains.front().size() == 1) return "Invalid reduction (only one node specified)";
  for (size_t index = 0; index < chains.size(); ++index) {
    const Chain& chain = chains[index];
    const auto isBroken = [](const Node* from, const Node* to) { return !feeds(*from, to); };
    // The null test has to come first, because feeds() dereferences the nodes.
    if (isAmong(nullptr, chain) || std::ranges::adjacent_find(chain, isBroken) != chain.end()) {
      return "Invalid reduction";
    }
    // The last chain passes the first comparison, which keeps `index + 1` in range. "a->c;b->c"
    // passes by its common end and "a->b;a->c" by its root, but "a->b;c->d" is refused.
    if (chain.back() != chains.back().back() && chains[index + 1].front() != chains.front().front()) {
      return "Invalid reduction (subgraphs must converge to the same terminal node or have the same root "
             "node)";
    }
  }
  return nullptr;
}

}  // namespace

bool Tile::addReduction(std::string_view pattern, std::unique_ptr<Node> fused) {
  std::vector<Chain> chains;
  for (const std::string_view text : splitAt(pattern, ";")) {
    Chain& chain = chains.emplace_back();
    for (const std::string_view name : splitAt(text, "->")) chain.push_back(findNode(name));
  }
  // Nothing in the tile has changed up to here, so a refusal leaves it as it was.
  if (const char* objection = fused ? objectionTo(chains) : "Invalid reduction") {
    std::printf("%s: %s\n", objection, std::string(pattern).c_str());
    return false;
  }

  std::vector<Node*> replaced, terminals;
  for (const Chain& chain : chains) {
    terminals.push_back(chain.back());
    for (Node* node : chain) {
      if (!isAmong(node, replaced)) replaced.push_back(node);
    }
  }
  Node* const successor = nodes.emplace_back(std::move(fused)).get();

  // An edge from outside gets the successor as one consumer, however many replaced nodes read it.
  // An edge from inside survives if it is bound, still has a reader, or is a terminal's output
  // that no replaced node read. Fusing "a->b" thus drops an unbound edge from a that only b reads.
  for (std::unique_ptr<IEdge>& edge : edges) {
    const size_t consumers = edge->getNodes().size();
    for (Node* node : replaced) edge->removeNode(node);
    const bool wasReadInside = edge->getNodes().size() != consumers;

    if (!isAmong(edge->getProducer(), replaced)) {
      if (wasReadInside) edge->addNode(successor);
    } else if (edge->isBound() || !edge->getNodes().empty() ||
               (!wasReadInside && isAmong(edge->getProducer(), terminals))) {
      edge->replaceProducer(successor);
    } else {
      edge.reset();
    }
  }
  std::erase(edges, nullptr);

  // The parameters are redirected while the old nodes still exist, since the list is reached
  // through them. Destroying the nodes comes last.
  for (Node* node : replaced) {
    for (IParamNode* param : node->params()) param->replace(node, successor);
  }
  std::erase_if(nodes, [&](const auto& node) { return isAmong(node.get(), replaced); });
  return true;
}

}  // namespace arx::FilterGraph
