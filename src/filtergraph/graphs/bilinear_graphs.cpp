/*
 * Builds each tile as bilinear nodes that each read one input plane and write one output plane.
 * The define() methods cut the output first, and tilePart then finds the part of the input that
 * belongs to it. addBetweenPlanes adds the node and binds its two edges under one tag; the
 * two-plane graph does this twice per tile.
 */
#include "filtergraph/graphs/bilinear_graphs.h"

#include <cstdio>
#include <string>

#include "image/fixed_point.h"

namespace arx::FilterGraph {
namespace {

// Moves the seams between tiles so that they split no V, U pair.
ImageDesc withWholePairs(const ImageDesc& tiled) {
  // Both edges of a tile round down alike, so neighbours still meet without gap or overlap: in a
  // plane 11 wide, tiles 0 to 7 and 7 to 11 become 0 to 6 and 6 to 11. The plane's right edge
  // stays, or an odd width would lose its last column.
  const auto seam = [&](int x) { return x == tiled.input.right() ? x : evenFloor(x); };
  const Rect tile = tiled.calc;
  return tiled.withCalc({seam(tile.left), tile.top, seam(tile.right()) - seam(tile.left), tile.height});
}

template <typename T>
void addBetweenPlanes(Graph& graph, std::unique_ptr<Node> created, int tag, bool zeroRow = false) {
  Node* node = graph.addNode(std::move(created));
  // The null node already fails createTasks, and it has no descriptors to bind edges with.
  if (!node) return;
  graph.addInputEdge<T>(node->inDesc, tag, node, zeroRow);
  graph.addOutputEdge<T>(node->outDesc, tag, node);
}

}  // namespace

void BilinearGraph::define(Rect tile) {
  const std::string nodeName = "Bilinear" + std::to_string(channels);
  const ImageDesc out = channels == 2 ? withWholePairs(outDesc.withCalc(tile)) : outDesc.withCalc(tile);
  const ImageDesc in = tilePart(inDesc, out);
  if (type == U8_U8) {
    addBetweenPlanes<uint8_t>(*this, Bilinear::create(nodeName, in, out, channels, affine, blockSize),
                              kPlane);
  } else if (type == U16_U16) {
    addBetweenPlanes<uint16_t>(*this, Bilinear::create(nodeName, in, out, channels, type), kPlane);
  } else {
    std::fputs("Unsupported type", stdout);
    rejectTile();
  }
}

void NV12BilinearGraph::define(Rect tile) {
  const ImageDesc luma = outDesc.withCalc(tile);
  addPlane("Luma", kLuma, 1, inDesc, luma);
  addPlane("Chroma", kChroma, 2, chromaIn, withWholePairs(tilePart(chromaOut, luma)));
}

void NV12BilinearGraph::addPlane(const char* nodeName, Tag tag, int channels, const ImageDesc& source,
                                 const ImageDesc& out) {
  const ImageDesc in = tilePart(source, out);
  addBetweenPlanes<uint8_t>(*this,
                            usePerspective
                                ? Bilinear::create(nodeName, in, out, channels, perspective, blockSize)
                                : Bilinear::create(nodeName, in, out, channels, affine, blockSize),
                            tag, useZeroRow);
}

}  // namespace arx::FilterGraph
