// One tile of a graph, ready to be run by a worker.
#pragma once

#include <vector>

#include "filtergraph/link.h"
#include "filtergraph/tile.h"

namespace arx::FilterGraph {

class Graph;

// A task counts in the links that may be handed over to it for as long as it exists, which keeps them alive.
// From arm() until it has run or been cancelled, it is also counted in them; see ILink for the order that
// they keep between tasks.
class Task {
 public:
  static constexpr int kUnassigned = -1;

  Task(Graph& owner, Rect area, Tile tileParts);
  ~Task();
  Task(const Task&) = delete;
  Task& operator=(const Task&) = delete;

  // Refused while a queued task reads one of its outputs.
  [[nodiscard]] Status arm();
  bool armed() const { return mArmed; }

  // Counts the task as held by a scheduler. Refused while a writer of one of its inputs is not queued yet.
  [[nodiscard]] Status markQueued();

  // Waits for the writers of its inputs, and fails when one of them did.
  Status waitForInputs();

  // Does that wait, runs, and rewinds `memory`. When it fails, so do the tasks that read its outputs.
  Status operator()(LineMemAllocator& memory);

  // Gives up a run that is due, as a failure.
  void cancel() { release(Status::kFailed); }

  // Takes back an arming that no scheduler has seen.
  void withdraw() { release(Status::kOk); }

  // Stops counting in its links and deletes none of them, which leaves them as they were before the task was
  // made. For a task that is dropped because the others made with it could not all be made.
  void uncount();

  Graph& graph;
  const Rect tile;
  const LinkMap inputs;
  const LinkMap outputs;
  Tile parts;                  // emptied by a run, unless the graph keeps its tasks
  int threadId = kUnassigned;  // the worker; a task stays with its first

 private:
  Status run(LineMemAllocator& memory);
  void release(Status result);

  std::vector<ILink*> mCounted;  // the links in which the task counts as long as it exists
  bool mArmed = false;
  bool mQueued = false;
};

}  // namespace arx::FilterGraph
