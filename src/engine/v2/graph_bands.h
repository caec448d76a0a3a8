// How the engine hands its graphs to the scheduler.
#pragma once

#include "filtergraph/task_scheduler.h"
#include "platform/status.h"

namespace arx {

inline constexpr int kGraphBands = 4;
inline constexpr int kChromaAlignment = 2;  // a tile must not split the pixels that share a chroma pair

// Queues the graph's tasks, one to a worker. The scheduler's own choice follows the lengths of the queues at
// that moment, and can give a worker two tiles while another has none.
inline Status scheduleEvenly(FilterGraph::TaskScheduler& scheduler, FilterGraph::Graph& graph) {
  graph.setThreadIds(scheduler.getThreadPoolSize(), 0);
  return scheduler.scheduleTask(graph);
}

// Cuts `tiled` into horizontal bands, whose heights are multiples of `align`, and queues them.
inline Status scheduleInBands(FilterGraph::TaskScheduler& scheduler, FilterGraph::Graph& graph,
                              const FilterGraph::ImageDesc& tiled, int align = kChromaAlignment) {
  RETURN_IF_FAILED(graph.createTasks(1, kGraphBands, tiled, align));
  return scheduleEvenly(scheduler, graph);
}

// The same, and waits for everything that is queued.
inline Status runInBands(FilterGraph::TaskScheduler& scheduler, FilterGraph::Graph& graph,
                         const FilterGraph::ImageDesc& tiled) {
  const Status scheduled = scheduleInBands(scheduler, graph, tiled);
  return firstFailure(scheduled, scheduler.waitForAllTasks());
}

}  // namespace arx
