/*
 * Links parameter rows to the nodes that read them, and derives from those readers which columns
 * to compute and how many rows to keep.
 */
#include "filtergraph/param_node.h"

#include <utility>

#include "filtergraph/node.h"

namespace arx::FilterGraph {

IParamNode::IParamNode(std::string name, const ImageDesc& geometry, const std::vector<Node*>& nodes)
    : desc(geometry), mName(std::move(name)) {
  for (Node* node : nodes) IParamNode::addNode(node);
}

void IParamNode::addNode(Node* node) {
  if (!node) return;
  mNodes.push_back(node);
  node->registerParam(this);
}

// The new node takes the old one's place in the list; an unknown old node changes nothing.
void IParamNode::replace(Node* oldNode, Node* newNode) {
  const auto found = std::ranges::find(mNodes, oldNode);
  if (found == mNodes.end()) return;
  *found = newNode;
  newNode->registerParam(this);
}

Range IParamNode::readColumns() const {
  Range columns;
  for (const Node* node : mNodes) columns = hull(columns, node->xRange());
  return clampedTo(columns, {-desc.margin, desc.input.right() + desc.margin});
}

// Readers with effective sizes of 2 and 5 need 5 - 2 + 1 = 4 rows. The result is at least 1, as
// row() takes a remainder by it.
int IParamNode::ringLines() const {
  if (mNodes.empty()) return 1;
  const auto [first, last] = std::ranges::minmax(mNodes, {}, &Node::effectiveSize);
  return last->effectiveSize() - first->effectiveSize() + 1;
}

}  // namespace arx::FilterGraph
