/*
 * Sums pixels privately over the part of the tile inside the area, then adds the sum to the shared
 * total under a lock. The total is added to, never cleared here.
 */
#include "filtergraph/nodes/weight/y_accumulate.h"

#include <numeric>
#include <utility>

namespace arx::FilterGraph {

YAccumulate::YAccumulate(std::string name, const ImageDesc& in, Rect area)
    : SyncNode(std::move(name), in.withCalc(intersection(in.calcRect(), area))) {}

Status YAccumulate::initialize() {
  mSum = 0;
  return Status::kOk;
}

void YAccumulate::operator()(Range x) {
  mSum = std::accumulate(mIn.line() + x.start, mIn.line() + x.end, mSum);
}

void YAccumulate::onProcessedLastLine() {
  const Mutex::Autolock lock(mMutex);
  mTotal.result().at(0, 0) += mSum;
}

}  // namespace arx::FilterGraph
