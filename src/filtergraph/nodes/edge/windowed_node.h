// A node without support that may write its tile elsewhere: into a window of a larger plane.
#pragma once

#include <string>
#include <utility>

#include "filtergraph/node.h"

namespace arx::FilterGraph {

// The tiles of `in` and `out` have the same size. The input ports take Sampling::mapped().
class WindowedNode : public Node {
 public:
  Range getInputPos(const IInputPort&, Range x) const override { return {x.start - mShift, x.end - mShift}; }

 protected:
  WindowedNode(std::string name, const ImageDesc& in, const ImageDesc& out)
      : Node(std::move(name), in, {}, out), mShift(out.calcRect().left - in.calcRect().left) {}

  // The element of a port's current line that belongs to the first column of xRange().
  template <typename T>
  const T* firstOf(const InputPort<T>& port) const {
    return port.line() + (xRange().start - mShift);
  }
  template <typename T>
  T* firstOf(const OutputPort<T>& port) const {
    return port.line() + xRange().start;
  }

 private:
  const int mShift;
};

}  // namespace arx::FilterGraph
