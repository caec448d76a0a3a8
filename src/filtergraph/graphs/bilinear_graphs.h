// The graphs that put a bilinear node between a caller's planes. They show the `calc` rectangle of the input
// on all of the output, and give the same bytes for any tiling.
//
// Set the members before createTasks(). The transforms are read during that call only.
#pragma once

#include "filtergraph/graph.h"
#include "filtergraph/nodes/warp/bilinear.h"

namespace arx::FilterGraph {

// Resizes or warps one plane.
class BilinearGraph final : public Graph {
 public:
  enum Tag { kPlane = 0 };  // of the input and of the output

  using Graph::Graph;

  int channels = 1;                         // 2 for interleaved chroma
  const AffineTransform* affine = nullptr;  // null for a resize
  int blockSize = Bilinear::kExact;
  InOutType type = U8_U8;  // or U16_U16, which is always a resize

 private:
  void define(Rect tile) override;
};

// Warps both planes of a frame by one transform. The graph's descriptors, and its tiles, are the luma's.
class NV12BilinearGraph final : public Graph {
 public:
  enum Tag { kLuma = 0, kChroma = 1 };  // of the inputs and of the outputs

  using Graph::Graph;

  const AffineTransform* affine = nullptr;
  const PerspectiveTransform* perspective = nullptr;
  int blockSize = Bilinear::kExact;
  bool useZeroRow = false;  // left and right of the frame lie zeros, not its nearest pixels
  ImageDesc chromaIn = inDesc.chroma();
  ImageDesc chromaOut = outDesc.chroma();
  bool usePerspective = false;

 private:
  void define(Rect tile) override;
  void addPlane(const char* nodeName, Tag tag, int channels, const ImageDesc& source, const ImageDesc& out);
};

}  // namespace arx::FilterGraph
