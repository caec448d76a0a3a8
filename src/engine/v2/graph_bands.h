// How the engine hands its graphs to the scheduler.
#pragma once

#include "filtergraph/task_scheduler.h"
#include "platform/status.h"

namespace arx {

inline constexpr int kGraphBands = 4;
inline constexpr int kChromaAlignment = 2;  // a tile must not split the pixels that share a chroma pair

// Cuts `tiled` into horizontal bands, whose heights are multiples of `align`, and queues them.
inline Status scheduleInBands(FilterGraph::TaskScheduler& scheduler, FilterGraph::Graph& graph,
                              const FilterGraph::ImageDesc& tiled, int align = kChromaAlignment) {
  RETURN_IF_FAILED(graph.createTasks(1, kGraphBands, tiled, align));
  return scheduler.scheduleTask(graph);
}

// The same, and waits for everything that is queued.
inline Status runInBands(FilterGraph::TaskScheduler& scheduler, FilterGraph::Graph& graph,
                         const FilterGraph::ImageDesc& tiled) {
  const Status scheduled = scheduleInBands(scheduler, graph, tiled);
  return firstFailure(scheduled, scheduler.waitForAllTasks());
}

}  // namespace arx
