#include "platform/fault_injection.h"

#include <atomic>

namespace arx {
namespace {

// Relaxed throughout: an ordering here would hide races between the threads that ask.
std::atomic<int>& requestsToGo(Resource resource) {
  static std::atomic<int> memory = 0, thread = 0;
  return resource == Resource::kMemory ? memory : thread;
}

}  // namespace

bool isInjectedFailure(Resource resource) {
  return isFailurePending(resource) && requestsToGo(resource).fetch_sub(1, std::memory_order_relaxed) == 1;
}

void injectFailure(Resource resource, int nth) {
  requestsToGo(resource).store(nth, std::memory_order_relaxed);
}

bool isFailurePending(Resource resource) {
  return requestsToGo(resource).load(std::memory_order_relaxed) > 0;
}

}  // namespace arx
