/*
 * Chooses and builds the node for a bilinear resize or warp. The create() overloads pass through
 * createWarp or createResize, which settle the kind of node and the element type, and end in
 * createForChannels, which turns the run-time channel count into a class. Apart from these,
 * isAffineNeeded measures how far the output's edges tilt in the source, which tells a caller
 * whether the block warp can follow.
 */
#include "filtergraph/nodes/warp/bilinear.h"

#include <cstdlib>

#include "filtergraph/nodes/warp/resize_node.h"
#include "filtergraph/nodes/warp/warp_nodes.h"

namespace arx::FilterGraph {
namespace {

constexpr int kMaxBlockWarpTilt = 2;  // whole source pixels from one end of the output to the other

template <typename OneChannel, typename TwoChannels, typename... Args>
std::unique_ptr<Node> createForChannels(int channels, const Args&... args) {
  if (channels == 1) return std::make_unique<OneChannel>(args...);
  if (channels == 2) return std::make_unique<TwoChannels>(args...);
  return nullptr;
}

template <typename T>
std::unique_ptr<Node> createResize(const std::string& name, const ImageDesc& in, const ImageDesc& out,
                                   int channels) {
  return createForChannels<BilinearImpl<1, T>, BilinearImpl<2, T>>(channels, name, in, out);
}

// kPerspective has to agree with the type of the transform; the two callers below set both
// together.
template <bool kPerspective>
std::unique_ptr<Node> createWarp(const std::string& name, const ImageDesc& in, const ImageDesc& out,
                                 int channels, const auto* transform, int blockSize) {
  // This test comes first because both warps below dereference the pointer.
  if (!transform) return createResize<uint8_t>(name, in, out, channels);
  if (blockSize == Bilinear::kExact) {
    return createForChannels<BilinearAffineImpl<1, kPerspective>, BilinearAffineImpl<2, kPerspective>>(
        channels, name, in, out, *transform);
  }
  return createForChannels<BilinearBlockAffineImpl<1, kPerspective>,
                           BilinearBlockAffineImpl<2, kPerspective>>(channels, name, in, out, *transform,
                                                                     blockSize);
}

}  // namespace

std::unique_ptr<Node> Bilinear::create(const std::string& name, const ImageDesc& in, const ImageDesc& out,
                                       int channels, const AffineTransform* affine, int blockSize) {
  return createWarp<false>(name, in, out, channels, affine, blockSize);
}

std::unique_ptr<Node> Bilinear::create(const std::string& name, const ImageDesc& in, const ImageDesc& out,
                                       int channels, const PerspectiveTransform* perspective, int blockSize) {
  return createWarp<true>(name, in, out, channels, perspective, blockSize);
}

std::unique_ptr<Node> Bilinear::create(const std::string& name, const ImageDesc& in, const ImageDesc& out,
                                       int channels, InOutType type) {
  if (type == U8_U8) return createResize<uint8_t>(name, in, out, channels);
  if (type == U16_U16) return createResize<uint16_t>(name, in, out, channels);
  return nullptr;
}

bool Bilinear::isAffineNeeded(const AffineTransform& affine, const ImageDesc& in, const ImageDesc& out) {
  const Rect area = out.calcRect();
  const SamplingGrid grid{samplingStep(in.calcRect().width, area.width), {}};
  // `across` selects the coordinate that would stay the same along the edge if there were no tilt:
  // y for the top row, x for the left column.
  const auto tilts = [&](Point end, int Point::*across) {
    const auto pixelOf = [&](Point corner) {
      // Each position is cut to a whole pixel before the subtraction, so the difference counts
      // pixel borders crossed. Ends at rows 10.9 and 13.1 become 10 and 13, a tilt of 3 that
      // exceeds the limit, although they lie only 2.2 apart.
      return grid.positionOf(corner, affine).*across >> kPositionBits;
    };
    return std::abs(pixelOf(end) - pixelOf({area.left, area.top})) > kMaxBlockWarpTilt;
  };
  // Two edges are enough, as an affine map keeps opposite edges parallel and equally long. The
  // ends are the last pixels inside the area, hence the - 1.
  return tilts({area.right() - 1, area.top}, &Point::y) || tilts({area.left, area.bottom() - 1}, &Point::x);
}

}  // namespace arx::FilterGraph
