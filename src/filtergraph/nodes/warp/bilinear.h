// Where graphs get their bilinear nodes: the resize, the exact warp and the block warp.
#pragma once

#include <memory>
#include <string>

#include "filtergraph/node.h"
#include "image/transform.h"

namespace arx::FilterGraph {

// A node has one input and one output, of any tags. `in.input` is the area of the source that `out.input`
// shows, and the two `calc` rectangles are the tile, as tilePart() gives them. With 2 channels the elements
// are V, U pairs and the tile starts at an even column. Other channel counts and element types give null.
class Bilinear {
 public:
  // The block size that has every pixel mapped. Any other is a power of two of at least 16.
  static constexpr int kExact = -1;

  // An 8-bit warp, which keeps a copy of the transform; without a transform, an 8-bit resize.
  static std::unique_ptr<Node> create(const std::string& name, const ImageDesc& in, const ImageDesc& out,
                                      int channels, const AffineTransform* affine, int blockSize);
  static std::unique_ptr<Node> create(const std::string& name, const ImageDesc& in, const ImageDesc& out,
                                      int channels, const PerspectiveTransform* perspective, int blockSize);

  // A resize of U8_U8 or U16_U16.
  static std::unique_ptr<Node> create(const std::string& name, const ImageDesc& in, const ImageDesc& out,
                                      int channels, InOutType type);

  // Whether the output's top row or left column tilts too far in the source for the block warp to follow.
  static bool isAffineNeeded(const AffineTransform& affine, const ImageDesc& in, const ImageDesc& out);
};

}  // namespace arx::FilterGraph
