// Text forms of descriptors, nodes and whole tiles. A tile that cannot run logs them.
#pragma once

#include <ostream>
#include <sstream>

#include "filtergraph/image_desc.h"

namespace arx::FilterGraph {

// What IEdge::printGraph writes for everything below an edge.
struct GraphDebugData {
  std::stringstream graphStream;  // the tree of edges and nodes
  std::stringstream edgeStream;   // each edge's type, ring and consumers
  std::stringstream nodeStream;   // each node's geometry
};

std::ostream& operator<<(std::ostream& out, const FilterDesc& sides);
std::ostream& operator<<(std::ostream& out, const ImageDesc& desc);

}  // namespace arx::FilterGraph
