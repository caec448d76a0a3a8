// The base of reductions over a whole image, such as a sum or a histogram.
#pragma once

#include <string>
#include <utility>

#include "filtergraph/node.h"

namespace arx::FilterGraph {

// Keeps every input line of its tile and computes once they are all there. A subclass clears its tally in
// initialize(), adds to it line by line, and merges it in onProcessedLastLine().
class SyncNode : public Node {
 public:
  SyncNode(std::string name, const ImageDesc& in, FilterDesc support, const ImageDesc& out)
      : Node(std::move(name), in, support, out) {
    waitForWholeImage();
  }
  SyncNode(std::string name, const ImageDesc& desc, FilterDesc support = {})
      : SyncNode(std::move(name), desc, support, desc) {}

 protected:
  // Called once in every run, even for an empty tile. Tiles run in parallel: a shared result needs a lock.
  virtual void onProcessedLastLine() {}

 private:
  void flush() final { onProcessedLastLine(); }
};

}  // namespace arx::FilterGraph
