#include <algorithm>
#include <vector>

#include "filtergraph/edge.h"

namespace arx::FilterGraph {
namespace {

// Ticks from one line of `root` to the next: a plane of half the height pushes on every second tick.
int pumpPeriod(const IEdge& root, const IEdge& largest) {
  const std::vector<Node*>& consumers = root.getNodes();
  const bool sharesConsumer = std::ranges::find_first_of(consumers, largest.getNodes()) != consumers.end();
  return sharesConsumer || root.getSize() <= 0 ? 1 : std::max(largest.getSize() / root.getSize(), 1);
}

}  // namespace

void IEdge::process(const std::vector<IEdge*>& roots) {
  struct PumpedRoot {
    IEdge* root;
    int period;
    int next = 0;
  };
  std::vector<PumpedRoot> active;
  active.reserve(roots.size());
  for (IEdge* root : roots) active.push_back({root, pumpPeriod(*root, *roots.back())});

  for (int tick = 0; !active.empty(); ++tick) {
    for (auto at = active.begin(); at != active.end();) {
      const bool due = at->next == tick;
      if (due) at->next += at->period;
      at = !due || at->root->processCurrent() ? at + 1 : active.erase(at);
    }
  }
}

}  // namespace arx::FilterGraph
