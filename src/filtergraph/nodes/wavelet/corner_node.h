// The base of the wavelet nodes that read the corners of their support.
#pragma once

#include <string>
#include <utility>

#include "filtergraph/node.h"
#include "filtergraph/nodes/wavelet/corners.h"
#include "platform/cpu.h"

namespace arx::FilterGraph {

class CornerNode : public Node {
 protected:
  CornerNode(std::string name, const ImageDesc& desc, FilterDesc support)
      : Node(std::move(name), desc, support) {}

  // Computes some columns of the current line. A column may be asked for twice.
  virtual void compute(Range x) = 0;

  template <typename T>
  Corners<T> corners(const InputPort<T>& port) const {
    const T *top = port.line(), *bottom = port.line(filter.top + filter.bottom);
    return {top - filter.left, top + filter.right, bottom - filter.left, bottom + filter.right};
  }

 private:
  // The most columns that one step of a vectorised kernel takes.
  static constexpr int kBlock = kHasNeon ? 8 : 64;

  void operator()(Range x) final {
    inWholeBlocks<kBlock>(x, /*mayRepeat=*/true, [this](Range part) { compute(part); });
  }
};

}  // namespace arx::FilterGraph
